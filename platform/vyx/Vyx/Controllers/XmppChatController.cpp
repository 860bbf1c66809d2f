#include "XmppChatController.h"
#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Vyx/Backend/Keys.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/Message.h>
#include <Vyx/Utils/Jid.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Models/ChatRoomsFilter.h>

#include <QDateTime>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Webcollab/ShareController.h>

#include <limits>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

namespace {

// The service's time of a message; the local time when it sent none.
QDateTime timeOf(const QVariantMap& data)
{
    bool ok = false;
    const qint64 ms = data.value(Backend::Keys::Time).toLongLong(&ok);
    // Years 1970 to 9999.
    if (!ok || ms < 0 || ms > 253402300799999LL)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// How many characters of a message's text were cut before it came; 0 for
// none or for anything that is no count.
int cutOf(const QVariantMap& data)
{
    bool ok = false;
    const qlonglong cut = data.value(ChatsWords::Field::Cut).toLongLong(&ok);
    return ok && cut > 0 ? int(qMin<qlonglong>(cut, std::numeric_limits<int>::max())) : 0;
}
} // namespace

XmppChatController::XmppChatController(CommsSessionController* sessions)
    : Backend::AreaController(ChatsWords::Area, sessions)
    , m_Sessions(sessions)
{
    qRegisterMetaType<DataForm>();
    qRegisterMetaType<DataForm>("DataForm");
}

void XmppChatController::handleEvent(const Backend::Event& event)
{
    if (event.kind == ChatsWords::Event::Message)
        onMessage(event);
    else if (event.kind == ChatsWords::Event::Typing)
        onTyping(event);
    else if (event.kind == ChatsWords::Event::RoomMessage)
        onRoomMessage(event);
    else if (event.kind == ChatsWords::Event::RoomDestroyed)
        onRoomDestroyed(event);
    else if (event.kind == ChatsWords::Event::RoomSubject) {
        const QString subject = event.data.value(ChatsWords::Field::Subject).toString();
        XmppChat* chat = roomChat(event.objectId);
        if (chat && !subject.trimmed().isEmpty())
            chat->setSubject(subject.left(4096));
    } else if (event.kind == ChatsWords::Event::RoomsChanged)
        emit roomsChanged();
    else if (event.kind == ChatsWords::Event::Classification)
        onClassification(event);
    else if (event.kind == ChatsWords::Event::EnterRoom)
        joinRoom(event.objectId, event.data.value(ChatsWords::Field::Password).toString());
    else if (event.kind == ChatsWords::Event::RoomOccupants || event.kind == ChatsWords::Event::OccupantChanged
             || event.kind == ChatsWords::Event::OccupantLeft)
        onOccupants(event);
    else if (event.kind == ChatsWords::Event::RoomTyping) {
        if (XmppChat* chat = roomChat(event.objectId))
            chat->setTyping(event.data.value(Backend::Keys::From).toString(),
                            event.data.value(ChatsWords::Field::Typing).toBool());
    } else
        LOG_DEBUG() << "XmppChatController: event " << event.kind << " ignored";
}

void XmppChatController::onMessage(const Backend::Event& event)
{
    const QString sessionId = event.data.value(Backend::Keys::Session).toString();
    const QString peer = event.data.value(Backend::Keys::Peer).toString();
    if (!m_Sessions || sessionId.isEmpty() || peer.isEmpty()) {
        LOG_WARNING() << "XmppChatController: message without session or party; ignored";
        return;
    }
    CommunicationSession* session = m_Sessions->sessionFor(sessionId, peer, true);
    // From an occupant of a room the user is in: a private chat through it.
    if (session->privateChatNick().isEmpty() && !Vyx::Utils::Jid::resource(peer).isEmpty()
        && roomSession(Vyx::Utils::Jid::toBare(peer)) && roomSession(Vyx::Utils::Jid::toBare(peer)) != session)
        session->setPrivateChatNick(Vyx::Utils::Jid::resource(peer));
    ChatInterface* chat = session->ensureChat(event.objectId);
    const QString text = event.data.value(Backend::Keys::Text).toString();
    // The user's own message, written in another program of theirs or
    // brought from the archive: shown as sent, announced to nobody.
    const bool sent = event.data.value(ChatsWords::Field::Sent).toBool();
    const QString from = sent ? QString() : event.data.value(Backend::Keys::From).toString();
    Data::Message::Data message(event.data.value(Backend::Keys::Id).toString(),
                                sent ? Data::Message::Sent : Data::Message::Received, timeOf(event.data), from, text);
    message.setCutLength(cutOf(event.data));
    if (!chat->addMessage(message)) {
        LOG_INFO() << "XmppChatController: message " << message.getId() << " came again (a copy); dropped";
        return;
    }
    // A chat the user folded away stays folded: the window counts its
    // messages until the user shows it again.
    session->setState(session->getState() | CommunicationSession::ChatMedia);
    if (sent)
        return;
    applyShareTags(session, text);
    emit messageReceived(chat, from, text);
}

void XmppChatController::applyShareTags(CommunicationSession* session, const QString& text)
{
    if (session && m_Sessions && m_Sessions->shareController())
        m_Sessions->shareController()->applyChatMessage(session, text);
}

void XmppChatController::onClassification(const Backend::Event& event)
{
    CommunicationSession* session
        = m_Sessions ? m_Sessions->findSession(event.data.value(Backend::Keys::Session).toString()) : nullptr;
    if (!session)
        return;
    const QString name = event.data.value(ChatsWords::Field::Class).toString().trimmed();
    if (!name.isEmpty() && !Backend::Vocabulary::Calls::isValidClass(name)) {
        LOG_WARNING() << "XmppChatController: refused security class \"" << name.left(64) << "\"";
        return;
    }
    session->setChatSecurityClassification(name);
}

void XmppChatController::classify(CommunicationSession* session, const QString& name)
{
    if (!session || !session->getChat() || session->getChat()->objectId().isEmpty())
        return;
    request(ChatsWords::Verb::Classify, session->getChat()->objectId(), {{ChatsWords::Field::Class, name}},
            [](const Backend::Reply& reply) {
                if (!reply.success)
                    LOG_WARNING() << "XmppChatController: security class refused: " << reply.error;
            });
}

void XmppChatController::onTyping(const Backend::Event& event)
{
    if (!m_Sessions)
        return;
    CommunicationSession* session = m_Sessions->findSession(event.data.value(Backend::Keys::Session).toString());
    // Typing opens no session: without one the notice has nobody to tell.
    if (!session || !session->getChat())
        return;
    session->getChat()->setTyping(event.data.value(Backend::Keys::From).toString(),
                                  event.data.value(ChatsWords::Field::Typing).toBool());
}

void XmppChatController::sendMessage(CommunicationSession* session, const QString& text)
{
    if (!session)
        return;
    QPointer<CommunicationSession> guarded(session);
    request(ChatsWords::Verb::Send, QString(),
            {{ChatsWords::Field::To, session->getPeerAddress()}, {Backend::Keys::Text, text}},
            [guarded, text](const Backend::Reply& reply) {
                if (!guarded || !guarded->getChat())
                    return;
                ChatInterface* chat = guarded->getChat();
                if (!reply.success) {
                    LOG_WARNING() << "XmppChatController: message not sent: " << reply.error;
                    chat->sendingFailed(text);
                    return;
                }
                if (chat->objectId().isEmpty())
                    chat->setObjectId(reply.data.value(ChatsWords::Field::Chat).toString());
                chat->confirmSent(text, reply.data.value(Backend::Keys::Id).toString(), timeOf(reply.data));
            });
}

void XmppChatController::sendTyping(CommunicationSession* session, bool typing)
{
    if (session)
        request(ChatsWords::Verb::Typing, QString(),
                {{ChatsWords::Field::To, session->getPeerAddress()}, {ChatsWords::Field::Typing, typing}});
}

void XmppChatController::createChat(const QString& address, const QString& text)
{
    const QString to = address.trimmed();
    if (to.isEmpty() || text.isEmpty() || !channel())
        return;
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::Send, QString(), {{ChatsWords::Field::To, to}, {Backend::Keys::Text, text}},
            [self, to, text](const Backend::Reply& reply) {
                if (!self || !self->m_Sessions || !reply.success)
                    return;
                CommunicationSession* session
                    = self->m_Sessions->sessionFor(reply.data.value(Backend::Keys::Session).toString(), to, false);
                ChatInterface* chat = session->ensureChat(reply.data.value(ChatsWords::Field::Chat).toString());
                chat->confirmSent(text, reply.data.value(Backend::Keys::Id).toString(), timeOf(reply.data));
                session->setState(session->getState() | CommunicationSession::ChatMedia);
            });
}

void XmppChatController::closeChat(const QString& chatId)
{
    if (chatId.isEmpty())
        return;
    // A room's chat is the room's address: the user leaves it.
    if (chatId.contains(QLatin1Char('@')))
        request(ChatsWords::Verb::Leave, chatId);
    else
        request(ChatsWords::Verb::Close, chatId);
}

void XmppChatController::deleteHistory(const QString& chatId)
{
    if (!chatId.isEmpty() && !chatId.contains(QLatin1Char('@')))
        request(ChatsWords::Verb::DeleteHistory, chatId);
}

// --- rooms ---------------------------------------------------------------------------------------

namespace {
const QString LocalRoom = QStringLiteral("local-room:");

QString roomKey(const QString& roomJid)
{
    return Vyx::Utils::Jid::toBare(roomJid);
}
} // namespace

ChatError::ChatRoomJoinError XmppChatController::joinErrorOf(const QString& kind)
{
    if (kind == ChatsWords::Value::PasswordRequired)
        return ChatError::PasswordRequired;
    if (kind == ChatsWords::Value::WrongPassword)
        return ChatError::WrongPassword;
    if (kind == ChatsWords::Value::MembersOnly)
        return ChatError::MembersOnly;
    if (kind == ChatsWords::Value::Banned)
        return ChatError::Banned;
    if (kind == ChatsWords::Value::NotFound)
        return ChatError::RoomNotFound;
    return ChatError::ServiceUnavailable;
}

void XmppChatController::onOccupants(const Backend::Event& event)
{
    CommunicationSession* session = roomSession(event.objectId);
    auto* chat = session ? qobject_cast<XmppChat*>(session->getChat()) : nullptr;
    if (!chat) {
        LOG_DEBUG() << "XmppChatController: occupants of a room not entered ignored";
        return;
    }
    Data::CommsSessionParticipants* participants = session->getParticipants();
    if (event.kind == ChatsWords::Event::OccupantLeft) {
        const QVariantMap data = event.data;
        const bool dismissed = data.value(ChatsWords::Field::Reason).toString() == ChatsWords::Value::Dismissed;
        if (data.value(ChatsWords::Field::Self).toBool()) {
            // The user was sent out: the room's window says so and by whom.
            if (dismissed && chat->getState() == XmppChat::Active) {
                const QString by = data.value(ChatsWords::Field::By).toString().left(1024);
                LOG_INFO() << "XmppChatController: dismissed from " << chat->roomJid() << " by " << by;
                chat->setState(XmppChat::Left);
                emit dismissedFromRoom(session->getId(), chat->roomJid(), by);
            }
            return;
        }
        participants->remove(data.value(ChatsWords::Field::Jid).toString(),
                             dismissed ? Data::CommsSessionParticipant::Dismissed
                                       : Data::CommsSessionParticipant::LeftByThemselves);
        return;
    }
    // The room's own address is the session's peer, never one of its people.
    participants->forget(session->getPeerAddress());
    const QVariantList records = event.kind == ChatsWords::Event::RoomOccupants
                                     ? event.data.value(ChatsWords::Field::Occupants).toList()
                                     : QVariantList{event.data};
    for (const QVariant& item : records) {
        const QVariantMap record = item.toMap();
        const QString jid = record.value(ChatsWords::Field::Jid).toString();
        bool number = false;
        const int affiliation = record.value(ChatsWords::Field::Affiliation).toInt(&number);
        if (jid.isEmpty() || !number || affiliation < 0 || affiliation > ChatsWords::OwnerAffiliation) {
            LOG_WARNING() << "XmppChatController: an occupant record without jid or affiliation ignored";
            continue;
        }
        if (record.value(ChatsWords::Field::Self).toBool()) {
            chat->setOwnAffiliation(affiliation);
            continue;
        }
        if (!participants->find(jid)) {
            const QString nick = record.value(ChatsWords::Field::Nick).toString();
            participants->add(jid, nick.isEmpty() ? jid : nick, -1);
        }
        if (Data::CommsSessionParticipant* participant = participants->find(jid)) {
            participant->setChatAffiliation(affiliation);
            participant->setState(participant->getState() | Data::CommsSessionParticipant::Chat);
            participant->setMuted(record.value(ChatsWords::Field::Muted).toBool());
            participant->setActiveTalker(record.value(ChatsWords::Field::Talking).toBool());
        }
    }
}

CommunicationSession* XmppChatController::roomSession(const QString& roomJid) const
{
    if (!m_Sessions)
        return nullptr;
    const QString room = roomKey(roomJid);
    for (CommunicationSession* session : m_Sessions->getSessions()) {
        auto* chat = qobject_cast<XmppChat*>(session->getChat());
        if (chat && chat->isRoom() && roomKey(chat->roomJid()) == room)
            return session;
    }
    return nullptr;
}

XmppChat* XmppChatController::roomChat(const QString& roomJid) const
{
    CommunicationSession* session = roomSession(roomJid);
    return session ? qobject_cast<XmppChat*>(session->getChat()) : nullptr;
}

void XmppChatController::privateChat(const QString& roomJid, const QString& nick)
{
    const QString room = roomKey(roomJid);
    if (room.isEmpty() || nick.trimmed().isEmpty() || !channel() || !m_Sessions)
        return;
    QPointer<XmppChatController> self(this);
    request(
        ChatsWords::Verb::PrivateChat, room, {{ChatsWords::Field::Nick, nick}}, [self](const Backend::Reply& reply) {
            if (!self || !self->m_Sessions)
                return;
            if (!reply.success) {
                LOG_WARNING() << "XmppChatController: private chat refused: " << reply.error;
                return;
            }
            const QString to = reply.data.value(ChatsWords::Field::To).toString();
            const QString sessionId = reply.data.value(Backend::Keys::Session).toString();
            const QString chatId = reply.data.value(ChatsWords::Field::Chat).toString();
            if (to.isEmpty() || sessionId.isEmpty() || chatId.isEmpty()) {
                LOG_WARNING() << "XmppChatController: a private chat's answer without party, session or chat; ignored";
                return;
            }
            CommunicationSession* session = self->m_Sessions->sessionFor(sessionId, to, false);
            session->setPrivateChatNick(Vyx::Utils::Jid::resource(to));
            session->ensureChat(chatId);
            session->setState(session->getState() | CommunicationSession::ChatMedia);
            self->m_Sessions->activateSession(session);
        });
}

XmppChat* XmppChatController::joinMyRoom(const QString& roomJid, bool own)
{
    XmppChat* chat = joinRoom(roomJid, QString(), true);
    if (CommunicationSession* session = chat ? roomSession(roomKey(roomJid)) : nullptr)
        session->setMyRoomSession(true, own);
    return chat;
}

XmppChat* XmppChatController::joinRoom(const QString& roomJid, const QString& password, bool existingOnly)
{
    const QString room = roomKey(roomJid);
    if (!m_Sessions || !Vyx::Utils::Jid::isValid(room)) {
        LOG_WARNING() << "XmppChatController: cannot join \"" << roomJid.left(200) << "\": not a room address";
        return nullptr;
    }
    CommunicationSession* session = roomSession(room);
    if (!session)
        session = m_Sessions->sessionFor(LocalRoom + room, room, false);
    XmppChat* chat = session->ensureRoomChat(room);
    if (!chat)
        return nullptr;
    if (chat->getState() == XmppChat::Active || chat->getState() == XmppChat::Creating)
        return chat;
    chat->setState(XmppChat::Joining);
    session->setState(session->getState() | CommunicationSession::ChatMedia | CommunicationSession::GroupMedia);
    QPointer<XmppChatController> self(this);
    QPointer<XmppChat> guarded(chat);
    QPointer<CommunicationSession> guardedSession(session);
    QVariantMap arguments;
    if (!password.isEmpty())
        arguments.insert(ChatsWords::Field::Password, password);
    if (existingOnly)
        arguments.insert(ChatsWords::Field::Existing, true);
    request(ChatsWords::Verb::Join, room, arguments,
            [self, guarded, guardedSession, room](const Backend::Reply& reply) {
                // A chat closed while joining takes no answer (no late form).
                if (!self || !guarded || guarded->getState() == XmppChat::Left)
                    return;
                if (!reply.success) {
                    const auto error = joinErrorOf(reply.data.value(ChatsWords::Field::Error).toString());
                    LOG_INFO() << "XmppChatController: joining " << room << " failed: " << reply.error;
                    guarded->setState(XmppChat::Idle);
                    emit guarded->authorizationFailed(room, error);
                    // Only a password can change the answer: without one to ask
                    // for, the room's session ends.
                    if (guarded && error != ChatError::PasswordRequired && error != ChatError::WrongPassword)
                        guarded->close();
                    return;
                }
                const QString sessionId = reply.data.value(Backend::Keys::Session).toString();
                if (guardedSession && guardedSession->getId().startsWith(LocalRoom) && !sessionId.isEmpty()
                    && !self->m_Sessions->findSession(sessionId))
                    guardedSession->setId(sessionId);
                const QString name = reply.data.value(ChatsWords::Field::Name).toString();
                const QString owner = reply.data.value(ChatsWords::Field::Owner).toString();
                guarded->setSubject(name);
                guarded->setRoomDetails(name, owner, room, reply.data.value(ChatsWords::Field::Owned).toBool());
                if (reply.data.value(ChatsWords::Field::Created).toBool()) {
                    guarded->setState(XmppChat::Creating);
                    QHash<QString, QString> unknownTypes;
                    const DataForm form = formFromVariant(reply.data.value(ChatsWords::Field::Form), &unknownTypes);
                    self->m_UnknownFieldTypes.insert(room, unknownTypes);
                    // A private group chat keeps the room's default settings.
                    if (self->m_DefaultSettingsRooms.remove(room))
                        self->roomConfigured(room, form);
                    else
                        emit self->xmppRoomConfigReceived(room, form, guarded);
                } else {
                    guarded->setState(XmppChat::Active);
                }
            });
    return chat;
}

void XmppChatController::passwordEntered(const QString& roomJid, const QString& password)
{
    joinRoom(roomJid, password);
}

void XmppChatController::passwordEnterCanceled(const QString& roomJid)
{
    XmppChat* chat = roomChat(roomJid);
    if (chat && chat->getState() != XmppChat::Active)
        chat->close();
}

void XmppChatController::sendRoomMessage(const QString& roomJid, const QString& text)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::RoomSend, room, {{Backend::Keys::Text, text}},
            [self, room, text](const Backend::Reply& reply) {
                XmppChat* chat = self ? self->roomChat(room) : nullptr;
                if (!chat)
                    return;
                if (!reply.success) {
                    LOG_WARNING() << "XmppChatController: message to " << room << " not sent: " << reply.error;
                    chat->sendingFailed(text);
                    return;
                }
                chat->confirmSent(text, reply.data.value(Backend::Keys::Id).toString(), timeOf(reply.data));
            });
}

void XmppChatController::sendRoomTyping(const QString& roomJid, bool typing)
{
    request(ChatsWords::Verb::Typing, roomKey(roomJid), {{ChatsWords::Field::Typing, typing}});
}

void XmppChatController::onRoomMessage(const Backend::Event& event)
{
    const QString room = roomKey(event.objectId);
    XmppChat* chat = roomChat(room);
    // Messages of a room the user is not in are not shown.
    if (!chat) {
        LOG_DEBUG() << "XmppChatController: message for a room not entered; dropped";
        return;
    }
    const QString from = event.data.value(Backend::Keys::From).toString();
    const QString text = event.data.value(Backend::Keys::Text).toString();
    Data::Message::Data message(event.data.value(Backend::Keys::Id).toString(), Data::Message::Received,
                                timeOf(event.data), from, text);
    message.setCutLength(cutOf(event.data));
    // The writer goes by the nickname the room gives (the part of the
    // occupant's address after the room's), never by the room's address.
    QString nick = event.data.value(ChatsWords::Field::Nick).toString();
    if (nick.isEmpty() && Vyx::Utils::Jid::toBare(from).compare(room, Qt::CaseInsensitive) == 0)
        nick = Vyx::Utils::Jid::resource(from);
    message.setSenderName(nick.left(1024));
    if (chat->addMessage(message)) {
        applyShareTags(roomSession(room), text);
        emit messageReceived(chat, from, text);
    }
}

void XmppChatController::onRoomDestroyed(const Backend::Event& event)
{
    const QString room = roomKey(event.objectId);
    if (XmppChat* chat = roomChat(room)) {
        chat->setState(XmppChat::Left);
        chat->setRoomNotExistent(true);
        emit chat->closed(chat, 1);
    }
    emit roomDestroyed(room);
}

void XmppChatController::requestRoomConfiguration(const QString& roomJid)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::GetConfig, room, QVariantMap(), [self, room](const Backend::Reply& reply) {
        if (!self)
            return;
        if (!reply.success) {
            LOG_INFO() << "XmppChatController: configuration of " << room << " refused: " << reply.error;
            emit self->roomConfigurationForbidden();
            return;
        }
        QHash<QString, QString> unknownTypes;
        const DataForm form = formFromVariant(reply.data.value(ChatsWords::Field::Form), &unknownTypes);
        self->m_UnknownFieldTypes.insert(room, unknownTypes);
        emit self->xmppRoomConfigReceived(room, form, self->roomChat(room));
    });
}

void XmppChatController::roomConfigured(const QString& roomJid, const DataForm& configuration)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::Configure, room,
            {{ChatsWords::Field::Form, formToVariant(configuration, m_UnknownFieldTypes.value(room))}},
            [self, room](const Backend::Reply& reply) {
                if (!self)
                    return;
                if (!reply.success) {
                    LOG_INFO() << "XmppChatController: configuring " << room << " refused: " << reply.error;
                    emit self->roomConfigurationForbidden();
                    return;
                }
                if (XmppChat* chat = self->roomChat(room)) {
                    chat->setSubject(reply.data.value(ChatsWords::Field::Name).toString());
                    chat->setState(XmppChat::Active);
                }
                emit self->roomConfigurationApplied(room);
            });
}

void XmppChatController::requestRoomMembers(const QString& roomJid)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::GetMembers, room, QVariantMap(), [self, room](const Backend::Reply& reply) {
        if (self && reply.success)
            emit self->memberListReceived(room, reply.data.value(ChatsWords::Field::Members).toStringList());
    });
}

Models::ChatRoomsFilter* XmppChatController::getChatRoomsFilter()
{
    if (!m_ChatRoomsFilter)
        m_ChatRoomsFilter = new Models::ChatRoomsFilter(this, this);
    return m_ChatRoomsFilter;
}

void XmppChatController::requestRooms()
{
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::ListRooms, QString(), QVariantMap(), [self](const Backend::Reply& reply) {
        if (!self)
            return;
        if (!reply.success) {
            LOG_WARNING() << "Chat rooms: the list was refused: " << reply.error;
            return;
        }
        QVariantList rooms;
        for (const QVariant& item : reply.data.value(ChatsWords::Field::Rooms).toList()) {
            if (item.userType() != QMetaType::QVariantMap) {
                LOG_WARNING() << "Chat rooms: an entry that is no map left out";
                continue;
            }
            const QVariantMap in = item.toMap();
            const QString jid = in.value(ChatsWords::Field::Jid).toString().trimmed();
            if (jid.isEmpty() || !jid.contains(QLatin1Char('@')) || jid.size() > 1024) {
                LOG_WARNING() << "Chat rooms: an entry without a room address left out";
                continue;
            }
            rooms.append(QVariantMap{{ChatsWords::Field::Jid, jid},
                                     {ChatsWords::Field::Name, in.value(ChatsWords::Field::Name).toString().left(1024)},
                                     {ChatsWords::Field::Owner, in.value(ChatsWords::Field::Owner).toString()},
                                     {ChatsWords::Field::Public, in.value(ChatsWords::Field::Public).toBool()},
                                     {ChatsWords::Field::Mine, in.value(ChatsWords::Field::Mine).toBool()}});
        }
        emit self->roomsReceived(rooms);
    });
}

void XmppChatController::removeParticipantsFromChat(const QString& roomJid, const QStringList& jids)
{
    if (!jids.isEmpty())
        request(ChatsWords::Verb::RemoveMembers, roomKey(roomJid), {{ChatsWords::Field::Jids, jids}});
}

void XmppChatController::destroyRoom(const QString& roomJid)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::Destroy, room, QVariantMap(), [self, room](const Backend::Reply& reply) {
        if (self && !reply.success) {
            LOG_INFO() << "XmppChatController: deleting " << room << " refused: " << reply.error;
            emit self->roomDestructionFailed(room);
        }
    });
}

void XmppChatController::kickParticipant(const QString& roomJid, const QString& jid)
{
    if (!jid.isEmpty())
        request(ChatsWords::Verb::Kick, roomKey(roomJid), {{ChatsWords::Field::Jid, jid}});
}

void XmppChatController::promoteParticipant(const QString& roomJid, const QString& jid)
{
    if (!jid.isEmpty())
        request(ChatsWords::Verb::SetAffiliation, roomKey(roomJid),
                {{ChatsWords::Field::Jid, jid}, {ChatsWords::Field::Affiliation, ChatsWords::AdminAffiliation}});
}

void XmppChatController::demoteParticipant(const QString& roomJid, const QString& jid)
{
    if (!jid.isEmpty())
        request(ChatsWords::Verb::SetAffiliation, roomKey(roomJid),
                {{ChatsWords::Field::Jid, jid}, {ChatsWords::Field::Affiliation, ChatsWords::MemberAffiliation}});
}

XmppChat* XmppChatController::createPrivateGroupChat(const QString& roomJid, const QStringList& jids)
{
    const QString room = roomKey(roomJid);
    m_DefaultSettingsRooms.insert(room);
    XmppChat* chat = joinRoom(room);
    if (!chat) {
        m_DefaultSettingsRooms.remove(room);
        return nullptr;
    }
    QVariantList invited;
    for (const QString& jid : jids)
        invited.append(jid);
    if (!invited.isEmpty())
        request(ChatsWords::Verb::Invite, room, {{ChatsWords::Field::Jids, invited}});
    return chat;
}

XmppChat* XmppChatController::growIntoGroupChat(CommunicationSession* session, const QString& roomJid,
                                                const QStringList& jids)
{
    const QString room = roomKey(roomJid);
    if (!session || !Vyx::Utils::Jid::isValid(room) || roomSession(room) || !session->growIntoRoom(room))
        return nullptr;
    return createPrivateGroupChat(room, jids);
}

void XmppChatController::admitParticipant(const QString& roomJid, const QString& jid)
{
    if (!jid.isEmpty())
        request(ChatsWords::Verb::SetAffiliation, roomKey(roomJid),
                {{ChatsWords::Field::Jid, jid}, {ChatsWords::Field::Affiliation, ChatsWords::GuestAffiliation}});
}

bool XmppChatController::requestVCard(const QString& jid, bool force)
{
    Q_UNUSED(force);
    const QString bare = Vyx::Utils::Jid::fromAddress(jid);
    if (bare.isEmpty() || !channel())
        return false;
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::Vcard, bare, QVariantMap(), [self, jid](const Backend::Reply& reply) {
        if (!self || !reply.success)
            return;
        const QString chat = reply.data.value(ChatsWords::Field::Confchat).toString();
        emit self->vCardDetailsReceived(jid, reply.data.value(ChatsWords::Field::Name).toString(), chat);
        emit self->vCardReceived(jid, chat);
    });
    return true;
}

// --- forms ---------------------------------------------------------------------------------------

namespace {
// A type name longer than this is cut.
constexpr int MaxUnknownTypeLength = 256;
} // namespace

QVariantList XmppChatController::formToVariant(const DataForm& form, const QHash<QString, QString>& unknownTypes)
{
    QVariantList fields;
    for (const DataForm::Field& field : form.fields()) {
        QString type = DataForm::Field::typeName(field.type());
        if (field.type() == DataForm::Field::HiddenField && unknownTypes.contains(field.key()))
            type = unknownTypes.value(field.key());
        QVariantList options;
        for (const auto& option : field.options())
            options.append(QVariant(QVariantList{option.first, option.second}));
        fields.append(QVariantMap{{ChatsWords::Field::Var, field.key()},
                                  {ChatsWords::Field::Type, type},
                                  {ChatsWords::Field::Label, field.label()},
                                  {ChatsWords::Field::Value, field.value()},
                                  {ChatsWords::Field::Options, options}});
    }
    return fields;
}

DataForm XmppChatController::formFromVariant(const QVariant& value, QHash<QString, QString>* unknownTypes)
{
    DataForm form(DataForm::Form);
    QList<DataForm::Field> fields;
    for (const QVariant& item : value.toList()) {
        const QVariantMap map = item.toMap();
        const QString key = map.value(ChatsWords::Field::Var).toString();
        if (key.isEmpty())
            continue;
        DataForm::Field field;
        field.setKey(key);
        const QString type = map.value(ChatsWords::Field::Type).toString();
        DataForm::Field::Type fieldType = DataForm::Field::TextSingleField;
        const bool known = DataForm::Field::typeOfName(type, &fieldType) || type.isEmpty();
        field.setType(fieldType);
        if (!known) {
            // Not shown, and sent back as it came.
            field.setType(DataForm::Field::HiddenField);
            if (unknownTypes)
                unknownTypes->insert(key, type.left(MaxUnknownTypeLength));
        }
        field.setLabel(map.value(ChatsWords::Field::Label).toString());
        QVariant fieldValue = map.value(ChatsWords::Field::Value);
        if (field.type() == DataForm::Field::BooleanField)
            fieldValue = fieldValue.toBool();
        else if (field.type() == DataForm::Field::JidMultiField || field.type() == DataForm::Field::ListMultiField
                 || field.type() == DataForm::Field::TextMultiField)
            fieldValue = fieldValue.toStringList();
        else
            fieldValue = fieldValue.toString();
        field.setValue(fieldValue);
        QList<QPair<QString, QString>> options;
        for (const QVariant& option : map.value(ChatsWords::Field::Options).toList()) {
            const QVariantList pair = option.toList();
            if (pair.size() == 2)
                options.append({pair.at(0).toString(), pair.at(1).toString()});
        }
        field.setOptions(options);
        fields.append(field);
    }
    form.setFields(fields);
    return form;
}

} // namespace Controllers
} // namespace Vyx
