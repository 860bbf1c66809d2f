/*
 * Parses a theme's ring-signal XML list into RingSignal records, and checks whether a sound file
 * can serve as a ring. Both functions open files through the regular-file helper, which reports a
 * reason when opening fails. Both also check the file size before reading, so an oversized file is
 * refused instead of loaded. isPlayableRingFile() reads only the first twelve bytes of the sound
 * file.
 */
#include "Utils/Sounds/ring_signals.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/RegularFile.h>
#include <Hyl/Xml/Xml.h>
#include <Vyx/Utils/Conversions.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace Utils {
namespace Sounds {

namespace {

// Returns the attribute as a QString. A missing attribute comes back as an empty string, so
// callers need no separate presence check.
QString attribute(const Hyl::Xml::Element& element, const char* name)
{
    Hyl::Bytes key;
    key.Use(name);
    Hyl::Bytes empty;
    empty.Use("");
    return BTQS(element.getAttribute(key, empty).Value());
}

bool isResource(const QString& path)
{
    // Either prefix marks a Qt resource. In isPlayableRingFile, resources are exempt from the size
    // limit.
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:/"));
}

} // namespace

bool RingSignals::read(const QString& path, QList<RingSignal>& rings)
{
    // The list is cleared first, so every failure path below returns with an empty list.
    rings.clear();
    QFile file;
    QString reason;
    if (!Hyl::Io::RegularFile::open(file, path, &reason)) {
        LOG_WARNING() << "The ring-signal list " << path << " cannot be read: " << reason;
        return false;
    }
    // The size is checked before anything is read. The read below also takes at most MaxListSize
    // bytes.
    if (file.size() > MaxListSize) {
        LOG_WARNING() << "The ring-signal list " << path << " is larger than " << MaxListSize << " bytes";
        return false;
    }
    const QByteArray text = file.read(MaxListSize);
    Hyl::Bytes document;
    document.Use(text.constData(), text.size());
    const Hyl::Xml::Element root = Hyl::Xml::Parser::parse(document, Hyl::Xml::Parser::Auto);
    if (root.isNull()) {
        LOG_WARNING() << "The ring-signal list " << path << " is not an XML document";
        return false;
    }
    const auto& children = root.Children();
    for (int i = 0; i < children.size(); ++i) {
        const Hyl::Xml::Element& child = children.at(i);
        if (BTQS(child.Name()) != QLatin1String("ringer"))
            continue;
        // Only "ringer" children count toward the limit, so other elements use up no slots. The
        // 201st ringer triggers the cut and the log line.
        if (rings.size() >= MaxRingers) {
            LOG_WARNING() << "The ring-signal list " << path << " holds more than " << MaxRingers
                          << " ring signals; the rest are left out";
            break;
        }
        RingSignal ring;
        ring.file = attribute(child, "file");
        ring.description = attribute(child, "description");
        ring.isDefault = attribute(child, "default") == QLatin1String("true");
        ring.isDefaultTeamTelephony = attribute(child, "defaultTeamTelephony") == QLatin1String("true");
        rings.append(ring);
    }
    return true;
}

bool isPlayableRingFile(const QString& path, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (path.isEmpty())
        return fail(QCoreApplication::translate("Utils::Sounds", "No file is named."));
    QFile file;
    QString why;
    if (!Hyl::Io::RegularFile::open(file, path, &why))
        return fail(QCoreApplication::translate("Utils::Sounds", "The file cannot be read: %1").arg(why));
    // Resource paths skip this check. For example, a 40 MB file on disk fails with "The file is
    // larger than 32 MB."
    if (!isResource(path) && file.size() > MaxRingFileSize)
        return fail(QCoreApplication::translate("Utils::Sounds", "The file is larger than %1 MB.")
                        .arg(MaxRingFileSize / (1024 * 1024)));
    const QByteArray head = file.read(12);
    // A WAVE file starts with "RIFF", then four size bytes, then "WAVE". A read shorter than 12
    // bytes means the file is too short to be one.
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return fail(QCoreApplication::translate("Utils::Sounds", "The file is not a WAVE sound file."));
    return true;
}

} // namespace Sounds
} // namespace Utils
