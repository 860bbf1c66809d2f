#pragma once

#include <QObject>
#include <QStringList>

namespace Vyx {
namespace Controllers {

// The account's supplementary call services (forwarding, do not disturb,
// ...), as the service tells them at session opening: servicesReady()
// follows each report, also one with no services.
class SupplementaryServicesController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    int getServicesCount() const { return m_Services.size(); }
    QStringList services() const { return m_Services; }
    // Whether the service reported the services at least once.
    bool isReady() const { return m_Ready; }
    void setServices(const QStringList& services);

signals:
    void servicesReady();

private:
    QStringList m_Services;
    bool m_Ready = false;
};

} // namespace Controllers
} // namespace Vyx
