#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace Vyx {

// What the settings pages, their handlers and the dialogs of the settings
// subsystem read from Vyx::Settings: each key with its store type and the
// value a reader takes when the key is missing. A key that is read without
// a default (its absence means something of its own) has an invalid value.
struct SettingDefault
{
    int type;
    QString key;
    QVariant value;
};

namespace SettingsDefaults {

// Every key, grouped by the page or dialog that reads it.
const QList<SettingDefault>& all();

// The entry of a key in a store type; false when the key is not one of them.
bool find(int type, const QString& key, SettingDefault* entry = nullptr);

// The stored value of the key in a fresh store of the type, or the key's
// default when it is missing (an invalid value for a key outside the table).
QVariant read(int type, const QString& key);

} // namespace SettingsDefaults
} // namespace Vyx
