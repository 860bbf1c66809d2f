/*
 * Holds the named configurations read from encrypted "config*.xml" files and tracks which one is
 * current. setSearchFolders() and setCipher() must come before reloadConfigFiles(). The reload
 * reads the first folder that yields any configuration, keeps the objects of unchanged files and
 * drops files whose name repeats an earlier one. It then keeps the current configuration by name,
 * or falls back to the first one. configsChanged follows every reload, and currentConfigChanged
 * follows only a change of the current object.
 */
#include "ConfigContainer.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Configuration/Config.h>

#include <QDir>
#include <QFileInfo>

namespace Vyx {

ConfigContainer::ConfigContainer(QObject* parent)
    : QObject(parent)
{}

ConfigContainer::~ConfigContainer() = default;

void ConfigContainer::setSearchFolders(const QStringList& folders)
{
    // The order of the list sets precedence, since the reload stops at the first folder that gives
    // a configuration.
    m_Folders = folders;
}

void ConfigContainer::setCipher(const Hyl::Crypto::Blowfish* cipher)
{
    // The cipher is not owned; without an initialised one the reload reads no file.
    m_Cipher = cipher;
}

QStringList ConfigContainer::configNames() const
{
    QStringList names;
    for (const Configuration::Config* config : m_Configs)
        names.append(config->getName());
    return names;
}

// Returns the first configuration of that name, or null when none has it.
const Configuration::Config* ConfigContainer::getConfig(const QString& name) const
{
    for (const Configuration::Config* config : m_Configs) {
        if (config->getName() == name)
            return config;
    }
    return nullptr;
}

QList<const Configuration::Config*> ConfigContainer::configs() const
{
    QList<const Configuration::Config*> result;
    for (const Configuration::Config* config : m_Configs)
        result.append(config);
    return result;
}

const Configuration::Config* ConfigContainer::getCurrentConfig() const
{
    return m_Current.data();
}

QString ConfigContainer::getCurrentName() const
{
    return m_Current ? m_Current->getName() : QString();
}

// An unknown name leaves the current configuration unchanged, and choosing the one already current
// emits nothing.
bool ConfigContainer::setCurrentConfig(const QString& name)
{
    for (Configuration::Config* config : m_Configs) {
        if (config->getName() == name) {
            if (m_Current != config) {
                m_Current = config;
                emit currentConfigChanged();
            }
            return true;
        }
    }
    LOG_WARNING() << "No configuration is named \"" << name << "\"";
    return false;
}

QString ConfigContainer::getPath() const
{
    return m_Current ? m_Current->getPath() : QString();
}

void ConfigContainer::reloadConfigFiles()
{
    QList<Configuration::Config*> found;
    QString folderUsed;
    // Without a usable cipher no folder is read, so the list ends empty, every old configuration
    // is deleted and the current one becomes null.
    if (!m_Cipher || !m_Cipher->isInitialized())
        LOG_WARNING() << "Configuration files cannot be opened: no cipher";
    for (const QString& folder : m_Folders) {
        if (!m_Cipher || !m_Cipher->isInitialized())
            break;
        // Files are read in case-insensitive name order, which decides which of two same-named
        // configurations wins below.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files) {
            // The prefix and suffix checks are case-sensitive: "config-lab.xml" is read, while
            // "Config.xml" and "config.XML" are skipped.
            if (!file.fileName().startsWith(QLatin1String("config")) || file.suffix() != QLatin1String("xml"))
                continue;
            const QString path = file.absoluteFilePath();
            const QByteArray plain = Configuration::Config::readEncryptedFile(path, *m_Cipher);
            if (plain.isEmpty()) {
                LOG_WARNING() << "Configuration file " << path << " cannot be read or decrypted; skipped";
                continue;
            }
            // The object of an unchanged file is kept, so that pointers to it stay good.
            Configuration::Config* same = nullptr;
            for (Configuration::Config* old : m_Configs) {
                // A file counts as unchanged only when both its path and its re-serialised XML
                // match an existing object.
                if (old->getPath() == path && old->toXml() == Configuration::Config(plain, path).toXml())
                    same = old;
            }
            if (same) {
                found.append(same);
                continue;
            }
            auto* config = new Configuration::Config(plain, path, this);
            // A configuration without a name cannot be chosen by name, so its object is deleted at
            // once.
            if (config->getName().isEmpty()) {
                LOG_WARNING() << "Configuration file " << path << " holds no named configuration; skipped";
                delete config;
                continue;
            }
            found.append(config);
        }
        // Later folders are not read once one folder has given at least one configuration.
        if (!found.isEmpty()) {
            folderUsed = folder;
            break;
        }
    }

    // Configurations of the same name: the first file wins.
    QStringList names;
    // The index moves forward only when an entry is kept, because removeAt() shifts the next entry
    // into place.
    for (int i = 0; i < found.size();) {
        if (names.contains(found.at(i)->getName())) {
            LOG_WARNING() << "Configuration \"" << found.at(i)->getName() << "\" of " << found.at(i)->getPath()
                          << " has the name of an earlier file; skipped";
            // A reused object is not deleted here; being out of the new list, it is deleted later
            // by the sweep below.
            if (!m_Configs.contains(found.at(i)))
                delete found.at(i);
            found.removeAt(i);
            continue;
        }
        names.append(found.at(i)->getName());
        ++i;
    }

    // The current name is taken before old objects are scheduled for deletion and the list is
    // replaced.
    const QString currentName = getCurrentName();
    for (Configuration::Config* old : m_Configs) {
        if (!found.contains(old))
            old->deleteLater();
    }
    m_Configs = found;
    LOG_INFO() << "Configurations: " << int(m_Configs.size())
               << (folderUsed.isEmpty() ? QString() : QStringLiteral(" in ") + folderUsed);

    Configuration::Config* current = nullptr;
    for (Configuration::Config* config : m_Configs) {
        if (config->getName() == currentName)
            current = config;
    }
    // When the previous current name is gone, the first configuration in file order becomes
    // current; with none, the current one is null.
    if (!current && !m_Configs.isEmpty())
        current = m_Configs.first();
    const bool currentChanged = current != m_Current.data();
    m_Current = current;
    emit configsChanged();
    if (currentChanged)
        emit currentConfigChanged();
}

} // namespace Vyx
