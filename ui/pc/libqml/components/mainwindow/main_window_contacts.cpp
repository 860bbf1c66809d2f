// The main window's commands on the user's contacts, groups, list options
// and own picture.

#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/blf_window/blf_window.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menu_handler.h"
#include "Utils/selection_handlers.h"
#include "Widgets/group_name_input.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QIdentityProxyModel>
#include <QQuickItem>
#include <QSortFilterProxyModel>

namespace QML {

namespace {

const QString SortKey = QStringLiteral("contactlist/sort");
const QString ShowOfflineKey = QStringLiteral("contactlist/showOfflineContacts");
const QString ShowStatusKey = QStringLiteral("contactlist/showPresenceStatus");
const QString ConfirmRemovalKey = QStringLiteral("settings/confirmations/removeContact");
// Name of the dynamic property on the removal question that carries the contact ids until the
// question is answered.
const char* const ContactIdsProperty = "contactIds";
// The longest name the removal question shows whole.
constexpr int ShownNameLength = 30;

} // namespace

// Null when there is no session.
Vyx::Contacts::Contacts* MainWindow::contactsManager() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    return s ? s->contactsManager().data() : nullptr;
}

// The saved sort and offline options are applied last, after the menu connections. This order lets
// `applyPrimarySortField` and `showOfflineContactsTriggered` set the menu check marks.
void MainWindow::connectContactCommands()
{
    if (m_MenuHandler) {
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::addContactTriggered, this, &MainWindow::addContactTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::addGroupTriggered, this, &MainWindow::displayAddGroup);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::addContactsToGroup, this,
                 &MainWindow::addContactsToGroupTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::removeContactsFromGroup, this,
                 &MainWindow::removeContactsFromGroupTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::removeContactsTriggered, this,
                 &MainWindow::removeContactsTriggered);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::clearAvatarTriggered, this, &MainWindow::clearAvatar);
    }
    if (m_MenuActions) {
        using Providers::MenuActionProvider;
        // Each menu action is connected only if the provider has it.
        if (QAction* first = m_MenuActions->getAction(MenuActionProvider::SortByFirstName))
            CONNECT4(first, &QAction::triggered, this, &MainWindow::contactSortByFirstNameTriggered);
        if (QAction* last = m_MenuActions->getAction(MenuActionProvider::SortByLastName))
            CONNECT4(last, &QAction::triggered, this, &MainWindow::contactSortByLastNameTriggered);
        if (QAction* offline = m_MenuActions->getAction(MenuActionProvider::ShowOfflineContacts))
            CONNECT4(offline, &QAction::triggered, this, &MainWindow::showOfflineContactsTriggered);
        if (QAction* status = m_MenuActions->getAction(MenuActionProvider::ShowStatus))
            CONNECT4(status, &QAction::triggered, this, &MainWindow::showStatusTriggered);
    }
    // The list is rebuilt when contacts come, go, regroup or are sorted: the
    // selection goes first, so that the actions follow (a reset drops the
    // selection without a word).
    if (m_ContactListModel && m_ContactSelectionHandler)
        CONNECT4(m_ContactListModel, &QAbstractItemModel::modelAboutToBeReset, m_ContactSelectionHandler,
                 &Utils::SelectionHandlerBase::clearSelection);
    // The New Group window takes a name only while XMPP is up.
    CONNECT4(this, &MainWindow::xmppConnectStateChanged, this, [this] {
        // The input deletes itself when closed, so the pointer may already be null here.
        if (m_GroupNameInput)
            m_GroupNameInput->setAcceptAllowed(isXmppConnected());
    });
    // Voice mail counts reach the document through `onMessages`.
    if (Vyx::Sessions::SessionManagerBase* s = session()) {
        if (Vyx::Sessions::MessageWaiting* waiting = s->messageWaiting())
            CONNECT4(waiting, &Vyx::Sessions::MessageWaiting::messages, this, &MainWindow::onMessages);
    }
    if (Vyx::Contacts::Contacts* contacts = contactsManager()) {
        // A picture the program cannot use is said on screen.
        CONNECT4(contacts, &Vyx::Contacts::Contacts::avatarRefused, this, [this](const QString& reason) {
            Dialogs::MessageWindow* box = Dialogs::MessageWindow::warning(
                windowContext(), tr("Profile Photo"), tr("The picture cannot be used: %1").arg(reason),
                m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop());
            box->setObjectName(QStringLiteral("avatarRefused"));
        });
    }

    // The list's options as the user left them.
    const Vyx::Settings user(Vyx::Settings::User);
    // Only the exact stored text "first name" picks first-name sorting; a missing or any other
    // value gives last name. `applyPrimarySortField` writes the choice back, so the setting ends
    // up holding one of the two texts.
    applyPrimarySortField(user.value(SortKey).toString() == QLatin1String("first name")
                              ? Vyx::Models::ContactListModel::FirstName
                              : Vyx::Models::ContactListModel::LastName);
    // An unset option means offline contacts are shown. The call also clears the selection and
    // stores the value again.
    showOfflineContactsTriggered(user.value(ShowOfflineKey, true).toBool());
}

// Selected directory search results are handled one by one. A result matching an existing contact
// gets a notice naming that contact. Any other result opens a contact card for it. With no search
// result selected, a card opens for a new contact. For example, two results selected, one already
// known, give one notice and one card.
void MainWindow::addContactTriggered()
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contacts || !m_ProvidersFactory)
        return;
    bool directoryResult = false;
    const QList<QObject*> selected
        = m_ContactSelectionHandler ? m_ContactSelectionHandler->selection() : QList<QObject*>();
    for (QObject* object : selected) {
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object);
        if (!contact || !contact->isSearchResult())
            continue;
        directoryResult = true;
        if (const Vyx::Contacts::ContactPtr existing = contacts->getSimilarContact(contact)) {
            Dialogs::MessageWindow* box = Dialogs::MessageWindow::information(
                windowContext(), tr("Contact Already Exists"),
                tr("This person is already in your contact list under display name %1").arg(existing->getDisplayName()),
                m_ProvidersFactory->isAlwaysOnTop());
            box->setObjectName(QStringLiteral("contactAlreadyExists"));
        } else {
            m_ProvidersFactory->showContactCard(false, contact, false);
        }
    }
    if (!directoryResult)
        m_ProvidersFactory->showContactCard(false, nullptr, false);
}

// Only the Delete key removes; every other key is ignored.
void MainWindow::triggerDeleteAction(int key_code)
{
    if (key_code == Qt::Key_Delete)
        removeContactsTriggered();
}

void MainWindow::removeContactsTriggered()
{
    if (!m_ContactSelectionHandler || !contactsManager())
        return;
    const QList<Vyx::Contacts::ContactPtr> selected = m_ContactSelectionHandler->selectedContacts();
    if (selected.isEmpty())
        return;
    LOG_DEBUG() << "Selected count: " << selected.size();
    // Null and unremovable contacts are left out. If only such contacts are selected, the method
    // returns below without asking.
    QVariantList ids;
    for (const Vyx::Contacts::ContactPtr& contact : selected)
        if (contact && !contact->isUnremovable())
            ids << contact->getId();
    QString text;
    if (selected.size() == 1) {
        const Vyx::Contacts::ContactPtr contact = selected.first();
        if (!contact) {
            LOG_ERROR() << "Failed to cast as an IContact.";
            return;
        }
        QString name = contact->getDisplayName();
        // A 35-character name is shown as its first 30 characters plus "...", 33 in all.
        if (name.size() > ShownNameLength)
            name = name.left(ShownNameLength) + QStringLiteral("...");
        text = tr("Are you sure you want to remove %1 from your contact list?").arg(name);
    } else {
        text = tr("Are you sure you want to remove the selected contacts from your contact list?");
    }
    if (ids.isEmpty())
        return;
    // Confirmation is on unless the user turned it off; with it off, the contacts are removed at
    // once by id.
    if (!Vyx::Settings(Vyx::Settings::User).value(ConfirmRemovalKey, true).toBool()) {
        for (const QVariant& id : qAsConst(ids))
            contactsManager()->removeContact(contactsManager()->getContact(id.toInt()));
        return;
    }
    // The question does not block: the window may be gone (signed out)
    // when it is answered, and the contacts too.
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        windowContext(), tr("Confirm Deletion"), text, m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop());
    box->setObjectName(QStringLiteral("confirmContactRemoval"));
    // The ids travel with the question rather than the contact objects. `removeContactsConfirmed`
    // looks each one up again when the user answers.
    box->setProperty(ContactIdsProperty, ids);
    // No has the focus, so pressing Enter keeps the contacts.
    box->setFocusButton(QDialogButtonBox::No);
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &MainWindow::removeContactsConfirmed);
    // The question goes with the window.
    QPointer<Dialogs::MessageWindow> question = box;
    // The box is the connection's context, so the connection ends if the box goes first. The
    // QPointer also covers deletion between the signal and the call.
    CONNECT4(this, &QObject::destroyed, box, [question] {
        if (question)
            question->deleteLater();
    });
}

void MainWindow::removeContactsConfirmed()
{
    // The sender tells which question was answered, since several may be open at once.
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

void MainWindow::addContactsToGroupTriggered(int groupId)
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contacts || !m_ContactSelectionHandler)
        return;
    // Only selected `IContact` objects for which the manager returns an entry are passed on;
    // others, such as search results without one, are skipped. The list may be empty.
    QList<int> ids;
    for (QObject* object : m_ContactSelectionHandler->selection())
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            if (contacts->getContactEntry(contact))
                ids << contact->getId();
    contacts->addToGroup(groupId, ids);
}

void MainWindow::removeContactsFromGroupTriggered(int groupId)
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contacts || !m_ContactSelectionHandler)
        return;
    // Uses the same filtering as `addContactsToGroupTriggered`.
    QList<int> ids;
    for (QObject* object : m_ContactSelectionHandler->selection())
        if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
            if (contacts->getContactEntry(contact))
                ids << contact->getId();
    contacts->removeFromGroup(groupId, ids);
}

void MainWindow::displayAddGroup()
{
    // One input is reused while it is open. It deletes itself on close, leaving the QPointer null,
    // so the next call builds a new one.
    if (!m_GroupNameInput) {
        m_GroupNameInput = new Widgets::GroupNameInput(
            QString(), m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop(), windowContext());
        m_GroupNameInput->setObjectName(QStringLiteral("newGroup"));
        m_GroupNameInput->setAttribute(Qt::WA_DeleteOnClose);
        CONNECT4(m_GroupNameInput.data(), &Widgets::InputWidget::accepted, this, &MainWindow::groupDialogAccepted);
        QPointer<Widgets::GroupNameInput> input = m_GroupNameInput;
        // Closing the input with the window also deletes it, because of `WA_DeleteOnClose`.
        CONNECT4(this, &QObject::destroyed, m_GroupNameInput.data(), [input] {
            if (input)
                input->close();
        });
    }
    // Refreshed on every show, since the XMPP state may have changed while no input existed to
    // hear the signal.
    m_GroupNameInput->setAcceptAllowed(isXmppConnected());
    m_GroupNameInput->showAndActivate();
}

void MainWindow::groupDialogAccepted(QString text)
{
    addNewGroup(text);
}

void MainWindow::addNewGroup(QString text)
{
    if (Vyx::Contacts::Contacts* contacts = contactsManager())
        contacts->addGroup(text);
}

void MainWindow::contactSortByFirstNameTriggered()
{
    applyPrimarySortField(Vyx::Models::ContactListModel::FirstName);
}

void MainWindow::contactSortByLastNameTriggered()
{
    applyPrimarySortField(Vyx::Models::ContactListModel::LastName);
}

// Any field other than `FirstName` is stored as "last name". The two sort menu entries are always
// checked as opposites. The proxy is re-sorted only when it is a `ContactListModel`.
void MainWindow::applyPrimarySortField(int field)
{
    const bool byFirstName = field == Vyx::Models::ContactListModel::FirstName;
    Vyx::Settings(Vyx::Settings::User)
        .setValue(SortKey, byFirstName ? QStringLiteral("first name") : QStringLiteral("last name"));
    if (auto* list = qobject_cast<Vyx::Models::ContactListModel*>(m_ContactsSortProxy))
        list->setPrimarySortField(field);
    // The team-telephony window sorts its lines the same way.
    if (m_BlfWindow)
        m_BlfWindow->changePrimarySortField(field);
    if (m_MenuHandler) {
        m_MenuHandler->setProviderActionChecked(Providers::MenuActionProvider::SortByFirstName, byFirstName);
        m_MenuHandler->setProviderActionChecked(Providers::MenuActionProvider::SortByLastName, !byFirstName);
    }
    emit primarySortFieldChanged();
}

void MainWindow::showOfflineContactsTriggered(bool checked)
{
    // The selection is cleared before filtering, because selected offline rows may disappear from
    // the list.
    if (m_ContactSelectionHandler)
        m_ContactSelectionHandler->clearSelection();
    if (auto* list = qobject_cast<Vyx::Models::ContactListModel*>(m_ContactsSortProxy))
        list->setFilter(checked ? Vyx::Models::ContactListModel::AllContacts
                                : Vyx::Models::ContactListModel::OnlineOnly);
    Vyx::Settings(Vyx::Settings::User).setValue(ShowOfflineKey, checked);
    if (m_MenuHandler)
        m_MenuHandler->setProviderActionChecked(Providers::MenuActionProvider::ShowOfflineContacts, checked);
    // The value is stored and announced even when the proxy is not a `ContactListModel` and
    // nothing was filtered.
    m_ShowOfflineContacts = checked;
    emit showOfflineContactsChanged();
}

void MainWindow::showStatusTriggered(bool checked)
{
    // Only stores, saves and announces the option.
    m_ShowStatus = checked;
    Vyx::Settings(Vyx::Settings::User).setValue(ShowStatusKey, checked);
    emit showStatusChanged();
}

// Nothing happens without the user's own contact or its presence. A chosen file becomes the own
// presence's avatar path.
void MainWindow::changeAvatar()
{
    LOG_INFO() << "changeAvatar";
    Vyx::Contacts::Contacts* contacts = contactsManager();
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    if (!presence)
        return;
    LOG_INFO() << "Contact obj ok.";
    auto* chooser = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenImage, QString());
    chooser->setObjectName(QStringLiteral("avatarChooser"));
    CONNECT4(chooser, &Dialogs::FileDialog::fileSelected, presence, &Vyx::Presence::PresenceData::setAvatarPath);
    chooser->start();
}

void MainWindow::clearAvatar()
{
    LOG_INFO() << "clearAvatar";
    Vyx::Contacts::Contacts* contacts = contactsManager();
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    if (!presence)
        return;
    LOG_INFO() << "Contact obj ok.";
    // An empty path clears the picture.
    presence->setAvatarPath(QString());
}

// The count goes unchanged into the document's "voiceMailMessagesCount"; the details are ignored.
// Nothing happens without a view or root item.
void MainWindow::onMessages(const QVariant& messages, const QVariant& details)
{
    Q_UNUSED(details)
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        root->setProperty("voiceMailMessagesCount", messages);
}

} // namespace QML
