#pragma once

#include <Vyx/Actions/Action.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/MediaEngine/Call.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractItemModel;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
namespace ApiProvider {

class ConnectorData;
class ConnectorModel;

// The local API through which add-in programs on the machine drive the
// client. The application makes it at start-up (InitializeController),
// hands it the session when one opens (Initialize) and takes it back at
// sign-out (Uninitialize).
//
// An add-in first connects (connectAddin) and becomes a connector. Who may
// connect, and whether a new connector is accepted at once, follows the
// user's add-in settings (type 1): "settings/api_provider_allow_connectors"
// ("all": add-ins of any vendor; otherwise only those of the program's
// own organisation), "settings/api_connection_no_confirmation" and
// "settings/api_connection_accept_by_default". Connectors left to the user
// wait in model 1 until accepted or rejected.
//
// An accepted connector's requests (handleRequest) become the signals
// below, from the event loop:
//   {"request": "showWindow"}                                -> showClientWindowCommand()
//   {"request": "call", "to": [addresses], "video": bool}     -> createCall(contacts, Properties::Sip, Call|VideoCall)
//   {"request": "chat", "to": [addresses]}                    -> createChat(contacts)
//   {"request": "myRoom", "to": address, "text": "..."}      -> createMyRoomSession(contact, text)
//   {"request": "share", "to": [addresses]}                   -> createWebCollabSession(addresses)
// (addresses become the contacts manager's contacts, temporary ones for
// addresses on no list)
//   {"request": "setPresence", "presence": 10|5|17|2, "manual": bool} -> setPresence(presence, manual)
//   {"request": "setStatusText", "text": "..."}               -> setFreeText(text)
//   {"request": "callVoicemail"}                               -> callVoicemail()
// All but showWindow need an open session.
class Controller : public QObject
{
    Q_OBJECT

public:
    explicit Controller(QObject* parent = nullptr);
    ~Controller() override;

    // Starts the local API; true once it is listening.
    bool InitializeController();
    // Hands the controller an open session; false (nothing kept) without one.
    bool Initialize(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contactsManager,
                    Vyx::Sessions::SessionManagerBase* session, const Vyx::Configuration::Config* configuration);
    // Lets go of the session; connectors stay.
    void Uninitialize();

    bool isControllerInitialized() const { return m_Listening; }
    bool isInitialized() const { return !m_Session.isNull(); }
    Vyx::Sessions::SessionManagerBase* session() const { return m_Session.data(); }

    // 0: every connector; 1: connectors waiting for the user's decision.
    // Null for other kinds. The models belong to the controller.
    QAbstractItemModel* getModel(int kind) const;
    QList<ConnectorData*> connectors() const;

    // An add-in connects; null when the settings do not allow it.
    ConnectorData* connectAddin(const QString& name, const QString& vendor, const QString& description,
                                const QString& version);
    void disconnectAddin(ConnectorData* connector);
    // A request of a connector; false (with a log record) when it is refused.
    bool handleRequest(ConnectorData* connector, const QJsonObject& request);

    // The requests handled since start or the last clearLogs(), newest last.
    QStringList requestLog() const { return m_RequestLog; }

public slots:
    // The add-in settings may have changed.
    void preferencesChanged();
    void languageChanged();
    void clearLogs();

signals:
    void showClientWindowCommand();
    void createCall(const QList<Vyx::Contacts::ContactPtr>& contacts, Vyx::Contacts::Properties::Key key,
                    Vyx::Actions::Action::Id action);
    void createChat(const QList<Vyx::Contacts::ContactPtr>& contacts);
    void createMyRoomSession(Vyx::Contacts::Const::ContactPtr contact, const QString& text);
    void createWebCollabSession(const QStringList& addresses);
    void activateSession(Vyx::MediaEngine::Call call);
    void setPresence(int presence, bool manual);
    void setFreeText(QString text);
    void callVoicemail();

private:
    void readSettings();
    void logRequest(const ConnectorData* connector, const QString& text);

    bool m_Listening = false;
    bool m_AllowAll = false;
    bool m_NoConfirmation = false;
    bool m_AcceptByDefault = false;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QList<Vyx::Contacts::ContactPtr> contactsFor(const QStringList& addresses);

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_ContactsManager;
    QPointer<const Vyx::Configuration::Config> m_Configuration;
    ConnectorModel* m_All;
    ConnectorModel* m_Pending;
    QList<QPointer<ConnectorData>> m_Connectors;
    QStringList m_RequestLog;
};

} // namespace ApiProvider
} // namespace Vyx
