#pragma once

namespace Vyx {
namespace Backend {
class Channel;
}
namespace Contacts {
class Contacts;
}
namespace MediaEngine {
class MediaDevices;
}
namespace Controllers {
class CommsSessionController;
class SecurityClassificationController;
class FileTransferController;
class DapiSupplementaryServicesController2;
namespace Search {
class SearchController;
}
} // namespace Controllers
namespace Models {
class Timeline;
}
namespace MyRoom {
class ConferenceInfo;
class Controller;
} // namespace MyRoom
namespace Presence {
class LocationService;
class PresenceController;
class PresenceOnDemandHandler;
} // namespace Presence
namespace Services {
class WebButtonHandler;
namespace Xmpp {
class XmppGuestHandler;
}
namespace CallCenter {
class AgentHandler;
}
} // namespace Services

namespace Sessions {

class MessageWaiting;
class SessionManagerBase;
namespace Sip {
namespace Utils {
class IServiceHolder;
}
} // namespace Sip

// The area controllers of an open session. They are made once, when the
// session opens, as children of the session's manager; an area the
// session's channel does not carry keeps a null controller, so the
// windows hide what needs it.
struct SessionAreas
{
    // Makes the areas over `channel`: contacts, presence, location,
    // security classes and communications always; the others only where
    // the channel carries their area.
    void open(SessionManagerBase* manager, Backend::Channel* channel);

    Contacts::Contacts* contacts = nullptr;
    Presence::PresenceController* presence = nullptr;
    Presence::PresenceOnDemandHandler* presenceOnDemand = nullptr;
    Presence::LocationService* location = nullptr;
    Controllers::SecurityClassificationController* securityClassification = nullptr;
    Controllers::CommsSessionController* comms = nullptr;
    Models::Timeline* timeline = nullptr;
    MessageWaiting* messageWaiting = nullptr;
    Services::WebButtonHandler* webButton = nullptr;
    Controllers::FileTransferController* fileTransfers = nullptr;
    MediaEngine::MediaDevices* mediaDevices = nullptr;
    Sip::Utils::IServiceHolder* blf = nullptr;
    Controllers::Search::SearchController* search = nullptr;
    Services::Xmpp::XmppGuestHandler* guests = nullptr;
    MyRoom::Controller* myRoom = nullptr;
    MyRoom::ConferenceInfo* conferenceInfo = nullptr;
    Services::CallCenter::AgentHandler* callCenter = nullptr;
    Controllers::DapiSupplementaryServicesController2* callServices = nullptr;
};

} // namespace Sessions
} // namespace Vyx
