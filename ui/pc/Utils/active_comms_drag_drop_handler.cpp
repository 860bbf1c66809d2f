/*
 * Reads the comma-joined contact-id drop payloads and turns them into the session's contact
 * objects for QML. parseIds checks the text and drops duplicate ids; droppedContacts then resolves
 * every id through the shared contacts store and returns either all of them or none.
 * mergeSelections joins two payloads without checking them.
 */
#include "Utils/active_comms_drag_drop_handler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>

namespace Utils {

const char* const ActiveCommsDragDropHandler::ContactMimeType = "application/tavo.contact";
const char* const ActiveCommsDragDropHandler::ActiveCommContactMimeType = "application/tavo.activecomm.contact";

ActiveCommsDragDropHandler::ActiveCommsDragDropHandler(
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
{}

// No duplicate removal here; two empty inputs give an empty string.
QString ActiveCommsDragDropHandler::mergeSelections(QString first, QString second) const
{
    if (second.isEmpty())
        return first;
    if (first.isEmpty())
        return second;
    return first + QLatin1Char(',') + second;
}

bool ActiveCommsDragDropHandler::checkDropAllowed(QObject* activeComm, const QString& text, bool isContactDrop) const
{
    Q_UNUSED(activeComm)
    Q_UNUSED(text)
    Q_UNUSED(isContactDrop)
    return false;
}

bool ActiveCommsDragDropHandler::handleDropOnActiveComm(QObject* activeComm, const QString& text, bool isContactDrop)
{
    Q_UNUSED(text)
    LOG_WARNING() << "Drop on an active communication refused: " << (activeComm ? "not offered" : "no communication")
                  << (isContactDrop ? " (contacts)" : " (communications)");
    return false;
}

bool ActiveCommsDragDropHandler::parseIds(const QString& text, QList<int>* ids, QString* error)
{
    // Records the reason when the caller asked for one and returns false, so every check exits in
    // one line.
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    ids->clear();
    if (text.isEmpty())
        return fail(QStringLiteral("the payload is empty"));
    // At most MaxIds ids of at most 10 digits each, with their commas.
    if (text.size() > MaxIds * 11)
        return fail(QStringLiteral("the payload is too long (%1 characters)").arg(text.size()));
    // split keeps empty parts, so "1,,2" or a trailing comma fails on the empty-id check.
    const QStringList parts = text.split(QLatin1Char(','));
    // For example, 10001 comma-joined ids fail here even when they fit the length bound.
    if (parts.size() > MaxIds)
        return fail(QStringLiteral("the payload names too many contacts (%1)").arg(parts.size()));
    for (const QString& part : parts) {
        if (part.isEmpty())
            return fail(QStringLiteral("the payload has an empty id"));
        for (const QChar c : part) {
            // ASCII digits only: signs, spaces and other digit scripts are refused before toInt
            // runs.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return fail(QStringLiteral("the payload is not contact ids"));
        }
        bool ok = false;
        // Ten digits can still exceed int; "9999999999" fails toInt and is reported as out of
        // range.
        const int id = part.toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("the payload has an id out of range"));
        // Duplicates keep their first position: "12,7,12" gives [12, 7].
        if (!ids->contains(id))
            ids->append(id);
    }
    return true;
}

QList<QObject*> ActiveCommsDragDropHandler::droppedContacts(const QString& text) const
{
    QList<int> ids;
    QString error;
    if (!parseIds(text, &ids, &error)) {
        LOG_WARNING() << "Drop refused: " << error;
        return {};
    }
    if (!m_Contacts) {
        LOG_WARNING() << "Drop refused: no session";
        return {};
    }
    QList<QObject*> contacts;
    for (int id : qAsConst(ids)) {
        const Vyx::Contacts::ContactPtr contact = m_Contacts->getContact(id);
        // One unknown id rejects the whole drop rather than dropping the known contacts.
        if (!contact) {
            LOG_WARNING() << "Drop refused: no contact " << id;
            return {};
        }
        contacts.append(contact.data());
    }
    return contacts;
}

} // namespace Utils
