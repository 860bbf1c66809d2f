#pragma once

// Qt actions and texts for the core library's actions: the display text of a
// core action id (the tool tips of the documents' buttons ask for it through
// the QML helper), and menu entries bound to a provider's actions.

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace Vyx {
namespace Actions {
class Action;
class Provider;
} // namespace Actions
namespace Contacts {
class Contacts;
} // namespace Contacts
} // namespace Vyx

namespace Utils {

class ActionsHelper : public QObject
{
    Q_OBJECT

public:
    // The context bit of the active communications: texts with the add flag.
    enum { ActiveCommsContext = 16 };

    ActionsHelper(Vyx::Contacts::Contacts* contactsManager, QObject* parent);

    // The display text of a core action id: "Chat", "Call" ...; with `add`,
    // the text of adding that medium ("Add Chat"); when the provider's single
    // communication already has the medium, the text of ending it ("End
    // Chat", "Hang Up"). Ids without a text give an empty string.
    static QString getActionText(int actionId, const Vyx::Actions::Provider* provider, bool add);

    // Whether the provider's communication already has the action's medium.
    static bool isActionActive(int actionId, const Vyx::Actions::Provider* provider);

    // A new Qt action (child of `parent`) bound to the core action: its text,
    // its trigger and its enabled state follow the core action. Null for a
    // null or disabled action and for one the provider does not offer for
    // its current source.
    QAction* createAction(const Vyx::Actions::Action* action, Vyx::Actions::Provider* provider, QObject* parent,
                          int context);

private:
    QPointer<Vyx::Contacts::Contacts> m_ContactsManager;
};

} // namespace Utils
