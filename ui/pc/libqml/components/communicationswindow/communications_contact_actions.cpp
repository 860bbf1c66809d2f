/*
 * Builds the options menu's contact entries and keeps their state. remake deletes the earlier
 * QActions, points the provider at the session's contact, makes one QAction per table entry in
 * table order, names it by its menu type and gives it menu text, then calls refresh. refresh can
 * run alone at any time against the actions already made: it re-reads the session and contact and
 * shows or hides each entry. The map is keyed by menu action type, so callers find an entry by
 * type.
 */
#include "libqml/components/communicationswindow/communications_contact_actions.h"

#include "Utils/actions_helper.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>

namespace Utils {
namespace Actions {

namespace {

using CoreId = Vyx::Actions::Action::Id;
using MenuActions = CommunicationsWindowMenuActions;

// The contact's entries of the options menu and the core actions they run,
// in the order they are made.
const QList<QPair<MenuActions::ActionType, CoreId>>& contactEntries()
{
    static const QList<QPair<MenuActions::ActionType, CoreId>> entries{
        {MenuActions::ActionJoinRoom, CoreId::JoinRoom},
        {MenuActions::ActionJoinHangout, CoreId::JoinHangout},
        {MenuActions::ActionAddContact, CoreId::AddContact},
        {MenuActions::ActionViewProfile, CoreId::ViewProfile},
        {MenuActions::ActionEditProfile, CoreId::EditProfile}};
    return entries;
}

} // namespace

CommunicationsContactActions::CommunicationsContactActions(Vyx::Controllers::CommunicationSession* session,
                                                           QObject* parent)
    : QObject(parent)
    , m_Session(session)
{}

void CommunicationsContactActions::setProvider(Vyx::Actions::Provider* provider)
{
    m_Provider = provider;
}

bool CommunicationsContactActions::isContactEntry(int type)
{
    // Relies on the contact types forming one unbroken range of menu types: anything from Join
    // Room to Edit Profile, such as View Profile, counts.
    return type >= MenuActions::ActionJoinRoom && type <= MenuActions::ActionEditProfile;
}

const QMap<int, QAction*>& CommunicationsContactActions::remake()
{
    // The old actions are deleted and the map emptied first, so it never holds pointers to deleted
    // actions.
    qDeleteAll(m_Actions);
    m_Actions.clear();
    Vyx::Controllers::CommunicationSession* session = m_Session;
    Vyx::Actions::Provider* provider = m_Provider;
    const Vyx::Contacts::ContactPtr contact = session ? session->getContact() : Vyx::Contacts::ContactPtr();
    // Without a provider or contact the map comes back empty and refresh has nothing to set.
    if (!provider || !contact)
        return m_Actions;
    // The source is set before the actions are made, so they act on this contact.
    provider->setActionSource(contact.data());
    for (const auto& entry : contactEntries()) {
        QAction* action = ::Utils::ActionsHelper::createActionById(entry.second, provider, this,
                                                                   entry.second == CoreId::AddContact);
        // A type whose action could not be made is left out of the map; refresh skips it too.
        if (!action)
            continue;
        action->setObjectName(MenuActions::actionTypeToString(entry.first));
        action->setText(MenuActions::menuText(action->text()));
        m_Actions.insert(entry.first, action);
    }
    refresh();
    return m_Actions;
}

void CommunicationsContactActions::refresh()
{
    Vyx::Controllers::CommunicationSession* session = m_Session;
    // Only a one-to-one session's party is a contact to act on.
    const bool single = session && !session->isGroup() && !session->isMyRoomSession();
    const Vyx::Contacts::ContactPtr contact = session ? session->getContact() : Vyx::Contacts::ContactPtr();
    const bool unlisted = contact && (contact->isTemporary() || contact->isSearchResult());
    Vyx::Actions::Provider* provider = m_Provider;
    for (const auto& entry : contactEntries()) {
        QAction* action = m_Actions.value(entry.first);
        if (!action)
            continue;
        // Example: a one-to-one session with a temporary contact wants Add Contact but not Edit
        // Profile; Join Room, Join Hangout and View Profile stay wanted; each is then still gated
        // on its core action being enabled.
        bool wanted = single && contact;
        if (entry.first == MenuActions::ActionAddContact)
            wanted = wanted && unlisted;
        else if (entry.first == MenuActions::ActionEditProfile)
            wanted = wanted && !unlisted;
        const Vyx::Actions::Action* core = provider ? provider->getActionById(entry.second) : nullptr;
        // Offered only while it acts.
        const bool on = wanted && core && core->isEnabled();
        // Enabled and visible always take the same value, so a hidden entry is never enabled.
        action->setEnabled(on);
        action->setVisible(on);
    }
}

} // namespace Actions
} // namespace Utils
