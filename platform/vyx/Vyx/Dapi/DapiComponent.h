#pragma once

#include <QObject>

namespace Vyx {
namespace Dapi {

// What the web services' components have in common: the kinds of failure
// they report (with a DapiErrorInfo: the text and the code).
class DapiComponent : public QObject
{
    Q_OBJECT

public:
    // A fixed type: the service may name kinds beyond these (its "others").
    enum Error : int {
        NoError = 0,
        NoCredentials = 1,
        AuthenticationFailed = 2,
        NetworkError = 3,
        ServerError = 5,
    };
    Q_ENUM(Error)

    using QObject::QObject;
};

} // namespace Dapi
} // namespace Vyx
