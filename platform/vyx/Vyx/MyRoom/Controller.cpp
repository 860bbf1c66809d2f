#include "Controller.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>

namespace MyRoomWords = Vyx::Backend::Vocabulary::MyRoom;

namespace Vyx {
namespace MyRoom {

Controller::Controller(Vyx::Utils::SharedPointer<Contacts::Contacts> contacts,
                       Services::Xmpp::XmppGuestHandler* guestHandler, QObject* parent)
    : Backend::AreaController(MyRoomWords::Area, parent)
    , m_Contacts(contacts)
    , m_GuestHandler(guestHandler)
{}

void Controller::copyInvitation()
{
    const QString room
        = m_Contacts ? m_Contacts->ownContact() ? m_Contacts->ownContact()->getJid() : QString() : QString();
    if (m_GuestHandler)
        emit m_GuestHandler->requestingInvitationData(room);
    const quint64 id
        = request(MyRoomWords::Verb::GuestLink, QString(), QVariantMap(), [this, room](const Backend::Reply& reply) {
              QString link;
              if (reply.success)
                  link = reply.data.value(MyRoomWords::Field::Link).toString();
              else
                  LOG_WARNING() << "My room: no guest link: " << reply.error;
              if (m_GuestHandler)
                  emit m_GuestHandler->invitationGenerated(room, link);
          });
    if (id == 0 && m_GuestHandler) {
        LOG_WARNING() << "My room: the guest link cannot be asked for";
        emit m_GuestHandler->invitationGenerated(room, QString());
    }
}

void Controller::handleEvent(const Backend::Event& event)
{
    if (event.kind == MyRoomWords::Event::Ready) {
        const Contacts::ContactPtr room = m_Contacts ? m_Contacts->ownContact() : Contacts::ContactPtr();
        if (room) {
            const QVariantMap data = event.data.value(MyRoomWords::Field::Room).toMap();
            for (int key = MyRoomWords::Value::FirstKey; key <= MyRoomWords::Value::LastKey; ++key) {
                const QVariant value = data.value(QString::number(key));
                if (value.userType() == QMetaType::QString)
                    room->setProperty(Contacts::Properties::Key(key), value.toString());
            }
            const QVariant title = event.data.value(MyRoomWords::Field::Title);
            if (title.userType() == QMetaType::QString)
                room->setRoomTitle(title.toString());
        }
        if (!m_Ready) {
            m_Ready = true;
            emit myRoomReady();
        }
    } else if (event.kind == MyRoomWords::Event::MeetMeError) {
        bool number = false;
        const int kind = event.data.value(MyRoomWords::Field::Kind).toInt(&number);
        if (!number || kind < MyRoomWords::Value::FirstErrorKind || kind > MyRoomWords::Value::LastErrorKind) {
            LOG_WARNING() << "My room: meet-me error of an unknown kind ignored";
            return;
        }
        emit meetMeErrorReceived(event.objectId, kind);
    } else if (event.kind == MyRoomWords::Event::Kicked) {
        emit kicked(event.objectId, event.data.value(MyRoomWords::Field::By).toString());
    }
}

} // namespace MyRoom
} // namespace Vyx
