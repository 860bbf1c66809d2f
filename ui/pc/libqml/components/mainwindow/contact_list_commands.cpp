/*
 * Carries out the main window's contact-list commands. The constructor wires the menu handler's
 * signals and the provider's sort, offline and status actions to these methods, and clears the
 * selection before the list model resets. It then reapplies the stored sort and offline options,
 * which also writes them back and sets the menu checks. Each command reaches the contacts through
 * the session at call time, so with no session it does nothing. Removal and New Group open
 * non-blocking windows that answer through signals and are closed or deleted when this object
 * goes.
 */
#include "libqml/components/mainwindow/contact_list_commands.h"

#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/selection_handlers.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/mainwindow/main_window_contact_list.h"
#include "libqml/components/mainwindow/own_presence_block.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QAction>
#include <QDialogButtonBox>
#include <QIdentityProxyModel>

// The texts shown keep the main window's translation context.

namespace QML {

namespace {

// User-settings keys for the list's options and for whether removal asks first.
const QString SortKey = QStringLiteral("contactlist/sort");
const QString ShowOfflineKey = QStringLiteral("contactlist/showOfflineContacts");
const QString ConfirmRemovalKey = QStringLiteral("settings/confirmations/removeContact");
// A dynamic property on the question window that carries the ids to remove until the question is
// answered.
const char* const ContactIdsProperty = "contactIds";
// The longest name the removal question shows whole.
constexpr int ShownNameLength = 30;

} // namespace

ContactListCommands::ContactListCommands(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                                         Providers::MenuActionProvider* menuActions, Utils::MenuHandler* menuHandler,
                                         MainWindowContactList* list, OwnPresenceBlock* presence,
                                         SortFollower sortFollower, const Utils::WindowContext& context,
                                         QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Factory(factory)
    , m_MenuHandler(menuHandler)
    , m_List(list)
    , m_Presence(presence)
    , m_SortFollower(std::move(sortFollower))
    , m_Context(context)
{
    if (m_MenuHandler) {
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::addContactTriggered, this,
                 &ContactListCommands::addContactTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::addGroupTriggered, this, &ContactListCommands::displayAddGroup);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::addContactsToGroup, this,
                 &ContactListCommands::addContactsToGroupTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::removeContactsFromGroup, this,
                 &ContactListCommands::removeContactsFromGroupTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::removeContactsTriggered, this,
                 &ContactListCommands::removeContactsTriggered);
        // Clear Avatar is wired only when there is a presence block to clear it on.
        if (presence)
            CONNECT4(m_MenuHandler, &Utils::MenuHandler::clearAvatarTriggered, presence,
                     &OwnPresenceBlock::clearAvatar);
    }
    if (menuActions) {
        using Providers::MenuActionProvider;
        // Any action the provider lacks is simply not connected.
        if (QAction* first = menuActions->getAction(MenuActionProvider::SortByFirstName))
            CONNECT4(first, &QAction::triggered, this, &ContactListCommands::contactSortByFirstNameTriggered);
        if (QAction* last = menuActions->getAction(MenuActionProvider::SortByLastName))
            CONNECT4(last, &QAction::triggered, this, &ContactListCommands::contactSortByLastNameTriggered);
        if (QAction* offline = menuActions->getAction(MenuActionProvider::ShowOfflineContacts))
            CONNECT4(offline, &QAction::triggered, this, &ContactListCommands::showOfflineContactsTriggered);
        if (QAction* status = menuActions->getAction(MenuActionProvider::ShowStatus))
            CONNECT4(status, &QAction::triggered, this, &ContactListCommands::showStatusTriggered);
    }
    // The list is rebuilt when contacts come, go, regroup or are sorted: the
    // selection goes first, so that the actions follow (a reset drops the
    // selection without a word).
    if (list && list->listModel() && list->selectionHandler())
        CONNECT4(list->listModel(), &QAbstractItemModel::modelAboutToBeReset, list->selectionHandler(),
                 &Utils::SelectionHandlerBase::clearSelection);
    // The New Group window takes a name only while XMPP is up.
    if (presence)
        CONNECT4(presence, &OwnPresenceBlock::xmppConnectStateChanged, this, [this] {
            // Only a name window that is already open is updated; a new one checks the connection
            // itself when shown.
            if (m_GroupNameInput)
                m_GroupNameInput->setAcceptAllowed(m_Presence && m_Presence->isXmppConnected());
        });

    // The list's options as the user left them.
    const Vyx::Settings user(Vyx::Settings::User);
    // Already at construction this writes the setting, calls the sort follower and emits
    // primarySortFieldChanged, before any outside connection to that signal.
    applyPrimarySortField(storedPrimarySortField());
    // Offline contacts are shown when the setting is unset. This call also clears the selection
    // and writes the value back.
    showOfflineContactsTriggered(user.value(ShowOfflineKey, true).toBool());
}

// Looked up on each call, so commands stop once the session or its contacts manager is gone.
Vyx::Contacts::Contacts* ContactListCommands::contactsManager() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    return s ? s->contactsManager().data() : nullptr;
}

// Only selected directory results count; ordinary contacts in the selection are ignored. Each
// result opens its own window, so two selected results open two. A selection of only listed
// contacts ends in the empty new-contact card.
void ContactListCommands::addContactTriggered()
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contacts || !m_Factory)
        return;
    bool directoryResult = false;
    Utils::ContactSelectionHandler* selection = m_List ? m_List->selectionHandler() : nullptr;
    const QList<QObject*> selected = selection ? selection->selection() : QList<QObject*>();
    for (QObject* object : selected) {
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object);
        if (!contact || !contact->isSearchResult())
            continue;
        directoryResult = true;
        // A result matching a listed contact gets a notice naming that contact instead of a card.
        if (const Vyx::Contacts::ContactPtr existing = contacts->getSimilarContact(contact)) {
            Dialogs::MessageWindow* box = Dialogs::MessageWindow::information(
                m_Context, QCoreApplication::translate("QML::MainWindow", "Contact Already Exists"),
                QCoreApplication::translate("QML::MainWindow",
                                            "This person is already in your contact list under display name %1")
                    .arg(existing->getDisplayName()),
                m_Factory->isAlwaysOnTop());
            box->setObjectName(QStringLiteral("contactAlreadyExists"));
        } else {
            m_Factory->showContactCard(false, contact, false);
        }
    }
    if (!directoryResult)
        m_Factory->showContactCard(false, nullptr, false);
}

// key_code is compared with Qt::Key values.
void ContactListCommands::triggerDeleteAction(int key_code)
{
    if (key_code == Qt::Key_Delete)
        removeContactsTriggered();
}

// The question's wording follows the count of selected contacts, but only removable ones are
// removed. Example: with three selected and one unremovable, the plural question is asked and two
// ids are removed. A single unremovable contact gives an empty id list, so the method returns
// without asking.
void ContactListCommands::removeContactsTriggered()
{
    Utils::ContactSelectionHandler* selection = m_List ? m_List->selectionHandler() : nullptr;
    if (!selection || !contactsManager())
        return;
    const QList<Vyx::Contacts::ContactPtr> selected = selection->selectedContacts();
    if (selected.isEmpty())
        return;
    LOG_DEBUG() << "Selected count: " << selected.size();
    QVariantList ids;
    for (const Vyx::Contacts::ContactPtr& contact : selected)
        if (contact && !contact->isUnremovable())
            ids << contact->getId();
    QString text;
    if (selected.size() == 1) {
        const Vyx::Contacts::ContactPtr contact = selected.first();
        // A null entry in the selection is logged and ends the command.
        if (!contact) {
            LOG_ERROR() << "Failed to cast as an IContact.";
            return;
        }
        QString name = contact->getDisplayName();
        // Example: a 34-character name is shown as its first 30 characters followed by "...".
        if (name.size() > ShownNameLength)
            name = name.left(ShownNameLength) + QStringLiteral("...");
        text = QCoreApplication::translate("QML::MainWindow",
                                           "Are you sure you want to remove %1 from your contact list?")
                   .arg(name);
    } else {
        text = QCoreApplication::translate(
            "QML::MainWindow", "Are you sure you want to remove the selected contacts from your contact list?");
    }
    if (ids.isEmpty())
        return;
    // With confirmation turned off (it is on when unset), the contacts go at once, looked up again
    // by id.
    if (!Vyx::Settings(Vyx::Settings::User).value(ConfirmRemovalKey, true).toBool()) {
        for (const QVariant& id : qAsConst(ids))
            contactsManager()->removeContact(contactsManager()->getContact(id.toInt()));
        return;
    }
    // The question does not block: the window may be gone (signed out)
    // when it is answered, and the contacts too.
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        m_Context, QCoreApplication::translate("QML::MainWindow", "Confirm Deletion"), text,
        m_Factory && m_Factory->isAlwaysOnTop());
    box->setObjectName(QStringLiteral("confirmContactRemoval"));
    box->setProperty(ContactIdsProperty, ids);
    // No has the focus, so pressing Enter does not remove anything.
    box->setFocusButton(QDialogButtonBox::No);
    // Acceptance is the only outcome handled; declining just leaves the window to close.
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &ContactListCommands::removeContactsConfirmed);
    // The question goes with the window.
    QPointer<Dialogs::MessageWindow> question = box;
    // The lambda runs in the box's context, so it is dropped if the box goes first. The QPointer
    // also covers the box being deleted in between.
    CONNECT4(this, &QObject::destroyed, box, [question] {
        if (question)
            question->deleteLater();
    });
}

void ContactListCommands::removeContactsConfirmed()
{
    // The ids come from the sending question window, not from the current selection, which may
    // have changed in the meantime.
    auto* box = qobject_cast<Dialogs::MessageWindow*>(sender());
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!box || !contacts)
        return;
    for (const QVariant& id : box->property(ContactIdsProperty).toList()) {
        // Gone meanwhile (removed elsewhere): nothing to do for it.
        if (const Vyx::Contacts::ContactPtr contact = contacts->getContact(id.toInt()))
            contacts->removeContact(contact);
    }
}

// Selected objects that are not contacts, or that the manager has no entry for, are left out. An
// empty id list is still passed on.
void ContactListCommands::addContactsToGroupTriggered(int groupId)
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    Utils::ContactSelectionHandler* selection = m_List ? m_List->selectionHandler() : nullptr;
    if (!contacts || !selection)
        return;
    QList<int> ids;
    for (QObject* object : selection->selection())
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            if (contacts->getContactEntry(contact))
                ids << contact->getId();
    contacts->addToGroup(groupId, ids);
}

// Uses the same filter as adding to a group, so removal affects only contacts the manager holds.
void ContactListCommands::removeContactsFromGroupTriggered(int groupId)
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    Utils::ContactSelectionHandler* selection = m_List ? m_List->selectionHandler() : nullptr;
    if (!contacts || !selection)
        return;
    QList<int> ids;
    for (QObject* object : selection->selection())
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            if (contacts->getContactEntry(contact))
                ids << contact->getId();
    contacts->removeFromGroup(groupId, ids);
}

// One name window is reused while it is open. Because it deletes itself on close, the QPointer
// clears, and the next call builds a fresh one, which is also closed if this object is destroyed.
void ContactListCommands::displayAddGroup()
{
    if (!m_GroupNameInput) {
        m_GroupNameInput = new Widgets::GroupNameInput(QString(), m_Factory && m_Factory->isAlwaysOnTop(), m_Context);
        m_GroupNameInput->setObjectName(QStringLiteral("newGroup"));
        m_GroupNameInput->setAttribute(Qt::WA_DeleteOnClose);
        CONNECT4(m_GroupNameInput.data(), &Widgets::InputWidget::accepted, this, &ContactListCommands::addNewGroup);
        QPointer<Widgets::GroupNameInput> input = m_GroupNameInput;
        CONNECT4(this, &QObject::destroyed, m_GroupNameInput.data(), [input] {
            if (input)
                input->close();
        });
    }
    // Accepting is reevaluated on each show, since XMPP may have connected or dropped since the
    // window was made.
    m_GroupNameInput->setAcceptAllowed(m_Presence && m_Presence->isXmppConnected());
    m_GroupNameInput->showAndActivate();
}

// The name goes to the contacts manager as typed; it is dropped without a session.
void ContactListCommands::addNewGroup(const QString& text)
{
    if (Vyx::Contacts::Contacts* contacts = contactsManager())
        contacts->addGroup(text);
}

void ContactListCommands::contactSortByFirstNameTriggered()
{
    applyPrimarySortField(Vyx::Models::ContactListModel::FirstName);
}

void ContactListCommands::contactSortByLastNameTriggered()
{
    applyPrimarySortField(Vyx::Models::ContactListModel::LastName);
}

// Only the exact stored text "first name" selects FirstName. Any other value, an unset key
// included, falls back to LastName.
int ContactListCommands::storedPrimarySortField()
{
    return Vyx::Settings(Vyx::Settings::User).value(SortKey).toString() == QLatin1String("first name")
               ? Vyx::Models::ContactListModel::FirstName
               : Vyx::Models::ContactListModel::LastName;
}

// Unlike applyPrimarySortField, this neither writes the setting nor calls the follower, sets the
// menu checks or emits.
int ContactListCommands::refreshPrimarySortField()
{
    const int field = storedPrimarySortField();
    if (auto* list = qobject_cast<Vyx::Models::ContactListModel*>(m_List ? m_List->wholeContactList() : nullptr))
        list->setPrimarySortField(field);
    return field;
}

// Any field other than FirstName is stored and checked as last name. The two menu entries are
// always checked as opposites. The signal comes last, after the setting, the list and the follower
// agree.
void ContactListCommands::applyPrimarySortField(int field)
{
    const bool byFirstName = field == Vyx::Models::ContactListModel::FirstName;
    Vyx::Settings(Vyx::Settings::User)
        .setValue(SortKey, byFirstName ? QStringLiteral("first name") : QStringLiteral("last name"));
    if (auto* list = qobject_cast<Vyx::Models::ContactListModel*>(m_List ? m_List->wholeContactList() : nullptr))
        list->setPrimarySortField(field);
    // The team-telephony window sorts its lines the same way.
    if (m_SortFollower)
        m_SortFollower(field);
    if (m_MenuHandler) {
        m_MenuHandler->setProviderActionChecked(Providers::MenuActionProvider::SortByFirstName, byFirstName);
        m_MenuHandler->setProviderActionChecked(Providers::MenuActionProvider::SortByLastName, !byFirstName);
    }
    emit primarySortFieldChanged();
}

void ContactListCommands::showOfflineContactsTriggered(bool checked)
{
    // The selection is cleared before filtering, since contacts that are hidden could otherwise
    // stay selected and be acted on.
    if (m_List && m_List->selectionHandler())
        m_List->selectionHandler()->clearSelection();
    if (auto* list = qobject_cast<Vyx::Models::ContactListModel*>(m_List ? m_List->wholeContactList() : nullptr))
        list->setFilter(checked ? Vyx::Models::ContactListModel::AllContacts
                                : Vyx::Models::ContactListModel::OnlineOnly);
    Vyx::Settings(Vyx::Settings::User).setValue(ShowOfflineKey, checked);
    if (m_MenuHandler)
        m_MenuHandler->setProviderActionChecked(Providers::MenuActionProvider::ShowOfflineContacts, checked);
    if (m_List)
        m_List->setShowOfflineContacts(checked);
}

// Only the list's display changes; unlike the offline option, this choice is not saved to the user
// settings here.
void ContactListCommands::showStatusTriggered(bool checked)
{
    if (m_List)
        m_List->setShowStatus(checked);
}

} // namespace QML
