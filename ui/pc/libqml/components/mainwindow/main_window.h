#pragma once

#include "libqml/window/qml_window.h"

#include "Utils/badge_handler.h"
#include "libqml/components/blf_window/blf_window.h"

#include <QPointer>

namespace Vyx {
class Client;
namespace Databases { class Comms; }
namespace Sessions { class SessionManagerBase; }
}
namespace Providers {
class Factory;
class MenuActionProvider;
}
namespace Utils { class CommunicationsWindowManager; }

namespace QML {

// The signed-in user's main window.
//
// This first form shows who is signed in, to which service, and offers Sign
// Out and Exit; the contact list, presence, history and the rest of the main
// window's content are built on it.
class MainWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString displayName READ displayName NOTIFY accountChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString serviceAddress READ serviceAddress NOTIFY accountChanged)
    // The session's configuration switches for documents (rootWindow.configXml).
    Q_PROPERTY(QObject* configXml READ configXml CONSTANT)

public:
    MainWindow(Vyx::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
               Vyx::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* commsManager,
               bool alwaysOnTop, QWidget* parent);
    ~MainWindow() override;

    // Sets the view's context properties and loads the document; once.
    void activate();

    QString displayName() const;
    QString userName() const;
    QString serviceAddress() const;
    QObject* configXml() const;
    // The history button's badge (null before the constructor ends).
    Utils::BadgeHandler* badgeHandler() const { return m_BadgeHandler.data(); }

    Q_INVOKABLE void signOut();
    Q_INVOKABLE void exitApplication();

signals:
    void accountChanged();
    void tavoLinkClicked(const QString& link);
    void showSessionDebugWindow();
    void startMyRoom(const QString roomId);
    void hasGroupsChanged();
    void checkVoiceMails();
    void primarySortFieldChanged();

public slots:
    void preferencesChanged();
    void cbSessionClosed();
    void myRoomReady();
    void createBlfWindow(bool available);
    // Shows the team-telephony window again (the user hid it).
    void showBlfWindow();
    void onMessages(const QVariant& messages, const QVariant& details);
    void showRoomsList();

public:
    // The session's communications windows (null without).
    Utils::CommunicationsWindowManager* commsWindowManager() const;
    // The team-telephony window (null until the service offers it).
    BlfWindow* blfWindow() const { return m_BlfWindow.data(); }

private:
    QPointer<QObject> m_ConfigXml;
    // The factory's helpers for the volume slider and the contact pictures.
    QPointer<QObject> m_ProfilePictureHelper;
    QPointer<QObject> m_MediaVolumeHelper;
    // Owned by the window until activate() gives it to the view's engine.
    QPointer<Utils::BadgeHandler> m_BadgeHandler;
    QPointer<Utils::CommunicationsWindowManager> m_CommsManager;
    Vyx::Sessions::SessionManagerBase* session() const;
    void triggerAction(int id);
    void placeBlfWindow();

    QPointer<Providers::Factory> m_Factory;
    QPointer<BlfWindow> m_BlfWindow;

    QPointer<Vyx::Client> m_Client;
    QPointer<Providers::MenuActionProvider> m_MenuActions;
    bool m_Activated = false;
};

} // namespace QML
