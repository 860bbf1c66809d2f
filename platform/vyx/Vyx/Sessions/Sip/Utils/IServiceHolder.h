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

    // Who calls the watched line while it rings (the remote caller's name,
    // else its address); empty when nobody is known or the line is quiet.
    QString getBlfRemoteCallerName(int contactId) const;
    // Takes the ringing call of a watched line (verb "pickup"); the call
    // then arrives as the user's own. A refusal (the line stopped ringing)
    // is logged and reported by pickupRefused.
    void pickup(int contactId);

    void handleEvent(const Backend::Event& event) override;

signals:
    void blfControllerAvailable(bool available);
    void remoteCallerChanged(int contactId);
    void pickupRefused(int contactId, const QString& reason);

private:
    void apply(int id, Contacts::IContact::BlfState state);
    void setCaller(int id, const QVariantMap& line);

    Vyx::Utils::SharedPointer<Contacts::Contacts> m_Contacts;
    QHash<int, int> m_Pending; // states of lines whose contact has not arrived
    QList<int> m_Lines;
    QHash<int, QString> m_Callers; // ringing lines' callers
    bool m_Available = false;
};

} // namespace Utils
} // namespace Sip
} // namespace Sessions
} // namespace Vyx
