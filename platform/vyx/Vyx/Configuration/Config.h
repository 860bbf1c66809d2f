#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

namespace Vyx {
namespace Configuration {

// A server configuration: values by number, read from the plain XML form
//
//     <configuration name="Demo Service" version="1">
//       <value id="4">true</value>
//       <value id="128">https://example.org/help</value>
//     </configuration>
//
// Configuration files on disk hold this text encrypted with the program's
// cipher. A document that does not parse, or whose root is not
// "configuration", gives an invalid configuration without name or values
// (and a log record); it never throws.
class Config : public QObject
{
    Q_OBJECT

public:
    Config(const QByteArray& plainXml, const QString& path, QObject* parent = nullptr);
    ~Config() override;

    QString getName() const { return m_Name; }
    QString getPath() const { return m_Path; }
    QString getVersion() const { return m_Version; }
    bool isValid() const { return m_Valid; }
    QString errorString() const { return m_Error; }

    // The value of a number as text in a QVariant, or defaultValue when the
    // configuration does not have it.
    QVariant getValue(int id, const QVariant& defaultValue = QVariant()) const;
    // The value of a number as text in a QVariant; an invalid QVariant when
    // the configuration does not have it. Flags are read with isSet, the one
    // rule for flags everywhere.
    QVariant value(int id) const { return getValue(id); }
    bool contains(int id) const { return m_Values.contains(id); }
    // True when the value reads as a true boolean ("true", "1", "yes", "on",
    // in any case); false when it is missing or anything else.
    bool isSet(int id) const;
    QString getString(int id) const;
    // The value as an integer; defaultValue when it is missing or no number.
    int getInt(int id, int defaultValue = 0) const;
    // The numbers the configuration has, in ascending order.
    QList<int> ids() const;

    // The plain XML form of this configuration.
    QByteArray toXml() const;

    // The cipher of configuration files, lent by the application for
    // FileConfig (it is not owned and must outlive its use).
    static void setFileCipher(const Hyl::Crypto::Blowfish* cipher);
    static const Hyl::Crypto::Blowfish* fileCipher();

    // Reads and decrypts a configuration file; an empty result when the file
    // cannot be read or decrypted.
    static QByteArray readEncryptedFile(const QString& path, const Hyl::Crypto::Blowfish& cipher);
    // Encrypts plainXml into `path`, atomically (temporary file and rename);
    // an existing file is first copied to path + ".bak".
    static bool writeEncryptedFile(const QString& path, const QByteArray& plainXml,
                                   const Hyl::Crypto::Blowfish& cipher);
    // A configuration read from an encrypted file (invalid when it cannot be
    // read, decrypted or parsed); the caller owns it.
    static Config* fromEncryptedFile(const QString& path, const Hyl::Crypto::Blowfish& cipher,
                                     QObject* parent = nullptr);

    // Applies a new configuration document to a configuration file.
    // `newConfigFile` holds the document, encrypted when `newIsEncrypted`,
    // plain XML otherwise. When it is a valid configuration with a name and
    // differs from what `configFile` holds, `configFile` is rewritten
    // (encrypted with fileCipher(), the old file kept as configFile + ".bak")
    // and *changed becomes true; otherwise nothing is written and *changed
    // becomes false. Returns the configuration now in `configFile` (null when
    // there is none or no cipher was set); the caller owns it.
    static Config* FileConfig(const QString& configFile, const QString& newConfigFile, bool newIsEncrypted,
                              bool* changed);

private:
    void parse(const QByteArray& plainXml);

    QString m_Path;
    QString m_Name;
    QString m_Version;
    QString m_Error;
    bool m_Valid = false;
    QHash<int, QString> m_Values;
};

} // namespace Configuration
} // namespace Vyx
