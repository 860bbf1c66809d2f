#pragma once

#include <QObject>

#include <functional>

class QMenu;

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Vyx {
class Client;
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
class CommunicationsWindowManager;
class MenuBarHandler;
class MenuHandler;
} // namespace Utils

namespace QML {

class ListSelections;
class MainWindowHistory;
class OwnPresenceBlock;
class Window;

// The main window's menus: the pop-up menus of its buttons and lists (the
// menu handler, over the lists' selections, with the rooms' menu when the
// session has chat rooms and the text fields' entries) and the menu bar of
// the session above the document, cut by the server configuration once.
// The menu handler's and the menu bar's objects are the window's children.
class MainWindowMenus : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    // The menus go to `window` (its menu bar and text-field handler); the
    // history menu's entries act on `history`, the picture's on `presence`.
    MainWindowMenus(Window* window, Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session,
                    Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                    Utils::CommunicationsWindowManager* commsManager, ListSelections* selections,
                    MainWindowHistory* history, OwnPresenceBlock* presence, const Step& step);

    Utils::MenuHandler* menuHandler() const { return m_MenuHandler; }
    Utils::MenuBarHandler* menuBar() const { return m_MenuBar; }

signals:
    // A menu to open at the pointer (parentless).
    void openMenu(QMenu* menu);
    // The my-room entries.
    void startMyRoom();
    void copyMyRoomInvitation();
    void emailMyRoomInvitation();

private:
    Utils::MenuHandler* m_MenuHandler = nullptr;
    Utils::MenuBarHandler* m_MenuBar = nullptr;
};

} // namespace QML
