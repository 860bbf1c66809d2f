#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Services {
namespace Xmpp {
class XmppGuestHandler;
}
} // namespace Services
namespace MyRoom {

// The client side of the area "my-room": the user's personal meeting room.
// Its data (keys 52 to 58 and the title) land on the room contact, the own
// contact (id 0) of the contacts manager; `myRoomReady()` tells that they
// are there. `copyInvitation()` asks the service for the room's guest link,
// which the guest handler then announces with `invitationGenerated`.
class Controller : public Backend::AreaController
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY myRoomReady)
    Q_PROPERTY(bool conferenceNumberDefined READ conferenceNumberDefined NOTIFY conferenceInfoChanged)

public:
    Controller(Vyx::Utils::SharedPointer<Contacts::Contacts> contacts, Services::Xmpp::XmppGuestHandler* guestHandler,
               QObject* parent = nullptr);

    Q_INVOKABLE bool isReady() const { return m_Ready; }
    // Whether the user gave the own room's audio conference information
    // (the dial-in number of the preferences), as read at the last
    // preferencesChanged() (or when the controller was made).
    bool conferenceNumberDefined() const { return m_ConferenceNumber; }
    // Whether `address` is the chat of a personal meeting room the user
    // knows of: the own room's (once the room data are there) or that of
    // a contact of the list.
    bool isMyRoomChat(const QString& address) const;
    // Asks for the guest link; the guest handler emits invitationGenerated
    // (room, link) with the answer (an empty link when there is none or
    // the request failed).
    void copyInvitation();
    // Replaces the guest link by a new one: the guest handler emits
    // resettingInvitation(room) at once and invitationGenerated(room, new
    // link) with the answer (empty when it failed).
    void resetInvitation();

    // Asks the service to start a room as a conference session: `room`
    // (an address) or, when empty, the user's own room. roomStarted
    // follows with the room to join, or startFailed with the reason.
    Q_INVOKABLE void startMyRoom(const QString& room = QString());

    // Answers a guest waiting at `room` (guestWaiting); guestAnswered
    // follows when the service took it, a warning in the log when not.
    Q_INVOKABLE void admitGuest(const QString& room, const QString& name);
    Q_INVOKABLE void refuseGuest(const QString& room, const QString& name);
    // The guests waiting at `room`, in the order they knocked.
    QStringList waitingGuests(const QString& room) const { return m_Waiting.value(room); }

    void handleEvent(const Backend::Event& event) override;

public slots:
    // The user's preferences were saved: the own room's conference
    // information is read again (conferenceInfoChanged() when it differs).
    void preferencesChanged();

signals:
    void myRoomReady();
    void conferenceInfoChanged();
    // A moderator operation of the session failed (kind 0 dismiss, 1 lock,
    // 2 unlock, 3 mute, 4 unmute a participant).
    void meetMeErrorReceived(const QString& session, int kind);
    // `by` removed the user from the session.
    void kicked(const QString& session, const QString& by);
    // A guest knocks at the user's room (the participants pane shows the
    // guest with "Accept" and "Decline").
    void guestWaiting(const QString& room, const QString& name);
    // A waiting guest was admitted or turned away, from any of the user's
    // clients.
    void guestAnswered(const QString& room, const QString& name, bool admitted);
    // The service made the room ready: the session joins it (own: the
    // user's own room).
    void roomStarted(const QString& room, bool own);
    void startFailed(const QString& room, const QString& reason);

private:
    Vyx::Utils::SharedPointer<Contacts::Contacts> m_Contacts;
    QPointer<Services::Xmpp::XmppGuestHandler> m_GuestHandler;
    bool m_Ready = false;
    bool m_ConferenceNumber = false;
    // The waiting guests by room.
    QHash<QString, QStringList> m_Waiting;
};

} // namespace MyRoom
} // namespace Vyx
