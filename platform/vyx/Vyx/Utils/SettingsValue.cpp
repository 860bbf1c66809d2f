/*
 * Reads and writes one flag under a key in Vyx::Settings of a given type, with a fresh Settings
 * object for each access. getValue maps stored text to true or false and otherwise falls back to
 * the default.
 */
#include "Vyx/Utils/SettingsValue.h"

#include "Vyx/Settings.h"

namespace Vyx {
namespace Utils {

SettingsValue::SettingsValue(int settingsType, const QString& key, bool defaultValue, QObject* parent)
    : QObject(parent)
    , m_Type(settingsType)
    , m_Key(key)
    , m_Default(defaultValue)
{}

bool SettingsValue::getValue() const
{
    const QVariant stored = Settings(m_Type).value(m_Key);
    if (!stored.isValid())
        return m_Default;
    if (stored.type() == QVariant::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
        || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")
        || text == QLatin1String("off"))
        return false;
    return m_Default;
}

void SettingsValue::setValue(bool value)
{
    // Comparing the effective value before and after means that storing the default over an
    // unreadable text emits nothing.
    const bool before = getValue();
    {
        Settings settings(m_Type);
        settings.setValue(m_Key, value);
    }
    if (getValue() != before)
        emit valueChanged(value);
}

} // namespace Utils
} // namespace Vyx
