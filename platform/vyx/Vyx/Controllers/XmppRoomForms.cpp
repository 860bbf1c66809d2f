/*
 * Converts room configuration forms between DataForm and the list of maps the area "chats" uses.
 * fromVariant reads each map into a field, turns any type name DataForm cannot name into a hidden
 * field, and records that type. toVariant writes the fields back and restores the recorded types.
 * An instance keeps these records per room, so for unknown types to survive the round trip, read
 * must come before write for the same room.
 */
#include "XmppRoomForms.h"

#include <Vyx/Backend/Vocabulary/Chats.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

namespace {
// A type name longer than this is cut.
constexpr int MaxUnknownTypeLength = 256;
} // namespace

QVariantList XmppRoomForms::toVariant(const DataForm& form, const QHash<QString, QString>& unknownTypes)
{
    QVariantList fields;
    for (const DataForm::Field& field : form.fields()) {
        QString type = DataForm::Field::typeName(field.type());
        // A field recorded as unknown goes out with its original type name instead of the hidden
        // type's name.
        if (field.type() == DataForm::Field::HiddenField && unknownTypes.contains(field.key()))
            type = unknownTypes.value(field.key());
        QVariantList options;
        // Each option is written as a two-item list of its first and second strings, the shape
        // fromVariant reads back.
        for (const auto& option : field.options())
            options.append(QVariant(QVariantList{option.first, option.second}));
        fields.append(QVariantMap{{ChatsWords::Field::Var, field.key()},
                                  {ChatsWords::Field::Type, type},
                                  {ChatsWords::Field::Label, field.label()},
                                  {ChatsWords::Field::Value, field.value()},
                                  {ChatsWords::Field::Options, options}});
    }
    return fields;
}

DataForm XmppRoomForms::fromVariant(const QVariant& value, QHash<QString, QString>* unknownTypes)
{
    DataForm form(DataForm::Form);
    QList<DataForm::Field> fields;
    for (const QVariant& item : value.toList()) {
        const QVariantMap map = item.toMap();
        const QString key = map.value(ChatsWords::Field::Var).toString();
        if (key.isEmpty())
            continue;
        DataForm::Field field;
        field.setKey(key);
        const QString type = map.value(ChatsWords::Field::Type).toString();
        DataForm::Field::Type fieldType = DataForm::Field::TextSingleField;
        // fieldType starts as TextSingleField, so an empty type keeps that default and still
        // counts as known.
        const bool known = DataForm::Field::typeOfName(type, &fieldType) || type.isEmpty();
        field.setType(fieldType);
        if (!known) {
            // Not shown, and sent back as it came.
            field.setType(DataForm::Field::HiddenField);
            if (unknownTypes)
                unknownTypes->insert(key, type.left(MaxUnknownTypeLength));
        }
        field.setLabel(map.value(ChatsWords::Field::Label).toString());
        QVariant fieldValue = map.value(ChatsWords::Field::Value);
        // The value is coerced to the field's shape: a boolean for boolean fields, a string list
        // for the three multi-value types, and a string for every other type, hidden fields
        // included.
        if (field.type() == DataForm::Field::BooleanField)
            fieldValue = fieldValue.toBool();
        else if (field.type() == DataForm::Field::JidMultiField || field.type() == DataForm::Field::ListMultiField
                 || field.type() == DataForm::Field::TextMultiField)
            fieldValue = fieldValue.toStringList();
        else
            fieldValue = fieldValue.toString();
        field.setValue(fieldValue);
        QList<QPair<QString, QString>> options;
        for (const QVariant& option : map.value(ChatsWords::Field::Options).toList()) {
            const QVariantList pair = option.toList();
            // An option of any other size is dropped.
            if (pair.size() == 2)
                options.append({pair.at(0).toString(), pair.at(1).toString()});
        }
        field.setOptions(options);
        fields.append(field);
    }
    form.setFields(fields);
    return form;
}

DataForm XmppRoomForms::read(const QString& room, const QVariant& fields)
{
    QHash<QString, QString> unknownTypes;
    const DataForm form = fromVariant(fields, &unknownTypes);
    // The room's record is replaced as a whole, even by an empty one, so types from an earlier
    // form never carry over to the next.
    m_UnknownTypes.insert(room, unknownTypes);
    return form;
}

QVariantList XmppRoomForms::write(const QString& room, const DataForm& form) const
{
    // A room never read gives an empty record, and its hidden fields then go out as plain hidden
    // fields.
    return toVariant(form, m_UnknownTypes.value(room));
}

} // namespace Controllers
} // namespace Vyx
