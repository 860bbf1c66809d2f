#pragma once

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
namespace Sessions {
class SessionManagerBase;
}

namespace MyRoom {

// Whether the user's own room has its audio conference information: the
// dial-in number the user gave in the preferences ("My Room" of the
// credentials page, "security/myRoomDialInNumber"). Every session of the
// user's own room is marked (`myRoomConfNumberDefined`) when it becomes one
// and again whenever the preferences change (the session's receiver of
// the saved preferences), so that what the windows show of the room follows
// an entry made while it is open.
class ConferenceInfo : public QObject
{
    Q_OBJECT

public:
    // Follows the sessions of `sessions`; a child of `session`.
    ConferenceInfo(Sessions::SessionManagerBase* session, Controllers::CommsSessionController* sessions);

    // The dial-in number stored in the user's settings is not blank.
    static bool dialInNumberGiven();
    // Where the account's rooms use the service's own conference bridge
    // (configuration value 61), the numbers the user typed for the own room
    // (dial-in number, PINs, host PIN) are dropped from the user's settings;
    // true when they were. Nothing happens without a configuration.
    static bool clearManualConfigIfZelt(const Configuration::Config* configuration);

public slots:
    // Marks every open session of the user's own room again.
    void refresh();
    // The user's preferences were saved.
    void preferencesChanged() { refresh(); }

private:
    void watch(Controllers::CommunicationSession* session);
    static void apply(Controllers::CommunicationSession* session);

    QPointer<Controllers::CommsSessionController> m_Sessions;
};

} // namespace MyRoom
} // namespace Vyx
