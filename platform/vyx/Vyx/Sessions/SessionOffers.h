#pragma once

#include <QString>

namespace Vyx {
namespace Sessions {

class SessionManagerBase;

// What a session offers the user, by the areas its server carries (the
// session's channel): the windows and menus offer nothing of an area the
// session lacks. A session not open yet (no channel), or none at all,
// offers every area.
class SessionOffers
{
public:
    // `session` is not owned; it outlives the answers asked of it.
    explicit SessionOffers(const SessionManagerBase* session);

    bool isCallingAvailable() const;       // calls, the dial pads, the call menus
    bool isVideoAvailable() const;         // video calls (calls and cameras)
    bool isSharingAvailable() const;       // screen and application sharing
    bool isHistoryAvailable() const;       // the call and chat history view
    bool isVoiceMailAvailable() const;     // waiting voice and video messages
    bool isFileTransferAvailable() const;  // files sent in a chat
    bool isMyRoomAvailable() const;        // the personal meeting room
    bool isDirectoryAvailable() const;     // directory search
    bool isWebLinksAvailable() const;      // the account's web button
    bool isTeamTelephonyAvailable() const; // watched lines
    bool isCallCenterAvailable() const;    // the call-centre agent
    bool isCallServicesAvailable() const;  // forwarding, do not disturb, remote office
    // Whether the calls' back end performs that verb of the calls area
    // (Vocabulary::Calls::Verb): a back end may carry calls and still not
    // park, record or invite, and then those entries are not offered.
    bool offersCall(const QString& verb) const;

private:
    bool carries(const QString& area) const;

    const SessionManagerBase* m_Session;
};

} // namespace Sessions
} // namespace Vyx
