/*
 * Keeps one sub-menu per open communications window inside the given menu, and tracks the open
 * sessions so that the section's label reads "Active communications" or "No active
 * communications". The constructor builds sub-menus for the windows that already exist and records
 * the controller's current sessions. After that, sessionCreated adds a window's sub-menu and its
 * session, sessionRemoved drops the session, and a window's destruction takes its sub-menu out.
 * Each sub-menu is filled by that window's own MenuBarHandler, so its entries act on that window.
 * A sub-menu whose window goes while the menu is shown is only disabled; m_OpenMenus lets
 * onMenuAboutToHide remove it once it closes.
 */
#include "Utils/Menu/Windows/current_communications_handler.h"

#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/Menu/section_handler.h"
#include "Utils/Menu/window_shown_enabler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Windows/communications_window_manager.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QEvent>
#include <QMenu>

namespace Utils {

CurrentCommunicationsHandler::CurrentCommunicationsHandler(QMenu* menu, MenuActionStore* store,
                                                           CommunicationsWindowManager* windowManager,
                                                           Vyx::Controllers::CommsSessionController* controller,
                                                           const Vyx::Configuration::Config* configuration,
                                                           QObject* parent,
                                                           const Vyx::Sessions::SessionManagerBase* sessionManager)
    : QObject(parent)
    , m_Menu(menu)
    , m_WindowManager(windowManager)
    , m_Configuration(configuration)
    , m_SessionManager(sessionManager)
{
    // Without either object the handler does nothing more: no sub-menus, no session tracking, and
    // the label's text is not set.
    if (!windowManager || !controller) {
        LOG_WARNING() << "Active communications: " << (windowManager ? "no session controller" : "no window manager");
        return;
    }
    // Windows that exist before the handler get their sub-menus here; later ones arrive through
    // onSessionCreated. createAction skips a window it already holds, so no window is added twice.
    for (QML::CommunicationsWindow* window : windowManager->windows())
        createAction(window);
    // The sessions open now count as well: the section lists their windows.
    for (const Vyx::Controllers::CommunicationSession* session : controller->commsList())
        if (!m_Sessions.contains(session))
            m_Sessions.append(session);
    CONNECT4(controller, &Vyx::Controllers::CommsSessionController::sessionCreated, this,
             &CurrentCommunicationsHandler::onSessionCreated);
    CONNECT4(controller, &Vyx::Controllers::CommsSessionController::sessionRemoved, this,
             &CurrentCommunicationsHandler::onSessionRemoved);
    // The label follows sectionTitle. It is set once now and again on every sectionTitleChanged,
    // which fires when the session count moves between zero and one, or on a language change.
    if (MenuLabel* label = store ? store->getLabel(MenuBar::TextId::EActiveCommunications) : nullptr) {
        label->setText(sectionTitle());
        CONNECT4(this, &CurrentCommunicationsHandler::sectionTitleChanged, label,
                 ([this, label] { label->setText(sectionTitle()); }));
    }
}

CurrentCommunicationsHandler::~CurrentCommunicationsHandler()
{
    // Sub-menus are created without a parent, so the handler deletes the ones still alive;
    // destroyed ones read as null through their QPointer and are skipped.
    for (const QPointer<QMenu>& menu : qAsConst(m_WindowMenus))
        if (menu)
            menu->deleteLater();
}

QString CurrentCommunicationsHandler::sectionTitle() const
{
    return m_Sessions.isEmpty() ? tr("No active communications") : tr("Active communications");
}

QMenu* CurrentCommunicationsHandler::windowMenu(const QObject* window) const
{
    return m_WindowMenus.value(window);
}

QString CurrentCommunicationsHandler::menuTitle(const QString& title)
{
    return SectionHandler::menuTitle(title);
}

void CurrentCommunicationsHandler::createAction(QML::CommunicationsWindow* window)
{
    // A null menu, a null window (for instance from the lookup in onSessionCreated) or a window
    // that already has a sub-menu adds nothing.
    if (!m_Menu || !window || m_WindowMenus.contains(window))
        return;
    MenuBarHandler* store = window->menus()->menuBarHandler();
    if (!store) {
        LOG_WARNING() << "Active communications: a window without menu store";
        return;
    }
    // onWindowDestroyed receives the window only as a QObject, which is why m_WindowMenus is keyed
    // by const QObject*.
    CONNECT4(window, &QObject::destroyed, this, &CurrentCommunicationsHandler::onWindowDestroyed);
    auto* sub = new QMenu();
    m_WindowMenus.insert(window, sub);
    CONNECT4(sub, &QMenu::aboutToShow, this, &CurrentCommunicationsHandler::onMenuAboutToShow);
    CONNECT4(sub, &QMenu::aboutToHide, this, &CurrentCommunicationsHandler::onMenuAboutToHide);
    // The window is held through a QPointer, so the lambda does nothing once the window is gone.
    // The lambda runs directly below and on each title change. Because the connection's context is
    // sub, the connection ends with the sub-menu.
    QPointer<QML::CommunicationsWindow> guarded(window);
    auto setTitle = [sub, guarded] {
        if (guarded)
            sub->setTitle(menuTitle(guarded->windowTitle2()));
    };
    CONNECT4(window, &QML::Window::windowTitle2Changed, sub, setTitle);
    setTitle();

    // The window's Communication menu without key sequences; outside the
    // window's own menu bar it also offers Show Window.
    MenuBarLayout layout(MenuBar::MenuId::ECommunication, false);
    // The Communication layout must yield exactly one top-level item, the Communication menu, as
    // the subtree to populate.
    if (layout.getSubItems().count() != 1) {
        LOG_WARNING() << "layout.getSubItems().count() == 1"
                      << " failed";
        return;
    }
    // Filtering by configuration and session manager can remove that one item; the sub-menu then
    // stays empty and is never added to m_Menu.
    MenuBarLayoutFilter::filter(m_Configuration, layout, m_SessionManager.data());
    if (layout.getSubItems().count() != 1)
        return;
    // The sub-menu is filled by the window's own store, so its entries trigger that window's
    // actions, not the main window's.
    store->populateMenu(sub, layout.getSubItems().first(), MenuBar::Appearance::EEnabled);
    // Hide Window is offered while the window is shown (hidden, Show Window brings it back).
    new WindowShownEnabler(store->getAction(MenuBar::ActionId::EHideCommsWindow), window);
    m_Menu->addMenu(sub);
    // The menu bar hides a menu with nothing in it; now it has something.
    m_Menu->menuAction()->setVisible(true);
}

void CurrentCommunicationsHandler::removeMenu(QMenu* sub)
{
    if (m_Menu) {
        // Only visible, non-separator actions count as content. For example, with two sub-menus,
        // removing one leaves the other visible and m_Menu stays shown; removing the last one
        // hides m_Menu.
        m_Menu->removeAction(sub->menuAction());
        bool any = false;
        for (const QAction* action : m_Menu->actions())
            any = any || (!action->isSeparator() && action->isVisible());
        if (!any)
            m_Menu->menuAction()->setVisible(false);
    }
    // deleteLater is used rather than delete because this can run from inside the sub-menu's own
    // aboutToHide.
    sub->deleteLater();
}

void CurrentCommunicationsHandler::onSessionCreated(Vyx::Controllers::CommunicationSession* session)
{
    // A null window from findWindow adds no sub-menu, but the session is still counted below.
    if (m_WindowManager)
        createAction(m_WindowManager->findWindow(session));
    m_Sessions.append(session);
    // Only the step from zero to one session changes the title, so the signal fires just then.
    if (m_Sessions.size() == 1)
        emit sectionTitleChanged();
}

void CurrentCommunicationsHandler::onSessionRemoved(Vyx::Controllers::CommunicationSession* session)
{
    // removeOne is true only for a recorded session, so an unknown session never emits; the title
    // changes only when the last session goes.
    if (m_Sessions.removeOne(session) && m_Sessions.isEmpty())
        emit sectionTitleChanged();
}

void CurrentCommunicationsHandler::onWindowDestroyed(QObject* window)
{
    // take removes the entry in every case; if the sub-menu was already deleted, or the window
    // never had one, there is nothing more to do.
    QPointer<QMenu> sub = m_WindowMenus.take(window);
    if (!sub)
        return;
    // A shown sub-menu is only disabled here. Since it is no longer in m_WindowMenus,
    // onMenuAboutToHide removes it when it closes.
    sub->setEnabled(false);
    if (!m_OpenMenus.contains(sub))
        removeMenu(sub);
}

void CurrentCommunicationsHandler::onMenuAboutToShow()
{
    // sender() is the sub-menu whose aboutToShow fired; only QMenu senders are recorded.
    if (auto* menu = qobject_cast<QMenu*>(sender()))
        m_OpenMenus.insert(menu);
}

void CurrentCommunicationsHandler::onMenuAboutToHide()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu)
        return;
    m_OpenMenus.remove(menu);
    // A sub-menu still in m_WindowMenus belongs to a live window and stays; the QPointer is
    // compared with the raw pointer by address.
    for (const QPointer<QMenu>& own : qAsConst(m_WindowMenus))
        if (own == menu)
            return;
    // Its window went while it was shown.
    removeMenu(menu);
}

bool CurrentCommunicationsHandler::event(QEvent* event)
{
    // The label then re-reads sectionTitle, so tr() gives the text in the new language. The event
    // still goes on to QObject::event.
    if (event->type() == QEvent::LanguageChange)
        emit sectionTitleChanged();
    return QObject::event(event);
}

} // namespace Utils
