/*
 * Answers which features a session offers by asking the session's channel whether it carries a
 * protocol area. Every is*Available() goes through carries(), and offersCall() asks the same
 * channel about one verb of the calls area. Video needs both the calls and the media areas, and
 * history needs only one of two timeline areas. With no session, or a session that has no channel
 * yet, every answer is true.
 */
#include "SessionOffers.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Blf.h>
#include <Vyx/Backend/Vocabulary/CallCenter.h>
#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>
#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Backend/Vocabulary/WebLinks.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace Vyx {
namespace Sessions {

namespace Words = Backend::Vocabulary;

SessionOffers::SessionOffers(const SessionManagerBase* session)
    : m_Session(session)
{}

bool SessionOffers::carries(const QString& area) const
{
    // Either pointer may be null; both cases fall through to true below, so features stay offered
    // until a channel exists.
    const Backend::Channel* channel = m_Session ? m_Session->channel() : nullptr;
    return !channel || channel->carries(area);
}

bool SessionOffers::offersCall(const QString& verb) const
{
    const Backend::Channel* channel = m_Session ? m_Session->channel() : nullptr;
    // Without a channel every verb counts as offered; otherwise the channel alone decides, per
    // area and verb.
    return !channel || channel->offers(Words::Calls::Area, verb);
}

bool SessionOffers::isCallingAvailable() const
{
    return carries(Words::Calls::Area);
}

bool SessionOffers::isVideoAvailable() const
{
    // False when calls are missing, even if the media area is carried.
    return isCallingAvailable() && carries(Words::Media::Area);
}

bool SessionOffers::isSharingAvailable() const
{
    return carries(Words::Share::Area);
}

bool SessionOffers::isHistoryAvailable() const
{
    // Either area is enough: a channel carrying only the plain timeline area still offers history.
    return carries(Words::Timeline::HistoryArea) || carries(Words::Timeline::Area);
}

bool SessionOffers::isVoiceMailAvailable() const
{
    return carries(Words::MessageWaiting::Area);
}

bool SessionOffers::isFileTransferAvailable() const
{
    return carries(Words::Files::Area);
}

bool SessionOffers::isMyRoomAvailable() const
{
    return carries(Words::MyRoom::Area);
}

bool SessionOffers::isDirectoryAvailable() const
{
    return carries(Words::Search::Area);
}

bool SessionOffers::isWebLinksAvailable() const
{
    return carries(Words::WebLinks::Area);
}

bool SessionOffers::isTeamTelephonyAvailable() const
{
    return carries(Words::Blf::Area);
}

bool SessionOffers::isCallCenterAvailable() const
{
    return carries(Words::CallCenter::Area);
}

bool SessionOffers::isCallServicesAvailable() const
{
    return carries(Words::CallServices::Area);
}

} // namespace Sessions
} // namespace Vyx
