/*
 * Parses plain configuration XML into a name, a version and text values keyed by number, and moves
 * that text to and from files encrypted with a Blowfish cipher. The constructor runs parse once;
 * the getters then read only the parsed values. FileConfig uses the process-wide cipher lent
 * through setFileCipher: it decrypts the target file, checks the new document, rewrites the target
 * through writeEncryptedFile when the document differs, and returns a fresh Config of whichever
 * text the target now holds.
 */
#include "Config.h"

#include <Hyl/Io/RegularFile.h>

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Crypto/Blowfish.h>

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>

namespace Vyx {
namespace Configuration {

namespace {

// The lent cipher, not owned; the pointer is stored and loaded atomically, so setFileCipher and
// FileConfig may run on different threads.
std::atomic<const Hyl::Crypto::Blowfish*> g_FileCipher{nullptr};

// An unopenable file and an empty file both give an empty array, which every caller treats as
// nothing to read.
QByteArray readFile(const QString& path)
{
    QFile file;
    if (!Hyl::Io::RegularFile::open(file, path))
        return QByteArray();
    return file.readAll();
}

} // namespace

Config::Config(const QByteArray& plainXml, const QString& path, QObject* parent)
    : QObject(parent)
    , m_Path(path)
{
    parse(plainXml);
}

Config::~Config() = default;

void Config::parse(const QByteArray& plainXml)
{
    // Whitespace-only input is refused here with its own message, before the reader runs.
    if (plainXml.trimmed().isEmpty()) {
        m_Error = QStringLiteral("empty document");
        return;
    }
    QXmlStreamReader xml(plainXml);
    QString name;
    QString version;
    // Results collect in locals and reach the members only after a clean parse, so a document that
    // fails halfway leaves the name and values empty and m_Valid false.
    QHash<int, QString> values;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The first start element is the root; its name and version attributes are taken trimmed,
        // and a missing attribute gives an empty string.
        if (!rootSeen) {
            rootSeen = true;
            if (xml.name() != QLatin1String("configuration")) {
                xml.raiseError(
                    QStringLiteral("the root element is <%1>, not <configuration>").arg(xml.name().toString()));
                break;
            }
            name = xml.attributes().value(QLatin1String("name")).toString().trimmed();
            version = xml.attributes().value(QLatin1String("version")).toString().trimmed();
            continue;
        }
        if (xml.name() != QLatin1String("value")) {
            // Skips the whole subtree, so a <value> nested inside an unknown element is never
            // taken.
            xml.skipCurrentElement();
            continue;
        }
        bool ok = false;
        const int id = xml.attributes().value(QLatin1String("id")).toInt(&ok);
        // The text is read before the id check so that the reader moves past the element either
        // way; text in nested children is joined in.
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!ok) {
            LOG_WARNING() << "Configuration value without a valid id skipped"
                          << (m_Path.isEmpty() ? QString() : QStringLiteral(" in ") + m_Path);
            continue;
        }
        // A repeated id replaces the earlier one, so the last value of that id in the document
        // wins.
        values.insert(id, text);
    }
    // A document with no start element at all, such as only a prolog, also counts as unreadable.
    if (xml.hasError() || !rootSeen) {
        m_Error = rootSeen ? xml.errorString() : QStringLiteral("no root element");
        LOG_WARNING() << "Configuration " << (m_Path.isEmpty() ? QStringLiteral("document") : m_Path)
                      << " is not readable: " << m_Error;
        return;
    }
    m_Name = name;
    m_Version = version;
    m_Values = values;
    m_Valid = true;
}

QVariant Config::getValue(int id, const QVariant& defaultValue) const
{
    const auto it = m_Values.constFind(id);
    // An id that is present with empty text returns an empty string, not defaultValue.
    return it == m_Values.constEnd() ? defaultValue : QVariant(*it);
}

bool Config::isSet(int id) const
{
    // A missing id reads as an empty string and so as false; " Yes " becomes "yes" and is true.
    const QString value = m_Values.value(id).trimmed().toLower();
    return value == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("yes")
           || value == QLatin1String("on");
}

QString Config::getString(int id) const
{
    return m_Values.value(id);
}

int Config::getInt(int id, int defaultValue) const
{
    const auto it = m_Values.constFind(id);
    if (it == m_Values.constEnd())
        return defaultValue;
    bool ok = false;
    const int value = it->trimmed().toInt(&ok);
    // " 42 " gives 42; "4x" gives defaultValue, the same as a missing id.
    return ok ? value : defaultValue;
}

QList<int> Config::ids() const
{
    // QHash keys come in no fixed order; sorting makes toXml write the ids in ascending order, so
    // the same values always give the same text.
    QList<int> result = m_Values.keys();
    std::sort(result.begin(), result.end());
    return result;
}

QByteArray Config::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("configuration"));
    xml.writeAttribute(QStringLiteral("name"), m_Name);
    // The name is always written, even when it is empty; the version is written only when it is
    // set.
    if (!m_Version.isEmpty())
        xml.writeAttribute(QStringLiteral("version"), m_Version);
    for (int id : ids()) {
        xml.writeStartElement(QStringLiteral("value"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(id));
        xml.writeCharacters(m_Values.value(id));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void Config::setFileCipher(const Hyl::Crypto::Blowfish* cipher)
{
    g_FileCipher = cipher;
}

const Hyl::Crypto::Blowfish* Config::fileCipher()
{
    return g_FileCipher;
}

QByteArray Config::readEncryptedFile(const QString& path, const Hyl::Crypto::Blowfish& cipher)
{
    const QByteArray encrypted = readFile(path);
    // An empty file is not passed to the cipher.
    if (encrypted.isEmpty())
        return QByteArray();
    return cipher.Decrypt(Hyl::Bytes::fromByteArray(encrypted)).toByteArray();
}

bool Config::writeEncryptedFile(const QString& path, const QByteArray& plainXml, const Hyl::Crypto::Blowfish& cipher)
{
    const QByteArray encrypted = cipher.Encrypt(Hyl::Bytes::fromByteArray(plainXml)).toByteArray();
    if (encrypted.isEmpty()) {
        LOG_ERROR() << "Configuration for " << path << " could not be encrypted";
        return false;
    }
    // Writes the copy first; when that fails, the configuration file is not touched, so an
    // unreadable backup never stands next to a replaced file.
    if (QFileInfo::exists(path)) {
        QFile old;
        const QString backup = path + QStringLiteral(".bak");
        if (!Hyl::Io::RegularFile::open(old, path)
            || !Hyl::Io::CheckedWriter::writeFile(backup, old.readAll(), nullptr,
                                                  QStringLiteral("Copy of a configuration file"))) {
            LOG_ERROR() << "Could not keep a copy of " << path << "; the configuration is not replaced";
            return false;
        }
    }
    return Hyl::Io::CheckedWriter::writeFile(path, encrypted, nullptr, QStringLiteral("Configuration file"));
}

Config* Config::fromEncryptedFile(const QString& path, const Hyl::Crypto::Blowfish& cipher, QObject* parent)
{
    return new Config(readEncryptedFile(path, cipher), path, parent);
}

Config* Config::FileConfig(const QString& configFile, const QString& newConfigFile, bool newIsEncrypted, bool* changed)
{
    // Reset first, so every early return reports no change.
    if (changed)
        *changed = false;
    const Hyl::Crypto::Blowfish* cipher = fileCipher();
    if (!cipher || !cipher->isInitialized()) {
        LOG_ERROR() << "No cipher for configuration files; " << configFile << " is left unchanged";
        return nullptr;
    }
    if (configFile.isEmpty()) {
        LOG_WARNING() << "No configuration file to apply a new configuration to";
        return nullptr;
    }

    // The current file may be missing; the new document can still be written, and the result is
    // then null only when nothing ends up in the file.
    const QByteArray currentPlain = readEncryptedFile(configFile, *cipher);
    QByteArray newPlain;
    if (!newConfigFile.isEmpty())
        newPlain = newIsEncrypted ? readEncryptedFile(newConfigFile, *cipher) : readFile(newConfigFile);

    if (!newPlain.isEmpty()) {
        // Parsed with the target path so that its log lines name the file being replaced.
        Config candidate(newPlain, configFile);
        if (!candidate.isValid() || candidate.getName().isEmpty()) {
            LOG_WARNING() << "New configuration from " << newConfigFile << " is not a named configuration; ignored";
        } else if (newPlain == currentPlain) {
            LOG_INFO() << "New configuration for " << configFile << " is the one in use";
        } else if (writeEncryptedFile(configFile, newPlain, *cipher)) {
            if (changed)
                *changed = true;
            LOG_INFO() << "Configuration " << candidate.getName() << " written to " << configFile;
            return new Config(newPlain, configFile);
        }
    }
    // A rejected or unwritten new document, or a failed write, falls back to the current text;
    // text that decrypts but does not parse still comes back as an invalid Config.
    if (currentPlain.isEmpty())
        return nullptr;
    return new Config(currentPlain, configFile);
}

} // namespace Configuration
} // namespace Vyx
