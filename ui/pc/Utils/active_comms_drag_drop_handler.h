#pragma once

#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QObject>
#include <QString>

namespace Vyx {
namespace Contacts {
class Contacts;
}
} // namespace Vyx

namespace Utils {

// Builds and reads the contact drag payload of the lists: contact ids in
// decimal joined by "," ("12,7,30"), under "application/tavo.contact" (the
// contact list, the watched lines) or "application/tavo.activecomm.contact"
// (the active communications), and as the drag's plain text.
class ActiveCommsDragDropHandler : public QObject
{
    Q_OBJECT

public:
    static const char* const ContactMimeType;
    static const char* const ActiveCommContactMimeType;
    // The most ids one payload may carry.
    static const int MaxIds = 10000;

    ActiveCommsDragDropHandler(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent);

    // `first` when `second` is empty, `second` when `first` is empty, else
    // both joined by ",".
    Q_INVOKABLE QString mergeSelections(QString first, QString second) const;

    // The contacts a dropped payload names, in its order, each once; empty
    // (and a warning in the log) for a payload that is not ids joined by
    // ",", is too long, or names a contact the session does not know.
    Q_INVOKABLE QList<QObject*> droppedContacts(const QString& text) const;

    // Whether a drag of `text` may be dropped on the active communication
    // `activeComm` (isContactDrop: contacts, not communications, are
    // dragged). No drop on an active communication is carried out yet:
    // always false.
    Q_INVOKABLE bool checkDropAllowed(QObject* activeComm, const QString& text, bool isContactDrop) const;
    // Carries out such a drop; refused (false, logged) like every drop on
    // an active communication for now.
    Q_INVOKABLE bool handleDropOnActiveComm(QObject* activeComm, const QString& text, bool isContactDrop);

    // The ids of a payload; false (with the reason) when it is malformed.
    static bool parseIds(const QString& text, QList<int>* ids, QString* error = nullptr);

private:
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
};

} // namespace Utils
