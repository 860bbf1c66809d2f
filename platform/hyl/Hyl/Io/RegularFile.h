#pragma once

#include <QString>

class QFile;

namespace Hyl {
namespace Io {

// Files the program reads from places a user can change (settings,
// scenario files, configuration files) must be plain files: a FIFO would
// block the start for ever, a device could be read without end, a folder
// has no content.
class RegularFile
{
public:
    // Opens `path` for reading into `file` when it is a regular file (a link
    // to one counts). Never blocks on a FIFO. False with the reason in
    // `error` otherwise; a missing file gives "does not exist". A Qt
    // resource (":/..." or "qrc:/...") is built into the program and opens
    // as it is.
    static bool open(QFile& file, const QString& path, QString* error = nullptr);

    // Opens `path` for appending into `file` (made, with `permissions` less
    // the umask, when missing) when it is or becomes a regular file. Never
    // blocks on a FIFO, whether or not a reader holds it open. False with the
    // reason in `error` otherwise.
    static bool openForAppend(QFile& file, const QString& path, QString* error = nullptr, int permissions = 0666);

    // Whether `path` is missing (true, reason empty) or a regular file
    // (true). Anything else is false, with the reason ("is a folder", "is a
    // FIFO", "is a device"...) in `reason`.
    static bool isMissingOrRegular(const QString& path, QString* reason = nullptr);
};

} // namespace Io
} // namespace Hyl
