#pragma once

#include <QMetaType>
#include <QString>

namespace Vyx {
namespace Dapi {

// An error the web services answered with: its text (for the user) and its code.
struct DapiErrorInfo
{
    QString text;
    int code = 0;
};

} // namespace Dapi
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Dapi::DapiErrorInfo)
