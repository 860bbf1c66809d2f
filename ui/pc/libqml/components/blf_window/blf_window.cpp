#include "libqml/components/blf_window/blf_window.h"

#include "Utils/blf_call_alert_handler.h"
#include "Utils/communications_window_manager.h"
#include "Utils/window_manager.h"
#include "Utils/window_manager_call_helper.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QQmlContext>

namespace QML {

namespace {

const QString ShowWindowKey = QStringLiteral("settings/showTeamTelephonyWindow");
const QString AlwaysOnTopKey = QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop");
const QString BringToFrontKey = QStringLiteral("settings/bringTeamTelephonyWindowToFrontWhenRings");
const QString OpenWhenRingsKey = QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings");

bool userFlag(const QString& key)
{
    return Vyx::Settings(Vyx::Settings::User).value(key, true).toBool();
}

} // namespace

BlfWindow::BlfWindow(QAbstractItemModel* model, Vyx::Sessions::SessionManagerBase* session, QObject* menuHandler,
                     Providers::Factory* factory, Utils::CommunicationsWindowManager* commsManager, bool alwaysOnTop,
                     bool dragAndDrop, QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Model(model)
    , m_Session(session)
{
    Q_UNUSED(menuHandler)
    Q_UNUSED(factory)
    Q_UNUSED(dragAndDrop)
    setObjectName(QStringLiteral("blfWindow"));
    // The user hides the window; the main window deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Shown beside the main window without taking its focus; a ringing line
    // activates it on purpose.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowTitle(tr("Team Telephony"));

    m_AlertHandler = new Utils::BlfCallAlertHandler(model, this);
    m_AlertHandler->initialize();
    Utils::WindowManagerCallHelper* callHelper = commsManager ? commsManager->callHelper() : nullptr;
    if (callHelper) {
        CONNECT4(callHelper, &Utils::WindowManagerCallHelper::playingIncomingCallAlert, m_AlertHandler,
                 &Utils::BlfCallAlertHandler::incomingCallRingerPlaying);
        CONNECT4(callHelper, &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert, m_AlertHandler,
                 &Utils::BlfCallAlertHandler::incomingCallRingerStopped);
    } else {
        LOG_ERROR() << "callHelper failed. Continuing with failed assertion";
    }
    CONNECT4(m_AlertHandler, &Utils::BlfCallAlertHandler::blfAlert, this, &BlfWindow::onAlertWindow);
    if (model) {
        CONNECT4(model, &QAbstractItemModel::rowsInserted, this, &BlfWindow::onRowsInserted);
        CONNECT4(model, &QAbstractItemModel::modelReset, this, &BlfWindow::onRowsInserted);
    }

    view()->rootContext()->setContextProperty(QStringLiteral("blfSelectionModel"), model);
    loadQML(QStringLiteral("qrc:/windows/MainWindow/Blf/BlfContainer.qml"));
    resizeToRows();
}

void BlfWindow::resizeToRows()
{
    const int rows = m_Model ? m_Model->rowCount() : 0;
    resize(250, int(26 * qBound(1.0, double(rows), 10.5)));
}

void BlfWindow::onRowsInserted()
{
    m_AlertHandler->initialize();
    resizeToRows();
}

BlfWindow::~BlfWindow() = default;

void BlfWindow::placeBeside(int left, int top, int right, int bottom)
{
    Q_UNUSED(bottom)
    if (isVisible())
        return;
    const QRect available = Utils::WindowManager::availableGeometry();
    const int width = frameGeometry().width();
    const int x = right + 1 + width <= available.right() + 1 ? right + 1 : left - width;
    move(x, top);
}

void BlfWindow::applySettings()
{
    m_AlertHandler->preferencesChanged();
    if (userFlag(ShowWindowKey))
        show();
    else
        hide();
    setAlwaysOnTop(userFlag(AlwaysOnTopKey));
}

void BlfWindow::hideWindow()
{
    Vyx::Settings(Vyx::Settings::User).setValue(ShowWindowKey, false);
    applySettings();
}

void BlfWindow::onAlertWindow(bool alert)
{
    if (alert) {
        if (isVisible() ? userFlag(BringToFrontKey) : userFlag(OpenWhenRingsKey))
            showAndActivate();
    } else if (!userFlag(ShowWindowKey)) {
        // The window was only opened for the ring.
        hide();
    }
}

void BlfWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hideWindow();
}

void BlfWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Team Telephony"));
    Window::changeEvent(event);
}

} // namespace QML
