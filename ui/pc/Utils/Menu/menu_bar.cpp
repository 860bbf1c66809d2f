/*
 * Turns the integer ids of the menu descriptions into "<Enum>::<key>" names for log lines. Each
 * enum's meta-object is asked for its enumerator "Value". idToString tries the six id enums in
 * turn and names the integer after the first one that has a key for it.
 */
#include "Utils/Menu/menu_bar.h"

namespace Utils {
namespace MenuBar {

namespace {

const QString& namePattern()
{
    // Built once and shared by every call.
    static const QString pattern = QStringLiteral("%1::%2");
    return pattern;
}

QString nameOf(const QMetaObject& mo, const char* shortName, int value)
{
    const int index = mo.indexOfEnumerator("Value");
    // A missing enumerator or an unknown value leaves the key empty, so a MenuId cast from 200
    // gives "MenuId::".
    const char* key = index >= 0 ? mo.enumerator(index).valueToKey(value) : nullptr;
    return namePattern().arg(QLatin1String(shortName), QLatin1String(key ? key : ""));
}

} // namespace

QString enumToString(Context::Value value)
{
    return nameOf(Context::staticMetaObject, "Context", value);
}

QString enumToString(ItemType::Value value)
{
    return nameOf(ItemType::staticMetaObject, "ItemType", value);
}

QString enumToString(MenuId::Value value)
{
    return nameOf(MenuId::staticMetaObject, "MenuId", value);
}

QString enumToString(ActionId::Value value)
{
    return nameOf(ActionId::staticMetaObject, "ActionId", value);
}

QString enumToString(ActionGroupId::Value value)
{
    return nameOf(ActionGroupId::staticMetaObject, "ActionGroupId", value);
}

QString enumToString(TextId::Value value)
{
    return nameOf(TextId::staticMetaObject, "TextId", value);
}

QString enumToString(Appearance::Value value)
{
    return nameOf(Appearance::staticMetaObject, "Appearance", value);
}

QString idToString(int id)
{
    // The first enum with a key wins. For example, 58 falls outside Context (35–47) and ItemType
    // (48–57), so it reads "MenuId::EFileOrAppName".
    if (isValidValue<Context>(id))
        return enumToString(static_cast<Context::Value>(id));
    if (isValidValue<ItemType>(id))
        return enumToString(static_cast<ItemType::Value>(id));
    if (isValidValue<MenuId>(id))
        return enumToString(static_cast<MenuId::Value>(id));
    if (isValidValue<ActionId>(id))
        return enumToString(static_cast<ActionId::Value>(id));
    if (isValidValue<ActionGroupId>(id))
        return enumToString(static_cast<ActionGroupId::Value>(id));
    if (isValidValue<TextId>(id))
        return enumToString(static_cast<TextId::Value>(id));
    // Appearance is not tried, so its values 0–3 and any other unknown id give an empty string.
    return QString();
}

} // namespace MenuBar
} // namespace Utils
