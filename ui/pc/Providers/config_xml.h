#pragma once

#include "libqml/config/qml_config_xml.h"

#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace Providers {

// The session's configuration object for documents: reads its values once,
// at construction, from the server configuration it is given; later changes
// of the configuration do not reach it. Without a configuration every flag
// is false, the transfer type NoCT, the banner address empty and its
// height 0.
class ConfigXML : public QML::ConfigXML
{
    Q_OBJECT

public:
    // Server configuration values read, by number.
    enum ValueId {
        PlayingFileIntoCallId = 86,
        OfflineMsgIndicatorId = 132,
        ConferenceBridgeAutoDetectId = 68,
        RoomsUseZELTId = 61,
        ConferenceModeratorControlsId = 70,
        CallTransferTypeId = 75,
        PresenceId = 6,
        LocationId = 405,
        ProjectRoomsId = 63,
        VisualVoiceMailId = 126,
        VoiceMailId = 128,
        BannerId = 402,
        BannerUrlId = 403,
        BannerHeightId = 404,
    };

    ConfigXML(const Vyx::Configuration::Config* configuration, QObject* parent);

    // The transfer type of a configuration text: "talk-first", "blind" and
    // "full", exactly; anything else is NoCT.
    static int transferTypeFromText(const QString& text);

    bool playingFileIntoCall() const override { return m_PlayingFileIntoCall; }
    bool offlineMsgIndicatorEnabled() const override { return m_OfflineMsgIndicatorEnabled; }
    bool conferenceBridgeAutoDetect() const override { return m_ConferenceBridgeAutoDetect; }
    bool roomsUseZELT() const override { return m_RoomsUseZELT; }
    bool conferenceModeratorControls() const override { return m_ConferenceModeratorControls; }
    int callTransferType() const override { return m_CallTransferType; }
    bool presenceEnabled() const override { return m_PresenceEnabled; }
    bool locationEnabled() const override { return m_LocationEnabled; }
    bool projectRoomsEnabled() const override { return m_ProjectRoomsEnabled; }
    bool voiceMailEnabled() const override { return m_VoiceMailEnabled; }
    bool visualVoiceMailEnabled() const override { return m_VisualVoiceMailEnabled; }
    bool bannerEnabled() const override { return m_BannerEnabled; }
    QString bannerUrl() const override { return m_BannerUrl; }
    int bannerHeight() const override { return m_BannerHeight; }

private:
    bool m_PlayingFileIntoCall = false;
    bool m_OfflineMsgIndicatorEnabled = false;
    bool m_ConferenceBridgeAutoDetect = false;
    bool m_RoomsUseZELT = false;
    bool m_ConferenceModeratorControls = false;
    int m_CallTransferType = NoCT;
    bool m_PresenceEnabled = false;
    bool m_LocationEnabled = false;
    bool m_ProjectRoomsEnabled = false;
    bool m_VisualVoiceMailEnabled = false;
    bool m_VoiceMailEnabled = false;
    bool m_BannerEnabled = false;
    QString m_BannerUrl;
    int m_BannerHeight = 0;
};

} // namespace Providers
