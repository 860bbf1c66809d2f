#pragma once

#include <QMap>
#include <QString>

namespace Vyx {
namespace Utils {

// The server certificates the user chose to trust although no trusted
// authority issued them: one SHA-256 fingerprint per server name, kept in
// a small JSON file of the user's data folder (the user's alone).
//
// What comes from the file is checked: a file that is no regular file, is
// larger than `MaxFileBytes`, is no JSON object of this form, holds more
// than `MaxServers` servers, or an entry whose name or fingerprint is not
// one, is reported (problem(), and the log) and ignored: whatever it held
// is not trusted. A damaged file is kept aside ("<file>.damaged") when the
// store is next saved.
class CertificatePins
{
public:
    static constexpr qint64 MaxFileBytes = 256 * 1024;
    static constexpr int MaxServers = 1000;

    // The store's file in the user's data folder.
    static QString defaultPath();

    explicit CertificatePins(const QString& path);

    // Reads the file; true when it is missing or sound. False with the
    // reason in problem() when it is damaged: then the store holds nothing
    // from it.
    bool load();
    // The fingerprints by server name (names in lower case).
    QMap<QString, QString> all() const { return m_Pins; }
    // The fingerprint trusted for `server`; empty when none.
    QString fingerprintFor(const QString& server) const;
    // Trusts `sha256` for `server` (replacing another); false when either
    // is not well formed.
    bool pin(const QString& server, const QString& sha256);
    // Writes the store through the checked writer; false with the reason
    // in `error`.
    bool save(QString* error = nullptr);

    QString problem() const { return m_Problem; }
    QString path() const { return m_Path; }

    // A fingerprint as stored: 32 hexadecimal pairs joined by ':'.
    static bool isFingerprint(const QString& sha256);
    // A server's name as stored: 1 to 255 characters, no blanks or controls.
    static bool isServerName(const QString& server);

private:
    QString m_Path;
    QMap<QString, QString> m_Pins;
    QString m_Problem;
    bool m_Damaged = false;
};

} // namespace Utils
} // namespace Vyx
