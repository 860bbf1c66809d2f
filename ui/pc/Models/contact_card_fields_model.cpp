/*
 * Builds the list of fields that a contact card shows, driven by the configuration. Each entry of
 * Rules names a field type, its label and two configuration ids. A row is added in Rules order
 * when the first id is set, and it is editable when the second one is. The collaboration room row
 * is decided separately: it comes last, depends on three configuration values and is never
 * editable. Labels are translated again on a language change. groupOf and labelOf are static, so
 * they also work without a model.
 */
#include "Models/contact_card_fields_model.h"

#include <Vyx/Configuration/Config.h>

#include <QCoreApplication>
#include <QEvent>

namespace Models {

namespace {

// One field of the card: its type, its untranslated label and the two configuration ids that
// control it.
struct FieldRule
{
    int type;
    const char* label;
    int shown;    // configuration value that shows the row
    int editable; // configuration value that makes it editable
};

// The phone and address values do not follow the row order.
const FieldRule Rules[] = {
    {FieldData::DisplayNameField, QT_TRANSLATE_NOOP("QObject", "Display Name"), 24, 42},
    {FieldData::FirstNameField, QT_TRANSLATE_NOOP("QObject", "First Name"), 25, 43},
    {FieldData::LastNameField, QT_TRANSLATE_NOOP("QObject", "Last Name"), 26, 44},
    {FieldData::WorkPhoneField, QT_TRANSLATE_NOOP("QObject", "Work Phone"), 28, 46},
    {FieldData::ExtensionField, QT_TRANSLATE_NOOP("QObject", "Work Extension"), 30, 48},
    {FieldData::MobilePhoneField, QT_TRANSLATE_NOOP("QObject", "Mobile Phone"), 27, 45},
    {FieldData::PersonalPhoneField, QT_TRANSLATE_NOOP("QObject", "Personal Phone"), 29, 47},
    {FieldData::StreetField, QT_TRANSLATE_NOOP("QObject", "Street Address"), 31, 49},
    {FieldData::CityField, QT_TRANSLATE_NOOP("QObject", "City"), 32, 50},
    {FieldData::PostalCodeField, QT_TRANSLATE_NOOP("QObject", "Postal Code"), 33, 51},
    {FieldData::CountryField, QT_TRANSLATE_NOOP("QObject", "Country"), 34, 52},
    {FieldData::EmailField, QT_TRANSLATE_NOOP("QObject", "Email Address"), 36, 54},
    {FieldData::JidField, QT_TRANSLATE_NOOP("QObject", "IM Address"), 35, 53},
    {FieldData::ConferencePhoneField, QT_TRANSLATE_NOOP("QObject", "Dial-in Number"), 37, 55},
    {FieldData::ConferenceIdField, QT_TRANSLATE_NOOP("QObject", "Conference ID"), 38, 56},
    {FieldData::ConferencePinField, QT_TRANSLATE_NOOP("QObject", "Security PIN"), 39, 57},
    {FieldData::WebUrlField, QT_TRANSLATE_NOOP("QObject", "Web Address"), 40, 58},
    {FieldData::CollabRoomField, QT_TRANSLATE_NOOP("QObject", "Collaboration Room"), 0, 0},
};

bool isOn(const Vyx::Configuration::Config* config, int id)
{
    // A null configuration reads as every value unset, so the model then has no rows.
    return config && config->isSet(id);
}

} // namespace

int FieldData::groupOf(int type)
{
    // The group comes from where the type falls in the ranges that the checks test in order. For
    // example, a type above PersonalPhoneField but not above CountryField gives 2, and any type
    // above ConferencePinField gives 5.
    if (type <= LastNameField)
        return 0;
    if (type <= PersonalPhoneField)
        return 1;
    if (type <= CountryField)
        return 2;
    if (type <= JidField)
        return 3;
    if (type <= ConferencePinField)
        return 4;
    return 5;
}

QString FieldData::labelOf(int type)
{
    // Searches Rules and translates with the "QObject" context, which matches the
    // QT_TRANSLATE_NOOP marks on the labels. A type that is not in Rules gets an empty label.
    for (const FieldRule& rule : Rules)
        if (rule.type == type)
            return QCoreApplication::translate("QObject", rule.label);
    return QString();
}

ContactCardFieldsModel::ContactCardFieldsModel(const Vyx::Configuration::Config* config, QObject* parent)
    : QAbstractListModel(parent)
{
    for (const FieldRule& rule : Rules) {
        // The collaboration room rule has 0 for both ids and is decided after the loop instead.
        if (rule.type == FieldData::CollabRoomField)
            continue;
        if (!isOn(config, rule.shown))
            continue;
        // Rows keep the order of Rules; a field whose shown value is unset gets no row at all.
        m_Rows.append(
            {FieldData::labelOf(rule.type), isOn(config, rule.editable), rule.type, FieldData::groupOf(rule.type)});
    }
    // Added only when values 41 and 305 are set and 306 is not; the row is always read-only.
    if (isOn(config, 41) && isOn(config, 305) && !isOn(config, 306))
        m_Rows.append({FieldData::labelOf(FieldData::CollabRoomField), false, FieldData::CollabRoomField,
                       FieldData::groupOf(FieldData::CollabRoomField)});
}

ContactCardFieldsModel::~ContactCardFieldsModel() = default;

bool ContactCardFieldsModel::event(QEvent* event)
{
    // On a language change every label is translated again, and only FieldNameRole is reported as
    // changed. The empty check keeps index(m_Rows.size() - 1) from being index(-1).
    if (event->type() == QEvent::LanguageChange && !m_Rows.isEmpty()) {
        for (Row& row : m_Rows)
            row.label = FieldData::labelOf(row.type);
        emit dataChanged(index(0, 0), index(m_Rows.size() - 1, 0), {FieldNameRole});
    }
    // The event always goes on to the base class, so its own handling still runs.
    return QAbstractListModel::event(event);
}

int ContactCardFieldsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ContactCardFieldsModel::data(const QModelIndex& index, int role) const
{
    // The model has only column 0; any other column gives an empty variant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Rows.size() || index.column() != 0)
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    switch (role) {
    case FieldEditableRole: return row.editable;
    case FieldGroupRole: return row.group;
    case FieldTypeRole: return row.type;
    case FieldNameRole: return row.label;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ContactCardFieldsModel::roleNames() const
{
    // The base class's role names are kept, and the four field roles are added to them.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(FieldEditableRole, "fieldEditable");
    names.insert(FieldGroupRole, "fieldGroup");
    names.insert(FieldTypeRole, "fieldType");
    names.insert(FieldNameRole, "fieldName");
    return names;
}

} // namespace Models
