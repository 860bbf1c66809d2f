#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class MenuBarHandler;
class TextFieldActionsHandler;
namespace Actions {
class CommunicationsWindowMenuActions;
}
} // namespace Utils
namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

class CommunicationsWindow;
class View;

// The menus of a communications window beside its menu actions
// (CommunicationsWindowMenuActions): the menu bar (File, Edit, Calls,
// Communication, Window, Help as the configuration filters them, with the
// room menu "Room" of a room's window), the options menu (the menu actions'
// with "Play Sound File into Call..." during a call), the chat line's
// right-click menu and the security bar's menu of call classes. Made by the
// window, its child; `window` is the menu bar handler's window.
class CommsWindowMenus : public QObject
{
    Q_OBJECT

public:
    CommsWindowMenus(Vyx::Sessions::SessionManagerBase* sessionManager, Vyx::Controllers::CommunicationSession* session,
                     Providers::Factory* factory, Providers::MenuActionProvider* applicationActions,
                     Utils::Actions::CommunicationsWindowMenuActions* menuActions, QWidget* window);
    // Made without menu actions: the menu actions of `window` (its child)
    // and its menus. The actions follow its own video and delete its chat
    // pane's history; the window carries the menu bar, whose room menu
    // follows its session; "Play Sound File into Call..." opens its chooser.
    void makeFor(CommunicationsWindow* window);
    Utils::Actions::CommunicationsWindowMenuActions* menuActions() const;

    // The menu bar handler (given to `footer` as "menuBarHandler") and its
    // bar, for the window to carry.
    QMenuBar* makeMenuBar(Utils::TextFieldActionsHandler* textHandler, View* footer);
    // The Communication menu's audio hints of the own room (`config` is the
    // window's configuration object) and the room menu.
    void finishMenuBar(QObject* config, bool audioEnabled);
    Utils::MenuBarHandler* menuBarHandler() const { return m_MenuBarHandler; }
    // A room's window carries the rooms' menu ("Room") in its menu bar,
    // made once the session is a room's.
    void updateRoomMenu();

    // The options button's menu, new, for the window to open (null without
    // menu actions); the one open now.
    QMenu* createOptionsMenu();
    QMenu* optionsMenu() const;
    // The chat line's right-click menu: Cut, Copy, Paste, Select All (null
    // without a handler).
    static QMenu* createTextFieldMenu(Utils::TextFieldActionsHandler* handler);
    // The security bar's class menu: a new menu without parent, deleted
    // once it hides; a chosen entry becomes the call's class.
    QMenu* callClassificationsMenu();
    void callClassificationsMenuTriggered(QAction* action);

signals:
    void optionsMenuVisibleChanged();
    // "Play Sound File into Call..." was chosen.
    void soundFileWanted();

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Providers::MenuActionProvider> m_ApplicationActions;
    QPointer<Utils::Actions::CommunicationsWindowMenuActions> m_MenuActions;
    QPointer<QWidget> m_Window;
    Utils::MenuBarHandler* m_MenuBarHandler = nullptr;
    QPointer<QMenuBar> m_MenuBar;
    QPointer<QMenu> m_RoomMenu;
    QPointer<QMenu> m_OptionsMenu;
};

} // namespace QML
