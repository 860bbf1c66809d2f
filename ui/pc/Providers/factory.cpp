#include "Providers/factory.h"

#include "Dialogs/location_publish.h"
#include <Vyx/Presence/PresenceController.h>

#include <Vyx/Actions/SourceComposite.h>

#include "Providers/config_xml.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"
#include "Dialogs/message_window.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/session_state_watcher_enabler.h"
#include "Utils/communications_window_manager.h"
#include "Utils/presence_helper.h"
#include "libqml/components/contactcard/contact_card.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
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

Factory::Factory(Vyx::Sessions::SessionManagerBase* session,
                 Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                 Utils::CommunicationsWindowManager* windowManager, QObject* fileTransferController)
    : Vyx::Actions::ActionsProviderFactory(session, contacts, nullptr)
    , m_WindowManager(windowManager)
    , m_FileTransferController(fileTransferController)
    , m_ConfigXML(new ConfigXML(session ? session->getConfig() : nullptr, this))
    , m_ProfilePictureHelper(new ProfilePictureHelper(this))
    , m_CallSettingsEnabler(new Utils::AggregationEnabler(this, true))
{
    // Values 85 and 100: the account makes calls with the program's own audio.
    const Vyx::Configuration::Config* configuration = session ? session->getConfig() : nullptr;
    if (configuration && (configuration->isSet(85) || configuration->isSet(100))) {
        // The session's own call audio, the one its calls play on; the
        // process's handler only for a session without a call controller.
        Vyx::MediaEngine::CallControllerBase* calls = session->callController();
        Vyx::MediaEngine::MediaHandlerBase* media = Vyx::MediaEngine::MediaHandlerBase::m_This;
        Vyx::MediaEngine::IMediaHandlerAudio* audio
            = calls ? calls->GetMediaHandlerAudio() : (media ? media->GetMediaHandlerAudio() : nullptr);
        m_MediaVolumeHelper = new MediaVolumeHelper(audio, this);
    }

    m_Session = session;
    // "Call Settings..." waits for the account's call services: until they
    // are told there is nothing it could set.
    m_CallSettingsEnabler->setEnabled(false, this);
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
    if (configuration && configuration->isSet(6) && presence) {
        // The own location's "My Location" dialog, made by the helper.
        m_PresenceHelper
            = new Utils::PresenceHelper(presence, this, [] { return new Dialogs::LocationPublish(nullptr); });
        CONNECT4(session, &Vyx::Sessions::SessionManagerBase::reconnectionStateChanged, m_PresenceHelper,
                 &Utils::PresenceHelper::sessionReconnectionStateChanged);
        connectLocationSource(session);
        if (Vyx::Sessions::SubSession* xmpp = session->xmppSession())
            CONNECT3(xmpp, &Vyx::Sessions::SubSession::stateValueChanged, &Factory::updatePresenceMenus);
        updatePresenceMenus();
    }
}

// The two sources of the own location; what they told before the helper
// existed is handed over at once (the published one first, so that the
// first decision knows it).
void Factory::connectLocationSource(Vyx::Sessions::SessionManagerBase* session)
{
    Vyx::Presence::PresenceController* source = session->locationSource();
    if (!source)
        return;
    using Source = Vyx::Presence::PresenceController;
    CONNECT4(source, &Source::soapActionLocationReceived, m_PresenceHelper,
             &Utils::PresenceHelper::cbSoapActionLocationReceived);
    CONNECT4(source, &Source::pubsubLocationReceived, m_PresenceHelper, &Utils::PresenceHelper::cbXmppLocationReceived);
    CONNECT4(m_PresenceHelper, &Utils::PresenceHelper::ownLocationChanged, source, &Source::ownLocationChanged);
    if (source->hasPubsubLocation())
        m_PresenceHelper->cbXmppLocationReceived(source->pubsubLocation());
    if (source->hasSoapActionLocation())
        m_PresenceHelper->cbSoapActionLocationReceived(source->soapActionLocation());
}

void Factory::updatePresenceMenus()
{
    CHECK_RETURN(m_PresenceHelper);
    const Vyx::Sessions::SubSession* xmpp = m_Session ? m_Session->xmppSession() : nullptr;
    const bool offlineMode = m_Session && !m_Session->isXmppEnabled();
    m_PresenceHelper->setMenusEnabled((xmpp && xmpp->getState() == Vyx::Sessions::SubSession::Connected)
                                      || offlineMode);
}

Factory::~Factory()
{
    // The cards go with the session whose contacts they show, and so does
    // an unanswered question of the mail integration.
    delete m_OutlookQuestion.data();
    const QList<QObject*> cards = m_Cards.values();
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
    if (settings.value(QString(Vyx::SettingsKey::AlwaysOnTop), false).toBool())
        return true;
    return m_WindowManager && m_WindowManager->isAnyWindowAlwaysOnTop();
}

void Factory::setAlwaysOnTop(bool onTop)
{
    Vyx::Settings settings(Vyx::Settings::User);
    settings.setValue(QString(Vyx::SettingsKey::AlwaysOnTop), onTop);
    // The location dialog, when the helper has made it, follows.
    if (m_PresenceHelper)
        m_PresenceHelper->setAlwaysOnTop(onTop);
}

Vyx::Actions::Provider* Factory::createActionsProvider(QObject* parent, bool connectActions)
{
    Vyx::Actions::Provider* provider = ActionsProviderFactory::createActionsProvider(parent, connectActions);
    if (connectActions) {
        // The factory first, then the communication-session controller.
        CONNECT4(provider, &Vyx::Actions::Provider::actionTriggered, this, &Factory::onActionTriggered);
        if (Vyx::Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr)
            CONNECT4(provider, &Vyx::Actions::Provider::actionTriggered, comms,
                     &Vyx::Controllers::CommsSessionController::actionTriggered);
        // What the factory does not carry out yet is disabled where it shows
        // (menus hide a disabled core action), not offered to do nothing.
        for (Vyx::Actions::Action::Id id : notOfferedActions())
            provider->registerActionEnabler(id, this, false);
        // A chat with several selected contacts is a group chat, which the
        // communication-session controller starts.
        CONNECT4(provider, &QAbstractItemModel::modelReset, this, ([this, provider] { offerGroupChat(provider); }));
    }
    return provider;
}

QList<Vyx::Actions::Action::Id> Factory::notOfferedActions()
{
    // The contact's chat waits for the chat of an existing communication
    // joining it; calls (from here or from a phone) and video calls are placed.
    return {Vyx::Actions::Action::Chat};
}

void Factory::onActionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source)
{
    using Vyx::Actions::Action;
    Vyx::Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr;
    auto* contactSource = qobject_cast<Vyx::Actions::ContactActionSource*>(&source);
    // A list's selection acts through its composite: the action goes to
    // the one contact selected.
    if (auto* composite = qobject_cast<Vyx::Actions::SourceComposite*>(&source)) {
        const QList<Vyx::Actions::Source*> parts = composite->getSources();
        if (parts.size() == 1)
            contactSource = qobject_cast<Vyx::Actions::ContactActionSource*>(parts.first());
        // A chat with several contacts is the communication-session
        // controller's group chat.
        else if (parts.size() > 1 && data.getId() == Action::Chat)
            return;
        else if (parts.size() > 1)
            LOG_INFO() << "Factory: action " << Action::enumToString(data.getId()) << " for " << parts.size()
                       << " parties is not offered yet";
    }
    Vyx::Contacts::IContact* contact = contactSource ? contactSource->contact() : nullptr;
    if (!comms || !contact) {
        LOG_WARNING() << "Factory: action " << Action::enumToString(data.getId()) << " has nothing to act on";
        return;
    }
    QString address = contact->getProperty(Vyx::Contacts::Properties::Address).toString();
    if (address.isEmpty())
        address = contact->getProperty(Vyx::Contacts::Properties::Sip).toString();
    switch (data.getId()) {
    case Action::Call:
    case Action::DapiCall: comms->createCall(address, false); break;
    case Action::VideoCall: comms->createCall(address, true); break;
    // The contact card, to see or to edit the contact.
    case Action::ViewProfile: showContactCard(false, contact, false); break;
    case Action::EditProfile: showContactCard(false, contact, true); break;
    default: LOG_INFO() << "Factory: action " << Action::enumToString(data.getId()) << " is not offered yet"; break;
    }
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
    const int id = listed && !listed->isTemporary() ? listed->getId() : -1;
    if (id >= 0 && m_Cards.contains(id)) {
        auto* open = qobject_cast<QML::ContactCard*>(m_Cards.value(id));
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
                                      session->searchController(), isAlwaysOnTop(), nullptr);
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
    return qobject_cast<QML::ContactCard*>(m_Cards.value(contactId));
}

Utils::CommunicationsWindowManager* Factory::windowManager() const
{
    return m_WindowManager.data();
}

// ---- Session services: call settings, group errors, the mail integration's
// question and the contacts' synchronisation with the directory.

void Factory::offerGroupChat(Vyx::Actions::Provider* provider)
{
    auto* composite = qobject_cast<Vyx::Actions::SourceComposite*>(provider->getActionSource());
    const bool group = composite && composite->getContacts().size() > 1;
    provider->unregisterActionEnabler(Vyx::Actions::Action::Chat, this);
    provider->registerActionEnabler(Vyx::Actions::Action::Chat, this, group);
}

void Factory::contactCardClosed(QObject* card)
{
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
    watcher->bindTo(m_CallSettingsEnabler);
}

void Factory::cbGroupCommunicationError(int max, bool existingSession)
{
    QString text;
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
    Dialogs::MessageWindow::information(tr("Error"), text, isAlwaysOnTop(), 0, QDialogButtonBox::Ok, false, nullptr);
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
    auto isSet = [configuration](int value) { return configuration && configuration->isSet(value); };
    const Vyx::Settings settings(Vyx::Settings::User);
    // Value 186: contacts searched in the mail program; 401 and 6: its
    // calendar sets the presence.
    const bool askSearch = !settings.contains(SearchKey) && isSet(186);
    const bool askCalendar = !settings.contains(CalendarKey) && isSet(401) && isSet(6);
    if (!askSearch && !askCalendar) {
        emit outlookFirstRunQueryAccepted();
        return;
    }
    if (m_OutlookQuestion)
        return;
    const QString text = tr("If you have Outlook installed on your computer, you can allow the client to search your "
                            "Outlook contacts and observe calendar events. To do this you need to allow %1 to access "
                            "the information in Outlook.\n\nYou can change these settings later through Preferences "
                            "in the General tab.\nAllow? ")
                             .arg(QCoreApplication::applicationName());
    m_OutlookQuestion
        = Dialogs::MessageWindow::question(tr("Outlook integration"), text, isAlwaysOnTop(),
                                           QDialogButtonBox::Yes | QDialogButtonBox::No, false, false, nullptr);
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
    const QString fallback = contact->getPrimaryText();
    if (fallback.isEmpty())
        return;
    const QString name = contact->getDisplayName();
    Vyx::Controllers::Search::SearchController* search = m_Session ? m_Session->searchController() : nullptr;
    if (!fallback.startsWith(name, Qt::CaseInsensitive) || !search)
        return;
    LOG_DEBUG() << "Factory: synchronising contact " << contact->getId() << " with the directory";
    Vyx::Controllers::Search::ContactSyncResult* result = search->syncContact(contact);
    if (!result)
        return;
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
    if (!contact || result->hasMultipleMatches())
        return;
    contact->setSearchHitString(QString());
    QMap<Vyx::Contacts::Properties::Key, QVariant> changed;
    contact->setProperties(result->getProperties(), changed, false);
}

} // namespace Providers
