/*
 * Carries out communication actions chosen on contacts or on a session as calls, chats, room
 * entries, conferences and line pickups, all through the CommsSessionController it is built with.
 * actionTriggered first lets a session's own entry act on that session. Otherwise it gathers the
 * source's contacts and dispatches on the action id and on whether one or several contacts are
 * selected; sessionActionTriggered serves a window's toolbar. Addresses come from chatAddressOf
 * and callAddressOf, and people are matched across address forms by their bare address. Group
 * chats and conferences are first asked of the backend channel; a conference then places one call
 * and invites the rest once it is answered.
 */
#include "ContactCommsStarter.h"

#include <algorithm>

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Utils/Jid.h>

#include <Hyl/Core/Logging/Log.h>

#include <QPointer>
#include <QUuid>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Controllers {

namespace {

// The contacts an action acts on: one contact's, or a selection's.
QList<Contacts::IContact*> contactsOf(Actions::Source& source)
{
    // A single-contact source whose contact is null gives an empty list, which actionTriggered
    // logs as nothing to act on; a source of any other kind gives none as well.
    if (auto* one = qobject_cast<Actions::ContactActionSource*>(&source))
        return one->contact() ? QList<Contacts::IContact*>{one->contact()} : QList<Contacts::IContact*>();
    if (auto* composite = qobject_cast<Actions::SourceComposite*>(&source))
        return composite->getContacts();
    return {};
}

// Two addresses of one person: "sip:bob@demo.tavo" is "bob@demo.tavo".
bool samePerson(const QString& first, const QString& second)
{
    // Both sides are reduced to a bare address before a case-insensitive compare, so a "sip:"
    // prefix or a difference in letter case does not separate them. An empty first address never
    // matches, so two unknown peers are never taken for the same person.
    const QString a = Vyx::Utils::Jid::toBare(Vyx::Utils::Jid::fromAddress(first));
    return !a.isEmpty()
           && a.compare(Vyx::Utils::Jid::toBare(Vyx::Utils::Jid::fromAddress(second)), Qt::CaseInsensitive) == 0;
}

// A null contact gives an empty name, so the warnings that print it still work for a missing
// contact.
QString nameOf(const Contacts::IContact* contact)
{
    return contact ? contact->getDisplayName() : QString();
}

} // namespace

// Parented to the controller, so it is destroyed with it; the session manager is held through a
// QPointer, so pickUpLineOf sees null once that manager is gone.
ContactCommsStarter::ContactCommsStarter(CommsSessionController* controller, Sessions::SessionManagerBase* session)
    : QObject(controller)
    , m_Controller(controller)
    , m_Session(session)
{}

// The Sip property is used as given; only without it is the Jid used, reduced to its bare form and
// prefixed with "sip:". Both paths yield a sip: address, which samePerson and the "local-chat:"
// session id in openChat work with.
QString ContactCommsStarter::chatAddressOf(const Contacts::IContact* contact)
{
    if (!contact)
        return QString();
    const QString sip = contact->getProperty(Contacts::Properties::Sip).toString().trimmed();
    if (!sip.isEmpty())
        return sip;
    const QString jid = contact->getProperty(Contacts::Properties::Jid).toString().trimmed();
    return jid.isEmpty() ? QString() : QStringLiteral("sip:") + Vyx::Utils::Jid::toBare(jid);
}

bool ContactCommsStarter::inCallWith(const QString& address) const
{
    // Takes a copy of the session list, then returns true at the first session whose call is
    // active and whose peer is the same person as the address; an empty address never matches.
    const QList<CommunicationSession*> sessions = m_Controller->getSessions();
    return std::any_of(sessions.begin(), sessions.end(), [&address](const CommunicationSession* each) {
        return each->callActive() && samePerson(each->getPeerAddress(), address);
    });
}

bool ContactCommsStarter::inCallWith(Actions::Source* source) const
{
    // A null source counts as no contacts; exactly one selected contact is required, and it is
    // checked at its call address, the one a new call would use.
    const QList<Contacts::IContact*> selected = source ? contactsOf(*source) : QList<Contacts::IContact*>();
    return selected.size() == 1 && inCallWith(callAddressOf(selected.first()));
}

void ContactCommsStarter::placeAfterHolding(const QString& to, const std::function<void()>& place) const
{
    // A call to the party of a call in progress acts on that call, so nothing is held and place
    // runs at once.
    if (inCallWith(to)) {
        place();
        return;
    }
    // The hold completes later, so place and the address are captured by value; place runs whether
    // or not the hold succeeded, and a refusing service only leaves a warning.
    m_Controller->callController()->holdCallsThen(
        nullptr, [place, to](bool held, const MediaEngine::Call&, QString error) {
            if (!held)
                LOG_WARNING() << "CommsSessionController: a call going on was not held before the call to " << to
                              << ": " << error;
            place();
        });
}

QString ContactCommsStarter::callAddressOf(const Contacts::IContact* contact)
{
    if (!contact)
        return QString();
    for (Contacts::Properties::Key key :
         {Contacts::Properties::Address, Contacts::Properties::Sip, Contacts::Properties::Phone}) {
        const QString address = contact->getProperty(key).toString().trimmed();
        if (!address.isEmpty())
            return address;
    }
    // A contact known by a chat address alone (a roster's) is called there,
    // as the chat with them is held: calls of a chat server's session go to
    // the same user at the same domain.
    return chatAddressOf(contact);
}

void ContactCommsStarter::actionTriggered(const Actions::ActionData& data, Actions::Source& source)
{
    using Actions::Action;
    const int id = data.getId();
    // Actions that are not communication actions are ignored here without a log.
    if (!Action::isCommunicationAction(id))
        return;
    // A session's own entry first tries to act on its running medium; when actOnOwnSession returns
    // false (nothing running to act on), the action falls through to the contact path below.
    if (auto* own = qobject_cast<Actions::SessionActionSource*>(&source); own && own->session())
        if (actOnOwnSession(id, own->session()))
            return;
    const QList<Contacts::IContact*> selected = contactsOf(source);
    if (selected.isEmpty()) {
        LOG_WARNING() << "ContactCommsStarter: action " << Action::enumToString(id) << " has nothing to act on";
        return;
    }
    // Answer Call, Join Room and the Dapi call need exactly one contact and silently do nothing
    // for several, while Chat, Call and Video Call each have a form for several contacts.
    Contacts::IContact* first = selected.first();
    const bool one = selected.size() == 1;
    switch (id) {
    case Action::AnswerCall:
    case Action::AnswerCallFromPhone:
        if (one)
            pickUpLineOf(first);
        break;
    case Action::JoinRoom:
        if (one)
            joinRoomOf(first);
        break;
    case Action::Chat:
        if (one) {
            openChat(first);
        } else {
            // Only contacts that have an entry in the contacts manager join the group chat;
            // without a manager the list is empty, and startGroupChat logs that it has nothing to
            // start.
            Contacts::Contacts* contacts = m_Controller->contactsManager();
            QList<Contacts::ContactPtr> entries;
            for (Contacts::IContact* contact : selected) {
                const Contacts::ContactPtr entry
                    = contacts ? contacts->getContactEntry(contact) : Contacts::ContactPtr();
                if (entry)
                    entries.append(entry);
            }
            startGroupChat(entries);
        }
        break;
    case Action::Call:
    case Action::VideoCall:
        // One contact is called at its address (a call without one fails
        // with the controller's callFailed); several are a conference.
        if (one)
            m_Controller->createCall(callAddressOf(first), id == Action::VideoCall);
        else
            startConference(selected, id == Action::VideoCall);
        break;
    // Always an audio call, placed at the contact's call address.
    case Action::DapiCall:
        if (one)
            m_Controller->createCall(callAddressOf(first), false);
        break;
    default: LOG_INFO() << "ContactCommsStarter: action " << Action::enumToString(id) << " is not offered yet"; break;
    }
}

bool ContactCommsStarter::actOnOwnSession(int id, CommunicationSession* session)
{
    using Actions::Action;
    // Read once before the switch; VideoCall needs it to be non-null as well as active.
    const MediaEngine::Call call = session->getCall();
    switch (id) {
    case Action::Call:
    case Action::DapiCall:
        // With no active call, returning false lets actionTriggered treat Call as a new call to
        // the contact rather than a hang-up.
        if (!session->callActive())
            return false;
        session->endCall();
        return true;
    case Action::VideoCall:
        if (!session->callActive() || !call)
            return false;
        // Flips the video of the running call: on becomes off, and off becomes on.
        call->setVideo(!call->isVideo());
        return true;
    case Action::Chat:
        // Chat is always handled here: an open chat is closed, otherwise it is opened and its
        // session brought forward, so it never falls through to the contact path.
        if (session->chatActive()) {
            session->closeChat();
        } else {
            session->setChatActive(true);
            m_Controller->activateSession(session);
        }
        return true;
    default: return false;
    }
}

void ContactCommsStarter::sessionActionTriggered(CommunicationSession* session, int id)
{
    using Actions::Action;
    if (!session)
        return;
    const MediaEngine::Call call = session->getCall();
    // Any state other than NotInACall, such as ringing or held, counts as live, so Call does
    // nothing then and Video Call toggles the video instead of placing a second call.
    const bool callLive = call && call->getCallState() != MediaEngine::CallBasePtr::NotInACall;
    switch (id) {
    case Action::Call:
    case Action::DapiCall:
        if (!callLive)
            m_Controller->createCall(session->getPeerAddress(), false);
        break;
    case Action::VideoCall:
        if (callLive)
            call->setVideo(!call->isVideo());
        else
            m_Controller->createCall(session->getPeerAddress(), true);
        break;
    // Only marks the chat active; unlike openChat, the session is not activated here.
    case Action::Chat: session->setChatActive(true); break;
    default:
        LOG_INFO() << "ContactCommsStarter: the session's action " << Action::enumToString(id) << " is not offered yet";
        break;
    }
}

void ContactCommsStarter::pickUpLineOf(const Contacts::IContact* contact)
{
    // m_Session is a QPointer, so a destroyed session manager reads as null here.
    Sessions::Sip::Utils::IServiceHolder* blf = m_Session ? m_Session->getBlfController() : nullptr;
    if (!blf) {
        LOG_WARNING() << "ContactCommsStarter: no team telephony to pick the line of " << nameOf(contact).left(64)
                      << " up";
        return;
    }
    // The line is picked up by the contact's id, not by any address.
    blf->pickup(contact->getId());
}

CommunicationSession* ContactCommsStarter::openChat(Contacts::IContact* contact)
{
    // Without a Sip or Jid property the contact has no chat address, so no chat is opened.
    const QString address = chatAddressOf(contact);
    if (address.isEmpty()) {
        LOG_WARNING() << "ContactCommsStarter: " << nameOf(contact).left(64) << " has no chat address; no chat";
        return nullptr;
    }
    // The person's session (a call, or a chat already open) takes the chat:
    // one window per person.
    CommunicationSession* session = nullptr;
    // Group sessions, own-room sessions and private room chats are skipped, as are sessions whose
    // chat is a group chat or a room, so a one-to-one chat never lands in a shared conversation.
    // The first remaining session with the same person wins.
    for (CommunicationSession* each : m_Controller->getSessions()) {
        if (each->isGroup() || each->isMyRoomSession() || !each->privateChatNick().isEmpty())
            continue;
        if (each->getChat() && (each->getChat()->isGroupChat() || each->getChat()->isRoom()))
            continue;
        if (samePerson(each->getPeerAddress(), address)) {
            session = each;
            break;
        }
    }
    if (!session) {
        Contacts::Contacts* contacts = m_Controller->contactsManager();
        Contacts::ContactPtr entry = contacts ? contacts->getContactEntry(contact) : Contacts::ContactPtr();
        // The contact itself may be missing from the contacts manager; its chat address is then
        // tried as a second lookup before giving up.
        if (!entry && contacts)
            entry = contacts->getContactByAddress(address, true, true);
        if (!entry) {
            LOG_WARNING() << "ContactCommsStarter: no contact for the chat address " << address.left(256);
            return nullptr;
        }
        m_Controller->createChat(QList<Contacts::ContactPtr>{entry});
        // The new session is found by the id "local-chat:" plus the entry's chat address, but only
        // if createChat has registered it before returning; otherwise null is returned and logged.
        session = m_Controller->findSession(QStringLiteral("local-chat:") + chatAddressOf(entry.data()));
        if (!session) {
            LOG_WARNING() << "ContactCommsStarter: the chat with " << address.left(256) << " was not opened";
            return nullptr;
        }
    }
    // A chat folded away, or none yet in the person's call, shows.
    session->setChatActive(true);
    m_Controller->activateSession(session);
    return session;
}

void ContactCommsStarter::joinRoomOf(Contacts::IContact* contact)
{
    // The room comes from the contact's ConferenceChat property; a null contact or a blank value
    // gives no room.
    const QString room
        = contact ? contact->getProperty(Contacts::Properties::ConferenceChat).toString().trimmed() : QString();
    if (room.isEmpty()) {
        LOG_WARNING() << "ContactCommsStarter: " << nameOf(contact).left(64) << " has no room to join";
        return;
    }
    // Entered only when the service knows the room; its window follows.
    m_Controller->createMyRoomSession(QString(), room, QString());
}

void ContactCommsStarter::startGroupChat(const QList<Contacts::ContactPtr>& contacts)
{
    QStringList jids;
    for (const Contacts::ContactPtr& contact : contacts) {
        const QString address = chatAddressOf(contact.data());
        // Duplicates are dropped by exact string, so addresses that differ only in letter case
        // stay separate; contacts without a chat address are left out silently.
        if (!address.isEmpty() && !jids.contains(address))
            jids.append(address);
    }
    Backend::Channel* channel = m_Controller->channel();
    // Nothing is requested when no contact had an address or the controller has no channel.
    if (jids.isEmpty() || !channel) {
        LOG_INFO() << "ContactCommsStarter: a group chat needs contacts with an address";
        return;
    }
    QVariantList parties;
    for (const QString& jid : qAsConst(jids))
        parties.append(jid);
    // The reply arrives later and may find the controller destroyed, so it is held by QPointer and
    // the callback then does nothing.
    QPointer<CommsSessionController> controller(m_Controller);
    channel->request(
        CallsWords::Area, CallsWords::Verb::Group, QString(), {{CallsWords::Field::Contacts, parties}}, this,
        [controller, jids](const Backend::Reply& reply) {
            if (!controller)
                return;
            if (!reply.success) {
                LOG_WARNING() << "ContactCommsStarter: group chat refused: " << reply.error;
                // A refusal for the group limit reaches the user through groupCommunicationError,
                // with the maximum the reply reports; other refusals are only logged.
                if (reply.error == CallsWords::Value::GroupLimit)
                    emit controller->groupCommunicationError(reply.data.value(CallsWords::Field::Max).toInt(), false);
                return;
            }
            const QString domain = jids.constFirst().section(QLatin1Char('@'), 1).section(QLatin1Char('/'), 0, 0);
            const QString room = QStringLiteral("groupchat-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                 + QStringLiteral("@conference.") + domain;
            controller->chatsController()->createPrivateGroupChat(room, jids);
        });
}

void ContactCommsStarter::startConference(const QList<Contacts::IContact*>& contacts, bool video)
{
    // The first contact with an address is called; the others are invited:
    // a listed contact by its id, anyone else by the number to dial.
    QString first;
    QStringList addresses;
    QVariantList ids;
    QStringList numbers;
    QStringList failed;
    // Traced: A with Address "a@x", B with none, C listed with id 7 and "c@x", and D temporary
    // with "+200" give first "a@x", failed [B's name], ids [7] and numbers ["+200"]; a second
    // "a@x" would be skipped.
    for (Contacts::IContact* contact : contacts) {
        const QString address = callAddressOf(contact);
        if (address.isEmpty()) {
            failed.append(nameOf(contact));
            continue;
        }
        if (addresses.contains(address))
            continue;
        addresses.append(address);
        // The contact is non-null here, because callAddressOf returns empty for null. Only the
        // first callable contact is called; listed, non-temporary contacts with a positive id are
        // invited by id, and all others by their address as a number.
        if (first.isEmpty())
            first = address;
        else if (contact->getId() > 0 && !contact->isTemporary())
            ids.append(contact->getId());
        else
            numbers.append(address);
    }
    // Contacts without a call address are reported even when the conference goes ahead without
    // them.
    if (!failed.isEmpty())
        emit m_Controller->failedToAddContacts(failed);
    Backend::Channel* channel = m_Controller->channel();
    if (first.isEmpty() || !channel) {
        LOG_WARNING() << "ContactCommsStarter: nobody to call in the conference";
        return;
    }
    // One callable contact is a plain call.
    if (addresses.size() == 1) {
        // Only one distinct callable address is left, so a plain call is placed without asking the
        // service for a group.
        m_Controller->createCall(first, video);
        return;
    }
    QVariantList parties;
    for (const QString& address : qAsConst(addresses))
        parties.append(address);
    QPointer<ContactCommsStarter> self(this);
    QPointer<CommsSessionController> controller(m_Controller);
    // Every distinct address, the first included, goes into the Group request, so the service can
    // check the group against the account's limit before any call is placed.
    const QVariantMap asked{{CallsWords::Field::Contacts, parties}, {CallsWords::Field::Video, video}};
    channel->request(
        CallsWords::Area, CallsWords::Verb::Group, QString(), asked, this,
        [self, controller, first, video, ids, numbers](const Backend::Reply& reply) {
            // The second request and inviteWhenAnswered need both this object and the controller,
            // and either may be gone when the reply comes.
            if (!self || !controller)
                return;
            if (!reply.success) {
                LOG_WARNING() << "ContactCommsStarter: conference refused: " << reply.error;
                if (reply.error == CallsWords::Value::GroupLimit)
                    emit controller->groupCommunicationError(reply.data.value(CallsWords::Field::Max).toInt(), false);
                return;
            }
            QVariantMap arguments{{CallsWords::Field::To, first}, {CallsWords::Field::Video, video}};
            // The controller's executive call address, when it has one, is passed with the first
            // call.
            const QString executive = controller->executiveCallAddress();
            if (!executive.isEmpty())
                arguments.insert(CallsWords::Field::Executive, executive);
            // The channel is fetched again from the controller, since the one used for the first
            // request is not kept.
            Backend::Channel* channel = controller->channel();
            if (!channel)
                return;
            channel->request(CallsWords::Area, CallsWords::Verb::Place, QString(), arguments, self,
                             [self, controller, first, ids, numbers](const Backend::Reply& placed) {
                                 if (!self || !controller)
                                     return;
                                 if (!placed.success) {
                                     LOG_WARNING() << "ContactCommsStarter: the conference's call to " << first
                                                   << " refused: " << placed.error;
                                     // A refused first call is reported as a failed call to that
                                     // address, and nobody is invited.
                                     emit controller->callFailed(first, placed.error);
                                     return;
                                 }
                                 // The placed reply names the new session; the invitations wait on
                                 // that session's call.
                                 self->inviteWhenAnswered(placed.data.value(Backend::Keys::Session).toString(), ids,
                                                          numbers);
                             });
        });
}

void ContactCommsStarter::inviteWhenAnswered(const QString& sessionId, const QVariantList& contactIds,
                                             const QStringList& numbers)
{
    // The session's call may be told after the reply: the waiter listens
    // until the call is answered (the others are invited) or ends (nobody
    // is), and goes then.
    auto* waiter = new QObject(this);
    // The waiter, a child of this object, is the context of both connections below, so deleting it
    // ends the wait; the controller is guarded because it may be destroyed first.
    QPointer<CommsSessionController> controller(m_Controller);
    auto decide = [waiter, controller, sessionId, contactIds, numbers] {
        CommunicationSession* session = controller ? controller->findSession(sessionId) : nullptr;
        const MediaEngine::Call call = session ? session->getCall() : MediaEngine::Call();
        // No session or no call yet means the call has not been reported; the waiter keeps
        // listening.
        if (!call)
            return;
        const MediaEngine::CallBasePtr::CallState state = call->getCallState();
        // Only InACall invites and only NotInACall gives up; any other state, such as ringing,
        // leaves the waiter listening.
        if (state == MediaEngine::CallBasePtr::InACall) {
            waiter->deleteLater();
            // Disconnecting at once, rather than only scheduling the deletion, keeps a further
            // sessionModified before the deferred delete from inviting a second time.
            disconnect(controller, nullptr, waiter, nullptr);
            controller->invite(session, contactIds, numbers);
        } else if (state == MediaEngine::CallBasePtr::NotInACall) {
            LOG_INFO() << "ContactCommsStarter: the conference's first call ended unanswered; nobody is invited";
            waiter->deleteLater();
            disconnect(controller, nullptr, waiter, nullptr);
        }
    };
    connect(m_Controller, &CommsSessionController::sessionModified, waiter,
            [decide, sessionId](CommunicationSession* session) {
                if (session && session->getId() == sessionId)
                    decide();
            });
    // A removed session ends the wait without inviting anyone.
    connect(m_Controller, &CommsSessionController::sessionRemoved, waiter,
            [waiter, sessionId](CommunicationSession* session) {
                if (session && session->getId() == sessionId)
                    waiter->deleteLater();
            });
    // The call may already be answered or ended when this runs, so its state is checked once now
    // rather than only on the next change.
    decide();
}

} // namespace Controllers
} // namespace Vyx
