#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Databases {

// The session's local communications database: the account's two files in
// its settings folder, the encrypted one and the plain one, and the key of
// the encrypted one. With a key the encrypted file is the one in use,
// without one the plain file. Nothing is written into it yet: the files are
// made when the first record is kept.
class Comms : public QObject
{
    Q_OBJECT

public:
    Comms(const QString& encryptedPath, const QString& plainPath, const QString& key, QObject* parent = nullptr);

    QString encryptedPath() const { return m_EncryptedPath; }
    QString plainPath() const { return m_PlainPath; }
    bool isEncrypted() const { return !m_Key.isEmpty(); }
    // The file in use.
    QString path() const { return isEncrypted() ? m_EncryptedPath : m_PlainPath; }

    // Whether the two paths can name the database's files: both given,
    // absolute, different, and neither a folder.
    static bool usablePaths(const QString& encryptedPath, const QString& plainPath);

private:
    QString m_EncryptedPath;
    QString m_PlainPath;
    QString m_Key;
};

} // namespace Databases
} // namespace Vyx
