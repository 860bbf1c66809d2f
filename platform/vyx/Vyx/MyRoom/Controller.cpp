/*
 * Client side of the "my-room" area: it sends requests such as starting a room, the guest link,
 * and admitting or refusing guests, and it turns the area's events into signals. The Ready event
 * copies the room's data onto the own contact and enables guest links on the guest handler.
 * Knocking guests are kept per room in m_Waiting until an answer event removes them. The dial-in
 * number flag is read once at construction, then again on each preferencesChanged().
 */
#include "Controller.h"

#include <algorithm>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/AddressKey.h>
#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/MyRoom/ConferenceInfo.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>

namespace MyRoomWords = Vyx::Backend::Vocabulary::MyRoom;

namespace Vyx {
namespace MyRoom {

Controller::Controller(Vyx::Utils::SharedPointer<Contacts::Contacts> contacts,
                       Services::Xmpp::XmppGuestHandler* guestHandler, QObject* parent)
    : Backend::AreaController(MyRoomWords::Area, parent)
    , m_Contacts(contacts)
    , m_GuestHandler(guestHandler)
    , m_ConferenceNumber(ConferenceInfo::dialInNumberGiven())
{}

void Controller::preferencesChanged()
{
    const bool given = ConferenceInfo::dialInNumberGiven();
    // conferenceInfoChanged() is emitted only on a real change, not on every save of the
    // preferences.
    if (given == m_ConferenceNumber)
        return;
    m_ConferenceNumber = given;
    emit conferenceInfoChanged();
}

bool Controller::isMyRoomChat(const QString& address) const
{
    // Both sides are compared as address keys, so two spellings of one address match; an address
    // with an empty key never matches.
    const QString key = Backend::addressKey(address);
    if (key.isEmpty() || !m_Contacts)
        return false;
    const auto roomOf = [&key](const Contacts::ContactPtr& contact) {
        return contact
               && Backend::addressKey(contact->getProperty(Contacts::Properties::ConferenceChat).toString()) == key;
    };
    // The own room is checked first; the whole contact list is scanned only when it does not
    // match.
    if (roomOf(m_Contacts->ownContact()))
        return true;
    const QList<Contacts::ContactPtr> contacts = m_Contacts->contacts();
    return std::any_of(contacts.cbegin(), contacts.cend(), roomOf);
}

void Controller::startMyRoom(const QString& room)
{
    // The service is given the trimmed room, but the signals carry the room as the caller passed
    // it.
    request(MyRoomWords::Verb::StartMyRoom, room.trimmed(), QVariantMap(), [this, room](const Backend::Reply& reply) {
        const QString started = reply.data.value(MyRoomWords::Field::Room).toString();
        // A reply that reports success but names no room counts as a failure.
        if (!reply.success || started.isEmpty()) {
            // The room text is capped at 200 characters in the log.
            LOG_WARNING() << "My room: the room \"" << room.left(200) << "\" was not started: " << reply.error;
            emit startFailed(room, reply.error);
            return;
        }
        emit roomStarted(started, reply.data.value(MyRoomWords::Field::Own).toBool());
    });
}

void Controller::copyInvitation()
{
    const QString room
        = m_Contacts ? m_Contacts->ownContact() ? m_Contacts->ownContact()->getJid() : QString() : QString();
    // Listeners are told before the request goes out, so they can show that a link is on its way.
    if (m_GuestHandler)
        emit m_GuestHandler->requestingInvitationData(room);
    const quint64 id
        = request(MyRoomWords::Verb::GuestLink, QString(), QVariantMap(), [this, room](const Backend::Reply& reply) {
              QString link;
              if (reply.success)
                  link = reply.data.value(MyRoomWords::Field::Link).toString();
              else
                  LOG_WARNING() << "My room: no guest link: " << reply.error;
              if (m_GuestHandler)
                  emit m_GuestHandler->invitationGenerated(room, link);
          });
    // A request id of 0 means nothing was sent and no reply will arrive, so the empty answer is
    // emitted here to end the wait.
    if (id == 0 && m_GuestHandler) {
        LOG_WARNING() << "My room: the guest link cannot be asked for";
        emit m_GuestHandler->invitationGenerated(room, QString());
    }
}

void Controller::resetInvitation()
{
    const QString room
        = m_Contacts ? m_Contacts->ownContact() ? m_Contacts->ownContact()->getJid() : QString() : QString();
    if (m_GuestHandler)
        emit m_GuestHandler->resettingInvitation(room);
    const quint64 id = request(MyRoomWords::Verb::ResetGuestLink, QString(), QVariantMap(),
                               [this, room](const Backend::Reply& reply) {
                                   QString link;
                                   if (reply.success)
                                       link = reply.data.value(MyRoomWords::Field::Link).toString();
                                   else
                                       LOG_WARNING() << "My room: the guest link was not reset: " << reply.error;
                                   if (m_GuestHandler)
                                       emit m_GuestHandler->invitationGenerated(room, link);
                               });
    // Here a request that cannot be sent is only logged; invitationGenerated does not follow.
    if (id == 0)
        LOG_WARNING() << "My room: the guest link cannot be reset now";
}

void Controller::admitGuest(const QString& room, const QString& name)
{
    // The guest stays in m_Waiting until the service's GuestAnswered event, not when this call is
    // made.
    if (request(MyRoomWords::Verb::Admit, room, {{MyRoomWords::Field::Name, name}},
                [](const Backend::Reply& reply) {
                    if (!reply.success)
                        LOG_WARNING() << "My room: the guest was not admitted: " << reply.error;
                })
        == 0)
        LOG_WARNING() << "My room: the guest cannot be admitted now";
}

void Controller::refuseGuest(const QString& room, const QString& name)
{
    // As with admitGuest(), the waiting list changes only when the answer event arrives.
    if (request(MyRoomWords::Verb::Refuse, room, {{MyRoomWords::Field::Name, name}},
                [](const Backend::Reply& reply) {
                    if (!reply.success)
                        LOG_WARNING() << "My room: the guest was not turned away: " << reply.error;
                })
        == 0)
        LOG_WARNING() << "My room: the guest cannot be turned away now";
}

void Controller::handleEvent(const Backend::Event& event)
{
    if (event.kind == MyRoomWords::Event::Ready) {
        const Contacts::ContactPtr room = m_Contacts ? m_Contacts->ownContact() : Contacts::ContactPtr();
        if (room) {
            const QVariantMap data = event.data.value(MyRoomWords::Field::Room).toMap();
            // The event's room map uses each key's decimal number as a string, so key 52 is read
            // from "52".
            for (int key = MyRoomWords::Value::FirstKey; key <= MyRoomWords::Value::LastKey; ++key) {
                const QVariant value = data.value(QString::number(key));
                // Only string values are copied; a missing key or one of another type leaves the
                // contact's property as it was.
                if (value.userType() == QMetaType::QString)
                    room->setProperty(Contacts::Properties::Key(key), value.toString());
            }
            const QVariant title = event.data.value(MyRoomWords::Field::Title);
            if (title.userType() == QMetaType::QString)
                room->setRoomTitle(title.toString());
        }
        if (m_GuestHandler)
            m_GuestHandler->setFeatureEnabled(event.data.value(MyRoomWords::Field::GuestLinks).toBool());
        // myRoomReady() is emitted only on the first Ready event; later ones still update the
        // contact and the guest handler.
        if (!m_Ready) {
            m_Ready = true;
            emit myRoomReady();
        }
    } else if (event.kind == MyRoomWords::Event::MeetMeError) {
        bool number = false;
        const int kind = event.data.value(MyRoomWords::Field::Kind).toInt(&number);
        // An error kind that is not a number or lies outside the known range is dropped without
        // any signal.
        if (!number || kind < MyRoomWords::Value::FirstErrorKind || kind > MyRoomWords::Value::LastErrorKind) {
            LOG_WARNING() << "My room: meet-me error of an unknown kind ignored";
            return;
        }
        emit meetMeErrorReceived(event.objectId, kind);
    } else if (event.kind == MyRoomWords::Event::Kicked) {
        emit kicked(event.objectId, event.data.value(MyRoomWords::Field::By).toString());
    } else if (event.kind == MyRoomWords::Event::GuestWaiting) {
        const QString name = event.data.value(MyRoomWords::Field::Name).toString();
        if (event.objectId.isEmpty() || name.isEmpty()) {
            LOG_WARNING() << "My room: a knocking guest without room or name ignored";
            return;
        }
        // A name that knocks twice is stored twice, once for each guestWaiting.
        m_Waiting[event.objectId].append(name);
        emit guestWaiting(event.objectId, name);
    } else if (event.kind == MyRoomWords::Event::GuestAnswered) {
        const QString name = event.data.value(MyRoomWords::Field::Name).toString();
        // operator[] creates an empty list for an unknown room; the check below removes it again,
        // so no empty entry is left behind.
        QStringList& names = m_Waiting[event.objectId];
        // Only the first occurrence of the name is removed, which matches one earlier knock.
        const bool known = names.removeOne(name);
        if (names.isEmpty())
            m_Waiting.remove(event.objectId);
        // An answer for a guest that was not waiting, such as one answered before this client saw
        // the knock, emits nothing.
        if (known)
            emit guestAnswered(event.objectId, name, event.data.value(MyRoomWords::Field::Admitted).toBool());
    }
}

} // namespace MyRoom
} // namespace Vyx
