#include "Session.h"

namespace Vyx {
namespace Backend {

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
