#pragma once

#include <Vyx/Contacts/ContactPtr.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Vyx {
namespace Contacts {
class IContact;
}
namespace Actions {
class ActionData;
class Source;
} // namespace Actions
namespace Sessions {
class SessionManagerBase;
}
namespace Controllers {

class CommsSessionController;
class CommunicationSession;

// The communication actions a person chooses on contacts from a menu, a
// button, a contact card or a search result, and on a communication's own
// entries; each is carried out here once (the program does only the
// contact's own commands). Chat on one contact opens the chat with that
// person, in the session the user already has with them when there is one
// (its window comes to the front); Chat on several contacts is one group
// chat; Call, Call from Phone and Video Call on one contact call its
// address; Call and Video Call on several contacts are one conference: the
// first contact is called and the others are invited into that call once it
// is answered; Answer Call on a watched colleague whose line rings picks
// that call up; Join Room on one contact enters the chat room of the
// contact's own room. A communication's own entry acts on its session while
// the medium runs: Call ends the call ("Hang Up"), Video Call adds or
// removes the video, Chat puts the chat away ("End Chat"), and a chat not
// running opens in the session ("Add Chat"). A group over the account's
// limit is refused with the controller's groupCommunicationError(max,
// false).
class ContactCommsStarter : public QObject
{
    Q_OBJECT

public:
    // The session manager's team telephony picks up ringing lines (may be null).
    ContactCommsStarter(CommsSessionController* controller, Sessions::SessionManagerBase* session);

    // Carries out a triggered communication action (Action::isCommunicationAction)
    // of a contact, a selection of contacts or a communication's own entry;
    // anything else is left alone.
    void actionTriggered(const Actions::ActionData& data, Actions::Source& source);
    // A communications window's toolbar button on the window's session:
    // Call and Call from Phone call the session's party while no call runs
    // (and do nothing while one does); Video Call adds or removes the video
    // of the running call, else calls the party with video; Chat shows the
    // session's chat. Anything else, or no session, is left alone (logged).
    void sessionActionTriggered(CommunicationSession* session, int id);

    // The one-to-one chat with the contact, opened and brought forward; null
    // (and logged) when the contact has no chat address.
    CommunicationSession* openChat(Contacts::IContact* contact);
    // Enters the chat room of the contact's own room (its property 58).
    void joinRoomOf(Contacts::IContact* contact);
    void startGroupChat(const QList<Contacts::ContactPtr>& contacts);
    void startConference(const QList<Contacts::IContact*>& contacts, bool video);

    // Whether a session's call with the person at the address is in
    // progress: a call to them acts on that call and is no second call.
    bool inCallWith(const QString& address) const;
    // The same for the one contact the source names (false for none or several).
    bool inCallWith(Actions::Source* source) const;
    // Runs `place` for a new call to the address once the calls going on are
    // held, as for answering a waiting call; at once when it goes to the
    // party of a call in progress (it acts on that call). A call the service
    // will not hold does not keep the new one from going out: the log says so.
    void placeAfterHolding(const QString& to, const std::function<void()>& place) const;

    // The address a chat with the contact goes to (empty when none).
    static QString chatAddressOf(const Contacts::IContact* contact);
    // The address a call to the contact goes to (empty when none).
    static QString callAddressOf(const Contacts::IContact* contact);

private:
    // A communication's own entry while its medium runs; false when the
    // action is the party's (nothing runs that it could act on).
    bool actOnOwnSession(int id, CommunicationSession* session);
    // Picks up the ringing call of the contact's watched line.
    void pickUpLineOf(const Contacts::IContact* contact);
    // The conference's first call is answered: the others are invited.
    void inviteWhenAnswered(const QString& sessionId, const QVariantList& contactIds, const QStringList& numbers);

    CommsSessionController* m_Controller;
    QPointer<Sessions::SessionManagerBase> m_Session;
};

} // namespace Controllers
} // namespace Vyx
