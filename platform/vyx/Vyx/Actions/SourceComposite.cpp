/*
 * Composites combine several sources into one action source. The base keeps weak pointers to
 * sources it does not own, offers only the actions common to all of them, and forwards each
 * source's actionsChanged as its own. ContactSourceComposite creates one ContactActionSource per
 * selected contact. ActiveCommsSourceComposite tracks sessions rather than sources, and
 * MixedSourceComposite merges a contact composite with a communications composite. Every
 * membership change emits actionsChanged, so a Provider over the composite rebuilds.
 */
#include "Vyx/Actions/SourceComposite.h"

#include "Vyx/Actions/Helper.h"
#include "Vyx/Actions/Provider.h"
#include "Vyx/Controllers/CommunicationSession.h"

#include <algorithm>

namespace Vyx {
namespace Actions {

SourceComposite::SourceComposite(QObject* parent)
    : Source(parent)
{}

QList<Action::Id> SourceComposite::getActions() const
{
    const QList<Source*> sources = getSources();
    if (sources.isEmpty())
        return {};
    // Starts from the first source's list and keeps only the ids each later source also offers, in
    // the first source's order: [Call, Chat, Email] and [Chat, Call] leave [Call, Chat].
    QList<Action::Id> common = sources.first()->getActions();
    for (int i = 1; i < sources.size(); ++i) {
        const QList<Action::Id> offered = sources.at(i)->getActions();
        QList<Action::Id> kept;
        for (Action::Id id : common)
            if (offered.contains(id))
                kept.append(id);
        common = kept;
    }
    // The contact's own commands (Copy Phone Number to Delete Contact, its
    // room, a mail to it) act on exactly one contact: a selection of several
    // does not offer them.
    if (sources.size() > 1) {
        // Removes by value range, so every id numbered from CopyProperty to DeleteContact goes,
        // not only the two named.
        common.erase(std::remove_if(common.begin(), common.end(),
                                    [](Action::Id id) {
                                        return (id >= Action::CopyProperty && id <= Action::DeleteContact)
                                               || id == Action::JoinRoom || id == Action::Email;
                                    }),
                     common.end());
    }
    return common;
}

QList<Source*> SourceComposite::getSources() const
{
    QList<Source*> out;
    for (const QPointer<Source>& source : m_Sources)
        if (source)
            out.append(source.data());
    return out;
}

QList<Contacts::IContact*> SourceComposite::getContacts() const
{
    QList<Contacts::IContact*> out;
    for (Source* source : getSources())
        if (auto* contact = qobject_cast<ContactActionSource*>(source))
            if (contact->contact())
                out.append(contact->contact());
    return out;
}

QList<Controllers::CommunicationSession*> SourceComposite::getCommunicationSessions() const
{
    return {};
}

void SourceComposite::addSource(Source* source)
{
    // Refusing itself keeps the composite from forwarding its own actionsChanged back to itself
    // without end. A repeat is refused so that its signals are not connected twice.
    if (!source || getSources().contains(source) || source == this)
        return;
    m_Sources.append(source);
    connect(source, &Source::actionsChanged, this, &Source::actionsChanged);
    connect(source, &QObject::destroyed, this, &SourceComposite::onSourceDestroyed);
    emit actionsChanged();
}

void SourceComposite::removeSource(Source* source)
{
    // removeAll returns zero when the source was not held; then nothing is disconnected or
    // announced.
    if (!source || !m_Sources.removeAll(source))
        return;
    disconnect(source, nullptr, this, nullptr);
    emit actionsChanged();
}

void SourceComposite::clear()
{
    for (Source* source : getSources())
        disconnect(source, nullptr, this, nullptr);
    m_Sources.clear();
    // Emitted even when the composite was already empty.
    emit actionsChanged();
}

void SourceComposite::onSourceDestroyed(QObject* source)
{
    m_Sources.removeAll(static_cast<Source*>(source));
    // A destroyed source's QPointer is already null: drop those too.
    m_Sources.removeAll(QPointer<Source>());
    emit sourceDestroyed();
    emit actionsChanged();
}

ContactSourceComposite::ContactSourceComposite(QObject* parent)
    : SourceComposite(parent)
{}

QList<Contacts::IContact*> ContactSourceComposite::getContacts() const
{
    return SourceComposite::getContacts();
}

void ContactSourceComposite::setContacts(const QList<Contacts::IContact*>& contacts)
{
    // The old sources are taken before clear, which disconnects them, so their deletion raises no
    // sourceDestroyed here. deleteLater deletes them once control returns to the event loop. Each
    // addSource emits actionsChanged, so N non-null contacts give N + 1 signals.
    const QList<Source*> old = getSources();
    clear();
    for (Source* source : old)
        source->deleteLater();
    for (Contacts::IContact* contact : contacts)
        if (contact)
            addSource(new ContactActionSource(contact, this));
}

ActiveCommsSourceComposite::ActiveCommsSourceComposite(QObject* parent)
    : SourceComposite(parent)
{}

QList<Action::Id> ActiveCommsSourceComposite::getActions() const
{
    // Offers nothing until a live session is held; the base intersection is not used.
    if (getCommunicationSessions().isEmpty())
        return {};
    return {Action::EndAllCalls, Action::EndAllChats};
}

QList<Controllers::CommunicationSession*> ActiveCommsSourceComposite::getCommunicationSessions() const
{
    QList<Controllers::CommunicationSession*> out;
    for (const auto& session : m_Sessions)
        if (session)
            out.append(session.data());
    return out;
}

void ActiveCommsSourceComposite::setCommunicationSessions(const QList<Controllers::CommunicationSession*>& sessions)
{
    // Old sessions are disconnected first, so their destruction no longer signals this composite.
    for (const auto& session : m_Sessions)
        if (session)
            disconnect(session.data(), nullptr, this, nullptr);
    m_Sessions.clear();
    for (Controllers::CommunicationSession* session : sessions) {
        if (!session)
            continue;
        m_Sessions.append(session);
        // A destroyed session stays in m_Sessions; getCommunicationSessions skips its null
        // pointer.
        connect(session, &QObject::destroyed, this, [this] {
            emit sourceDestroyed();
            emit actionsChanged();
        });
    }
    emit actionsChanged();
}

MixedSourceComposite::MixedSourceComposite(const Configuration::Config* configuration, SourceComposite* contacts,
                                           SourceComposite* communications, QObject* parent)
    : SourceComposite(parent)
    , m_Configuration(configuration)
    , m_Contacts(contacts)
    , m_Communications(communications)
{
    // Forwarding each part's signals makes a provider over this composite rebuild when either
    // selection changes or a part goes away. A null part is skipped.
    for (SourceComposite* part : {contacts, communications}) {
        if (!part)
            continue;
        connect(part, &Source::actionsChanged, this, &Source::actionsChanged);
        connect(part, &SourceComposite::sourceDestroyed, this, &SourceComposite::sourceDestroyed);
        connect(part, &QObject::destroyed, this, [this] {
            emit sourceDestroyed();
            emit actionsChanged();
        });
    }
}

int MixedSourceComposite::getSourceType() const
{
    return !getContacts().isEmpty() ? ContactComposite : ActiveCommsComposite;
}

QList<Action::Id> MixedSourceComposite::getActions() const
{
    QList<Action::Id> out;
    if (m_Contacts) {
        // On a group of more than one contact, Helper decides per id whether the contacts' action
        // stays.
        const bool group = m_Contacts->getContacts().size() > 1;
        const Helper helper(m_Configuration);
        for (Action::Id id : m_Contacts->getActions())
            if (!group || helper.isEnabledForGroup(id, true, false))
                out.append(id);
    }
    // The communications' ids follow the contacts', skipping repeats. One contact offering [Call,
    // Chat] and sessions offering [EndAllCalls, EndAllChats] give all four, in that order.
    if (m_Communications)
        for (Action::Id id : m_Communications->getActions())
            if (!out.contains(id))
                out.append(id);
    return out;
}

QList<Contacts::IContact*> MixedSourceComposite::getContacts() const
{
    return m_Contacts ? m_Contacts->getContacts() : QList<Contacts::IContact*>();
}

QList<Controllers::CommunicationSession*> MixedSourceComposite::getCommunicationSessions() const
{
    return m_Communications ? m_Communications->getCommunicationSessions()
                            : QList<Controllers::CommunicationSession*>();
}

SessionActionSource::SessionActionSource(Controllers::CommunicationSession* session, QObject* parent)
    : ContactActionSource(session && session->getContact() ? session->getContact().data() : nullptr, parent)
    , m_Session(session)
{}

Controllers::CommunicationSession* SessionActionSource::session() const
{
    return m_Session.data();
}

} // namespace Actions
} // namespace Vyx
