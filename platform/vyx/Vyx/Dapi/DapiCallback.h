#pragma once

#include <QObject>

namespace Vyx {
namespace Dapi {

// The web services' calls to phones ("call to phone"): their failures ask
// the program for an error box.
class DapiCallback : public QObject
{
    Q_OBJECT

public:
    // The web services' error codes.
    enum Error {
        NoError = 0,
        NoCredentials = 1,
        AuthenticationFailed = 2,
        NetworkError = 3,
        MaxActiveCalls = 100019,
        ParticipantNotFound = 101002,
        MaxParticipants = 110649,
    };
    Q_ENUM(Error)

    using QObject::QObject;

signals:
    void requestDapiCallErrorDialog(Vyx::Dapi::DapiCallback::Error err);
};

} // namespace Dapi
} // namespace Vyx
