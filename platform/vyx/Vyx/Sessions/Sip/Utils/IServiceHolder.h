#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QHash>
#include <QList>

namespace Vyx {
namespace Sessions {
namespace Sip {
namespace Utils {

// Team telephony (busy lamp field): the colleagues' lines the user watches
// and their line states. The controller of the area "blf": the watched
// lines arrive once the session is open (blfControllerAvailable(true)), each
// watched contact then follows its line (IContact::setBlfState and
// blfStateChanged), and the contacts manager's model 0x4000 lists them.
class IServiceHolder : public Backend::AreaController
{
    Q_OBJECT

public:
    IServiceHolder(const Vyx::Utils::SharedPointer<Contacts::Contacts>& contacts, QObject* parent = nullptr);

    // The service offers team telephony to the session.
    bool enabled() const { return true; }
    // The watched lines arrived.
    bool available() const { return m_Available; }
    QList<int> lines() const { return m_Lines; }

    void handleEvent(const Backend::Event& event) override;

signals:
    void blfControllerAvailable(bool available);

private:
    void apply(int id, Contacts::IContact::BlfState state);

    Vyx::Utils::SharedPointer<Contacts::Contacts> m_Contacts;
    QHash<int, int> m_Pending; // states of lines whose contact has not arrived
    QList<int> m_Lines;
    bool m_Available = false;
};

} // namespace Utils
} // namespace Sip
} // namespace Sessions
} // namespace Vyx
