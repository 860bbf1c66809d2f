#pragma once

// The per-window registry that turns a menu description into live menus and
// actions: one real QAction per id (further places get mirrors), every menu
// by its MenuId, and QML access to actions and to voters on their enabled
// and visible states (context property "menuBarHandler").
//
// Without a session the store serves the windows whose menus consist of
// application actions and menu-bar commands (the login window). With a
// session and a core actions provider (the communications window's form of
// MenuBarHandler) it also places the core actions of sections such as
// Communication's chat and calls, fills Retrieve Parked Call and the contact
// list's sort and show switches from the application actions, and connects
// the commands that its window offers as members of the same name (the main
// window's views, history, search and own presence block). The
// other action groups, the labels and the communications window's own
// actions are the window's; until it supplies them they are left out at
// debug level, a command nobody takes is hidden, and a sub-menu left empty
// is hidden.

#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_layout.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace Providers {
class DefaultCallActionProvider;
class MenuActionProvider;
} // namespace Providers

namespace Utils {

class ActionsHelper;
class AggregationEnabler;
class PresenceHelper;
class ProxyAction;
class TextFieldActionsHandler;

class MenuActionStore : public QObject
{
    Q_OBJECT

public:
    explicit MenuActionStore(QObject* parent);
    ~MenuActionStore() override;

    // The real QAction of a menu-bar command; null before it was placed.
    Q_INVOKABLE QAction* getAction(int id) const;
    // A new voter on the action's aggregator (null when there is no action).
    Q_INVOKABLE QObject* getVoterObject(int id);
    // Labels are not built by this store: always null (logged for bad ids).
    Q_INVOKABLE QObject* getLabelObject(int id) const;

    // The session's presence helper, whose availability menu the store puts
    // where the description asks for it (set before the menus are built).
    void setPresenceHelper(PresenceHelper* helper);
    PresenceHelper* presenceHelper() const;

    // The session's default-call provider, whose choices fill the
    // "Default Call Type" sub-menus (already built ones too; null: none,
    // the sub-menus then stay empty and hidden).
    void setDefaultCallProvider(Providers::DefaultCallActionProvider* provider);

    virtual void setTextFieldActionsHandler(QObject* handler);
    TextFieldActionsHandler* textFieldActionsHandler() const;

    QMenu* getMenu(MenuBar::MenuId::Value id) const;
    QList<QMenu*> getMenus(MenuBar::MenuId::Value id) const;

    QMenu* createMenu(const MenuBarLayoutItem& item, QWidget* parent);
    void populateMenu(QMenu* menu, const MenuBarLayoutItem& menuItem, MenuBar::Appearance::Value appearance);
    void populateMenu(QMenu* menu, const MenuBarLayoutItem& item);

    QAction* getCreateAction(MenuBar::ActionId::Value id, QObject* parent);
    QAction* getCreateProviderAction(int providerActionId, QObject* parent);

    virtual void setActionDetails(QAction* action, const MenuBarLayoutItem& item);
    // The window's own action for a menu entry of the communications window
    // (null: the entry stays out).
    virtual QAction* commsWindowAction(int id) const
    {
        Q_UNUSED(id)
        return nullptr;
    }

    // The session's services for the entries that act on it: the core
    // actions come from `provider` (taken over by the store), acting on the
    // contact of the window's communication session (its property "session").
    void setSessionServices(Vyx::Sessions::SessionManagerBase* session, Vyx::Actions::Provider* provider);
    Vyx::Actions::Provider* coreProvider() const { return m_CoreProvider; }

    // The one enabler of an object, kept in its dynamic property
    // "objectAggregator": all voters required for actions, any for menus.
    static AggregationEnabler* getCreateAggregator(QObject* object);

    static QString getText(MenuBar::ActionId::Value id);
    static QString getText(MenuBar::MenuId::Value id);
    static QString idToString(int id);
    static QString itemToString(const MenuBarLayoutItem& item);

public slots:
    void onTextFieldActionsHandlerDestroyed(QObject* handler);

protected:
    bool event(QEvent* event) override;

    void connectTextFieldAction(QAction* action, MenuBar::ActionId::Value id);
    void connectWindowAction(QAction* action, MenuBar::ActionId::Value id);
    void connectProviderAction(QAction* action, int providerActionId, Qt::ConnectionType type);
    // A group whose entries come from the windows layer; true when placed.
    virtual bool placeWindowGroup(QMenu* menu, const MenuBarLayoutItem& item)
    {
        Q_UNUSED(menu)
        Q_UNUSED(item)
        return false;
    }

    Providers::MenuActionProvider* m_MenuActionProvider = nullptr;
    QPointer<TextFieldActionsHandler> m_TextFieldActionsHandler;
    QWidget* m_Window = nullptr;
    QMultiMap<int, QPointer<QMenu>> m_Menus;
    QMap<int, QPointer<ProxyAction>> m_ProvidersActions;
    QMap<int, QAction*> m_MenuBarActions;
    QPointer<QObject> m_PresenceHelper;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Vyx::Actions::Provider> m_CoreProvider;
    ActionsHelper* m_ActionsHelper = nullptr;

private:
    void placeCoreAction(QMenu* menu, const MenuBarLayoutItem& item);
    void updateCoreActions(QMenu* menu);
    void placeSection(QMenu* menu, const MenuBarLayoutItem& item);
    void placeActionGroup(QMenu* menu, const MenuBarLayoutItem& item);
    // Connects a command the window offers (a member of the same name) and
    // says whether it did.
    bool connectOwnWindowAction(QAction* action, MenuBar::ActionId::Value id);
    void followOwnPresenceBlock(QMenu* menu, QAction* action);
    void hideIfEmpty(QMenu* menu);
    static void showWhileNotEmpty(QMenu* menu);
    void fillDefaultCallMenu(QMenu* menu);

    QPointer<Providers::DefaultCallActionProvider> m_DefaultCallProvider;
};

} // namespace Utils
