#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace Contacts {
class Contacts;
}
namespace Presence {

// The client side of area "presence": applies presence changes to the
// contacts manager's contacts and publishes the own contact's.
class PresenceController : public Backend::AreaController
{
    Q_OBJECT

public:
    PresenceController(Contacts::Contacts* contacts, QObject* parent = nullptr);

    void handleEvent(const Backend::Event& event) override;
    // Sends a request of the area (the own presence data's publisher).
    void publish(const QString& verb, const QVariantMap& arguments);

private:
    QPointer<Contacts::Contacts> m_Contacts;
};

} // namespace Presence
} // namespace Vyx
