#pragma once

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SessionAreas.h>
#include <Vyx/Sessions/SessionProblems.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Vyx {
namespace Backend {
class Session;
}
namespace Configuration {
class Config;
}
namespace MediaEngine {
class CallControllerBase;
}
namespace Databases {
class Comms;
}
namespace Dapi {
class DapiCallback;
class DapiCredentialsControl;
} // namespace Dapi
namespace Webcollab {
class ShareController;
}
namespace Controllers {
class ExecutiveHandler;
class SupplementaryServicesController;
class OrvantaAnywhereController;
class SimultaneousRingController;
class XmppChatController;
class XmppDebugStream;
} // namespace Controllers
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils

namespace Sessions {

class SessionModel;
class SubSessionsModel;

// One sign-in and the session that follows it. The client makes a new
// manager for every sign-in and reports it with each of its signals
// (`sessionStateChange`, `sessionError`, `sessionOpened`, `sessionClosed`);
// the manager belongs to the client and is deleted from the event loop
// after its last signal (a failed sign-in or a closed session). Watch it
// with a QPointer.
//
// The manager follows its service connection: its state walks the sign-in
// steps below, its sub-sessions follow the service's SIP, XMPP and Dapi
// connections, and the service's own events (forced sign-out, lost
// connection, later calls and messages) arrive as its signals.
class SessionManagerBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ getStateValue NOTIFY stateValueChanged)
    Q_PROPERTY(int error READ getErrorValue NOTIFY stateValueChanged)
    Q_PROPERTY(QString username READ getUsername NOTIFY accountChanged)
    Q_PROPERTY(QString displayName READ getDisplayName NOTIFY accountChanged)
    Q_PROPERTY(QString serviceAddress READ getServiceAddress NOTIFY accountChanged)
    Q_PROPERTY(bool reconnecting READ reconnectionActive NOTIFY reconnectionValueChanged)

public:
    // The steps of a session's life, in the order a sign-in walks them.
    // Proxy steps (1, 2), server steps (3 to 7) and service start-up
    // (10 to 13) show as "signing in"; 8 and 9 are pauses or ends of a
    // sign-in that show no progress; 14 is the open session; 15 and 16 its end.
    enum State {
        Idle = 0,                  // made, nothing sent yet
        ProxyDetection = 1,        // looking for a proxy between us and the service
        ProxyAuthentication = 2,   // the proxy asked for credentials
        Connecting = 3,            // reaching the service address
        Authenticating = 4,        // user name and password checked
        FetchingConfiguration = 5, // the account's server configuration requested
        ConfigurationReceived = 6, // configuration in hand; the account folder is set up
        PreparingSession = 7,      // the session's services are being prepared
        WaitingForDisclaimer = 8,  // the user is asked to accept the emergency-call disclosure
        Failed = 9,                // the sign-in failed (after `sessionError`)
        StartingServices = 10,     // sub-sessions created
        RegisteringSip = 11,       // SIP registration
        ConnectingXmpp = 12,       // XMPP stream
        ConnectingDapi = 13,       // Dapi web services, contacts loaded
        SignedIn = 14,             // session open (`sessionOpened`)
        SigningOut = 15,           // the session is being closed
        SignedOut = 16,            // closed (`sessionClosed` follows)
    };
    Q_ENUM(State)

    // Why a sign-in or a session failed; `sessionError` carries it with the
    // state in which it happened.
    enum Error {
        NoError = 0,                  // failure without a reason given by the service
        ConnectionError = 1,          // the service address cannot be reached, or the connection was lost
        AuthenticationError = 2,      // wrong user name or password, or the account is disabled
        ServerError = 3,              // the service answered but cannot serve now
        ProxyError = 4,               // the proxy refused the connection
        ConfigurationError = 5,       // no usable server configuration for the account
        DeviceConfigurationError = 6, // the device-management service does not know this device
        SessionBusy = 7,              // a session is open or closing: no sign-in now
    };
    Q_ENUM(Error)

    explicit SessionManagerBase(Utils::Credentials::CredentialsManager* credentials, QObject* parent = nullptr);
    ~SessionManagerBase() override;

    State getState() const { return m_State; }
    int getStateValue() const { return m_State; }
    Error getError() const { return m_Error; }
    int getErrorValue() const { return m_Error; }
    bool isSigningIn() const;
    bool isSignedIn() const { return m_State == SignedIn; }
    // The web-collaboration service refused this session's credentials.
    bool isWebCollabAuthorizationFailed() const { return m_WebCollabAuthorizationFailed; }
    // The sign-in failed or the session closed; no further signal comes.
    bool isFinished() const { return m_Finished; }

    // The account, in its full form ("alice@demo.tavo"): the user name the
    // sign-in asked for until the service has accepted it.
    QString getUsername() const;
    QString getDisplayName() const;
    QString getServiceAddress() const;
    // 1: a full session (calls, chat, contacts and presence); 2: a session
    // for the call settings only. 0 until the configuration arrives.
    int getSessionType() const { return m_SessionType; }

    // The session's configuration: the configuration chosen at sign-in with
    // the server's values for the account laid over it. Null before the
    // configuration arrives (state 6).
    const Configuration::Config* getConfig() const;
    Utils::Credentials::CredentialsManager* getCredentialsManager() const;

    // The SIP, XMPP and Dapi sub-sessions, made when the configuration
    // arrives (state 6); none before. A service the account does not use
    // has a disabled sub-session.
    QList<SubSession*> getSubSessions() const { return m_SubSessions; }
    SubSession* getSubSession(int type) const;
    SubSession* sipSession() const { return getSubSession(SubSession::Sip); }
    SubSession* xmppSession() const { return getSubSession(SubSession::Xmpp); }
    SubSession* dapiSession() const { return getSubSession(SubSession::Dapi); }
    bool isXmppEnabled() const;
    bool reconnectionActive() const { return m_Reconnecting; }

    // The developer's view of the session (name and value rows).
    SessionModel* getSessionModel() const { return m_Model; }
    // The session's links for the session debug window (made on first use).
    SubSessionsModel* subSessionsModel();

    static QString stateToString(State state);
    static QString errorToString(Error error);

    // The session's link to its back end, once the session is open (null
    // before): every area controller talks through it.
    Backend::Channel* channel() const { return m_Channel; }

    // The areas of the session. Each is null (empty) until its area exists
    // and the session is open; callers check.
    Vyx::Utils::SharedPointer<Contacts::Contacts> contactsManager() const;
    Presence::PresenceController* presenceController() const { return m_Areas.presence; }
    // Presence of the directory people shown in search results (outside the
    // roster); null until the session is open.
    Presence::PresenceOnDemandHandler* presenceOnDemandHandler() const { return m_Areas.presenceOnDemand; }
    // The XMPP traffic of the chats and presence areas for the debug
    // console, made on first use while the session is open (null before);
    // one for the session's life.
    Controllers::XmppDebugStream* xmppDebugStream();
    MediaEngine::CallControllerBase* callController() const;
    Dapi::DapiCallback* getDapiCallObject() const;
    Controllers::ExecutiveHandler* getExecutiveHandler() const;
    Controllers::CommsSessionController* commsSessionController() const { return m_Areas.comms; }
    // The account's supplementary call services (the calls area's).
    Controllers::SupplementaryServicesController* supplementaryServicesController() const;
    // The account's call services (area "call-services": forwarding, do
    // not disturb, hide number, remote office) and their Anywhere and
    // simultaneous-ring locations; null until the session is open.
    Controllers::DapiSupplementaryServicesController2* supplementaryServicesController2() const
    {
        return m_Areas.callServices;
    }
    Controllers::OrvantaAnywhereController* orvantaAnywhereController() const;
    Controllers::SimultaneousRingController* simultaneousRingController() const;
    // The account's security classes of calls and chats; null before the
    // session opened.
    Controllers::SecurityClassificationController* securityClassificationController() const
    {
        return m_Areas.securityClassification;
    }
    // The count of new communications (area "timeline") and the waiting
    // voice and video messages (area "message-waiting"); null before the
    // session opened.
    Models::Timeline* timeline() const { return m_Areas.timeline; }
    MessageWaiting* messageWaiting() const { return m_Areas.messageWaiting; }
    // The account's web button (area "web-links"); null before the session opened.
    Services::WebButtonHandler* webButtonHandler() const { return m_Areas.webButton; }
    // The chats (one-to-one and rooms); null until the session is open.
    Controllers::XmppChatController* xmppChatController() const;
    // The user's personal meeting room (area "my-room"); null until the session is open.
    MyRoom::Controller* myroomController() const { return m_Areas.myRoom; }
    // Opens the local communications database over its two files (the
    // encrypted one used when `key` is given, else the plain one); a
    // database opened before is replaced. Unusable paths open none (logged).
    void initCommsDb(const QString& encryptedPath, const QString& plainPath, const QString& key);
    // Null until initCommsDb() opened it.
    Databases::Comms* commsDatabase() const;
    // Where the account's rooms use the service's conference bridge
    // (configuration value 61), the numbers the user typed for the own room
    // are dropped from the user's settings.
    void clearManualMyRoomConfigIfZelt();
    // The session's receiver of saved preferences (slot preferencesChanged()):
    // the own room's conference information on its sessions; null where the
    // session has no my-room area.
    MyRoom::ConferenceInfo* preferencesReceiver() const { return m_Areas.conferenceInfo; }
    // Screen sharing (area "share"); null until the session is open and
    // where the session's service does not carry sharing.
    Webcollab::ShareController* webcollabController() const;
    // The call-centre agent handler (its callCenterServiceAssigned shows the
    // Call Center command); null until the session is open.
    Services::CallCenter::AgentHandler* callCenterAgentHandler() const { return m_Areas.callCenter; }
    Controllers::FileTransferController* fileTransferController() const { return m_Areas.fileTransfers; }
    // Team telephony's watched lines (null before the session is open).
    Sip::Utils::IServiceHolder* blfServiceHolder() const { return m_Areas.blf; }
    // The team-telephony controller (the same object): remote callers of
    // ringing lines and their pickup.
    Sip::Utils::IServiceHolder* getBlfController() const { return m_Areas.blf; }
    // The directory search and the contact synchronisation (null before
    // the session is open).
    Controllers::Search::SearchController* searchController() const { return m_Areas.search; }
    // The account's web-services credentials: the days the password has
    // left (made when the sign-in starts).
    Dapi::DapiCredentialsControl* credentialsControl() const { return m_CredentialsControl; }
    // The call history (fetch answered or refused); null until the session is open.
    Models::Timeline* dapiCallHistoryController() const { return m_Areas.timeline; }
    // The corporate directory accepted the user's credentials: false once a
    // query was refused for them (401) until one is answered again; then
    // `loginFailed` is true (false: no credentials at all).
    bool isLdapAuthenticated(bool& loginFailed) const { return m_Problems.isLdapAuthenticated(loginFailed); }
    // The desktop's mail and calendar program can be reached (always on this
    // desktop; a scenario may say otherwise).
    bool isOutlookAvailable() const { return m_Problems.isOutlookAvailable(); }
    // The object told of service problems that have no signal of their own
    // (slots ldapQueryAuthenticationFailed(), ldapQueryAuthenticationFixed(),
    // outlookFeatureChanged()); not owned.
    void setErrorInfoHandler(QObject* handler) { m_Problems.setHandler(handler); }
    QObject* errorInfoHandler() const { return m_Problems.handler(); }
    // The location service (slots ownLocationChanged() and uninitialize());
    // null until the session is open.
    Presence::LocationService* locationService() const { return m_Areas.location; }
    // The two sources of the own location (soapActionLocationReceived,
    // pubsubLocationReceived): the presence controller; null until the
    // session is open.
    Presence::PresenceController* locationSource() const { return m_Areas.presence; }
    // The guest join link of the user's room (answers the my-room
    // controller's copyInvitation); null until the session is open.
    Services::Xmpp::XmppGuestHandler* guestHandler() const { return m_Areas.guests; }
    // The message-waiting object (signal messages(QVariant voice, QVariant video)).
    QObject* messageSource() const;

    // The back end's session this manager follows (null once it is gone).
    Backend::Session* backendSession() const;

    // Used by the client: follow `session`, whose sign-in was made with
    // `configuration` (may be null). The session becomes a child of the manager.
    void attach(Backend::Session* session, const Configuration::Config* configuration);
    // Used by the client for a sign-in the client refused before reaching
    // the service: the manager records the error and finishes.
    void refuse(Error error);

signals:
    void stateChange(Vyx::Sessions::SessionManagerBase* manager, Vyx::Sessions::SessionManagerBase::State state);
    void subSessionStateChanged(Vyx::Sessions::SessionManagerBase* manager, const Vyx::Sessions::SubSession* session,
                                Vyx::Sessions::SubSession::State state);
    void reconnectionStateChanged(Vyx::Sessions::SessionManagerBase* manager, bool reconnecting);
    // The connection is back after a reconnection.
    void reconnectingFinished();
    // The service closed the session (the account signed in elsewhere); the
    // client signs out by itself right after.
    void forceLogout();
    // The web services refused the stored credentials; the client signs out
    // by itself right after.
    void dapiAuthorizationFailed();
    // The web-collaboration service refused the session's credentials of
    // that kind (isWebCollabAuthorizationFailed() is true from then on).
    void webCollabAuthorizationFailed();
    // Relayed from the program's preferences watcher.
    void preferencesChanged();
    // The session has its presence-on-demand handler (at its opening).
    void presenceOnDemandFeatureEnabled();

    // A call to the user was diverted elsewhere (from: the caller's address,
    // may be empty). The program shows it as a short text notification.
    // Told by the communication-session controller (calls area, event
    // "diverted-elsewhere").
    void callDiverted(const QString& from);

    void stateValueChanged();
    void accountChanged();
    void reconnectionValueChanged();
    void configurationChanged();

private:
    void setState(State state);
    void onConfigurationReady();
    // A link's new state and, when it failed, why (the back end's words).
    void onSubSessionStateChanged(int type, int state, const QString& failure = QString());
    void onReconnecting(bool active);
    void onFailed(int state, int error);
    void onFinished();
    void onOpened();

    QPointer<Utils::Credentials::CredentialsManager> m_Credentials;
    QPointer<Backend::Session> m_Connection;
    QPointer<const Configuration::Config> m_ChosenConfiguration;
    Configuration::Config* m_Config = nullptr;
    QList<SubSession*> m_SubSessions;
    SessionModel* m_Model = nullptr;
    Backend::Channel* m_Channel = nullptr;
    SessionAreas m_Areas;
    SessionProblems m_Problems;
    Controllers::XmppDebugStream* m_XmppDebugStream = nullptr;
    SubSessionsModel* m_SubSessionsModel = nullptr;
    QPointer<Databases::Comms> m_CommsDatabase;
    Dapi::DapiCredentialsControl* m_CredentialsControl = nullptr;
    State m_State = Idle;
    bool m_WebCollabAuthorizationFailed = false;
    Error m_Error = NoError;
    int m_SessionType = 0;
    bool m_Reconnecting = false;
    bool m_Finished = false;
    QString m_RequestedUser;
};

} // namespace Sessions
} // namespace Vyx
