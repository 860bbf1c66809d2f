#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

namespace Vyx {
namespace Controllers {

// A data form as the chat service's rooms exchange them (a room's
// configuration: fields with a key, a type, a label, a value and the
// choices of a list). A value type of the client's own, so that the core
// library needs no XMPP library: the service hands forms over as variant
// lists (XmppChatController::formFromVariant / formToVariant).
class DataForm
{
public:
    // What the form is for: asked to be filled, sent back filled, cancelled
    // or a result.
    enum Type { None, Form, Submit, Cancel, Result };

    class Field
    {
    public:
        enum Type {
            BooleanField,
            FixedField,
            HiddenField,
            JidMultiField,
            JidSingleField,
            ListMultiField,
            ListSingleField,
            TextMultiField,
            TextPrivateField,
            TextSingleField
        };

        // A type's name in a form on the wire ("boolean", "jid-multi",
        // "text-single"...), and back. Both sides of the seam read and
        // write the names through these. A type of no name is written as
        // "text-single"; a name of no type gives false and leaves `type` as
        // it was.
        static QString typeName(Type type)
        {
            for (const TypeName& entry : TypeNames) {
                if (entry.type == type)
                    return QLatin1String(entry.name);
            }
            return typeName(TextSingleField);
        }
        static bool typeOfName(const QString& name, Type* type)
        {
            for (const TypeName& entry : TypeNames) {
                if (name == QLatin1String(entry.name)) {
                    if (type)
                        *type = entry.type;
                    return true;
                }
            }
            return false;
        }

        Field() = default;
        explicit Field(Type type, const QString& key = {}, const QVariant& value = {}, const QString& label = {},
                       const QList<QPair<QString, QString>>& options = {})
            : m_Type(type)
            , m_Key(key)
            , m_Label(label)
            , m_Value(value)
            , m_Options(options)
        {}

        Type type() const { return m_Type; }
        void setType(Type type) { m_Type = type; }
        QString key() const { return m_Key; }
        void setKey(const QString& key) { m_Key = key; }
        QString label() const { return m_Label; }
        void setLabel(const QString& label) { m_Label = label; }
        QVariant value() const { return m_Value; }
        void setValue(const QVariant& value) { m_Value = value; }
        // The choices of a list field: (label, value).
        QList<QPair<QString, QString>> options() const { return m_Options; }
        void setOptions(const QList<QPair<QString, QString>>& options) { m_Options = options; }

        bool operator==(const Field& other) const
        {
            return m_Type == other.m_Type && m_Key == other.m_Key && m_Label == other.m_Label
                   && m_Value == other.m_Value && m_Options == other.m_Options;
        }
        bool operator!=(const Field& other) const { return !(*this == other); }

    private:
        struct TypeName
        {
            Type type;
            const char* name;
        };
        static constexpr TypeName TypeNames[] = {
            {BooleanField, "boolean"},        {FixedField, "fixed"},          {HiddenField, "hidden"},
            {JidMultiField, "jid-multi"},     {JidSingleField, "jid-single"}, {ListMultiField, "list-multi"},
            {ListSingleField, "list-single"}, {TextMultiField, "text-multi"}, {TextPrivateField, "text-private"},
            {TextSingleField, "text-single"},
        };

        Type m_Type = TextSingleField;
        QString m_Key;
        QString m_Label;
        QVariant m_Value;
        QList<QPair<QString, QString>> m_Options;
    };

    DataForm() = default;
    explicit DataForm(Type type, const QList<Field>& fields = {})
        : m_Type(type)
        , m_Fields(fields)
    {}

    Type type() const { return m_Type; }
    void setType(Type type) { m_Type = type; }
    bool isNull() const { return m_Type == None; }

    const QList<Field>& fields() const { return m_Fields; }
    QList<Field>& fields() { return m_Fields; }
    void setFields(const QList<Field>& fields) { m_Fields = fields; }

    bool operator==(const DataForm& other) const { return m_Type == other.m_Type && m_Fields == other.m_Fields; }
    bool operator!=(const DataForm& other) const { return !(*this == other); }

private:
    Type m_Type = None;
    QList<Field> m_Fields;
};

} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Controllers::DataForm)
