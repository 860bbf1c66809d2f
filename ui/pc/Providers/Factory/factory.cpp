/*
 * Per-session factory that builds action providers and carries out what they trigger: a contact's
 * own commands, confirmation questions before calls and shares, group membership, renaming and
 * removal, plus session services such as presence menus, the call-settings entry,
 * group-communication errors, the mail integration's first-run question and directory
 * synchronisation of contacts. The constructor wires the session's controllers to these handlers
 * and stores the session, which every later method re-reads and checks for null. Open contact
 * cards are kept in one map keyed by contact id, with negative keys for cards of new contacts.
 * Question windows never block; they carry ids rather than pointers, look contacts and groups up
 * again when answered, and are closed when the factory is destroyed.
 */
#include "Providers/Factory/factory.h"
#include "Providers/factory_config_ids.h"

#include "Dialogs/location_publish.h"
#include "Dialogs/message_window.h"
#include "Providers/Factory/own_location_link.h"
#include "Utils/functor.h"
#include "Widgets/group_name_input.h"

#include <Vyx/Actions/SourceComposite.h>

#include "Providers/config_xml.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"
#include "Dialogs/message_window.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/session_state_watcher_enabler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/desktop_opener.h"
#include "Utils/presence_helper.h"
#include "libqml/components/contactcard/contact_card.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Controllers/SupplementaryServicesController.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QCoreApplication>

namespace Providers {

// Every use of the session is guarded, so a factory made without one still builds its helpers but
// connects to nothing and never offers call settings.
Factory::Factory(Vyx::Sessions::SessionManagerBase* session,
                 Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                 Utils::CommunicationsWindowManager* windowManager, QObject* fileTransferController,
                 const Utils::WindowContext& windows)
    : Vyx::Actions::ActionsProviderFactory(session, contacts, nullptr)
    , m_WindowManager(windowManager)
    , m_FileTransferController(fileTransferController)
    , m_Windows(windows)
    , m_ConfigXML(new ConfigXML(session ? session->getConfig() : nullptr, this))
    , m_ProfilePictureHelper(new ProfilePictureHelper(this))
    , m_CallSettingsEnabler(new Utils::AggregationEnabler(this, true))
{
    // Values 85 and 100: the account makes calls with the program's own audio.
    const Vyx::Configuration::Config* configuration = session ? session->getConfig() : nullptr;
    // Without a configuration, or with neither call value set, no volume helper is made.
    if (configuration
        && (configuration->isSet(FactoryConfig::AudioCalls) || configuration->isSet(FactoryConfig::VideoCalls))) {
        // The session's own call audio, the one its calls play on; the
        // process's handler only for a session without a call controller.
        Vyx::MediaEngine::CallControllerBase* calls = session->callController();
        Vyx::MediaEngine::MediaHandlerBase* media = Vyx::MediaEngine::MediaHandlerBase::m_This;
        // When no handler is found either way, the helper is made with a null audio handler.
        Vyx::MediaEngine::IMediaHandlerAudio* audio
            = calls ? calls->GetMediaHandlerAudio() : (media ? media->GetMediaHandlerAudio() : nullptr);
        m_MediaVolumeHelper = new MediaVolumeHelper(audio, this);
    }

    // A group name the service refuses is told to the user.
    if (contacts)
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::commandRefused, this, &Factory::onGroupNameRefused);

    // Stored before the call-services check below, because onSupplementaryServicesReady() and
    // callSettingsConfigured() read m_Session; without it they would see no session and hide the
    // entry.
    m_Session = session;
    // "Call Settings..." waits for the account's call services: until they
    // are told there is nothing it could set.
    m_CallSettingsEnabler->setEnabled(false, this);
    // Hidden as well as disabled until onSupplementaryServicesReady() decides both.
    m_CallSettingsEnabler->setVisible(false, this);
    if (Vyx::Controllers::SupplementaryServicesController* services
        = session ? session->supplementaryServicesController() : nullptr) {
        CONNECT3(services, &Vyx::Controllers::SupplementaryServicesController::servicesReady,
                 &Factory::onSupplementaryServicesReady);
        // Told before the factory was made: decided now.
        if (services->isReady())
            onSupplementaryServicesReady();
    }
    if (Vyx::Controllers::CommsSessionController* comms = session ? session->commsSessionController() : nullptr)
        CONNECT3(comms, &Vyx::Controllers::CommsSessionController::groupCommunicationError,
                 &Factory::cbGroupCommunicationError);

    // Value 6: the service offers presence.
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    // Presence menus need all three: a configuration, the presence value set in it, and an own
    // contact with presence data.
    if (configuration && configuration->isSet(FactoryConfig::Presence) && presence) {
        // The own location's "My Location" dialog, made by the helper.
        m_PresenceHelper = new Utils::PresenceHelper(
            presence, this, [windows = m_Windows] { return new Dialogs::LocationPublish(windows); });
        CONNECT4(session, &Vyx::Sessions::SessionManagerBase::reconnectionStateChanged, m_PresenceHelper,
                 &Utils::PresenceHelper::sessionReconnectionStateChanged);
        OwnLocationLink::connect(session, m_PresenceHelper);
        if (Vyx::Sessions::SubSession* xmpp = session->xmppSession())
            CONNECT3(xmpp, &Vyx::Sessions::SubSession::stateValueChanged, &Factory::updatePresenceMenus);
        // Sets the starting state; later changes arrive through the XMPP sub-session's state
        // signal.
        updatePresenceMenus();
    }
}

void Factory::updatePresenceMenus()
{
    // Does nothing when presence was never set up in the constructor.
    CHECK_RETURN(m_PresenceHelper);
    const Vyx::Sessions::SubSession* xmpp = m_Session ? m_Session->xmppSession() : nullptr;
    const bool offlineMode = m_Session && !m_Session->isXmppEnabled();
    // Enabled when the XMPP sub-session is Connected, or when the session runs with XMPP disabled;
    // for example, a session with XMPP enabled whose sub-session is still connecting gets disabled
    // menus, and with no session they are disabled as well.
    m_PresenceHelper->setMenusEnabled((xmpp && xmpp->getState() == Vyx::Sessions::SubSession::Connected)
                                      || offlineMode);
}

Factory::~Factory()
{
    // The cards go with the session whose contacts they show, and so does
    // an unanswered question of the mail integration.
    delete m_OutlookQuestion.data();
    const QList<QObject*> cards = m_Cards.values();
    // The map is copied and emptied first, and each card is disconnected below, so
    // contactCardClosed() cannot edit the map while the cards are deleted.
    m_Cards.clear();
    for (QObject* card : cards) {
        disconnect(card, nullptr, this, nullptr);
        if (auto* window = qobject_cast<QML::ContactCard*>(card))
            window->close();
        delete card;
    }
}

bool Factory::isAlwaysOnTop() const
{
    const Vyx::Settings settings(Vyx::Settings::User);
    // The user setting wins; otherwise the factory stays on top if any managed window does, and
    // without a window manager it does not.
    if (settings.value(QString(Vyx::SettingsKey::AlwaysOnTop), false).toBool())
        return true;
    return m_WindowManager && m_WindowManager->isAnyWindowAlwaysOnTop();
}

void Factory::setAlwaysOnTop(bool onTop)
{
    Vyx::Settings settings(Vyx::Settings::User);
    // Only the stored setting and the location dialog change here; already open cards and
    // questions keep their current flag.
    settings.setValue(QString(Vyx::SettingsKey::AlwaysOnTop), onTop);
    // The location dialog, when the helper has made it, follows.
    if (m_PresenceHelper)
        m_PresenceHelper->setAlwaysOnTop(onTop);
}

Vyx::Actions::Provider* Factory::createActionsProvider(QObject* parent, bool connectActions)
{
    // With connectActions false the provider is returned with no handlers attached.
    Vyx::Actions::Provider* provider = ActionsProviderFactory::createActionsProvider(parent, connectActions);
    if (connectActions) {
        // The factory first, then the communication-session controller;
        // neither acts on what the other does.
        CONNECT4(provider, &Vyx::Actions::Provider::actionTriggered, this, &Factory::onActionTriggered);
        CONNECT4(provider, &Vyx::Actions::Provider::actionConfirmationRequired, this,
                 &Factory::onActionConfirmationRequired);
        if (Vyx::Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr)
            CONNECT4(provider, &Vyx::Actions::Provider::actionTriggered, comms,
                     &Vyx::Controllers::CommsSessionController::actionTriggered);
    }
    return provider;
}

void Factory::onActionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source)
{
    // Communications (calls, chats, sharing, rooms, transfers) are the
    // communication-session controller's alone; the factory does the
    // contact's own commands.
    if (Vyx::Actions::Action::isCommunicationAction(data.getId()))
        return;
    // Every non-communication action reaches onContactAction(), which ignores ids it does not
    // handle.
    onContactAction(data, source);
}

void Factory::showContactCard(bool conference, Vyx::Contacts::IContact* contact, bool edit)
{
    Vyx::Sessions::SessionManagerBase* session = m_Session.data();
    if (!session) {
        LOG_WARNING() << "Factory: no contact card without a session";
        return;
    }
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session->contactsManager();
    // One card per listed contact: asked again, it comes to the front.
    const Vyx::Contacts::ContactPtr listed
        = contacts && contact ? contacts->getContactEntry(contact) : Vyx::Contacts::ContactPtr();
    // Temporary or unlisted contacts get -1, so they never reuse an open card.
    const int id = listed && !listed->isTemporary() ? listed->getId() : -1;
    if (id >= 0 && m_Cards.contains(id)) {
        auto* open = qobject_cast<QML::ContactCard*>(m_Cards.value(id));
        // An entry that is no longer a contact card shows nothing and creates no new one.
        if (!open)
            return;
        if (edit)
            open->setEditMode(true);
        open->showAndActivate();
        return;
    }
    // A new contact's card is always a window of its own.
    const int key = id >= 0 ? id : -(++m_NewCards);
    auto* card = new QML::ContactCard(conference, contacts, contact, session->getConfig(), this,
                                      m_WindowManager ? m_WindowManager->applicationActions() : nullptr,
                                      session->searchController(), isAlwaysOnTop(), m_Windows);
    // The card leaves the map again through its destroyed() signal.
    m_Cards.insert(key, card);
    CONNECT3(card, &QObject::destroyed, &Factory::contactCardClosed);
    if (edit)
        card->setEditMode(true);
    else if (card->getContact() && card->getContact()->isTemporary())
        card->setAddMode(true);
    card->activate();
    card->showAndActivate();
}

QML::ContactCard* Factory::contactCard(int contactId) const
{
    // Returns null for an id with no open card, or when the stored object is not a contact card.
    return qobject_cast<QML::ContactCard*>(m_Cards.value(contactId));
}

Utils::CommunicationsWindowManager* Factory::windowManager() const
{
    return m_WindowManager.data();
}

// --- Contact actions, confirmations and group commands ---

namespace {

// Both confirmation keys are read with true as the default, so a missing setting means asking.
const QString RemoveContactConfirmationKey = QStringLiteral("settings/confirmations/removeContact");
const QString RemoveGroupConfirmationKey = QStringLiteral("settings/confirmations/removeGroup");
const char ContactIdProperty[] = "CONTACT_ID";
// Limit for names in questions; shownName() appends "..." past it.
const int ShownNameCharacters = 30;
// Configuration value 306: the user may share in several communications.
const int MultipleSharesValue = 306;

// Closes a question window when the factory goes (the session closed).
void closeWithFactory(Providers::Factory* factory, QWidget* window)
{
    // The guard lets the lambda skip a window already deleted, and the window as the connection's
    // context drops the connection with it.
    QPointer<QWidget> guard(window);
    CONNECT4(factory, &QObject::destroyed, window, ([guard] {
                 if (guard)
                     guard->close();
             }));
}

} // namespace

Vyx::Contacts::Contacts* Factory::contactsManager() const
{
    // Null without a session, and null when the session has no contacts manager.
    return m_Session ? m_Session->contactsManager().data() : nullptr;
}

QString Factory::shownName(const QString& name)
{
    // Control characters and lone surrogates are dropped and not counted, while a surrogate pair
    // counts as one character; for example, a 35-character name gives its first 30 and "...",
    // while exactly 30 kept characters, even when followed by dropped control characters, come
    // back without "...".
    QString clean;
    clean.reserve(name.size());
    int characters = 0;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (!pair && (c.category() == QChar::Other_Control || c.isSurrogate()))
            continue;
        if (characters == ShownNameCharacters)
            return clean + QStringLiteral("...");
        clean.append(c);
        if (pair)
            clean.append(name.at(++i));
        ++characters;
    }
    return clean;
}

Vyx::Contacts::IContact* Factory::singleContactOf(Vyx::Actions::Source& source)
{
    QList<Vyx::Contacts::IContact*> found;
    // For active communications the contacts come from their sessions, skipping sessions without a
    // contact; if the cast fails, nothing is found.
    if (source.getSourceType() == Vyx::Actions::Source::ActiveCommsComposite) {
        if (auto* comms = qobject_cast<Vyx::Actions::SourceComposite*>(&source)) {
            for (Vyx::Controllers::CommunicationSession* session : comms->getCommunicationSessions()) {
                if (session && session->getContact())
                    found << session->getContact().data();
            }
        }
    } else if (auto* composite = qobject_cast<Vyx::Actions::SourceComposite*>(&source)) {
        found = composite->getContacts();
    } else if (auto* one = qobject_cast<Vyx::Actions::ContactActionSource*>(&source)) {
        if (one->contact())
            found << one->contact();
    }
    // Zero contacts or several, such as a two-person composite, both give null.
    return found.size() == 1 ? found.first() : nullptr;
}

void Factory::onContactAction(const Vyx::Actions::ActionData& data, Vyx::Actions::Source& source)
{
    using Vyx::Actions::Action;
    // Exactly one contact, or nothing at all.
    Vyx::Contacts::IContact* contact = singleContactOf(source);
    // Contact actions need both a single contact and a live contacts manager; otherwise every id
    // is ignored.
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contact || !contacts)
        return;
    switch (data.getId()) {
    case Action::CopyProperty: {
        // The property to copy is chosen by the action data's property type.
        QString text = contact->getProperty(Vyx::Contacts::Properties::Key(data.getPropertyType())).toString();
        // Strips C0 control characters and DEL; a value made only of them copies nothing.
        text.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
        if (text.isEmpty())
            return;
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text, QClipboard::Clipboard);
        // Also fills the selection clipboard on platforms that have one.
        if (clipboard->supportsSelection())
            clipboard->setText(text, QClipboard::Selection);
        break;
    }
    case Action::SetFavorite:
    case Action::RemoveFavorite:
        // One call serves both ids; the flag comes from which id was triggered.
        contacts->setFavourite(contacts->getContactEntry(contact), data.getId() == Action::SetFavorite);
        break;
    case Action::ViewProfile: showContactCard(false, contact, false); break;
    case Action::EditProfile: showContactCard(false, contact, true); break;
    case Action::AddContact:
        LOG_INFO() << "Adding manually: " << contact->getPrimaryText();
        // Adds a list entry built from the contact's properties; the second argument is passed
        // empty.
        contacts->addContact(contact->getProperties(), {});
        break;
    case Action::Subscribe:
        LOG_TRACE() << "Subscribing contact: " << contact->getPrimaryText();
        contact->subscribe();
        break;
    case Action::Unsubscribe:
        LOG_TRACE() << "Unsubscribing contact: " << contact->getPrimaryText();
        contact->unsubscribe();
        break;
    case Action::DeleteContact: removeContact(contact); break;
    case Action::Email: {
        // The mail program, addressed to the contact and nothing more.
        const QString address = contact->getProperty(Vyx::Contacts::Properties::Email).toString().trimmed();
        // Addresses that fail the check, including an empty one, stop here without opening
        // anything.
        if (!Vyx::Actions::ContactActionSource::isMailAddress(address)) {
            LOG_WARNING() << "E-mail: the contact has no mail address to write to";
            return;
        }
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(address);
        Utils::DesktopOpener::open(mail, Utils::DesktopOpener::MailAddress);
        break;
    }
    // Other contact action ids are not handled here.
    default: break;
    }
}

void Factory::removeContact(Vyx::Contacts::IContact* contact)
{
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contact || !contacts)
        return;
    const Vyx::Contacts::ContactPtr entry = contacts->getContactEntry(contact);
    // Only entries really in the list can go: temporary and unremovable ones are refused with a
    // warning.
    if (!entry || entry->isTemporary() || entry->isUnremovable()) {
        LOG_WARNING() << "Delete Contact: the contact is not in the contact list";
        return;
    }
    QString name = shownName(contact->getDisplayName());
    // A name that is empty or only spaces after cleaning is replaced by a neutral phrase.
    if (name.trimmed().isEmpty())
        name = tr("this contact");
    // With confirmations turned off, the contact is removed at once.
    if (!Vyx::Settings(Vyx::Settings::User).value(RemoveContactConfirmationKey, true).toBool()) {
        contacts->removeContact(entry);
        return;
    }
    // Without blocking: the session may close while the user thinks, and
    // the contact may go; the answer acts on what still exists then.
    auto* box = Dialogs::MessageWindow::question(
        m_Windows, tr("Confirm Deletion"), tr("Are you sure you want to remove %1 from your contact list?").arg(name),
        isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
    box->setObjectName(QStringLiteral("confirmContactDeletion"));
    // No has the focus, so pressing Enter does not delete.
    box->setFocusButton(QDialogButtonBox::No);
    // Only the id is kept; the answer looks the contact up again and does nothing if it has gone.
    const int id = entry->getId();
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, ([this, id] {
                 Vyx::Contacts::Contacts* now = contactsManager();
                 const Vyx::Contacts::ContactPtr still = now ? now->getContact(id) : Vyx::Contacts::ContactPtr();
                 if (!still) {
                     LOG_INFO() << "Delete Contact: contact " << id << " is gone already";
                     return;
                 }
                 now->removeContact(still);
             }));
    closeWithFactory(this, box);
}

void Factory::onActionConfirmationRequired(Vyx::Actions::Action& action, Vyx::Actions::ActionData& data)
{
    using Vyx::Actions::Action;
    // The action can be deleted while the question is open; the guard turns null when that
    // happens.
    QPointer<Action> guarded(&action);
    Dialogs::MessageWindow* box = nullptr;
    switch (action.getId()) {
    case Action::AnswerCall:
    case Action::Call:
    case Action::VideoCall:
        box = Dialogs::MessageWindow::question(
            m_Windows, tr("Confirm Call"), tr("Starting a call will put ongoing call on hold. Continue?"),
            isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
        break;
    case Action::Share: {
        const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
        // The configuration value picks between the multiple-shares warning and the one about
        // ending the ongoing share.
        const bool multiple = configuration && configuration->isSet(MultipleSharesValue);
        const QString text = multiple
                                 ? tr("You have selected to start multiple shares. By selecting Yes you will stream "
                                      "your desktop in multiple communications. Note that ending one sharing session "
                                      "will not end all sharing session. Each session needs to be closed "
                                      "individually.")
                                 : tr("Starting a share will end ongoing share. Continue?");
        box = Dialogs::MessageWindow::question(m_Windows, tr("Confirm Share"), text, isAlwaysOnTop(),
                                               QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
        break;
    }
    default:
        // The service asks only for the four above: say so rather than
        // drop the user's click without a trace.
        LOG_WARNING() << "Factory: no confirmation is known for action " << Action::enumToString(action.getId())
                      << "; it is not run";
        return;
    }
    box->setObjectName(QStringLiteral("confirmAction"));
    closeWithFactory(this, box);
    if (!guarded) {
        LOG_ERROR() << "action was deleted while message window opened";
        // A question for a deleted action is closed before it is answered.
        box->close();
        return;
    }
    // Yes runs the action once with the data as it was asked; No, closing
    // or the action's end runs nothing (the functor goes with the action).
    const Vyx::Actions::ActionData asked = data;
    // The functor is parented to the action, so it goes with the action; the box's destruction
    // also schedules it for deletion.
    auto* functor = new Utils::Functor(
        [guarded, asked] {
            // Checked again at run time, because the action may have gone before the user clicked
            // Yes.
            if (guarded)
                guarded->trigger(asked);
        },
        &action);
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, functor, &Utils::Functor::exec);
    CONNECT4(box, &QObject::destroyed, functor, &QObject::deleteLater);
}

QList<int> Factory::getContactIdsFromAction(QAction* action)
{
    if (!action) {
        LOG_ERROR() << "action"
                    << " "
                    << "failed. Returning from failed assertion with return value";
        return {};
    }
    // The property may hold one int, a QList<int> or a QVariantList; a missing property gives an
    // empty list.
    const QVariant value = action->property(ContactIdProperty);
    bool one = false;
    // Anything convertible to int counts as one id, including a numeric string such as "7".
    const int id = value.toInt(&one);
    if (one)
        return {id};
    if (value.userType() == qMetaTypeId<QList<int>>())
        return value.value<QList<int>>();
    QList<int> ids;
    if (value.userType() == QMetaType::QVariantList) {
        // List entries that are not numbers are skipped; for example, {3, "x", 5} gives {3, 5}.
        for (const QVariant& each : value.toList()) {
            bool number = false;
            const int listed = each.toInt(&number);
            if (number)
                ids << listed;
        }
    }
    return ids;
}

void Factory::groupMembership(bool add)
{
    // Works only when called as a slot from a QAction; a direct call has no sender and stops here.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) {
        LOG_ERROR() << "action"
                    << " "
                    << "failed. Returning from failed assertion";
        return;
    }
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!contacts)
        return;
    // The target group's id travels in the action's data.
    const int groupId = action->data().toInt();
    // Removed elsewhere while the menu was open: nothing to join or leave.
    if (!contacts->getGroup(groupId) || groupId == Vyx::Contacts::IGroup::AllContactsId
        || groupId == Vyx::Contacts::IGroup::FavoritesId) {
        LOG_WARNING() << "Group " << groupId << " does not exist (any more); the contacts stay as they are";
        return;
    }
    QList<int> ids;
    // Ids that are not contacts, or that repeat, are dropped; for example, {4, 4, 9} with 9
    // unknown gives {4}.
    for (int id : getContactIdsFromAction(action)) {
        if (contacts->getContact(id) && !ids.contains(id))
            ids << id;
    }
    // With no valid contact left, the contacts manager is not called at all.
    if (ids.isEmpty())
        return;
    if (add)
        contacts->addToGroup(groupId, ids);
    else
        contacts->removeFromGroup(groupId, ids);
}

void Factory::addToGroupTriggered()
{
    groupMembership(true);
}

void Factory::removeFromGroupTriggered()
{
    groupMembership(false);
}

Vyx::Contacts::GroupPtr Factory::groupOfSender(const char* command) const
{
    // Like groupMembership(), this needs a QAction sender; the command text only labels the
    // warning.
    auto* action = qobject_cast<QAction*>(sender());
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!action || !contacts)
        return Vyx::Contacts::GroupPtr();
    const Vyx::Contacts::GroupPtr group = contacts->getGroup(action->data().toInt());
    // The warning is written only when the action and contacts exist but the group id no longer
    // matches a group.
    if (!group)
        LOG_WARNING() << command << ": group " << action->data().toInt() << " does not exist (any more)";
    return group;
}

void Factory::editGroupTriggered()
{
    const Vyx::Contacts::GroupPtr group = groupOfSender("Edit group");
    if (!group)
        return;
    // A name that is null would open the window for a new group.
    const QString name = group->getName().isNull() ? QStringLiteral("") : group->getName();
    auto* input = new Widgets::GroupNameInput(name, isAlwaysOnTop(), m_Windows);
    input->setObjectName(QStringLiteral("editGroup"));
    // The accepted name goes straight to the group; a name the service refuses comes back through
    // commandRefused to onGroupNameRefused().
    CONNECT4(input, &Widgets::InputWidget::accepted, group.data(), &Vyx::Contacts::IGroup::setName);
    closeWithFactory(this, input);
    input->showAndActivate();
}

void Factory::removeGroupTriggered()
{
    const Vyx::Contacts::GroupPtr group = groupOfSender("Remove group");
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!group || !contacts)
        return;
    // With confirmations turned off, the group is removed at once.
    if (!Vyx::Settings(Vyx::Settings::User).value(RemoveGroupConfirmationKey, true).toBool()) {
        contacts->removeGroup(group);
        return;
    }
    auto* box = Dialogs::MessageWindow::question(
        m_Windows, tr("Confirm Deletion"),
        tr("Are you sure you want to remove %1 group from your list?").arg(shownName(group->getName())),
        isAlwaysOnTop(), QDialogButtonBox::NoButton, false, false);
    box->setObjectName(QStringLiteral("confirmGroupDeletion"));
    box->addButton(tr("Remove Group"), QDialogButtonBox::YesRole, true)->setObjectName(QStringLiteral("removeGroup"));
    box->addButton(tr("Cancel"), QDialogButtonBox::NoRole, false)->setObjectName(QStringLiteral("cancel"));
    // The id is stored in the box and looked up again in removeGroupAccepted(), so a group removed
    // meanwhile is left alone.
    box->setUserData(group->getId());
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &Factory::removeGroupAccepted);
    closeWithFactory(this, box);
}

void Factory::onGroupNameRefused(const QString& verb, const QString& reason)
{
    namespace Words = Vyx::Backend::Vocabulary::Contacts;
    // Only refusals of adding or renaming a group are reported; other refused commands are ignored
    // here.
    if (verb != Words::Verb::AddGroup && verb != Words::Verb::RenameGroup)
        return;
    QString text;
    if (reason == Words::Value::GroupExists)
        text = tr("A group with this name exists already. Choose another name.");
    else if (reason == Words::Value::Separator)
        text = tr("A group name cannot contain \"|\". Choose another name.");
    else if (reason == Words::Value::ReadOnly)
        text = tr("The contact list cannot be changed at the moment.");
    else
        text = verb == Words::Verb::AddGroup ? tr("The group could not be added.")
                                             : tr("The group could not be renamed.");
    auto* box = Dialogs::MessageWindow::warning(
        m_Windows, verb == Words::Verb::AddGroup ? tr("Add Group") : tr("Edit Group"), text, isAlwaysOnTop());
    box->setObjectName(QStringLiteral("groupNameRefused"));
    closeWithFactory(this, box);
}

void Factory::removeGroupAccepted()
{
    auto* box = qobject_cast<Dialogs::MessageWindow*>(sender());
    Vyx::Contacts::Contacts* contacts = contactsManager();
    if (!box || !contacts)
        return;
    // The group is found by the id stored when the question was made.
    const Vyx::Contacts::GroupPtr group = contacts->getGroup(box->userData().toInt());
    if (!group) {
        LOG_INFO() << "Remove group: group " << box->userData().toInt() << " is gone already";
        return;
    }
    contacts->removeGroup(group);
}

// ---- Session services: call settings, group errors, the mail integration's
// question and the contacts' synchronisation with the directory.

void Factory::contactCardClosed(QObject* card)
{
    // The map is keyed by contact id, so the closed card is found by pointer; only the first match
    // is erased.
    for (auto it = m_Cards.begin(); it != m_Cards.end(); ++it) {
        if (it.value() == card) {
            m_Cards.erase(it);
            return;
        }
    }
}

void Factory::onXmppConnectStateChanged()
{
    updatePresenceMenus();
}

void Factory::showProfilePhotosTriggered(bool on)
{
    m_ProfilePictureHelper->setShowProfilePictures(on);
}

bool Factory::callSettingsConfigured() const
{
    const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
    // Without a configuration nothing restricts call settings, so they count as configured.
    if (!configuration)
        return true;
    // Values 199, 200 and 381: the account may change its call services.
    for (int value : {199, 200, 381})
        if (!configuration->isSet(value))
            return false;
    return true;
}

void Factory::onSupplementaryServicesReady()
{
    const bool configured = callSettingsConfigured();
    // While the session reconnects there is nothing to set either.
    auto* watcher = new Utils::SessionStateWatcherEnabler(m_Session.data(), 2, this);
    Vyx::Controllers::SupplementaryServicesController* services
        = m_Session ? m_Session->supplementaryServicesController() : nullptr;
    const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
    bool offered = false;
    // The entry is offered only with at least one service, the three values from
    // callSettingsConfigured(), and at least one settable service value; for example, three
    // services with only 207 set is enough.
    if (services && services->getServicesCount() > 0 && configured && configuration) {
        // Values 201 to 209: the services a user may set.
        for (int value : {201, 203, 204, 205, 206, 208, 207, 202, 209}) {
            if (configuration->isSet(value)) {
                offered = true;
                break;
            }
        }
    }
    m_CallSettingsEnabler->setEnabled(offered, this);
    // An entry that could set nothing is not shown.
    m_CallSettingsEnabler->setVisible(offered, this);
    // Bound after the state is set, so the watcher works from the decided enabled and visible
    // values.
    watcher->bindTo(m_CallSettingsEnabler);
}

void Factory::cbGroupCommunicationError(int max, bool existingSession)
{
    QString text;
    // For a new communication the text names the limit; for an existing one, max below 1 means
    // nobody more can be added, otherwise it names the limit. For example, max 0 with an existing
    // session gives the "any more" text.
    if (!existingSession)
        text = tr("Initiating group communication failed. You cannot select more than %1 contacts to start a group "
                  "communication with. Check your selection and try again.")
                   .arg(max);
    else if (max < 1)
        text = tr("Failed to add contacts to the communication. You cannot add any more contacts to your group "
                  "communication.");
    else
        text = tr("Failed to add contacts to the communication. You cannot add more than %1 contacts to your group "
                  "communication. Check your selection and try again.")
                   .arg(max);
    Dialogs::MessageWindow::information(m_Windows, tr("Error"), text, isAlwaysOnTop(), 0, QDialogButtonBox::Ok, false);
}

Dialogs::MessageWindow* Factory::outlookQuestion() const
{
    return m_OutlookQuestion.data();
}

void Factory::showOutlookFirstRunDialog()
{
    static const QString SearchKey = QStringLiteral("settings/outlook_search_enabled");
    static const QString CalendarKey = QStringLiteral("settings/outlook_calendar_enabled");
    const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
    // Without a session, every value counts as not set.
    auto isSet = [configuration](int value) { return configuration && configuration->isSet(value); };
    const Vyx::Settings settings(Vyx::Settings::User);
    // Value 186: contacts searched in the mail program; 401 and 6: its
    // calendar sets the presence.
    const bool askSearch = !settings.contains(SearchKey) && isSet(FactoryConfig::OutlookSearch);
    // The calendar question also needs presence, because the calendar sets it.
    const bool askCalendar
        = !settings.contains(CalendarKey) && isSet(FactoryConfig::OutlookCalendar) && isSet(FactoryConfig::Presence);
    // When nothing is left to ask, callers get the accepted signal at once, just as after a Yes.
    if (!askSearch && !askCalendar) {
        emit outlookFirstRunQueryAccepted();
        return;
    }
    // Only one question at a time; a second call while it is open emits nothing.
    if (m_OutlookQuestion)
        return;
    const QString text = tr("If you have Outlook installed on your computer, you can allow the client to search your "
                            "Outlook contacts and observe calendar events. To do this you need to allow %1 to access "
                            "the information in Outlook.\n\nYou can change these settings later through Preferences "
                            "in the General tab.\nAllow? ")
                             .arg(QCoreApplication::applicationName());
    m_OutlookQuestion = Dialogs::MessageWindow::question(m_Windows, tr("Outlook integration"), text, isAlwaysOnTop(),
                                                         QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    CONNECT4(m_OutlookQuestion.data(), &Dialogs::MessageWindow::messageAccepted, this,
             &Factory::outlookFirstRunQueryAccepted);
    // The answer decides both settings, so that the question is not asked
    // again at the next sign-in.
    CONNECT4(m_OutlookQuestion.data(), &Dialogs::MessageWindow::accepted, this, [](bool accepted, bool) {
        Vyx::Settings store(Vyx::Settings::User);
        store.setValue(SearchKey, accepted);
        store.setValue(CalendarKey, accepted);
    });
}

void Factory::syncContact(Vyx::Contacts::IContact* contact)
{
    if (!contact)
        return;
    // Contacts without primary text are never synchronised.
    const QString fallback = contact->getPrimaryText();
    if (fallback.isEmpty())
        return;
    const QString name = contact->getDisplayName();
    Vyx::Controllers::Search::SearchController* search = m_Session ? m_Session->searchController() : nullptr;
    // Synchronises only when the primary text starts with the display name, ignoring case; for
    // example, "Ann" against "ann.lee" passes, "Lee" does not. An empty display name always
    // passes.
    if (!fallback.startsWith(name, Qt::CaseInsensitive) || !search)
        return;
    LOG_DEBUG() << "Factory: synchronising contact " << contact->getId() << " with the directory";
    Vyx::Controllers::Search::ContactSyncResult* result = search->syncContact(contact);
    if (!result)
        return;
    // A successful result is handled in onContactSynchronized(), which releases it.
    CONNECT3(result, &Vyx::Controllers::Search::ContactSyncResult::syncDone, &Factory::onContactSynchronized);
    // A refused synchronisation has nothing to give: its result goes.
    CONNECT4(result, &Vyx::Controllers::Search::ContactSyncResult::syncError, result, &QObject::deleteLater);
}

void Factory::onContactSynchronized()
{
    auto* result = qobject_cast<Vyx::Controllers::Search::ContactSyncResult*>(sender());
    if (!result)
        return;
    // Each result is answered once and then released.
    result->deleteLater();
    Vyx::Contacts::IContact* contact = result->getContact();
    // An ambiguous result with several matches changes nothing.
    if (!contact || result->hasMultipleMatches())
        return;
    contact->setSearchHitString(QString());
    QMap<Vyx::Contacts::Properties::Key, QVariant> changed;
    // The changed map is only filled by the call and is not used afterwards.
    contact->setProperties(result->getProperties(), changed, false);
}

} // namespace Providers
