#pragma once

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/MediaEngine/Call.h>

#include <QObject>

namespace Vyx {
namespace Controllers {

// One communication with a person or a group: the calls, chats and shares
// the user has with them, shown as a row of the active-communications list.
// So far it carries what the lists ask of it: the contact it is with, and
// whether a call is active in it (with that call). The communications
// controller, which comes with its area, makes and fills the sessions.
class CommunicationSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* contact READ contactObject CONSTANT)

public:
    explicit CommunicationSession(QObject* parent = nullptr);
    CommunicationSession(const Contacts::ContactPtr& contact, QObject* parent);
    ~CommunicationSession() override;

    // The contact of the session; empty for a session with nobody on the
    // contacts manager's lists yet.
    Contacts::ContactPtr getContact() const { return m_Contact; }
    QObject* contactObject() const;

    // Whether a call of the session is active, and that call (empty when
    // there is none).
    bool callActive() const { return bool(m_Call); }
    MediaEngine::Call getCall() const { return m_Call; }
    void setCall(const MediaEngine::Call& call);

signals:
    void callChanged();

private:
    Contacts::ContactPtr m_Contact;
    MediaEngine::Call m_Call;
};

} // namespace Controllers
} // namespace Vyx
