#include "Providers/factory.h"

#include "Dialogs/location_publish.h"
#include <Vyx/Presence/PresenceController.h>

#include <Vyx/Actions/SourceComposite.h>

#include "Providers/config_xml.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"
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
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

namespace Providers {

Factory::Factory(Vyx::Sessions::SessionManagerBase* session,
                 Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                 Utils::CommunicationsWindowManager* windowManager, QObject* fileTransferController)
    : Vyx::Actions::ActionsProviderFactory(session, contacts, nullptr)
    , m_WindowManager(windowManager)
    , m_FileTransferController(fileTransferController)
    , m_ConfigXML(new ConfigXML(session ? session->getConfig() : nullptr, this))
    , m_ProfilePictureHelper(new ProfilePictureHelper(this))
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

    // Value 6: the service offers presence.
    m_Session = session;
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
    // The cards go with the session whose contacts they show.
    const QList<QPointer<QML::ContactCard>> cards = m_Cards.values();
    m_Cards.clear();
    for (const QPointer<QML::ContactCard>& card : cards)
        delete card.data();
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
}

Vyx::Actions::Provider* Factory::createActionsProvider(QObject* parent, bool connectActions)
{
    Vyx::Actions::Provider* provider = ActionsProviderFactory::createActionsProvider(parent, connectActions);
    if (connectActions) {
        CONNECT4(provider, &Vyx::Actions::Provider::actionTriggered, this, &Factory::onActionTriggered);
        // What the factory does not carry out yet is disabled where it shows
        // (menus hide a disabled core action), not offered to do nothing.
        for (Vyx::Actions::Action::Id id : notOfferedActions())
            provider->registerActionEnabler(id, this, false);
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
    // A new contact's card is always a window of its own.
    const int key = id >= 0 ? id : -(++m_NewCards);
    if (QML::ContactCard* open = id >= 0 ? m_Cards.value(id).data() : nullptr) {
        if (edit)
            open->setEditMode(true);
        open->showAndActivate();
        return;
    }
    auto* card = new QML::ContactCard(conference, contacts, contact, session->getConfig(), this,
                                      session->searchController(), isAlwaysOnTop(), nullptr);
    m_Cards.insert(key, card);
    CONNECT4(card, &QObject::destroyed, this, ([this, key] { m_Cards.remove(key); }));
    if (edit)
        card->setEditMode(true);
    else if (card->getContact() && card->getContact()->isTemporary())
        card->setAddMode(true);
    card->activate();
    card->showAndActivate();
}

QML::ContactCard* Factory::contactCard(int contactId) const
{
    return m_Cards.value(contactId).data();
}

Utils::CommunicationsWindowManager* Factory::windowManager() const
{
    return m_WindowManager.data();
}

} // namespace Providers
