/*
 * Turns the core library's actions into Qt menu entries and pop-up menus. Texts come from
 * ActionTexts, and whether a medium is already active is worked out by sessionOf and
 * isActionActive from the provider's source. createAction drops entries that make no sense for a
 * contact source, links each new QAction to its core action, and may hang a submenu of the
 * contact's sub-actions under it. createMenu and createPlainMenu walk the provider's rows in order
 * and keep what createAction returns; createGroupMenu then appends the group commands from
 * createGroupActions. Edit and Remove are wired by slot name to the helper's parent, while moves
 * go straight to the group.
 */
#include "Utils/actions_helper.h"

#include "Utils/action_texts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace Utils {

namespace {

// Sub-action labels by contact property kind; %1 is "&" or empty.
struct SubActionLabel
{
    // Matched against ActionData::getPropertyType, and in getSubActionText also cast to a contact
    // property key to read the value.
    int propertyType;
    struct
    {
        // Text and comment are only marked by QT_TRANSLATE_NOOP3 for extraction in the
        // ActionsHelper context; tr translates them later in getSubActionText.
        const char* text;
        const char* comment;
    } label;
};

// Searched linearly and the first match wins; a kind missing from the table gives an empty label,
// yet the entry still shows ": value".
const SubActionLabel SubActionLabels[] = {
    {20, QT_TRANSLATE_NOOP3("Utils::ActionsHelper", "%1Work", "%1 is the hotkey location")},
    {21, QT_TRANSLATE_NOOP3("Utils::ActionsHelper", "%1Mobile", "%1 is the hotkey location")},
    {22, QT_TRANSLATE_NOOP3("Utils::ActionsHelper", "%1Personal", "%1 is the hotkey location")},
    {23, QT_TRANSLATE_NOOP3("Utils::ActionsHelper", "%1Extension", "%1 is the hotkey location")},
    {49, QT_TRANSLATE_NOOP3("Utils::ActionsHelper", "%1Conference", "%1 is the hotkey location")},
};

// The contact a provider's actions act on, when its source is a contact.
Vyx::Contacts::IContact* sourceContact(const Vyx::Actions::Provider* provider)
{
    // A null provider, like any source that is not a ContactActionSource, gives null, which turns
    // off the contact checks in createAction and the sub-action submenu.
    if (!provider)
        return nullptr;
    auto* source = qobject_cast<Vyx::Actions::ContactActionSource*>(provider->getActionSource());
    return source ? source->contact() : nullptr;
}

// Only these three ids count for isInActiveCallWith, so any other id is never filtered for a
// running call.
bool isCall(int actionId)
{
    return actionId == Vyx::Actions::Action::Call || actionId == Vyx::Actions::Action::DapiCall
           || actionId == Vyx::Actions::Action::VideoCall;
}

// A reordering command on the group itself.
QAction* moveCommand(const QString& text, Vyx::Contacts::IGroup* group, void (Vyx::Contacts::IGroup::*move)(),
                     QObject* parent)
{
    // The parent owns the action; the group id goes in its data, as with the Edit and Remove
    // commands.
    auto* action = new QAction(text, parent);
    action->setData(group->getId());
    // Bound to the given member of the group itself, so moves need no target slot on the factory.
    CONNECT4(action, &QAction::triggered, group, move);
    return action;
}

} // namespace

// m_Controller stays null here, so isInActiveCallWith always returns false and no call-based
// filtering happens.
ActionsHelper::ActionsHelper(Vyx::Contacts::Contacts* contactsManager, QObject* parent)
    : QObject(parent)
    , m_ContactsManager(contactsManager)
{}

ActionsHelper::ActionsHelper(Vyx::Contacts::Contacts* contactsManager,
                             Vyx::Controllers::CommsSessionController* controller, QObject* parent)
    : QObject(parent)
    , m_ContactsManager(contactsManager)
    , m_Controller(controller)
{}

// Tried in order: a session's own action source, then the active-communications composite, then
// the source as a session itself; anything else, including null, gives null.
Vyx::Controllers::CommunicationSession* ActionsHelper::sessionOf(QObject* source)
{
    // One session: the source itself, or the only one of the running
    // communications' composite.
    if (auto* own = qobject_cast<Vyx::Actions::SessionActionSource*>(source))
        return own->session();
    auto* composite = qobject_cast<Vyx::Actions::SourceComposite*>(source);
    if (composite && composite->getSourceType() == Vyx::Actions::Source::ActiveCommsComposite) {
        const QList<Vyx::Controllers::CommunicationSession*> sessions = composite->getCommunicationSessions();
        // A composite holding zero sessions or two sessions is ambiguous and gives null, so
        // nothing counts as active for it.
        return sessions.size() == 1 ? sessions.first() : nullptr;
    }
    return qobject_cast<Vyx::Controllers::CommunicationSession*>(source);
}

bool ActionsHelper::isActionActive(int actionId, const Vyx::Actions::Provider* provider)
{
    if (!provider)
        return false;
    // A provider without a session behind its source leaves every medium inactive.
    const Vyx::Controllers::CommunicationSession* session = sessionOf(provider->getActionSource());
    if (!session)
        return false;
    // Ids outside this switch are never active, so displayText receives active == false for them.
    switch (actionId) {
    case 3: return session->chatActive();
    case 4: return session->callActive();
    // Video runs only on a call that has it: an audio call offers to add it.
    case 6: return session->callActive() && session->getCall() && session->getCall()->hasVideo();
    case 5: return session->dapiCallActive();
    case 7: return session->webCollabActive();
    default: return false;
    }
}

QString ActionsHelper::getActionText(int actionId, const Vyx::Actions::Provider* provider, bool add)
{
    // With `add` set and the session's chat already running, displayText gets both flags and the
    // active text wins, giving the end text rather than the add text.
    return ActionTexts::displayText(actionId, isActionActive(actionId, provider), add);
}

QString ActionsHelper::getSubActionText(const Vyx::Actions::ActionData& subAction,
                                        const Vyx::Contacts::IContact* contact, bool accelerator)
{
    // Stays empty when the sub-action's kind is not in the table.
    QString label;
    for (const SubActionLabel& entry : SubActionLabels) {
        if (entry.propertyType == subAction.getPropertyType()) {
            // %1 sits before the label, so with `accelerator` "%1Work" becomes "&Work", making W
            // the mnemonic.
            label = tr(entry.label.text, entry.label.comment).arg(accelerator ? QStringLiteral("&") : QString());
            break;
        }
    }
    // A null contact gives an empty value, so the entry reads "Work: ". The value goes through
    // menuEntryName, so a "&" in it shows literally instead of marking a mnemonic.
    const QString value
        = contact ? contact->getProperty(static_cast<Vyx::Contacts::Properties::Key>(subAction.getPropertyType()))
                        .toString()
                  : QString();
    // The value is the contact's (from the directory or another client).
    return label + QStringLiteral(": ") + menuEntryName(value);
}

QAction* ActionsHelper::createActionById(int actionId, Vyx::Actions::Provider* provider, QObject* parent, bool add)
{
    // A null provider, or one that does not offer this id, gives null before any QAction is
    // created.
    Vyx::Actions::Action* action = provider ? provider->getActionById(actionId) : nullptr;
    if (!action)
        return nullptr;
    // The text is chosen from the provider's state at creation time.
    auto* entry = new QAction(getActionText(actionId, provider, add), parent);
    action->linkQAction(entry, true);
    return entry;
}

bool ActionsHelper::isInActiveCallWith(int actionId, QObject* source) const
{
    // Without a source, without a controller, or for an id that is not a call, the answer is
    // false.
    if (!source || !m_Controller || !isCall(actionId))
        return false;
    // The source may be the contact itself or a ContactActionSource wrapping one; the wrapper's
    // contact takes over.
    const Vyx::Contacts::IContact* contact = qobject_cast<Vyx::Contacts::IContact*>(source);
    if (auto* contactSource = qobject_cast<Vyx::Actions::ContactActionSource*>(source))
        contact = contactSource->contact();
    if (!contact)
        return false;
    for (const Vyx::Controllers::CommunicationSession* session : m_Controller->getSessions()) {
        // Only one-to-one sessions with a running call count, and the contact is matched by object
        // identity, so group calls never match.
        if (session && session->callActive() && !session->isGroup() && session->getContact().data() == contact)
            return true;
    }
    return false;
}

QAction* ActionsHelper::createAction(const Vyx::Actions::Action* action, Vyx::Actions::Provider* provider,
                                     QObject* parent, int context)
{
    if (!action || !action->isEnabled())
        return nullptr;
    // The action must still be offered by the provider under its id; a provider that dropped it
    // yields no entry.
    if (provider && !provider->getActionById(action->getId()))
        return nullptr;

    const int id = action->getId();
    // A contact source stands for a one-contact selection: no Add Contact for
    // someone already in the list, no call with someone already in one.
    if (Vyx::Contacts::IContact* contact = sourceContact(provider)) {
        // A temporary contact, or any contact when there is no manager, never counts as listed, so
        // Add Contact stays for it.
        const bool listed = m_ContactsManager && !contact->isTemporary() && m_ContactsManager->getContactEntry(contact);
        if ((id == Vyx::Actions::Action::AddContact && listed) || isInActiveCallWith(id, contact)) {
            LOG_INFO() << "";
            return nullptr;
        }
    }
    // The add texts apply only when context is exactly ActiveCommsContext; MixedContext (18) is
    // not 16, so it gets the plain texts.
    auto* entry = new QAction(getActionText(id, provider, context == ActiveCommsContext), parent);
    // No sub-action submenu for a call id while the user is already in a call with the provider's
    // source.
    if (!isInActiveCallWith(id, provider ? provider->getActionSource() : nullptr))
        addSubActionsMenu(entry, action, provider);
    // Linking changes the core action, which this method receives as const.
    const_cast<Vyx::Actions::Action*>(action)->linkQAction(entry, true);
    return entry;
}

void ActionsHelper::addSubActionsMenu(QAction* entry, const Vyx::Actions::Action* action,
                                      Vyx::Actions::Provider* provider)
{
    // A submenu is built only for a contact source whose action has data with at least one
    // sub-action.
    const Vyx::Contacts::IContact* contact = sourceContact(provider);
    const Vyx::Actions::ActionData* data = action->getActionData();
    if (!contact || !data)
        return;
    const QList<Vyx::Actions::ActionData> subActions = data->getSubActions();
    if (subActions.isEmpty())
        return;
    // The menu has no parent; QAction::setMenu does not take ownership, so the entry's destruction
    // schedules the menu's deletion.
    auto* menu = new QMenu;
    CONNECT4(entry, &QObject::destroyed, menu, &QObject::deleteLater);
    for (int i = 0; i < subActions.size(); ++i) {
        // accelerator is false, so sub-entries carry no mnemonics.
        auto* subEntry = new QAction(getSubActionText(subActions.at(i), contact, false), menu);
        // The sub-entries are all linked to the same core action; this index in the sub-action
        // list is what tells them apart.
        subEntry->setProperty("SUBMENU_ACTION", i);
        menu->addAction(subEntry);
        const_cast<Vyx::Actions::Action*>(action)->linkQAction(subEntry, true);
    }
    entry->setMenu(menu);
}

QMenu* ActionsHelper::createMenu(Vyx::Actions::Provider* provider, QAction* anchor, int context, int* position)
{
    using Vyx::Actions::Action;
    // Even a null provider gives a new empty menu, never null, and the caller owns it.
    auto* menu = new QMenu;
    if (!provider)
        return menu;
    // Ensures a single separator before the first profile-type entry that survives createAction.
    bool profileSeparator = false;
    for (int row = 0; row < provider->rowCount(); ++row) {
        Action* action = provider->getAction(row);
        if (!action)
            continue;
        const int id = action->getId();
        const bool communication = Action::isCommunicationAction(id);
        // The search field keeps communication actions only.
        if (context == SearchContext && !communication)
            continue;
        // The answer actions appear only for monitored contacts.
        if (context != TeamTelephonyContext && (id == Action::AnswerCall || id == Action::AnswerCallFromPhone))
            continue;
        // History and team telephony keep communication actions plus this fixed set.
        if ((context == HistoryContext || context == TeamTelephonyContext)
            && !(communication || id == Action::CopyProperty || id == Action::ViewProfile || id == Action::EditProfile
                 || id == Action::AddContact))
            continue;
        // Copy Property appears only in history.
        if (id == Action::CopyProperty && context != HistoryContext)
            continue;
        // createAction can still drop the row (disabled, already listed, already in a call).
        QAction* entry = createAction(action, provider, menu, context);
        if (!entry)
            continue;
        // The first profile-type entry records its position, then the anchor goes in (View Profile
        // only), then the separator. With two communication entries already in the menu, *position
        // becomes 2; later entries leave it alone because it no longer holds -1.
        if (id == Action::CopyProperty || id == Action::SetFavorite || id == Action::RemoveFavorite
            || id == Action::ViewProfile) {
            if (position && *position == -1)
                *position = menu->actions().size();
            if (id == Action::ViewProfile && anchor)
                menu->addAction(anchor);
            if (!profileSeparator) {
                menu->addSeparator();
                profileSeparator = true;
            }
        }
        menu->addAction(entry);
        // One separator after AnswerCallFromPhone, or after an AnswerCall not followed by it, so
        // an adjacent pair shares one separator; next may be null on the last row.
        if (context == TeamTelephonyContext) {
            const Action* next = provider->getAction(row + 1);
            if (id == Action::AnswerCallFromPhone
                || (id == Action::AnswerCall && next && next->getId() != Action::AnswerCallFromPhone))
                menu->addSeparator();
        }
    }
    // For a contact source, an anchor that was not already placed before View Profile goes last,
    // after a separator.
    const Vyx::Actions::Source* source = provider->getActionSource();
    if (anchor && source && source->getSourceType() == Vyx::Actions::Source::ContactSource
        && !menu->actions().contains(anchor)) {
        menu->addSeparator();
        menu->addAction(anchor);
    }
    return menu;
}

QMenu* ActionsHelper::createPlainMenu(Vyx::Actions::Provider* provider, int context)
{
    // No context filtering here beyond createAction; the context only chooses the texts.
    auto* menu = new QMenu;
    // A null provider leaves the menu empty.
    for (int row = 0; provider && row < provider->rowCount(); ++row) {
        if (QAction* entry = createAction(provider->getAction(row), provider, menu, context))
            menu->addAction(entry);
    }
    return menu;
}

QMenu* ActionsHelper::createGroupMenu(Vyx::Actions::Provider* provider)
{
    // Built with ContactContext, so group menus never use the add texts.
    QMenu* menu = createPlainMenu(provider, ContactContext);
    auto* group = provider ? qobject_cast<Vyx::Contacts::IGroup*>(provider->getActionSource()) : nullptr;
    if (!group)
        return menu;
    // The commands are parented to the menu, which frees them with it.
    const QList<QAction*> commands = createGroupActions(group, menu);
    if (!commands.isEmpty()) {
        menu->addSeparator();
        menu->addActions(commands);
    }
    return menu;
}

// slot + 1 skips the one-character marker that SLOT() puts first. A target without the slot, or no
// target at all, gives null, and the command is not offered.
QAction* ActionsHelper::groupCommand(const QString& text, Vyx::Contacts::IGroup* group, const char* slot,
                                     QObject* target, QObject* parent)
{
    // A command shows only where something carries it out.
    if (!target || target->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot + 1).constData()) < 0)
        return nullptr;
    auto* action = new QAction(text, parent);
    action->setData(group->getId());
    // By signature: the target, the factory of a layer above this one, is
    // asked by name whether it carries the command out.
    CONNECT4(action, SIGNAL(triggered()), target, slot);
    return action;
}

QString ActionsHelper::menuEntryName(const QString& name)
{
    // A 100-character name keeps its first 79 characters plus the translated "...".
    constexpr int Limit = 80;
    QString line;
    for (const QChar c : name)
        line += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    line = line.simplified();
    if (line.size() > Limit)
        line = line.left(Limit - 1) + tr("...");
    // Doubling comes after truncation, so the limit counts visible characters: "R&D" becomes
    // "R&&D".
    return line.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QList<QAction*> ActionsHelper::createGroupActions(Vyx::Contacts::IGroup* group, QObject* parent)
{
    QList<QAction*> commands;
    // A null group or Favorites gets an empty list.
    if (!group || group->getId() == Vyx::Contacts::IGroup::FavoritesId)
        return commands;
    // The factory is the helper's parent; groupCommand returns null when it lacks the slot.
    QObject* factory = this->parent();
    const QString name = menuEntryName(group->getName());
    for (QAction* command :
         {groupCommand(tr("Edit %1").arg(name), group, SLOT(editGroupTriggered()), factory, parent),
          groupCommand(tr("Remove %1").arg(name), group, SLOT(removeGroupTriggered()), factory, parent)}) {
        if (command)
            commands << command;
    }
    // The separator follows only when Edit or Remove exists; moves can still follow without one.
    if (!commands.isEmpty()) {
        auto* separator = new QAction(parent);
        separator->setSeparator(true);
        commands << separator;
    }
    // All Contacts, or a helper without a contacts manager, gets no move commands.
    if (group->getId() == Vyx::Contacts::IGroup::AllContactsId || !m_ContactsManager)
        return commands;

    // The user's own groups, in their order (the built-in ones stay put).
    QList<int> order;
    // A null group pointer still takes a place in the order, counted with id 0.
    for (const Vyx::Contacts::GroupPtr& each : m_ContactsManager->groups()) {
        const int id = each ? each->getId() : 0;
        if (id != Vyx::Contacts::IGroup::AllContactsId && id != Vyx::Contacts::IGroup::FavoritesId)
            order << id;
    }
    // A group not found in the order gets no moves.
    const int at = order.indexOf(group->getId());
    if (at < 0)
        return commands;
    // With the order [5, 9, 12], group 9 at index 1 gets all four moves, group 5 only Down and
    // Last, and group 12 only First and Up.
    if (at > 0) {
        commands << moveCommand(tr("Move First"), group, &Vyx::Contacts::IGroup::moveFirst, parent)
                 << moveCommand(tr("Move Up"), group, &Vyx::Contacts::IGroup::moveUp, parent);
    }
    if (at < order.size() - 1) {
        commands << moveCommand(tr("Move Down"), group, &Vyx::Contacts::IGroup::moveDown, parent)
                 << moveCommand(tr("Move Last"), group, &Vyx::Contacts::IGroup::moveLast, parent);
    }
    return commands;
}

} // namespace Utils
