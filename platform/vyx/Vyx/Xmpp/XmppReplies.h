#pragma once

#include <Vyx/Backend/Envelope.h>

namespace Vyx {
namespace Xmpp {

// The replies the XMPP back end's areas give to a request.
namespace Replies {

inline Backend::Reply ok(const QVariantMap& data = QVariantMap())
{
    return Backend::Reply{0, true, QString(), data};
}

inline Backend::Reply refused(const QString& why)
{
    return Backend::Reply{0, false, why, QVariantMap()};
}

// A verb of a carried area that XMPP does not offer (yet).
inline Backend::Reply notOffered(const Backend::Request& request)
{
    return refused(QStringLiteral("%1/%2 is not offered over XMPP").arg(request.area, request.verb.left(64)));
}

} // namespace Replies
} // namespace Xmpp
} // namespace Vyx
