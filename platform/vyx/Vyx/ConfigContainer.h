#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

namespace Vyx {
namespace Configuration {
class Config;
}

// The configuration files the program may sign in with. Files whose name
// starts with "config" and whose suffix is "xml" (both case-sensitive),
// encrypted with the program's cipher, are looked for in the search
// folders in order; the first folder that holds at least one usable file
// (a configuration with a name) gives the list. One of them is the current
// configuration, which the login window signs in with.
//
// The container owns its configurations. A reload keeps the objects of
// files that did not change; others are deleted from the event loop, so a
// pointer taken from the container stays valid until control returns
// there (watch it with a QPointer beyond that).
class ConfigContainer : public QObject
{
    Q_OBJECT

public:
    explicit ConfigContainer(QObject* parent = nullptr);
    ~ConfigContainer() override;

    // Where files are looked for, and the cipher that opens them (not
    // owned). The client sets both in its Initialize and loads the files.
    void setSearchFolders(const QStringList& folders);
    QStringList searchFolders() const { return m_Folders; }
    void setCipher(const Hyl::Crypto::Blowfish* cipher);

    // The names of the configurations, in file-name order (case-insensitive).
    QStringList configNames() const;
    int count() const { return m_Configs.size(); }
    const Configuration::Config* getConfig(const QString& name) const;
    QList<const Configuration::Config*> configs() const;

    // The current configuration; null when there is none.
    const Configuration::Config* getCurrentConfig() const;
    QString getCurrentName() const;
    // Makes the named configuration current; false (nothing changed) when
    // there is none of that name.
    bool setCurrentConfig(const QString& name);
    // The file of the current configuration; empty without one.
    QString getPath() const;

public slots:
    // Reads the files again. The current configuration stays current when
    // its name is still there; otherwise the first one becomes current.
    void reloadConfigFiles();

signals:
    void configsChanged();
    void currentConfigChanged();

private:
    QStringList m_Folders;
    const Hyl::Crypto::Blowfish* m_Cipher = nullptr;
    QList<Configuration::Config*> m_Configs;
    QPointer<Configuration::Config> m_Current;
};

} // namespace Vyx
