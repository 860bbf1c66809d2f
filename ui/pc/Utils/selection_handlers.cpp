/*
 * Fills in the per-list parts of the selection handlers. Each one turns the shared selection() of
 * row objects into what its list needs: a comma-joined id text, typed objects or a yes/no answer.
 * The contact and team-telephony lists read IContact objects directly. The active-communications
 * list goes through each CommunicationSession to its contact, and the history list asks
 * TimelineEntry objects about new communications. qobject_cast drops objects of any other class,
 * so such rows add nothing.
 */
#include "Utils/selection_handlers.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/TimelineEntry.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace Utils {

namespace {

// Ids are joined by commas with no blanks: ids 7, 12 and 3 give "7,12,3". A comma goes in only
// after an earlier id, so an empty selection gives an empty string.
void appendId(QString& text, int id)
{
    if (!text.isEmpty())
        text += QLatin1Char(',');
    text += QString::number(id);
}

// The contact of a communication session, or null.
Vyx::Contacts::IContact* sessionContact(QObject* object)
{
    // Returns null for a null object or one that is not a session, so callers can pass objectAt
    // results straight in.
    auto* session = qobject_cast<Vyx::Controllers::CommunicationSession*>(object);
    return session ? session->getContact().data() : nullptr;
}

} // namespace

// --- contacts ------------------------------------------------------------------

ContactSelectionHandler::ContactSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                                 const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts,
                                                 QObject* parent)
    : SelectionHandlerBase(model, selectionModel, parent)
    , m_Contacts(contacts)
{}

// Without a contacts manager the text is empty. Each selected object is looked up in the manager,
// and an entry it does not return adds no id.
QString ContactSelectionHandler::selectionAsString() const
{
    QString text;
    if (!m_Contacts)
        return text;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        const Vyx::Contacts::ContactPtr entry
            = m_Contacts->getContactEntry(qobject_cast<Vyx::Contacts::IContact*>(object));
        if (entry)
            appendId(text, entry->getId());
    }
    return text;
}

// Objects that are not contacts, and contacts marked unremovable, are skipped. The order follows
// selection().
QList<Vyx::Contacts::ContactPtr> ContactSelectionHandler::selectedContacts() const
{
    QList<Vyx::Contacts::ContactPtr> contacts;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object);
        if (contact && !contact->isUnremovable())
            contacts.append(Vyx::Contacts::ContactPtr(contact));
    }
    return contacts;
}

// --- active communications -----------------------------------------------------

ActiveSelectionHandler::ActiveSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                               QObject* parent)
    : SelectionHandlerBase(model, selectionModel, parent)
{}

QString ActiveSelectionHandler::selectionAsString() const
{
    QString text;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        if (Vyx::Contacts::IContact* contact = sessionContact(object))
            appendId(text, contact->getId());
    }
    return text;
}

// Reads selectedIndexes directly rather than selection() and removes duplicates by contact. Two
// selected sessions with the same contact therefore give that contact only once.
QList<QObject*> ActiveSelectionHandler::selectionAsContacts() const
{
    QList<QObject*> contacts;
    if (!selectionModel())
        return contacts;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        QObject* contact = sessionContact(objectAt(index));
        if (contact && !contacts.contains(contact))
            contacts.append(contact);
    }
    return contacts;
}

// Looks at row 0 only. It must hold a CommunicationSession with callActive true, and its call must
// be valid and in the InACall state; otherwise nothing changes. The current row is never moved.
void ActiveSelectionHandler::activeSelectionSessionLookup()
{
    LOG_INFO() << "activeSelectionSessionLookup";
    if (!model())
        return;
    const QModelIndex first = model()->index(0, 0);
    if (!first.isValid())
        return;
    auto* session = qobject_cast<Vyx::Controllers::CommunicationSession*>(first.data(objectRole()).value<QObject*>());
    if (!session || !session->callActive())
        return;
    const Vyx::MediaEngine::Call call = session->getCall();
    if (!call || call->getCallState() != Vyx::MediaEngine::CallBasePtr::InACall)
        return;
    LOG_INFO() << "Found comm session to be selected!";
    // Toggled first, then selected alone: a selection change is reported
    // even when the row was already the selected one.
    selectIndex(first, true);
    selectIndex(first, false);
}

// --- participants, history, watched lines --------------------------------------

ParticipantSelectionHandler::ParticipantSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                                         QObject* parent)
    : SelectionHandlerBase(model, selectionModel, parent)
{}

TimelineSelectionHandler::TimelineSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                                   QObject* parent)
    : SelectionHandlerBase(model, selectionModel, parent)
{}

// Returns true as soon as one selected TimelineEntry reports hasNewComms. An empty selection, or
// one holding only other objects, gives false.
bool TimelineSelectionHandler::selectionHasAnyMissedEntries() const
{
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object);
        if (entry && entry->hasNewComms())
            return true;
    }
    return false;
}

BlfSelectionHandler::BlfSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                         QObject* parent)
    : SelectionHandlerBase(model, selectionModel, parent)
{}

// Unlike the contact list, ids come straight from each IContact, with no lookup in a contacts
// manager.
QString BlfSelectionHandler::selectionAsString() const
{
    QString text;
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            appendId(text, contact->getId());
    }
    return text;
}

} // namespace Utils
