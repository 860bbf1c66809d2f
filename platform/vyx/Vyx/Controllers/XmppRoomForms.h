#pragma once

#include <Vyx/Controllers/DataForm.h>

#include <QHash>
#include <QVariant>

namespace Vyx {
namespace Controllers {

// Room configuration forms as they travel on the envelope (a list of maps:
// var, type, label, value, options), and back. A field of a type the form
// standard does not name arrives hidden, its type kept per room (key ->
// type, at most 256 characters), and leaves with that type again. A field
// without a key is left out; an option that is no pair is left out.
class XmppRoomForms
{
public:
    static QVariantList toVariant(const DataForm& form,
                                  const QHash<QString, QString>& unknownTypes = QHash<QString, QString>());
    static DataForm fromVariant(const QVariant& fields, QHash<QString, QString>* unknownTypes = nullptr);

    // The form of the room `room` as it came; the types of its unknown
    // fields are kept for the answer (replacing those of an earlier form).
    DataForm read(const QString& room, const QVariant& fields);
    // The form of the room `room` to send, with the types its unknown
    // fields came with.
    QVariantList write(const QString& room, const DataForm& form) const;

private:
    QHash<QString, QHash<QString, QString>> m_UnknownTypes;
};

} // namespace Controllers
} // namespace Vyx
