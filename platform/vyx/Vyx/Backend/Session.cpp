#include "Session.h"

namespace Vyx {
namespace Backend {

namespace {
// Queued connections and signal spies take the certificate by name.
const int ServerCertificateType = qRegisterMetaType<ServerCertificate>("Vyx::Backend::ServerCertificate");
} // namespace

bool Connector::playScenario(const QString& path, QObject* owner, QString* error)
{
    Q_UNUSED(path);
    Q_UNUSED(owner);
    if (error)
        *error = QStringLiteral("this back end plays no scenario");
    return false;
}

} // namespace Backend
} // namespace Vyx
