#pragma once

// Qt actions, texts and pop-up menus for the core library's actions: the
// display text of a core action id (the tool tips of the documents' buttons
// ask for it through the QML helper), menu entries bound to a provider's
// actions, the menus of the context pop-ups, and the commands of a group.

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;

namespace Vyx {
namespace Actions {
class Action;
class ActionData;
class Provider;
} // namespace Actions
namespace Contacts {
class Contacts;
class IContact;
class IGroup;
} // namespace Contacts
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vyx

namespace Utils {

class ActionsHelper : public QObject
{
    Q_OBJECT

public:
    // The menu contexts: bits, also used as whole values.
    enum Context {
        ContactContext = 2,       // a contact item (contact list, communications window, participants)
        HistoryContext = 4,       // a history entry: "Copy Phone Number" only here
        TeamTelephonyContext = 8, // a monitored contact: the answer actions, each followed by a separator
        ActiveCommsContext = 16,  // active communications: the add texts ("Add Chat")
        SearchContext = 32,       // the search field: communication actions only
        MixedContext = 18,        // contacts and active communications together
    };
    Q_ENUM(Context)

    // `parent` is the session's action-provider factory when there is one:
    // it receives the group commands ("editGroupTriggered()",
    // "removeGroupTriggered()", with the group id as the action's data).
    ActionsHelper(Vyx::Contacts::Contacts* contactsManager, QObject* parent);
    // With the communication-session controller, which tells whether a
    // contact is in a call with the user.
    ActionsHelper(Vyx::Contacts::Contacts* contactsManager, Vyx::Controllers::CommsSessionController* controller,
                  QObject* parent);

    // The display text of a core action id: "Chat", "Call" ...; with `add`,
    // the text of adding that medium ("Add Chat"); when the provider's single
    // communication already has the medium, the text of ending it ("End
    // Chat", "Hang Up"). Ids without a text give an empty string.
    static QString getActionText(int actionId, const Vyx::Actions::Provider* provider, bool add);

    // A name from outside (a contact's, a group's, a room's) as a menu entry
    // shows it: one line of plain text (control characters become spaces),
    // at most 80 characters (a longer one keeps 79 and "..."), "&" doubled.
    static QString menuEntryName(const QString& name);

    // Whether the provider's communication already has the action's medium.
    static bool isActionActive(int actionId, const Vyx::Actions::Provider* provider);
    // The one communication session an action source stands for (a
    // session's own source, or the running communications' composite while
    // it holds exactly one); null otherwise.
    static Vyx::Controllers::CommunicationSession* sessionOf(QObject* source);

    // A sub-action's entry: "Work: <the contact's value of that kind>"; with
    // `accelerator` the label carries "&". Unknown kinds give an empty label.
    static QString getSubActionText(const Vyx::Actions::ActionData& subAction, const Vyx::Contacts::IContact* contact,
                                    bool accelerator);

    // A new Qt action (child of `parent`) for the provider's action of that
    // id, with its text and linked to it; null when the provider has none.
    static QAction* createActionById(int actionId, Vyx::Actions::Provider* provider, QObject* parent, bool add);

    // A new Qt action (child of `parent`) bound to the core action: its text,
    // its trigger and its enabled state follow the core action. Null for a
    // null or disabled action, for one the provider does not offer for its
    // current source, and for one that makes no sense on it (adding a contact
    // already in the list, calling someone already in a call with the user).
    QAction* createAction(const Vyx::Actions::Action* action, Vyx::Actions::Provider* provider, QObject* parent,
                          int context);

    // Whether the user is in a call with the source (a contact) and the id
    // is one of the calls.
    bool isInActiveCallWith(int actionId, QObject* source) const;

    // The pop-up menus (new, parentless; the caller owns them).
    // createMenu: the provider's actions for the context, with one separator
    // before the profile entries (where `position` receives the count of
    // entries before it, when it still holds -1) and the anchor before
    // "View Profile" or, for a contact, at the end.
    QMenu* createMenu(Vyx::Actions::Provider* provider, QAction* anchor, int context, int* position);
    QMenu* createPlainMenu(Vyx::Actions::Provider* provider, int context);
    // The provider's actions for a contact, then the commands of the group
    // when the provider's source is one.
    QMenu* createGroupMenu(Vyx::Actions::Provider* provider);
    // "Edit <name>", "Remove <name>", a separator and the moves that the
    // group's place allows ("Move First", "Move Up", "Move Down", "Move
    // Last"). Favorites get none, All Contacts no moves.
    QList<QAction*> createGroupActions(Vyx::Contacts::IGroup* group, QObject* parent);

private:
    void addSubActionsMenu(QAction* entry, const Vyx::Actions::Action* action, Vyx::Actions::Provider* provider);
    QAction* groupCommand(const QString& text, Vyx::Contacts::IGroup* group, const char* slot, QObject* target,
                          QObject* parent);

    QPointer<Vyx::Contacts::Contacts> m_ContactsManager;
    QPointer<Vyx::Controllers::CommsSessionController> m_Controller;
};

} // namespace Utils
