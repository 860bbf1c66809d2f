/*
 * Turns the rows selected in the active-communication, contact and history lists into action
 * sources held by two composites: the active list feeds one, and the contact and history lists
 * share the other. On each selection change the code first clears whichever other lists the rules
 * displace. It then removes the sources of deselected rows and adds those of selected rows.
 * sourceOf resolves a row's object to one cached ContactActionSource per contact. The handlers and
 * the dial contact come from setters; any of them may be null, and a null one is skipped.
 */
#include "libqml/components/mainwindow/list_selections.h"

#include "Utils/selection_handlers.h"

#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace QML {

namespace {

// What a list's selected rows offer together: the contacts (type 5) or
// the communications (type 6) selected.
class SelectionComposite : public Vyx::Actions::SourceComposite
{
public:
    SelectionComposite(int type, QObject* parent)
        : Vyx::Actions::SourceComposite(parent)
        , m_Type(type)
    {}
    int getSourceType() const override { return m_Type; }

private:
    int m_Type;
};

} // namespace

// Both composites are children of this object. The session is held by QPointer, so once the
// session is gone, history rows resolve to null.
ListSelections::ListSelections(Vyx::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_ContactComposite(new SelectionComposite(Vyx::Actions::Source::ContactComposite, this))
    , m_ActiveComposite(new SelectionComposite(Vyx::Actions::Source::ActiveCommsComposite, this))
{}

Vyx::Actions::Source* ListSelections::sourceOf(QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* source = qobject_cast<Vyx::Actions::Source*>(object))
        return source;
    // An active communication acts on its party.
    if (auto* communication = qobject_cast<Vyx::Controllers::CommunicationSession*>(object)) {
        object = communication->contactObject();
        if (!object)
            return nullptr;
    }
    // A history row acts on its party, a contact row on its contact.
    if (auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object)) {
        Vyx::Sessions::SessionManagerBase* s = m_Session.data();
        // Without a session or a contacts manager the entry resolves to no contact, and so to no
        // source.
        const Vyx::Contacts::ContactPtr contact
            = s && s->contactsManager() ? s->contactsManager()->getContactByAddress(entry->contact(), true, false)
                                        : Vyx::Contacts::ContactPtr();
        object = contact.data();
        if (!object)
            return nullptr;
    }
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object);
    if (!contact)
        return nullptr;
    // operator[] inserts an empty pointer for a new contact. Since QPointer turns null when its
    // source is deleted, a fresh source is made on the next call.
    QPointer<Vyx::Actions::Source>& source = m_ContactSources[contact];
    if (!source)
        source = new Vyx::Actions::ContactActionSource(contact, this);
    return source.data();
}

QList<Vyx::Actions::Source*> ListSelections::sourcesOf(const QItemSelection& selection, int role)
{
    QList<Vyx::Actions::Source*> sources;
    // indexes() lists every selected cell, so two history rows with the same party would give the
    // same source twice; contains() keeps it once.
    for (const QModelIndex& index : selection.indexes())
        if (Vyx::Actions::Source* source = sourceOf(index.data(role).value<QObject*>()))
            if (!sources.contains(source))
                sources << source;
    return sources;
}

void ListSelections::updateComposite(Vyx::Actions::SourceComposite* composite, const QItemSelection& selected,
                                     const QItemSelection& deselected, int role)
{
    // Removing first matters: if one row of a contact is deselected while another row of it is
    // selected, the source still ends up in the composite.
    for (Vyx::Actions::Source* source : sourcesOf(deselected, role))
        composite->removeSource(source);
    for (Vyx::Actions::Source* source : sourcesOf(selected, role))
        composite->addSource(source);
}

void ListSelections::activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // An emptied selection clears the whole composite instead of removing sources row by row.
    if (!m_Active || m_Active->selection().isEmpty()) {
        m_ActiveComposite->clear();
        return;
    }
    // Without Ctrl the contact selection is dropped too. The history selection is dropped either
    // way.
    if (!(m_Active->getModifiers() & Qt::ControlModifier)) {
        if (m_Contact)
            m_Contact->clearSelection();
        m_ContactComposite->clear();
    }
    if (m_Timeline)
        m_Timeline->clearSelection();
    updateComposite(m_ActiveComposite, selected, deselected, 349);
}

void ListSelections::contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_Contact || m_Contact->selection().isEmpty()) {
        m_ContactComposite->clear();
        return;
    }
    if (!(m_Contact->getModifiers() & Qt::ControlModifier)) {
        if (m_Active)
            m_Active->clearSelection();
        m_ActiveComposite->clear();
    }
    // The dial contact's source leaves the composite first. If the dial contact is itself among
    // the selected rows, updateComposite adds it back.
    if (Vyx::Actions::Source* dial = m_DialContact ? sourceOf(m_DialContact) : nullptr)
        m_ContactComposite->removeSource(dial);
    updateComposite(m_ContactComposite, selected, deselected, 327);
}

void ListSelections::timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The history shares the contact composite, so emptying the history selection also drops
    // sources added from the contact list.
    if (!m_Timeline || m_Timeline->selection().isEmpty()) {
        m_ContactComposite->clear();
        return;
    }
    if (m_Active)
        m_Active->clearSelection();
    m_ActiveComposite->clear();
    updateComposite(m_ContactComposite, selected, deselected, 351);
}

void ListSelections::roomsSelectionChanged()
{
    // Only the active list is cleared; neither composite is touched here.
    if (m_Active)
        m_Active->clearSelection();
}

void ListSelections::moveSelection(bool up, bool contact, bool timeline)
{
    // contact wins over timeline: (up, true, true) moves in the contact list, while both false
    // moves in the active communications.
    Utils::SelectionHandlerBase* handler = contact    ? static_cast<Utils::SelectionHandlerBase*>(m_Contact)
                                           : timeline ? static_cast<Utils::SelectionHandlerBase*>(m_Timeline)
                                                      : static_cast<Utils::SelectionHandlerBase*>(m_Active);
    if (handler)
        handler->moveSelection(up);
}

// The active communications keep their selection and their composite.
void ListSelections::clearForNewView()
{
    if (m_Contact)
        m_Contact->clearSelection();
    if (m_Timeline)
        m_Timeline->clearSelection();
    m_ContactComposite->clear();
}

} // namespace QML
