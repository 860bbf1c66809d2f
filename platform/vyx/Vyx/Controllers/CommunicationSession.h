#pragma once

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/MediaEngine/Call.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Controllers {

class CommsSessionController;

// One communication with a person or a group, by the service's session id
// ("session-2"): the calls, chats and shares the user has with them, a row
// of the active-communications list. Its state is a word of media bits: 1
// chat, 2 call, 4 share, 8 group. The communication-session controller,
// which comes with its area, makes and fills the sessions; so far a session
// carries what the lists read: its contact, its media and its call.
class CommunicationSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint commType READ getState NOTIFY stateChanged)
    Q_PROPERTY(QString sessionId READ getId CONSTANT)
    Q_PROPERTY(QObject* call READ callObject NOTIFY callChanged)

public:
    enum Media : uint { NoMedia = 0, ChatMedia = 1, CallMedia = 2, ShareMedia = 4, GroupMedia = 8 };
    Q_ENUM(Media)

    CommunicationSession(const QString& id, const QString& peer, const QString& peerName, bool incoming,
                         Contacts::ContactPtr contact, CommsSessionController* controller);
    ~CommunicationSession() override;

    QString getId() const { return m_Id; }
    QString getPeerAddress() const { return m_Peer; }
    QString getPeerName() const { return m_PeerName; }
    bool isIncoming() const { return m_Incoming; }
    uint getState() const { return m_State; }
    // The contact of the session; empty for a party on no list.
    Contacts::ContactPtr getContact() const { return m_Contact; }
    MediaEngine::Call getCall() const { return m_Call; }
    QObject* callObject() const { return m_Call.get(); }
    bool callActive() const { return m_State & CallMedia; }
    bool chatActive() const { return m_State & ChatMedia; }

    // Used by the controller.
    void setState(uint state);
    void setCall(const MediaEngine::Call& call);

signals:
    void stateChanged();
    void callChanged();

private:
    QString m_Id;
    QString m_Peer;
    QString m_PeerName;
    bool m_Incoming;
    uint m_State = NoMedia;
    Contacts::ContactPtr m_Contact;
    MediaEngine::Call m_Call;
};

} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Controllers::CommunicationSession*)
