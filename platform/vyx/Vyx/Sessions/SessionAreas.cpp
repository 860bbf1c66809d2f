/*
 * Builds a session's area controllers over its channel, each with the session manager as parent.
 * Contacts, presence, location, presence on demand, security classification and communications are
 * always made; every other controller is made only where channel->carries reports its area.
 * Controllers that take events are registered with addController, while the timeline attaches
 * itself.
 */
#include "SessionAreas.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Blf.h>
#include <Vyx/Backend/Vocabulary/CallCenter.h>
#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>
#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Backend/Vocabulary/WebLinks.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/MediaDevices.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/MyRoom/ConferenceInfo.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Presence/LocationService.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Services/WebButtonHandler.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>

namespace Vyx {
namespace Sessions {

void SessionAreas::open(SessionManagerBase* manager, Backend::Channel* channel)
{
    // Order matters: presence is built on contacts and location on presence, so each must exist
    // before the next.
    contacts = new Contacts::Contacts(manager);
    channel->addController(contacts);
    presence = new Presence::PresenceController(contacts, manager);
    channel->addController(presence);
    location = new Presence::LocationService(presence, manager);
    presenceOnDemand = new Presence::PresenceOnDemandHandler(channel, manager);
    securityClassification = new Controllers::SecurityClassificationController(manager->getConfig(), manager);
    // Communications come before their own chats and share controllers are registered, and before
    // the media and my-room areas below, which use its call and chats controllers.
    comms = new Controllers::CommsSessionController(manager, manager->contactsManager(), manager);
    channel->addController(comms);
    channel->addController(comms->chatsController());
    channel->addController(comms->shareController());

    const auto carried = [channel](const QString& area) { return channel->carries(area); };
    // Either the timeline area or its history area is enough to make the timeline.
    if (carried(Backend::Vocabulary::Timeline::Area) || carried(Backend::Vocabulary::Timeline::HistoryArea)) {
        timeline = new Models::Timeline(manager);
        timeline->attach(channel);
    }
    if (carried(Backend::Vocabulary::MessageWaiting::Area)) {
        messageWaiting = new MessageWaiting(manager);
        channel->addController(messageWaiting);
    }
    if (carried(Backend::Vocabulary::WebLinks::Area)) {
        webButton = new Services::WebButtonHandler(manager);
        channel->addController(webButton);
    }
    if (carried(Backend::Vocabulary::Files::Area)) {
        fileTransfers = new Controllers::FileTransferController(manager);
        // The forbidden extensions are read from the configuration at each call, not once here,
        // and are empty while the manager has no configuration.
        fileTransfers->setForbiddenTypesSource([manager] {
            const Configuration::Config* config = manager->getConfig();
            return config ? config->value(Backend::Vocabulary::Files::ForbiddenExtensionsValue).toString() : QString();
        });
        channel->addController(fileTransfers);
    }
    if (carried(Backend::Vocabulary::Media::Area)) {
        // The media devices take the video and audio handlers of the call controller that comms
        // already holds.
        MediaEngine::CallControllerBase* calls = comms->callController();
        mediaDevices
            = new MediaEngine::MediaDevices(calls->GetMediaHandlerVideo(), calls->GetMediaHandlerAudio(), manager);
        channel->addController(mediaDevices);
    }
    if (carried(Backend::Vocabulary::Blf::Area)) {
        blf = new Sip::Utils::IServiceHolder(manager->contactsManager(), manager);
        channel->addController(blf);
    }
    if (carried(Backend::Vocabulary::Search::Area)) {
        search = new Controllers::Search::SearchController(manager->getConfig(), manager);
        channel->addController(search);
    }
    if (carried(Backend::Vocabulary::MyRoom::Area)) {
        // The guest handler is made only with the my-room controller, which receives it, so guests
        // stays null unless the my-room area is carried.
        guests = new Services::Xmpp::XmppGuestHandler(manager);
        myRoom = new MyRoom::Controller(manager->contactsManager(), guests, manager);
        conferenceInfo = new MyRoom::ConferenceInfo(manager, comms);
        channel->addController(myRoom);
        // A room the my-room area started is entered as a session of its own.
        Controllers::CommsSessionController* sessions = comms;
        // The manager is the connection's context, so it ends with the manager; the chats
        // controller is fetched anew for each room, and the room is skipped when there is none.
        QObject::connect(myRoom, &MyRoom::Controller::roomStarted, manager, [sessions](const QString& room, bool own) {
            if (Controllers::XmppChatController* chats = sessions->chatsController())
                chats->joinMyRoom(room, own);
        });
    }
    if (carried(Backend::Vocabulary::CallCenter::Area)) {
        callCenter = new Services::CallCenter::AgentHandler(manager);
        channel->addController(callCenter);
    }
    // The call-center and call-services controllers need only the manager and nothing built above.
    if (carried(Backend::Vocabulary::CallServices::Area)) {
        callServices = new Controllers::DapiSupplementaryServicesController2(manager);
        channel->addController(callServices);
    }
}

} // namespace Sessions
} // namespace Vyx
