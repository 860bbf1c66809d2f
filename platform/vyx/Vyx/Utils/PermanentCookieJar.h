#pragma once

#include <QNetworkCookieJar>
#include <QString>
#include <QTimer>

namespace Vyx {
namespace Utils {

// A cookie jar whose persistent cookies outlive the program: they are read
// from a file when the jar is made and written back shortly after every
// change (and when the jar goes). Session cookies and expired cookies are
// never written, nor cookies larger than 4096 bytes. A relative file name
// is taken inside the program's data folder (Path::writableDataPath()).
//
// File form: the line "# Tavo cookies 1", then one cookie per line in the
// Set-Cookie form with its domain and path. A file that does not start with
// that line, or is larger than MaximumFileSize, is not read: it is moved
// aside to "<file>.bad" before the jar writes its own, and the log says so.
// Lines that do not hold a usable cookie are skipped (and counted in the log).
class PermanentCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit PermanentCookieJar(const QString& fileName, QObject* parent = nullptr);
    ~PermanentCookieJar() override;

    // The file the jar reads and writes.
    QString filePath() const { return m_Path; }

    // Writes the persistent cookies now. False (and a log record) when the
    // file cannot be written completely.
    bool save();

    bool insertCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    // Files larger than this are not read.
    static constexpr qint64 MaximumFileSize = 4 * 1024 * 1024;

private:
    void load();
    void changed();

    QString m_Path;
    QTimer m_SaveTimer;
    bool m_Dirty = false;
    bool m_Loading = false;
};

} // namespace Utils
} // namespace Vyx
