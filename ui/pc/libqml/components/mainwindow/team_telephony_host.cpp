#include "libqml/components/mainwindow/team_telephony_host.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include "Providers/Factory/factory.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Windows/communications_window_manager.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace QML {

TeamTelephonyHost::TeamTelephonyHost(QWidget* mainWindow, Vyx::Client* client,
                                     Vyx::Sessions::SessionManagerBase* session, QObject* menuHandler,
                                     Providers::Factory* factory, Utils::CommunicationsWindowManager* commsManager,
                                     Utils::MenuActionStore* menuBar, const Utils::WindowContext& context)
    : QObject(mainWindow)
    , m_MainWindow(mainWindow)
    , m_Client(client)
    , m_Session(session)
    , m_MenuHandler(menuHandler)
    , m_ProvidersFactory(factory)
    , m_CommsWindowManager(commsManager)
    , m_MenuBar(menuBar)
    , m_Context(context)
{}

TeamTelephonyHost::~TeamTelephonyHost()
{
    delete m_BlfWindow.data();
}

void TeamTelephonyHost::mainWindowShown()
{
    // The pass after the first show: what waits for it comes then.
    if (!m_FirstShowSettled)
        QTimer::singleShot(0, this, [this] {
            m_FirstShowSettled = true;
            if (m_BlfShowPending)
                showNewBlfWindow();
        });
}

void TeamTelephonyHost::createBlfWindow(bool available)
{
    LOG_INFO() << "blfAvailable: " << available;
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    if (!available || m_BlfWindow || !s || !config || !config->isSet(MainWindowConfig::TeamTelephony))
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = s->contactsManager();
    CHECK_RETURN(contacts);
    const bool onTop = Vyx::Settings(Vyx::Settings::User)
                           .value(QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop"), true)
                           .toBool();
    m_BlfWindow = new BlfWindow(contacts->getModel(Vyx::Contacts::Contacts::BlfContactsModel), s, m_MenuHandler.data(),
                                m_ProvidersFactory.data(), m_CommsWindowManager.data(), onTop,
                                config->isSet(MainWindowConfig::ActiveCommsDragDrop), m_Context);
    // Window > Team Telephony shows it again once the user hid it.
    if (QAction* action = m_MenuBar ? m_MenuBar->getAction(Utils::MenuBar::ActionId::ETeamTelephony) : nullptr) {
        action->setEnabled(true);
        action->setVisible(true);
        CONNECT5(action, &QAction::triggered, this, &TeamTelephonyHost::showBlfWindow, Qt::UniqueConnection);
    }
    // Its document is made over the next passes; it is placed and shown in
    // the pass after that, not in the one that finished the document.
    if (m_BlfWindow->isReady()) {
        showNewBlfWindow();
        return;
    }
    CONNECT4(m_BlfWindow.data(), &BlfWindow::ready, this,
             [this] { QTimer::singleShot(0, this, &TeamTelephonyHost::showNewBlfWindow); });
}

void TeamTelephonyHost::showNewBlfWindow()
{
    if (!m_BlfWindow)
        return;
    // It stands beside the main window once that one is shown, and not in
    // the pass that shows it.
    if (!m_FirstShowSettled) {
        m_BlfShowPending = true;
        return;
    }
    // A menu the user opened meanwhile stays open: the window comes once
    // it closed (a new window's activation would close it).
    if (QWidget* popup = QApplication::activePopupWidget()) {
        m_BlfShowPending = true;
        if (m_PopupBeforeBlf != popup) {
            if (m_PopupBeforeBlf)
                m_PopupBeforeBlf->removeEventFilter(this);
            m_PopupBeforeBlf = popup;
            popup->installEventFilter(this);
            CONNECT4(popup, &QObject::destroyed, this,
                     [this] { QTimer::singleShot(0, this, &TeamTelephonyHost::retryBlfShow); });
        }
        return;
    }
    m_BlfShowPending = false;
    // The window the user works in (the main one, or one that came over it
    // meanwhile, a presence request) keeps the focus: the new one beside
    // it is shown without activation, which window managers honour, and
    // where the platform activates it all the same the focus goes back.
    const QPointer<QWidget> working = QApplication::activeWindow();
    m_BlfWindow->setAttribute(Qt::WA_ShowWithoutActivating, true);
    placeBlfWindow();
    m_BlfWindow->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Later shows (Window > Team Telephony, a ringing line) activate it.
    if (QWindow* handle = m_BlfWindow->windowHandle())
        handle->setProperty("_q_showWithoutActivating", QVariant());
    if (working && working != m_BlfWindow.data() && working->isVisible() && m_BlfWindow->isVisible())
        working->activateWindow();
    m_BlfPlaced = true;
}

void TeamTelephonyHost::retryBlfShow()
{
    if (m_BlfShowPending)
        showNewBlfWindow();
}

bool TeamTelephonyHost::eventFilter(QObject* watched, QEvent* event)
{
    // The menu that held back the team-telephony window closed: the
    // window comes in the next pass (or waits for the menu under it).
    if (watched == m_PopupBeforeBlf && event->type() == QEvent::Hide) {
        m_PopupBeforeBlf->removeEventFilter(this);
        m_PopupBeforeBlf = nullptr;
        QTimer::singleShot(0, this, &TeamTelephonyHost::retryBlfShow);
    }
    return QObject::eventFilter(watched, event);
}

void TeamTelephonyHost::placeBlfWindow()
{
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    if (!m_BlfWindow || !m_MainWindow || (config && config->isSet(Vyx::ConfigurationId::StartMinimised)))
        return;
    const QRect frame = m_MainWindow->frameGeometry();
    m_BlfWindow->placeBeside(frame.left(), frame.top(), frame.right(), frame.bottom());
    m_BlfWindow->applySettings();
}

void TeamTelephonyHost::changePrimarySortField(int field)
{
    if (m_BlfWindow)
        m_BlfWindow->changePrimarySortField(field);
}

void TeamTelephonyHost::showBlfWindow()
{
    CHECK_RETURN(m_BlfWindow);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/showTeamTelephonyWindow"), true);
    m_BlfWindow->showAndActivate();
    placeBlfWindow();
}

} // namespace QML
