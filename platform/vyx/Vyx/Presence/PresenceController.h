#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace Contacts {
class Contacts;
}
namespace Presence {

// The client side of area "presence" in both directions: applies presence
// changes to the contacts manager's contacts, and sends the own contact's
// (its presence data hands them here).
class PresenceController : public Backend::AreaController
{
    Q_OBJECT

public:
    // Publishes through `contacts`' own contact from now on.
    PresenceController(Contacts::Contacts* contacts, QObject* parent = nullptr);

    void handleEvent(const Backend::Event& event) override;

    // The own presence's requests; the new values show when the back end
    // reports them back.
    void publishState(int state, bool manual);
    void publishStatusText(const QString& text);
    void publishLocation(const QVariantMap& location);

private:
    QPointer<Contacts::Contacts> m_Contacts;
};

} // namespace Presence
} // namespace Vyx
