#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QVector>

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace Models {

// The kinds of field the contact card shows (QML: the uncreatable type
// FieldData of "Kavrel 1.0").
class FieldData : public QObject
{
    Q_OBJECT

public:
    enum FieldType {
        DisplayNameField = 0,
        FirstNameField = 1,
        LastNameField = 2,
        WorkPhoneField = 3,
        ExtensionField = 4,
        MobilePhoneField = 5,
        PersonalPhoneField = 6,
        StreetField = 7,
        CityField = 8,
        PostalCodeField = 9,
        CountryField = 10,
        EmailField = 11,
        JidField = 12,
        ConferencePhoneField = 13,
        ConferenceIdField = 14,
        ConferencePinField = 15,
        WebUrlField = 16,
        CollabRoomField = 17,
    };
    Q_ENUM(FieldType)

    // The visual group of a field type (0 to 5).
    static int groupOf(int type);
    // The translated label of a field type.
    static QString labelOf(int type);
};

// The field rows of the contact card: the types the server configuration
// switches on (values 24 to 40; 42 to 58 make them editable), in type
// order, and the collaboration room (never editable) with value 41 on, 305
// on and 306 off. Built once; the labels follow a language change.
// Roles: 2 "fieldEditable", 316 "fieldGroup", 361 "fieldType", 362 "fieldName".
class ContactCardFieldsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { FieldEditableRole = Qt::EditRole, FieldGroupRole = 316, FieldTypeRole = 361, FieldNameRole = 362 };

    ContactCardFieldsModel(const Vyx::Configuration::Config* config, QObject* parent);
    ~ContactCardFieldsModel() override;

    bool event(QEvent* event) override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        QString label;
        bool editable = false;
        int type = 0;
        int group = 0;
    };
    QVector<Row> m_Rows;
};

} // namespace Models
