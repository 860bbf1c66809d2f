/*
 * Keeps the user's own-room sessions marked with whether a dial-in number is stored in the user's
 * settings. The constructor watches every open session and each new one, and re-marks it when it
 * becomes the own room; refresh() re-marks all of them, for instance after the preferences are
 * saved. The static helpers read the dial-in number, or drop the typed own-room numbers when the
 * configuration says the account's rooms use the service's bridge.
 */
#include "ConferenceInfo.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

namespace Vyx {
namespace MyRoom {

namespace {
const char* const DialInKey = "security/myRoomDialInNumber";
// The own room's numbers the user types in the preferences.
const char* const ManualKeys[] = {DialInKey, "security/myRoomHostPin", "security/myRoomPin1", "security/myRoomPin2"};
// Bool: the account's rooms use the service's conference bridge.
constexpr int RoomsUseZeltValue = 61;
} // namespace

ConferenceInfo::ConferenceInfo(Sessions::SessionManagerBase* session, Controllers::CommsSessionController* sessions)
    : QObject(session)
    , m_Sessions(sessions)
{
    // Without the session controller there are no sessions to follow; refresh() then does nothing
    // either.
    if (!m_Sessions)
        return;
    CONNECT4(m_Sessions.data(), &Controllers::CommsSessionController::sessionCreated, this,
             [this](Controllers::CommunicationSession* created, bool) { watch(created); });
    // Sessions that already exist would never emit sessionCreated, so they are watched here.
    for (Controllers::CommunicationSession* open : m_Sessions->getSessions())
        watch(open);
}

bool ConferenceInfo::dialInNumberGiven()
{
    return !Settings(Settings::User).value(QLatin1String(DialInKey), QString()).toString().trimmed().isEmpty();
}

bool ConferenceInfo::clearManualConfigIfZelt(const Configuration::Config* configuration)
{
    // Only configuration value 61 being set leads to any change; a missing configuration leaves
    // the settings alone.
    if (!configuration || !configuration->isSet(RoomsUseZeltValue))
        return false;
    Settings user(Settings::User);
    bool cleared = false;
    for (const char* key : ManualKeys) {
        const QString name = QLatin1String(key);
        if (!user.contains(name))
            continue;
        // A key holding only a blank value is still removed, but it does not count as cleared, so
        // nothing is logged for it.
        cleared = cleared || !user.value(name).toString().trimmed().isEmpty();
        user.remove(name);
    }
    if (cleared)
        LOG_INFO() << "My room: the account's rooms use the service's bridge; the numbers typed for the own room "
                      "were dropped";
    return cleared;
}

void ConferenceInfo::refresh()
{
    if (!m_Sessions)
        return;
    for (Controllers::CommunicationSession* open : m_Sessions->getSessions())
        apply(open);
}

void ConferenceInfo::watch(Controllers::CommunicationSession* session)
{
    if (!session)
        return;
    // The session becomes the own room's after it is made; marking it
    // changes nothing more, so this ends there.
    CONNECT4(session, &Controllers::CommunicationSession::myRoomChanged, this, [session] { apply(session); });
    // Marks the session right away too, in case it is already the own room when it is watched.
    apply(session);
}

void ConferenceInfo::apply(Controllers::CommunicationSession* session)
{
    // Sessions that are not the own room are never marked.
    if (session && session->isOwnMyRoomSession())
        session->setMyRoomConfNumberDefined(dialInNumberGiven());
}

} // namespace MyRoom
} // namespace Vyx
