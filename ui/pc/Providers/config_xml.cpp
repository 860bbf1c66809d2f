/*
 * Builds the documents' configuration object by copying each flag, the transfer type and the
 * banner values out of the server configuration once, in the constructor. A null configuration
 * returns early and leaves every member at its in-class default. transferTypeFromText maps the
 * stored transfer text to one of the base class's transfer constants.
 */
#include "Providers/config_xml.h"

#include <Vyx/Configuration/Config.h>

namespace Providers {

ConfigXML::ConfigXML(const Vyx::Configuration::Config* configuration, QObject* parent)
    : QML::ConfigXML(parent)
{
    if (!configuration)
        return;
    m_PlayingFileIntoCall = configuration->isSet(PlayingFileIntoCallId);
    m_OfflineMsgIndicatorEnabled = configuration->isSet(OfflineMsgIndicatorId);
    m_ConferenceBridgeAutoDetect = configuration->isSet(ConferenceBridgeAutoDetectId);
    m_RoomsUseZELT = configuration->isSet(RoomsUseZELTId);
    m_ConferenceModeratorControls = configuration->isSet(ConferenceModeratorControlsId);
    // An absent or unrecognised text gives NoCT, the same value as when there is no configuration
    // at all.
    m_CallTransferType = transferTypeFromText(configuration->getString(CallTransferTypeId));
    m_PresenceEnabled = configuration->isSet(PresenceId);
    m_LocationEnabled = configuration->isSet(LocationId);
    m_ProjectRoomsEnabled = configuration->isSet(ProjectRoomsId);
    m_VisualVoiceMailEnabled = configuration->isSet(VisualVoiceMailId);
    // Any voice-mail address switches voice mail on, even "0".
    m_VoiceMailEnabled = !configuration->getString(VoiceMailId).isEmpty();
    m_BannerEnabled = configuration->isSet(BannerId);
    m_BannerUrl = configuration->getString(BannerUrlId);
    m_BannerHeight = configuration->getInt(BannerHeightId, 0);
}

// The match is exact and case-sensitive. For example, "Blind" or "blind " both fall through to
// NoCT.
int ConfigXML::transferTypeFromText(const QString& text)
{
    if (text == QLatin1String("talk-first"))
        return TalkFirstCT;
    if (text == QLatin1String("blind"))
        return BlindCT;
    if (text == QLatin1String("full"))
        return FullCT;
    return NoCT;
}

} // namespace Providers
