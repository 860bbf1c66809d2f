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
// window's views, history, search and own presence block). Action groups
// and sections go through one dispatch table (placeActionGroup,
// placeSection); a group or section whose handler does not exist yet is
// logged once per store at debug level. A command nobody takes is hidden.
//
// Every registry (menus, menu-bar commands, core actions, provider mirrors,
// labels) holds guarded pointers: an entry whose object was destroyed reads
// as absent at once and is dropped by the registries' next sweep (menus may
// go before the store: a participant's sub-menu, a closed pop-up). Every
// menu the store made follows its entries (Appearance), the top-level menus
// of a bar too, and is re-titled on a language change.

#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_layout.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;
class QWidget;

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace Providers {
class DefaultCallActionProvider;
class MenuActionProvider;
} // namespace Providers

namespace Utils {

class ActionsHelper;
class AggregationEnabler;
class MenuLabel;
class ParticipantCommands;
class PresenceHelper;
namespace Actions {
class ParticipantMenuActions;
}
class ProxyAction;
class ShareCommands;
class TextFieldActionsHandler;

class MenuActionStore : public QObject
{
    Q_OBJECT

public:
    explicit MenuActionStore(QObject* parent);
    ~MenuActionStore() override;

    // The real QAction of a menu-bar command or of a core action; null
    // before it was placed.
    Q_INVOKABLE QAction* getAction(int id) const;
    // A new voter on the action's aggregator (null when there is no action).
    Q_INVOKABLE QObject* getVoterObject(int id);
    // The label of a TextId once a menu showed it (null before; logged for
    // ids that are no TextId).
    Q_INVOKABLE QObject* getLabelObject(int id) const;

    QAction* getVyxAction(int coreActionId) const;
    MenuLabel* getLabel(MenuBar::TextId::Value id) const;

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
    // A participant's own store (its parent is the participant): the
    // session the participant belongs to and the participant menu actions
    // its entries (Mute ... Demote from Moderator) go through.
    void setParticipantServices(Vyx::Controllers::CommunicationSession* session,
                                Actions::ParticipantMenuActions* actions);
    // The session's contacts (the main window's come from its menu handler's
    // session); null without a session or once it is gone.
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> getContactsManager() const;

    // The one enabler of an object, a child of it marked as its own: all
    // voters required for actions, any for menus.
    static AggregationEnabler* getCreateAggregator(QObject* object);
    // The object's own enabler if it has one (none is made).
    static AggregationEnabler* findAggregator(const QObject* object);

    // The one place of the menus' texts: menu-bar commands, menu titles and
    // core actions (whose text follows the state of the communication the
    // store's provider acts on, and the window the store belongs to).
    static QString getText(MenuBar::ActionId::Value id);
    static QString getText(MenuBar::MenuId::Value id);
    QString getText(int coreActionId) const;
    // A core action's text for a provider: the active text while the
    // provider's one session runs that communication, else the in-window
    // text when `inCommsWindow`, else the plain text (the table of
    // Utils::ActionTexts, which the actions helper reads too); empty for
    // other ids.
    static QString coreActionText(int coreActionId, const Vyx::Actions::Provider* provider, bool inCommsWindow);
    // A name from outside (a contact's, a session's) made fit for a menu
    // entry: "&" doubled, control characters as blanks, cut to 60 characters
    // with "..." without splitting a character pair.
    static QString menuSafeName(const QString& name);
    // `translated` with %1 filled, or `source` filled when the translation
    // lacks %1 or has %2 (the log names the text).
    static QString fillName(const char* source, const QString& translated, const QString& name);

    // The menu's own entry follows its entries: enabled while one is
    // enabled and, for EVisible, visible while one is visible. Call again
    // after adding entries; the first rule of a menu stays.
    static void setupMenuAppearance(QMenu* menu, MenuBar::Appearance::Value value);
    static MenuBar::Appearance::Value getDefaultAppearance(MenuBar::MenuId::Value id);
    static QString idToString(int id);
    static QString itemToString(const MenuBarLayoutItem& item);

public slots:
    void onTextFieldActionsHandlerDestroyed(QObject* handler);

protected:
    bool event(QEvent* event) override;

    void connectTextFieldAction(QAction* action, MenuBar::ActionId::Value id);
    void connectWindowAction(QAction* action, MenuBar::ActionId::Value id);
    void connectProviderAction(QAction* action, int providerActionId, Qt::ConnectionType type);
    // Volume Up (`up`) or Down: a step of the session's call audio, enabled
    // until the volume reaches 100 (or 0); false without a call audio.
    bool handleVolumeLevelAction(QAction* action, bool up);
    // The participant entries, bound to the store's participant.
    void connectParticipantAction(QAction* action, MenuBar::ActionId::Value id);
    // The sharing and file entries (Send File ... Allow Participant Share),
    // bound to the communications window's session.
    void connectShareAction(QAction* action, MenuBar::ActionId::Value id);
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
    QMap<int, QPointer<QAction>> m_MenuBarActions;
    QMap<int, QPointer<QAction>> m_VyxActions;
    QMap<int, QPointer<MenuLabel>> m_Texts;
    // Sections whose handler this store already made (or found missing).
    QList<int> m_HandledContexts;
    QPointer<QObject> m_PresenceHelper;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Vyx::Actions::Provider> m_CoreProvider;
    ActionsHelper* m_ActionsHelper = nullptr;

    // The handler of a section whose entries act on contacts (the selected
    // contacts', a contact card's); true when one was made.
    virtual bool createContactSectionHandler(const MenuBarLayout& section)
    {
        Q_UNUSED(section)
        return false;
    }

    // Registers an object; its entry reads as absent once the object goes.
    void recordMenu(int id, QMenu* menu);
    template <typename Map, typename Object>
    void record(Map& map, int key, Object* object);
    // Whether an action or label registry still holds an object alive.
    bool hasRecordedActions() const;
    // A group or section without its handler yet: one debug line per store.
    void logAbsentHandler(const MenuBarLayoutItem& item);

private:
    void placeCoreAction(QMenu* menu, const MenuBarLayoutItem& item);
    void placeLabel(QMenu* menu, const MenuBarLayoutItem& item);
    void retranslate();
    void updateCoreActions(QMenu* menu);
    // `currentText`: the text the entry was just given (none: looked up).
    void updateCoreAction(QAction* action, int id, QObject* source, const QString* currentText = nullptr);
    void placeSection(QMenu* menu, const MenuBarLayoutItem& item);
    void placeActionGroup(QMenu* menu, const MenuBarLayoutItem& item);
    // Connects a command the window offers (a member of the same name) and
    // says whether it did.
    bool connectOwnWindowAction(QAction* action, MenuBar::ActionId::Value id);
    void followOwnPresenceBlock(QMenu* menu, QAction* action);
    void fillDefaultCallMenu(QMenu* menu);

    QSet<int> m_AbsentHandlersLogged;
    // Entries recorded since the registries were last swept of dead ones,
    // and the count that starts the next sweep.
    static constexpr int kSweepSlack = 64;
    int m_Recorded = 0;
    int m_SweepAt = kSweepSlack;
    // While a contact section is placed: its core entries are made unbound,
    // for its handler to bind to the contacts it follows.
    bool m_PlacingContactSection = false;
    void placeUnboundCoreAction(QMenu* menu, const MenuBarLayoutItem& item);
    static bool isContactSection(int context);

    QPointer<Providers::DefaultCallActionProvider> m_DefaultCallProvider;
    QPointer<Vyx::Controllers::CommunicationSession> m_ParticipantSession;
    QPointer<Actions::ParticipantMenuActions> m_ParticipantActions;
    ParticipantCommands* m_ParticipantCommands = nullptr;
    ShareCommands* m_ShareCommands = nullptr;
};

} // namespace Utils
