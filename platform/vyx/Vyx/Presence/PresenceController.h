#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Utils/Location.h>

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

    // A location record as the envelope carries it, and back ("text": the
    // place as watchers read it: the manual text, else the city with the
    // country).
    static QVariantMap locationToMap(const Utils::Location::Info& info);
    static Utils::Location::Info locationFromMap(const QVariantMap& map);
    // The last record of each source (for a listener that comes after the
    // session opened); false while none came.
    bool hasSoapActionLocation() const { return m_HasSoapAction; }
    Utils::Location::Info soapActionLocation() const { return m_SoapAction; }
    bool hasPubsubLocation() const { return m_HasPubsub; }
    Utils::Location::Info pubsubLocation() const { return m_Pubsub; }

signals:
    // The location the service derived from the network address (the
    // automatic one).
    void soapActionLocationReceived(const Vyx::Utils::Location::Info& info);
    // The location last published for the user (here or on another device).
    void pubsubLocationReceived(const Vyx::Utils::Location::Info& info);

private:
    QPointer<Contacts::Contacts> m_Contacts;
    Utils::Location::Info m_SoapAction;
    Utils::Location::Info m_Pubsub;
    bool m_HasSoapAction = false;
    bool m_HasPubsub = false;
};

} // namespace Presence
} // namespace Vyx
