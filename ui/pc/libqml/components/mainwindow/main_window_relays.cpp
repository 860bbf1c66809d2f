/*
 * Passes signals between the session's services, the communications window manager and the QML
 * view. The constructor wires the project-room signal and the waiting-message count.
 * followBackgroundActivation is a separate call that routes background activations to a window.
 * The forwarding slots do nothing once the manager is gone, since it is held through a QPointer.
 */
#include "libqml/components/mainwindow/main_window_relays.h"

#include "Utils/kept_connection.h"

#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Sessions/MessageWaiting.h>

#include <QQuickItem>

namespace QML {

namespace {
// Bool: the windows of calls come forward themselves.
constexpr int CallsBringTheirWindows = 81;
} // namespace

MainWindowRelays::MainWindowRelays(Utils::CommunicationsWindowManager* commsManager,
                                   Vyx::Sessions::MessageWaiting* messages, View* view, QObject* parent)
    : QObject(parent)
    , m_CommsManager(commsManager)
    , m_View(view)
{
    // A project room made in a chat shows in the rooms list.
    if (commsManager && commsManager->chatHelper())
        CONNECT5(commsManager->chatHelper(), &Utils::WindowManagerChatHelper::projectRoomCreated, this,
                 &MainWindowRelays::roomsListRequested, Qt::UniqueConnection);
    // Without a message-waiting service, the document's voice-mail count is never set.
    if (messages)
        CONNECT4(messages, &Vyx::Sessions::MessageWaiting::messages, this, &MainWindowRelays::onMessages);
}

bool MainWindowRelays::followBackgroundActivation(Vyx::Controllers::CommsSessionController* comms,
                                                  const Vyx::Configuration::Config* config, Window* window)
{
    // Value 81: every call's own window comes forward, the main window stays.
    if (!comms || (config && config->isSet(CallsBringTheirWindows)))
        return false;
    LOG_DEBUG() << "Connect signaling for background activation.";
    // The lambda's context is the window, so the connection ends when the window is destroyed.
    if (window)
        CONNECT4(this, &MainWindowRelays::backgroundActivationRequested, window, [window] {
            LOG_DEBUG() << "handleBackgroundActivation";
            window->showAndActivate();
        });
    // The result is the controller connection converted to bool; it is true only when that
    // connection was made.
    return bool(CONNECTION4(comms, &Vyx::Controllers::CommsSessionController::handleBackgroundActivationChange, this,
                            &MainWindowRelays::backgroundActivationRequested));
}

void MainWindowRelays::checkVoiceMails()
{
    if (m_CommsManager)
        m_CommsManager->checkVoiceMails();
}

void MainWindowRelays::primarySortFieldChanged()
{
    if (m_CommsManager)
        emit m_CommsManager->primarySortFieldChanged();
}

void MainWindowRelays::onMessages(const QVariant& messages, const QVariant& details)
{
    // Only the count is passed on; with no view or no root item, the update is dropped.
    Q_UNUSED(details)
    if (QQuickItem* root = m_View ? m_View->rootObject() : nullptr)
        root->setProperty("voiceMailMessagesCount", messages);
}

} // namespace QML
