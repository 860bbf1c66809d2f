/*
 * Stores each report and marks the controller ready, signalling every time, including when the
 * list is unchanged or empty.
 */
#include "SupplementaryServicesController.h"

namespace Vyx {
namespace Controllers {

void SupplementaryServicesController::setServices(const QStringList& services)
{
    m_Services = services;
    m_Ready = true;
    emit servicesReady();
}

} // namespace Controllers
} // namespace Vyx
