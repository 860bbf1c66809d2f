#include "Utils/Menu/Windows/contact_actions_handler.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/help_interface.h"
#include "Utils/Windows/menu_handler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace Utils {

using MenuBar::ActionId;
using MenuBar::ItemType;
using MenuBar::MenuId;

namespace {

// The core actions a contact card's own entries offer, left out of the
// selection's entries while a card is active: View Profile, Edit Profile,
// Add Contact.
const QSet<int> kCardExcludedActions{15, 16, 17};

// Saved: a contact of the user's list (not a temporary contact, not a
// directory result).
bool isSaved(Vyx::Contacts::Contacts* contacts, const Vyx::Contacts::IContact* contact)
{
    return contacts && contact && !contact->isTemporary() && !contact->isSearchResult() && contact->getId() != 0
           && contacts->getContactEntry(contact);
}

// Every leaf of the description in order; a menu without entries of its
// own (the group sub-menus) counts as a leaf.
void collectLeaves(const QList<MenuBarLayoutItem>& items, QList<MenuBarLayoutItem>& out)
{
    for (const MenuBarLayoutItem& item : items) {
        if (item.getType() == ItemType::EMenu && !item.getSubItems().isEmpty())
            collectLeaves(item.getSubItems(), out);
        else
            out.append(item);
    }
}

} // namespace

ContactActionsHandler::ContactActionsHandler(MenuActionStore* store, const MenuBarLayout& layout,
                                             Vyx::Actions::Provider* provider, QObject* groupReceiver, QObject* parent)
    : QObject(parent)
    , m_Store(store)
    , m_Layout(layout)
    , m_Provider(provider)
    , m_GroupReceiver(groupReceiver)
{
    CHECK_STATEMENT(m_Store);
    if (!qobject_cast<QWidget*>(parent))
        QObjectLanguageChange::registerObject(this);
    if (m_Provider) {
        // The provider makes its actions anew whenever its source's offer
        // changes: the entries are bound again to the new ones.
        CONNECT4(m_Provider.data(), &QAbstractItemModel::modelReset, this, &ContactActionsHandler::onActionsChanged);
        CONNECT4(m_Provider.data(), &QAbstractItemModel::rowsInserted, this, &ContactActionsHandler::onActionsChanged);
        CONNECT4(m_Provider.data(), &QAbstractItemModel::rowsRemoved, this, &ContactActionsHandler::onActionsChanged);
    } else {
        LOG_ERROR() << "m_ActionsProvider"
                    << " "
                    << "failed. Continuing/breaking with failed assertion";
    }
    if (Vyx::Contacts::Contacts* contacts = contactsManager()) {
        CONNECT4(contacts, &Vyx::Contacts::Contacts::groupAdded, this, &ContactActionsHandler::onGroupsModified);
        CONNECT4(contacts, &Vyx::Contacts::Contacts::groupRemoved, this, &ContactActionsHandler::onGroupsModified);
        CONNECT4(contacts, &Vyx::Contacts::Contacts::groupRenamed, this, &ContactActionsHandler::onGroupsModified);
        CONNECT4(contacts, &Vyx::Contacts::Contacts::membershipsChanged, this,
                 &ContactActionsHandler::onGroupsModified);
        CONNECT4(contacts, &Vyx::Contacts::Contacts::contactAdded, this, &ContactActionsHandler::onGroupsModified);
        CONNECT4(contacts, &Vyx::Contacts::Contacts::contactRemoved, this, &ContactActionsHandler::onGroupsModified);
    }
    // The store placed the section's entries before making the handler; the
    // mirrors in later menus follow them. Bound again once the window is up.
    QTimer::singleShot(0, this, &ContactActionsHandler::onActionsChanged);
}

ContactActionsHandler::~ContactActionsHandler() = default;

Vyx::Contacts::Contacts* ContactActionsHandler::contactsManager() const
{
    return m_Store ? m_Store->getContactsManager().data() : nullptr;
}

QList<QObject*> ContactActionsHandler::getSources() const
{
    QList<QObject*> sources;
    CHECK_RETURN_VALUE(m_Provider, sources);
    Vyx::Actions::Source* source = m_Provider->getActionSource();
    if (!source)
        return sources;
    // A selection of contacts (the main window's is a composite of its own
    // kind): its contacts.
    auto* composite = qobject_cast<Vyx::Actions::SourceComposite*>(source);
    if (composite && source->getSourceType() == Vyx::Actions::Source::ContactComposite) {
        for (Vyx::Contacts::IContact* contact : composite->getContacts())
            sources.append(contact);
        return sources;
    }
    if (auto* own = qobject_cast<Vyx::Actions::ContactActionSource*>(source)) {
        if (own->contact())
            sources.append(own->contact());
        return sources;
    }
    sources.append(source);
    return sources;
}

QList<Vyx::Contacts::IContact*> ContactActionsHandler::followedContacts() const
{
    QList<Vyx::Contacts::IContact*> contacts;
    for (const QPointer<Vyx::Contacts::IContact>& contact : m_Contacts)
        if (contact)
            contacts.append(contact);
    return contacts;
}

bool ContactActionsHandler::replacedByDeleteContacts(int coreActionId) const
{
    return coreActionId == Vyx::Actions::Action::DeleteContact
           && m_Layout.countItems(ItemType::EMenuBarAction, ActionId::EDeleteContacts) > 0;
}

bool ContactActionsHandler::canEditGroups() const
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    const QList<Vyx::Contacts::IContact*> followed = followedContacts();
    if (followed.isEmpty() || !contacts)
        return false;
    for (const Vyx::Contacts::IContact* contact : followed)
        if (!isSaved(contacts, contact))
            return false;
    return true;
}

void ContactActionsHandler::onSourceChanged(QObject* source)
{
    CHECK_RETURN(m_Provider);
    Vyx::Contacts::Contacts* contacts = contactsManager();
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(source);
    // The user's own contact has none of these commands: the entries keep
    // what they acted on, but no longer follow it.
    if (contact && contacts && contacts->ownContact().data() == contact) {
        m_Contacts.clear();
        return;
    }
    if (contact) {
        m_Provider->setActionSource(contact);
    } else {
        auto* typed = qobject_cast<Vyx::Actions::Source*>(source);
        if (source && !typed)
            LOG_ERROR() << "source == sourceObject"
                        << " failed";
        m_Provider->setActionSource(typed);
    }
    onActionsChanged();
}

void ContactActionsHandler::onActionsChanged()
{
    setUpActions(false);
}

void ContactActionsHandler::onGroupsModified()
{
    setUpActions(true);
}

bool ContactActionsHandler::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange)
        setUpActions(false);
    return QObject::event(e);
}

void ContactActionsHandler::handleContact(Vyx::Contacts::IContact* contact)
{
    if (!contact)
        return;
    for (const QPointer<Vyx::Contacts::IContact>& followed : m_Contacts)
        if (followed == contact)
            return;
    m_Contacts.append(contact);
    // A contact that goes (a card's closed, a directory result dropped)
    // takes its entries' binding with it. Kept contacts are handled again on
    // every rebuild: one connection each.
    disconnect(contact, &QObject::destroyed, this, &ContactActionsHandler::onActionsChanged);
    CONNECT5(contact, &QObject::destroyed, this, &ContactActionsHandler::onActionsChanged, Qt::QueuedConnection);
}

void ContactActionsHandler::setUpActions(bool groupsOnly)
{
    if (!groupsOnly) {
        QList<QPointer<Vyx::Contacts::IContact>> previous = m_Contacts;
        m_Contacts.clear();
        for (QObject* source : getSources())
            if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(source))
                handleContact(contact);
        for (const QPointer<Vyx::Contacts::IContact>& old : previous)
            if (old && !m_Contacts.contains(old))
                disconnect(old, nullptr, this, nullptr);
    }
    QList<QMenu*> addMenus;
    QList<QMenu*> removeMenus;
    QList<MenuBarLayoutItem> leaves;
    collectLeaves(m_Layout.getSubItems(), leaves);
    for (const MenuBarLayoutItem& item : leaves)
        setUpEntry(item, groupsOnly, addMenus, removeMenus);

    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contacts || !m_GroupReceiver)
        return;
    CHECK_RETURN(addMenus.count() == removeMenus.count());
    QList<QObject*> followed;
    for (Vyx::Contacts::IContact* contact : followedContacts())
        followed.append(contact);
    for (int i = 0; i < addMenus.count(); ++i)
        MenuHandler::populateAddRemoveGroupMenus(contacts, m_GroupReceiver, followed, addMenus.at(i),
                                                 removeMenus.at(i));
}

void ContactActionsHandler::setUpEntry(const MenuBarLayoutItem& item, bool groupsOnly, QList<QMenu*>& addMenus,
                                       QList<QMenu*>& removeMenus)
{
    if (!m_Store)
        return;
    QAction* action = nullptr;
    bool connected = false;
    switch (item.getType()) {
    case ItemType::EMenu: {
        const bool editable = canEditGroups();
        for (QMenu* menu : m_Store->getMenus(static_cast<MenuId::Value>(item.getId()))) {
            AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(menu);
            if (aggregator)
                aggregator->setEnabled(m_Enabled, this);
            menu->clear();
            if (!m_Enabled)
                continue;
            if (aggregator)
                aggregator->setVisible(editable, this);
            if (!editable)
                continue;
            if (item.getId() == MenuId::EAddToGroup)
                addMenus.append(menu);
            else if (item.getId() == MenuId::ERemoveFromGroup)
                removeMenus.append(menu);
            else {
                LOG_ERROR() << "invalid id: " << item.getId();
                CHECK_STATEMENT(false);
            }
        }
        return;
    }
    case ItemType::EMenuBarAction:
        if (groupsOnly)
            return;
        action = m_Store->getAction(item.getId());
        if (item.getId() == ActionId::EDeleteContacts)
            // The selected saved contacts, one or several, after the
            // question; the command itself is the store's. (It stands in for
            // the core Delete Contact in this section: one entry, one Ctrl+Delete.)
            connected = m_Enabled && !m_Contacts.isEmpty() && canEditGroups();
        else if (item.getId() == ActionId::EPrivateChat) {
            // A participant's entry (tagged with its participant) chats
            // through the room; its participant commands bind it.
            if (action && action->property("participantids").isValid())
                return;
            connected = connectAction(action, Vyx::Actions::Action::Chat, m_Enabled && !m_Contacts.isEmpty(),
                                      item.getKeySequence());
        } else
            action = nullptr;
        break;
    case ItemType::EVyxAction:
        if (groupsOnly)
            return;
        action = m_Store->getVyxAction(item.getId());
        // Nothing to act on without a contact (the source's contacts gone);
        // Delete Contacts takes the place of the core Delete Contact.
        connected = connectAction(action, item.getId(),
                                  m_Enabled && !m_Contacts.isEmpty() && !replacedByDeleteContacts(item.getId()),
                                  item.getKeySequence());
        break;
    case ItemType::EText:
    case ItemType::ESeparator: return;
    default:
        LOG_ERROR() << "invalid type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        return;
    }
    if (!action)
        return;
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action);
    CHECK_LOOP(aggregator, return );
    aggregator->setEnabled(connected, this);
    aggregator->setVisible(connected, this);
}

bool ContactActionsHandler::connectAction(QAction* action, int id, bool connect, const QKeySequence& shortcut)
{
    if (m_Excluded.contains(id))
        connect = false;
    CHECK_RETURN_VALUE(action, false);
    CHECK_RETURN_VALUE(m_Provider, false);
    // Undo an earlier binding (the core action of the source before, which
    // may be gone already).
    // A core action the provider made anew is gone already, and with it its
    // connections and votes.
    if (Vyx::Actions::Action* bound = m_Bound.take(action).data()) {
        disconnect(action, nullptr, bound, nullptr);
        disconnect(bound, nullptr, action, nullptr);
        if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action))
            aggregator->setEnabled(true, bound);
    }
    if (!connect)
        return false;
    Vyx::Actions::Action* core = m_Provider->getActionById(id);
    if (!core)
        return false;
    m_Bound.insert(action, core);
    CONNECT4(action, &QAction::triggered, core, [core] { core->trigger(); });
    if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action)) {
        aggregator->setEnabled(core->isEnabled(), core);
        QPointer<AggregationEnabler> guarded(aggregator);
        CONNECT4(core, &Vyx::Actions::Action::enabled, action, ([guarded, core](bool on) {
                     if (guarded)
                         guarded->setEnabled(on, core);
                 }));
    }
    // One contact: the entry takes its shortcut. (The core library gives its
    // actions no sub-actions, so there is no sub-menu of numbers to build.)
    if (getSources().count() == 1 && !shortcut.isEmpty())
        action->setShortcut(shortcut);
    return true;
}

// --- SelectionActionsHandler ---

SelectionActionsHandler::SelectionActionsHandler(MenuActionStore* store, const MenuBarLayout& layout,
                                                 Vyx::Actions::Provider* provider, QObject* groupReceiver,
                                                 Vyx::Actions::Source* mainSelection,
                                                 Vyx::Actions::SourceComposite* activeComms, QObject* parent)
    : ContactActionsHandler(store, layout, provider, groupReceiver, parent)
    , m_MainSelection(mainSelection)
    , m_ActiveComms(activeComms)
{
    if (m_ActiveComms)
        CONNECT4(m_ActiveComms.data(), &Vyx::Actions::Source::actionsChanged, this,
                 &ContactActionsHandler::onActionsChanged);
    if (m_MainSelection && m_Provider && !m_Provider->getActionSource())
        m_Provider->setActionSource(m_MainSelection.data());
    // The section's label names the selection.
    MenuLabel* label = m_Store ? m_Store->getLabel(MenuBar::TextId::ESelectedContactName) : nullptr;
    if (!label)
        return;
    if (m_Layout.countItems(ItemType::EText, MenuBar::TextId::ESelectedContactName) <= 0) {
        LOG_ERROR() << "m_Layout.countItems( MenuBar::ItemType::EText, MenuBar::TextId::ESelectedContactName ) > 0"
                    << " failed";
        return;
    }
    // Plain text: an ampersand in a name is shown, not taken as a mnemonic.
    auto apply = [this, label] {
        label->setText(QString(selectionAsString()).replace(QLatin1Char('&'), QLatin1String("&&")));
    };
    apply();
    CONNECT4(this, &SelectionActionsHandler::selectionAsStringChanged, label, apply);
}

QString SelectionActionsHandler::elide(const QString& name, int limit)
{
    // Length and cut in characters: a pair of surrogates is one.
    const QVector<uint> characters = name.toUcs4();
    if (characters.size() <= limit)
        return name;
    const int kept = qMax(0, limit - 1);
    return QString::fromUcs4(characters.constData(), kept) + tr("...");
}

QString SelectionActionsHandler::selectionText(const QStringList& names)
{
    const int limit = 80;
    const int least = 40;
    auto length = [](const QString& text) { return text.toUcs4().size(); };
    switch (names.size()) {
    case 0: return tr("No contact(s) selected");
    case 1: return elide(names.first(), limit);
    case 2: {
        const QString& first = names.at(0);
        const QString& second = names.at(1);
        return tr("%1 and %2")
            .arg(elide(first, qMax(limit - length(second), least)), elide(second, qMax(limit - length(first), least)));
    }
    default: return tr("%1 and %2 others").arg(elide(names.first(), limit)).arg(names.size() - 1);
    }
}

QString SelectionActionsHandler::selectionAsString() const
{
    QStringList names;
    for (Vyx::Contacts::IContact* contact : followedContacts()) {
        QString name = contact->getDisplayName();
        if (name.trimmed().isEmpty())
            name = contact->getName();
        if (name.trimmed().isEmpty())
            name = tr("Unknown");
        // A label shows plain text: line breaks and other control characters
        // from outside become blanks.
        for (QChar& c : name)
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = QLatin1Char(' ');
        names.append(name);
    }
    return selectionText(names);
}

void SelectionActionsHandler::onWindowChanged(const QWidget* window)
{
    // A message box over a window leaves the binding of that window.
    if (window && window->inherits("Dialogs::MessageWindow"))
        return;
    m_Excluded.clear();
    QObject* source = nullptr;
    if (window && window->inherits("QML::MainWindow")) {
        source = m_MainSelection.data();
    } else if (window && window->inherits("QML::ContactCard")) {
        source = window->property("contact").value<QObject*>();
        if (!source)
            source = qvariant_cast<Vyx::Contacts::IContact*>(window->property("contact"));
        m_Excluded = kCardExcludedActions;
    }
    onSourceChanged(source);
}

bool SelectionActionsHandler::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange)
        emit selectionAsStringChanged();
    return ContactActionsHandler::event(e);
}

void SelectionActionsHandler::setUpActions(bool groupsOnly)
{
    m_Enabled = !m_ActiveComms || m_ActiveComms->getCommunicationSessions().isEmpty();
    ContactActionsHandler::setUpActions(groupsOnly);
    if (!groupsOnly)
        emit selectionAsStringChanged();
}

void SelectionActionsHandler::handleContact(Vyx::Contacts::IContact* contact)
{
    CHECK_RETURN(contact);
    // Kept contacts are handled again on every rebuild: one connection each.
    disconnect(contact, &Vyx::Contacts::IContact::nameChanged, this,
               &SelectionActionsHandler::selectionAsStringChanged);
    CONNECT4(contact, &Vyx::Contacts::IContact::nameChanged, this, &SelectionActionsHandler::selectionAsStringChanged);
    ContactActionsHandler::handleContact(contact);
}

} // namespace Utils
