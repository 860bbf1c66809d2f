/*
 * Connects the Application object's slots and signals to what start-up creates: the
 * application-wide menu actions, the client, the client's questions to the user, the session flow
 * and the messages of later starts. It implements StartupHost, so the start-up sequence calls each
 * connect method once the object it names exists. The class holds only a reference to the
 * application and passes the remaining host calls (screen resize, agreement answer, window
 * context) straight to it. Qt calls directly connected slots in the order they were connected, so
 * running connectMenuActions first puts the application's Sign Out and Exit handling ahead of
 * other receivers.
 */
#include "application/application_wiring.h"

#include "Providers/menu_action_provider.h"
#include "application/application.h"
#include "application/certificate_question.h"
#include "application/logging_setup.h"
#include "application/session_flow.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>

#include <QAction>

ApplicationWiring::ApplicationWiring(Application& application)
    : m_App(application)
{}

void ApplicationWiring::connectMenuActions(Providers::MenuActionProvider& menus)
{
    using Menu = Providers::MenuActionProvider;
    // One table row: the menu action's id, the Application slot it triggers, and the connection
    // type. The table keeps the eight connections uniform.
    struct Wiring
    {
        int id;
        void (Application::*slot)();
        Qt::ConnectionType type;
    };
    // Built once. The queued rows (Help, Update Emergency Address, Update Password) run their slot
    // from the event loop after the trigger returns. The direct rows run inside the trigger
    // itself.
    static const Wiring wiring[] = {
        {Menu::About, &Application::cbActionAbout, Qt::DirectConnection},
        {Menu::Help, &Application::cbActionHelp, Qt::QueuedConnection},
        {Menu::AddContact, &Application::cbActionAddContact, Qt::DirectConnection},
        {Menu::SignOut, &Application::startSignOut, Qt::DirectConnection},
        {Menu::Exit, &Application::startExit, Qt::DirectConnection},
        {Menu::Preferences, &Application::cbActionPreferences, Qt::DirectConnection},
        {Menu::UpdateEmergencyAddress, &Application::cbActionUpdateEmergencyAddress, Qt::QueuedConnection},
        {Menu::UpdatePassword, &Application::cbActionUpdatePassword, Qt::QueuedConnection},
    };
    for (const Wiring& w : wiring) {
        QAction* action = menus.getAction(w.id);
        // Each action's triggered signal calls the row's slot on the application, using the row's
        // connection type.
        CONNECT5(action, &QAction::triggered, &m_App, w.slot, w.type);
    }
}

// The application itself is the QObject that the start-up sequence's objects are run under.
QObject& ApplicationWiring::runOwner()
{
    return m_App;
}

void ApplicationWiring::connectClient(Vyx::Client& client)
{
    Application* app = &m_App;
    // The application-to-client direction: the logging switch and log clearing go to the client.
    CONNECT4(app, &Application::advancedLoggingEnabled, &client, &Vyx::Client::advancedLoggingEnabled);
    CONNECT4(app, &Application::clearLogs, &client, &Vyx::Client::clearLogs);
    // The client-to-application direction: session state changes, quit, new version and the
    // settings directory request.
    CONNECT4(&client, &Vyx::Client::sessionClosed, app, &Application::cbSessionClosed);
    CONNECT4(&client, &Vyx::Client::quit, app, &Application::cbQuit);
    CONNECT4(&client, &Vyx::Client::sessionOpened, app, &Application::cbSessionOpened);
    CONNECT4(&client, &Vyx::Client::sessionError, app, &Application::cbSessionError);
    CONNECT4(&client, &Vyx::Client::newVersionFound, app, &Application::newVersionFound);
    CONNECT4(&client, &Vyx::Client::ensureUserSettingsDirExists, app, &Application::ensureUserSettingsDirExists);
    // The stored switch holds from the start, not only from the next OK of
    // the preferences.
    app->enableAdvancedLogging(LoggingSetup::advancedLoggingSetting());
}

void ApplicationWiring::connectClientRequests(Vyx::Client& client)
{
    Application* app = &m_App;
    // Client requests that need an answer from the user.
    CONNECT4(&client, &Vyx::Client::requestProxyCredentials, app, &Application::onRequestProxyCredentials);
    // The server's certificate that no trusted authority issued.
    new CertificateQuestion(&client, app->windowContext(), app);
    // Disclaimer round trip: the client asks, the application shows the dialog, and its accepted
    // or rejected signal goes back to the client.
    CONNECT4(&client, &Vyx::Client::showDisclaimerDialog, app, &Application::onShowDisclaimerDialog);
    CONNECT4(app, &Application::disclaimerAccepted, &client, &Vyx::Client::disclaimerAccepted);
    CONNECT4(app, &Application::disclaimerRejected, &client, &Vyx::Client::disclaimerRejected);
    // qOverload<int> selects the int overload of checkIfPasswordUpdateNeeded, because the
    // overloaded name alone gives an ambiguous member pointer.
    CONNECT4(&client, &Vyx::Client::credentialsUpdateNeeded, app,
             qOverload<int>(&Application::checkIfPasswordUpdateNeeded));
}

// The service's forced sign-out and refused authorization sign out at once
// and tell the user afterwards.
void ApplicationWiring::connectSessionFlow(SessionFlow& flow)
{
    Application* app = &m_App;
    CONNECT4(&flow, &SessionFlow::signinRequested, app, &Application::signin);
    CONNECT4(&flow, &SessionFlow::helpRequested, app, &Application::cbActionHelp);
    // sessionForcedOut has two receivers. The direct startSignOut runs during the emission. The
    // queued dialog runs afterwards from the event loop, so the sign-out is already under way when
    // the message appears.
    CONNECT5(&flow, &SessionFlow::sessionForcedOut, app, &Application::showForcedLogoutDialog, Qt::QueuedConnection);
    CONNECT5(&flow, &SessionFlow::sessionForcedOut, app, &Application::startSignOut, Qt::DirectConnection);
    // Same pairing for a refused authorization: a queued dialog plus an immediate sign-out.
    CONNECT5(&flow, &SessionFlow::sessionAuthorizationFailed, app, &Application::showAuthorizationFailedDialog,
             Qt::QueuedConnection);
    CONNECT5(&flow, &SessionFlow::sessionAuthorizationFailed, app, &Application::startSignOut, Qt::DirectConnection);
    CONNECT4(&flow, &SessionFlow::externalServiceVerificationNeeded, app,
             &Application::initExternalServiceVerification);
    CONNECT4(&flow, &SessionFlow::preferencesRequested, app, &Application::openPreferences);
    // The same int overload as the client's credentialsUpdateNeeded.
    CONNECT4(&flow, &SessionFlow::passwordUpdateRequested, app,
             qOverload<int>(&Application::checkIfPasswordUpdateNeeded));
    CONNECT4(&flow, &SessionFlow::tavoLinkClicked, app, &Application::cbTavoLinkClicked);
    CONNECT4(&flow, &SessionFlow::sessionDebugWindowRequested, app, &Application::showSessionDebugWindow);
    CONNECT4(&flow, &SessionFlow::alwaysOnTopToggled, app, &Application::cbAlwaysOnTop);
}

void ApplicationWiring::screenResized(int screen)
{
    // Passed straight to the application.
    m_App.screenResized(screen);
}

void ApplicationWiring::agreementAnswered(bool accepted)
{
    // The licence answer is passed straight to the application.
    m_App.onLicenceAccepted(accepted);
}

void ApplicationWiring::listenToLaterStarts()
{
    // The application is both sender and receiver: messageReceived is inherited from
    // SingleApplication, and the text a later start hands over reaches onMessageReceived.
    CONNECT4(&m_App, &SingleApplication::messageReceived, &m_App, &Application::onMessageReceived);
}

Utils::WindowContext ApplicationWiring::windowContext() const
{
    // The application's windows, handed to the objects that start-up builds.
    return m_App.windowContext();
}
