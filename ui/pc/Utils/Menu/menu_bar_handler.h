#pragma once

// A menu action store with one menu description and the menu bar (or pop-up
// entries) built from it.

#include "Utils/Menu/comms_participants_handler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/section_handler.h"

#include <QMenuBar>
#include <QPointer>

#include <functional>

namespace Providers {
class Factory;
}

namespace Utils {

namespace Actions {
class CommunicationsWindowMenuActions;
class ParticipantMenuActions;
} // namespace Actions

class CommunicationsWindowManager;
class MenuHandler;

class MenuBarHandler : public MenuActionStore
{
    Q_OBJECT

public:
    // The login window's form; also usable with both pointers null.
    MenuBarHandler(const MenuBarLayout& layout, Providers::MenuActionProvider* menuActionProvider,
                   TextFieldActionsHandler* textFieldActionsHandler, QObject* parent);
    // The communications window's form: the session's core actions on the
    // window's party come from a provider of the factory; the window's own
    // actions (`menuActions`, `participantMenuActions`; either may be null)
    // are kept for the window, which wires its commands through getAction.
    MenuBarHandler(const MenuBarLayout& layout, Vyx::Sessions::SessionManagerBase* session,
                   Providers::MenuActionProvider* menuActionProvider, Providers::Factory* factory,
                   Utils::Actions::CommunicationsWindowMenuActions* menuActions,
                   Utils::Actions::ParticipantMenuActions* participantMenuActions,
                   TextFieldActionsHandler* textFieldActionsHandler, QWidget* window);
    // The main window's form: the session, the application menu actions and
    // the factory are those of the window's menu handler; the core actions
    // act on the window's contact selection, the presence helper's
    // availability menu sits in the Window menu, and the window's own
    // entries call its slots (views, history, search, own presence block).
    MenuBarHandler(const MenuBarLayout& layout, Utils::MenuHandler* menuHandler, QWidget* parent);
    ~MenuBarHandler() override;

    // Builds the menu bar once and returns it (null for an empty description).
    QMenuBar* createMenuBar();
    // Puts the whole description into one existing pop-up menu, once.
    void createActions(QMenu* menu);

    const MenuBarLayout& layout() const { return m_Layout; }
    QMenuBar* menuBar() const { return m_MenuBar; }

    void setActionDetails(QAction* action, const MenuBarLayoutItem& item) override;
    QAction* commsWindowAction(int id) const override;

    // What the participants' Profile entries act through: a provider of
    // `factory` on each participant's contact, bound by a contact actions
    // handler (nothing without a factory or session).
    static CommsParticipantsHandler::ProfileServices participantProfile(Providers::Factory* factory,
                                                                        Vyx::Sessions::SessionManagerBase* session);

signals:
    // The window the user works in now (a window announcing its activation,
    // or the application's active window); not repeated for the same one.
    void windowChanged(const QWidget* window);

public slots:
    void setWindow(QWidget* window);
    // The application's active window.
    void setWindow();

    Utils::Actions::CommunicationsWindowMenuActions* commsWindowMenuActions() const { return m_CommsWindowMenuActions; }
    Utils::Actions::ParticipantMenuActions* participantMenuActions() const { return m_ParticipantMenuActions; }

protected:
    // The main window's Active communications (its form's menu handler
    // knows the communications windows).
    bool placeWindowGroup(QMenu* menu, const MenuBarLayoutItem& item) override;
    bool createContactSectionHandler(const MenuBarLayout& section) override;

private:
    // The communications window's sections (call security, transfer and
    // conference): makes or reuses their handlers; false for other groups.
    bool placeCommsWindowGroup(QMenu* menu, const MenuBarLayoutItem& item);
    // Communication's participants: one sub-menu per participant.
    bool placeParticipantsGroup(QMenu* menu);
    // Calls > Executive Assistant and Transfer To's executives (every
    // window's form); false for other groups.
    bool placeExecutiveGroup(QMenu* menu, const MenuBarLayoutItem& item);
    void installMainWindowSections(Providers::Factory* factory);

    QPointer<QMenuBar> m_MenuBar;
    // The main window's form places Active communications through this
    // (the windows layer knows the communications windows).
    std::function<bool(QMenu*, const MenuBarLayoutItem&)> m_WindowGroupPlacer;
    MenuBarLayout m_Layout;
    Utils::Actions::CommunicationsWindowMenuActions* m_CommsWindowMenuActions = nullptr;
    Utils::Actions::ParticipantMenuActions* m_ParticipantMenuActions = nullptr;
    // The window's own action by its number (set by the communications
    // window's form, which knows the window's actions).
    std::function<QAction*(int)> m_CommsWindowActionLookup;
    // The communications windows (the communications window's form; it
    // outlives every window and so its store).
    CommunicationsWindowManager* m_WindowManager = nullptr;
    // The per-store section handlers by group id; each is a child of the
    // first menu that showed its group.
    QMap<int, QPointer<SectionHandler>> m_SectionHandlers;
    // Makes the handlers of the contact sections (the session forms know
    // the windows and the session's factory).
    std::function<bool(MenuBarHandler*, const MenuBarLayout&)> m_ContactSectionFactory;
    QPointer<QWidget> m_AnnouncedWindow;
    // The session's action factory (the session forms): the participants'
    // Profile entries get their providers from it.
    QPointer<Providers::Factory> m_Factory;
};

} // namespace Utils
