/*
 * Turns chats-area requests into XMPP multi-user chat traffic and turns room stanzas back into
 * chats-area events. handle() checks and dispatches each verb; verbs that need a server answer go
 * through ask(), which keeps a callback per IQ id until onStanza() sees the reply or the client
 * disconnects. A join puts a Room record in m_Rooms, starts a timer and waits for the room's
 * presences: the own presence completes it through joined(), and an error or the timer ends it
 * through finishJoin() and drop(). onPresence() and onRoomMessage() keep each room's occupants and
 * emit the events, and the form helpers convert room configuration forms between XMPP, DataForm
 * and envelope lists.
 */
#include "XmppRooms.h"

#include "XmppChannel.h"
#include "XmppRawIq.h"
#include "XmppReplies.h"
#include "XmppText.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/DataForm.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamWriter>

#include <QXmppClient.h>
#include <QXmppClientExtension.h>
#include <QXmppDataForm.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppMessage.h>
#include <QXmppMucIq.h>
#include <QXmppMucManager.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vyx {
namespace Xmpp {

namespace ChatsWords = Backend::Vocabulary::Chats;
using Controllers::DataForm;

namespace {

// The muc#user namespace marks the status, actor, destroy and invite children this file reads from
// room stanzas.
const QString MucUserNs = QStringLiteral("http://jabber.org/protocol/muc#user");
// Both the explicit destroy request and the destroy of a room made against an existingOnly join
// use the owner namespace.
const QString MucOwnerNs = QStringLiteral("http://jabber.org/protocol/muc#owner");
const QString DiscoItemsNs = QStringLiteral("http://jabber.org/protocol/disco#items");
// The longest room address, message text, id and name taken.
const int MaxAddressLength = 1024;
// Longer room message texts are refused when sending and cut when received.
const int MaxTextLength = 64 * 1024;
// A received message id is cut to this length before it becomes the event's id.
const int MaxIdLength = 256;
// The most rooms a list shows and addresses one request names.
const int MaxListed = 1000;
// Limits the addresses one invite request may name; the request is refused above this count.
const int MaxJids = 50;

using Replies::ok;

// The kind goes into the Error field only when it is non-empty, so a refusal without a kind
// carries an empty data map and only the reason text.
Backend::Reply refused(const QString& kind, const QString& why)
{
    QVariantMap data;
    if (!kind.isEmpty())
        data.insert(ChatsWords::Field::Error, kind);
    return Backend::Reply{0, false, why, data};
}

// A bare room address gives its session id; "r@c" gives "xmpp-session:r@c", which the join answer
// and every room message carry.
QString sessionIdOf(const QString& room)
{
    return QStringLiteral("xmpp-session:") + room;
}

// Our affiliations (7 owner, 6 administrator, 5 member, 4 guest, 2 pending)
// and XMPP's.
int affiliationOf(QXmppMucItem::Affiliation affiliation)
{
    // A banned (outcast) occupant maps to the lowest affiliation, and anything not listed here,
    // including no affiliation, maps to guest.
    switch (affiliation) {
    case QXmppMucItem::OwnerAffiliation: return ChatsWords::OwnerAffiliation;
    case QXmppMucItem::AdminAffiliation: return ChatsWords::AdminAffiliation;
    case QXmppMucItem::MemberAffiliation: return ChatsWords::MemberAffiliation;
    case QXmppMucItem::OutcastAffiliation: return ChatsWords::FirstAffiliation;
    default: return ChatsWords::GuestAffiliation;
    }
}

// Admin and above map to the XMPP admin affiliation, member to member, and every lower value to
// none; SetAffiliation refuses owner and above before it calls this.
QXmppMucItem::Affiliation xmppAffiliationOf(int affiliation)
{
    if (affiliation >= ChatsWords::AdminAffiliation)
        return QXmppMucItem::AdminAffiliation;
    if (affiliation == ChatsWords::MemberAffiliation)
        return QXmppMucItem::MemberAffiliation;
    return QXmppMucItem::NoAffiliation;
}

// Roles not listed, including no role, map to the no-role value.
QString roleOf(QXmppMucItem::Role role)
{
    switch (role) {
    case QXmppMucItem::ModeratorRole: return ChatsWords::Value::Moderator;
    case QXmppMucItem::ParticipantRole: return ChatsWords::Value::Participant;
    case QXmppMucItem::VisitorRole: return ChatsWords::Value::Visitor;
    default: return ChatsWords::Value::NoRole;
    }
}

// The status codes of a presence from a room (muc#user).
QList<int> statusCodesOf(const QDomElement& element)
{
    // Codes are gathered from every muc#user x child; a code attribute that is not a number adds
    // 0.
    QList<int> codes;
    for (QDomElement x = element.firstChildElement(QStringLiteral("x")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("x"))) {
        // An x in another namespace, such as a delay or data form, carries no room status codes.
        if (x.namespaceURI() != MucUserNs)
            continue;
        for (QDomElement status = x.firstChildElement(QStringLiteral("status")); !status.isNull();
             status = status.nextSiblingElement(QStringLiteral("status")))
            codes.append(status.attribute(QStringLiteral("code")).toInt());
    }
    return codes;
}

// Who sent an occupant away: the actor's address, else its nick.
QString actorOf(const QDomElement& element)
{
    // Only the first muc#user x is read; when it has no item or actor, the null elements yield
    // empty attributes and the result is empty.
    for (QDomElement x = element.firstChildElement(QStringLiteral("x")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("x"))) {
        if (x.namespaceURI() != MucUserNs)
            continue;
        const QDomElement actor
            = x.firstChildElement(QStringLiteral("item")).firstChildElement(QStringLiteral("actor"));
        const QString jid = actor.attribute(QStringLiteral("jid"));
        // A full actor address is cut to its bare form, so "ann@h/phone" becomes "ann@h".
        return jid.isEmpty() ? actor.attribute(QStringLiteral("nick")) : QXmppUtils::jidToBareJid(jid);
    }
    return QString();
}

bool isDestroyed(const QDomElement& element)
{
    // True when any muc#user x child holds a destroy element.
    for (QDomElement x = element.firstChildElement(QStringLiteral("x")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("x"))) {
        if (x.namespaceURI() == MucUserNs && !x.firstChildElement(QStringLiteral("destroy")).isNull())
            return true;
    }
    return false;
}

// The stanza error conditions by their names, in QXmpp's order.
const char* const ConditionNames[] = {"bad-request",
                                      "conflict",
                                      "feature-not-implemented",
                                      "forbidden",
                                      "gone",
                                      "internal-server-error",
                                      "item-not-found",
                                      "jid-malformed",
                                      "not-acceptable",
                                      "not-allowed",
                                      "not-authorized",
                                      "payment-required",
                                      "recipient-unavailable",
                                      "redirect",
                                      "registration-required",
                                      "remote-server-not-found",
                                      "remote-server-timeout",
                                      "resource-constraint",
                                      "service-unavailable",
                                      "subscription-required",
                                      "undefined-condition",
                                      "unexpected-request",
                                      "policy-violation"};

// Maps QXmpp's condition number to its name by position in ConditionNames; condition 3 becomes
// "forbidden" and gives "the server refused: forbidden". A number outside the table gives
// "condition N", and the server's own text, cut to 512 characters, is added in brackets when it
// has any.
QString errorText(const QXmppStanza::Error& error)
{
    const int condition = int(error.condition());
    const QString name = condition >= 0 && condition < int(sizeof(ConditionNames) / sizeof(ConditionNames[0]))
                             ? QString::fromLatin1(ConditionNames[condition])
                             : QStringLiteral("condition %1").arg(condition);
    const QString text = Text::plain(error.text(), 512);
    return text.isEmpty() ? QStringLiteral("the server refused: %1").arg(name)
                          : QStringLiteral("the server refused: %1 (%2)").arg(name, text);
}

} // namespace

// Sees the stanzas before the client's other extensions: the answers to
// our own IQs, and every presence and message of a room the user is in.
class RoomLink : public QXmppClientExtension
{
public:
    // The handler decides for each stanza whether it is consumed.
    explicit RoomLink(std::function<bool(const QDomElement&)> handler)
        : m_Handler(std::move(handler))
    {}
    // Returning true stops the stanza here, so the client's later extensions never see it.
    bool handleStanza(const QDomElement& element) override { return m_Handler(element); }

private:
    std::function<bool(const QDomElement&)> m_Handler;
};

// One room the user is in or is joining, keyed in m_Rooms by its lower-case bare address.
struct XmppRooms::Room
{
    QString jid;
    // Starts as m_Nick; onPresence() replaces it when the room names the user differently in its
    // own presence.
    QString nick;
    // Cleared by QPointer if the manager deletes the room object, so users check it before calling
    // through it.
    QPointer<QXmppMucRoom> muc;
    bool joined = false;
    // Set from the Existing argument; a room that this join just made is then refused and
    // destroyed.
    bool existingOnly = false;
    // Set by a 201 status on the user's own presence; tells joined() to fetch the configuration
    // form.
    bool created = false;
    // Decides whether a not-authorized join error means a wrong password or a missing one.
    bool passwordGiven = false;
    int ownAffiliation = ChatsWords::GuestAffiliation;
    // Non-empty only while a join waits for its answer; finishJoin() empties it, so it also marks
    // "joining" in join() and onPresence().
    XmppRooms::Answer joinAnswer; // while joining
    // Parented to XmppRooms, not owned by the Room; drop() and a new join schedule its deletion.
    QTimer* timeout = nullptr;
    // Occupants by nick: the records the events carry.
    QHash<QString, QVariantMap> occupants;
};

// The account is lower-cased so it compares equal to the lower-cased addresses taken from stanzas
// and requests.
XmppRooms::XmppRooms(QXmppClient* client, const QString& account, Tell teller, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Account(account.toLower())
    , m_Tell(std::move(teller))
{
    // The user part of the account, made plain and cut, is the nick asked for in every room; an
    // empty one becomes "guest".
    m_Nick = Text::plain(QXmppUtils::jidToUser(m_Account), MaxNickLength);
    if (m_Nick.isEmpty())
        m_Nick = QStringLiteral("guest");
    // Without a client no manager or link is set up, and no stanzas reach this object.
    if (!client)
        return;
    // An existing MUC manager is reused so that only one manages the client's rooms.
    m_Manager = client->findExtension<QXmppMucManager>();
    if (!m_Manager) {
        m_Manager = new QXmppMucManager;
        client->addExtension(m_Manager);
    }
    // A direct invitation enters the room, as the chats area's invitations
    // do (one through the room comes to onStanza).
    connect(m_Manager, &QXmppMucManager::invitationReceived, this,
            [this](const QString& roomJid, const QString& inviter, const QString& reason) {
                onInvitation(roomJid, inviter, reason, QString());
            });
    // The link goes in at position 0 so it sees stanzas before any other extension, which lets it
    // take IQ replies meant for ask() callbacks.
    m_Link = new RoomLink([this](const QDomElement& element) { return onStanza(element); });
    client->insertExtension(0, m_Link);
    // Dropping each room first refuses any join still waiting; then each waiting IQ callback gets
    // an error iq made here, since no real reply will come.
    connect(client, &QXmppClient::disconnected, this, [this] {
        // The keys are copied first because drop() removes entries from m_Rooms during the loop.
        const QStringList rooms = m_Rooms.keys();
        for (const QString& jid : rooms)
            drop(jid);
        // What the server will not answer any more fails now.
        const auto pending = std::exchange(m_Pending, {});
        // m_Pending is swapped out before the callbacks run, so one that calls ask() again adds to
        // a fresh map and not to the one being walked.
        QDomDocument document;
        QDomElement failed = document.createElement(QStringLiteral("iq"));
        failed.setAttribute(QStringLiteral("type"), QStringLiteral("error"));
        for (const auto& done : pending)
            done(failed);
    });
}

// Deletes the Room records and takes the link back out of the client before deleting it.
XmppRooms::~XmppRooms()
{
    // The room objects stay with the client's manager, which owns them.
    for (Room* room : qAsConst(m_Rooms))
        delete room; // its timer is a child of this object
    m_Rooms.clear();
    // The link is removed before deletion so the client keeps no pointer to a deleted extension.
    if (m_Client && m_Link) {
        m_Client->removeExtension(m_Link);
        delete m_Link;
    }
}

// Says whether a chats request belongs to rooms; Typing counts only when it names a target.
bool XmppRooms::isRoomRequest(const Backend::Request& request)
{
    static const QStringList Verbs{
        ChatsWords::Verb::Join,           ChatsWords::Verb::Leave,     ChatsWords::Verb::RoomSend,
        ChatsWords::Verb::GetConfig,      ChatsWords::Verb::Configure, ChatsWords::Verb::GetMembers,
        ChatsWords::Verb::RemoveMembers,  ChatsWords::Verb::Destroy,   ChatsWords::Verb::Kick,
        ChatsWords::Verb::SetAffiliation, ChatsWords::Verb::Invite,    ChatsWords::Verb::PrivateChat,
        ChatsWords::Verb::ListRooms};
    if (request.verb == ChatsWords::Verb::Typing)
        return !request.target.isEmpty();
    return Verbs.contains(request.verb);
}

XmppRooms::Room* XmppRooms::roomOf(const QString& jid) const
{
    // Strips any resource and lowercases, so "Room@Conf/bob" finds the record kept under
    // "room@conf".
    return m_Rooms.value(QXmppUtils::jidToBareJid(jid).toLower());
}

void XmppRooms::tell(const QString& kind, const QString& room, const QVariantMap& data)
{
    // Events go nowhere when no teller was given.
    if (m_Tell)
        m_Tell(Backend::Event{ChatsWords::Area, kind, room, data});
}

void XmppRooms::ask(const QXmppIq& iq, std::function<void(const QDomElement&)> done)
{
    // With no client or a failed send, done runs at once with a bare error iq, so callers must
    // accept a callback during ask() itself.
    if (!m_Client || !m_Client->sendPacket(iq)) {
        QDomDocument document;
        QDomElement failed = document.createElement(QStringLiteral("iq"));
        failed.setAttribute(QStringLiteral("type"), QStringLiteral("error"));
        done(failed);
        return;
    }
    // Kept by IQ id until onStanza() gets a result or error with that id, or the client
    // disconnects.
    m_Pending.insert(iq.id(), std::move(done));
}

// ---- verbs ------------------------------------------------------------------

void XmppRooms::handle(const Backend::Request& request, Answer answer)
{
    // ListRooms needs no target; every other verb first needs a valid room address in the target.
    const QString& verb = request.verb;
    if (verb == ChatsWords::Verb::ListRooms) {
        // The room service is taken as "conference." before the account's domain; "ann@host" asks
        // "conference.host" for its items.
        const QString service = QStringLiteral("conference.") + QXmppUtils::jidToDomain(m_Account);
        ask(RawIq(QXmppIq::Get, service,
                  [](QXmlStreamWriter* writer) {
                      writer->writeStartElement(QStringLiteral("query"));
                      writer->writeDefaultNamespace(DiscoItemsNs);
                      writer->writeEndElement();
                  }),
            [answer, service](const QDomElement& element) {
                QXmppDiscoveryIq iq;
                iq.parse(element);
                // An error or no answer still answers success with an empty list, so the caller
                // sees no rooms rather than a failure.
                if (iq.type() != QXmppIq::Result) {
                    LOG_INFO() << "XMPP: the room service " << service << " lists no rooms";
                    answer(ok({{ChatsWords::Field::Rooms, QVariantList()}}));
                    return;
                }
                QVariantList rooms;
                for (const QXmppDiscoveryIq::Item& item : iq.items()) {
                    const QString jid = QXmppUtils::jidToBareJid(item.jid()).toLower();
                    // Items without a node part, with an empty address or with an over-long one
                    // are not rooms and are skipped.
                    if (jid.isEmpty() || jid.size() > MaxAddressLength || !jid.contains(QLatin1Char('@')))
                        continue;
                    const QString name = Text::plain(item.name(), MaxNameLength);
                    // A room with no usable name shows its address as its name.
                    rooms.append(QVariantMap{{ChatsWords::Field::Jid, jid},
                                             {ChatsWords::Field::Name, name.isEmpty() ? jid : name},
                                             {ChatsWords::Field::Owner, QString()},
                                             {ChatsWords::Field::Public, true},
                                             {ChatsWords::Field::Mine, false}});
                    // Stops once MaxListed rooms are collected, however many items the server
                    // sent.
                    if (rooms.size() >= MaxListed)
                        break;
                }
                answer(ok({{ChatsWords::Field::Rooms, rooms}}));
            });
        return;
    }
    // The target is trimmed, stripped of any resource and lowercased before it is checked and used
    // as the room key.
    const QString jid = QXmppUtils::jidToBareJid(request.target.trimmed()).toLower();
    if (jid.isEmpty() || !jid.contains(QLatin1Char('@')) || jid.size() > MaxAddressLength) {
        answer(refused(ChatsWords::Value::NotFound, QStringLiteral("not a room address")));
        return;
    }
    // Join runs before the room lookup because it may have to create the Room record.
    if (verb == ChatsWords::Verb::Join) {
        join(request, answer);
        return;
    }
    Room* room = roomOf(jid);
    // Leave always answers success, even for a room not entered; drop() also refuses a join still
    // waiting.
    if (verb == ChatsWords::Verb::Leave) {
        if (room && room->muc)
            room->muc->leave();
        drop(jid);
        answer(ok());
        return;
    }
    if (verb == ChatsWords::Verb::PrivateChat) {
        const QString nick = request.arguments.value(ChatsWords::Field::Nick).toString();
        // A private chat needs a joined room and an occupant known by that nick, other than the
        // user.
        if (!room || !room->joined) {
            answer(refused(ChatsWords::Value::NotInRoom, QStringLiteral("not in the room")));
            return;
        }
        if (nick == room->nick) {
            answer(refused(ChatsWords::Value::Forbidden, QStringLiteral("no private chat with oneself")));
            return;
        }
        if (nick.isEmpty() || !room->occupants.contains(nick)) {
            answer(refused(ChatsWords::Value::NotFound, QStringLiteral("nobody of that nick in the room")));
            return;
        }
        // The private chat peer is the occupant's full room address, for example "r@c/bob", from
        // which the chat and session ids are derived.
        const QString to = jid + QLatin1Char('/') + nick;
        answer(ok({{ChatsWords::Field::Chat, XmppChannel::chatIdOf(to)},
                   {Backend::Keys::Session, XmppChannel::sessionIdOf(to)},
                   {ChatsWords::Field::To, to}}));
        return;
    }
    // Only a completed join counts; a room still joining is not in the room for the verbs below.
    const bool inRoom = room && room->joined;
    if (verb == ChatsWords::Verb::RoomSend) {
        const QString text = request.arguments.value(Backend::Keys::Text).toString();
        if (!inRoom) {
            answer(refused(ChatsWords::Value::NotInRoom, QStringLiteral("not in the room")));
            return;
        }
        if (text.isEmpty() || text.size() > MaxTextLength) {
            answer(refused(QString(),
                           QStringLiteral("a room message needs a text of at most %1 characters").arg(MaxTextLength)));
            return;
        }
        // The message goes to the bare room address as groupchat, which the room sends to every
        // occupant.
        QXmppMessage message(QString(), jid, text);
        message.setType(QXmppMessage::GroupChat);
        // The generated id is returned with the send time, so the caller can record the message
        // itself; the room's echo of it is skipped in onRoomMessage().
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        message.setId(id);
        if (!m_Client->sendPacket(message)) {
            answer(refused(QString(), QStringLiteral("the message could not be sent")));
            return;
        }
        answer(ok({{Backend::Keys::Id, id}, {Backend::Keys::Time, QDateTime::currentMSecsSinceEpoch()}}));
        return;
    }
    // Typing answers success even outside the room; it just sends no chat state there.
    if (verb == ChatsWords::Verb::Typing) {
        if (inRoom) {
            QXmppMessage message(QString(), jid);
            message.setType(QXmppMessage::GroupChat);
            message.setState(request.arguments.value(ChatsWords::Field::Typing).toBool() ? QXmppMessage::Composing
                                                                                         : QXmppMessage::Paused);
            m_Client->sendPacket(message);
        }
        answer(ok());
        return;
    }
    // Answers with the count of invitations actually sent; empty, over-long and own addresses are
    // skipped without error.
    if (verb == ChatsWords::Verb::Invite) {
        if (!inRoom || !room->muc) {
            answer(refused(ChatsWords::Value::NotInRoom, QStringLiteral("not in the room")));
            return;
        }
        const QVariantList jids = request.arguments.value(ChatsWords::Field::Jids).toList();
        if (jids.isEmpty() || jids.size() > MaxJids) {
            answer(refused(QString(), QStringLiteral("invite takes 1 to %1 addresses").arg(MaxJids)));
            return;
        }
        int invited = 0;
        for (const QVariant& value : jids) {
            const QString invitee = QXmppUtils::jidToBareJid(value.toString().trimmed()).toLower();
            if (invitee.isEmpty() || invitee.size() > MaxAddressLength || invitee == m_Account)
                continue;
            if (room->muc->sendInvitation(invitee, QString()))
                ++invited;
        }
        answer(ok({{ChatsWords::Field::Invited, invited}}));
        return;
    }
    // The verbs below all need the user to be in the room.
    if (!inRoom) {
        answer(refused(ChatsWords::Value::NotInRoom, QStringLiteral("not in the room")));
        return;
    }
    // Turns a failed IQ reply into a refusal whose kind is Forbidden for forbidden, not-allowed or
    // not-authorized errors, and empty otherwise.
    auto forbiddenOr = [](const QDomElement& element, const QString& what) {
        QXmppIq iq;
        iq.parse(element);
        const auto condition = iq.error().condition();
        const bool forbidden = condition == QXmppStanza::Error::Forbidden || condition == QXmppStanza::Error::NotAllowed
                               || condition == QXmppStanza::Error::NotAuthorized;
        return refused(forbidden ? ChatsWords::Value::Forbidden : QString(),
                       QStringLiteral("%1: %2").arg(what, errorText(iq.error())));
    };
    // Fetches the owner configuration form and returns it as an envelope field list.
    if (verb == ChatsWords::Verb::GetConfig) {
        QXmppMucOwnerIq iq;
        iq.setType(QXmppIq::Get);
        iq.setTo(jid);
        ask(iq, [answer, forbiddenOr](const QDomElement& element) {
            if (element.attribute(QStringLiteral("type")) != QLatin1String("result")) {
                answer(forbiddenOr(element, QStringLiteral("the configuration was refused")));
                return;
            }
            QXmppMucOwnerIq result;
            result.parse(element);
            answer(ok({{ChatsWords::Field::Form, formToEnvelope(formFromXmpp(result.form()))}}));
        });
        return;
    }
    // Sends the caller's fields back as a submitted form; a room-name field sets the name reported
    // in the answer, and without one the room address's node part is used.
    if (verb == ChatsWords::Verb::Configure) {
        DataForm form = formFromEnvelope(request.arguments.value(ChatsWords::Field::Form));
        form.setType(DataForm::Submit);
        QString name;
        for (const DataForm::Field& field : form.fields()) {
            if (field.key() == QLatin1String("muc#roomconfig_roomname"))
                name = Text::plain(field.value().toString(), MaxNameLength);
        }
        QXmppMucOwnerIq iq;
        iq.setType(QXmppIq::Set);
        iq.setTo(jid);
        iq.setForm(formToXmpp(form));
        if (name.isEmpty())
            name = QXmppUtils::jidToUser(jid);
        ask(iq, [this, jid, name, answer, forbiddenOr](const QDomElement& element) {
            if (element.attribute(QStringLiteral("type")) != QLatin1String("result")) {
                answer(forbiddenOr(element, QStringLiteral("the configuration was not taken")));
                return;
            }
            LOG_INFO() << "XMPP: room " << jid << " configured";
            answer(ok({{ChatsWords::Field::Name, name}}));
            // Other listings may show the new name, hence the RoomsChanged event after the answer.
            tell(ChatsWords::Event::RoomsChanged, QString(), QVariantMap());
        });
        return;
    }
    if (verb == ChatsWords::Verb::GetMembers) {
        // Asks the room for the addresses with member affiliation.
        RawIq iq(QXmppIq::Get, jid, [](QXmlStreamWriter* writer) {
            writer->writeStartElement(QStringLiteral("query"));
            writer->writeDefaultNamespace(QStringLiteral("http://jabber.org/protocol/muc#admin"));
            writer->writeStartElement(QStringLiteral("item"));
            writer->writeAttribute(QStringLiteral("affiliation"), QStringLiteral("member"));
            writer->writeEndElement();
            writer->writeEndElement();
        });
        ask(iq, [answer, forbiddenOr](const QDomElement& element) {
            if (element.attribute(QStringLiteral("type")) != QLatin1String("result")) {
                answer(forbiddenOr(element, QStringLiteral("the member list was refused")));
                return;
            }
            QXmppMucAdminIq result;
            result.parse(element);
            QStringList members;
            // Member addresses are made bare and lower case, and repeats, empty and over-long ones
            // are left out.
            for (const QXmppMucItem& item : result.items()) {
                const QString member = QXmppUtils::jidToBareJid(item.jid()).toLower();
                if (!member.isEmpty() && member.size() <= MaxAddressLength && !members.contains(member))
                    members.append(member);
            }
            answer(ok({{ChatsWords::Field::Members, members}}));
        });
        return;
    }
    // Both verbs become admin items: RemoveMembers sets each named address to no affiliation, and
    // SetAffiliation sets one address to the XMPP form of the wanted value.
    if (verb == ChatsWords::Verb::RemoveMembers || verb == ChatsWords::Verb::SetAffiliation) {
        QList<QVariantMap> items;
        if (verb == ChatsWords::Verb::RemoveMembers) {
            for (const QVariant& value : request.arguments.value(ChatsWords::Field::Jids).toList()) {
                const QString member = QXmppUtils::jidToBareJid(value.toString().trimmed()).toLower();
                // The user's own account is never removed by this verb.
                if (!member.isEmpty() && member.size() <= MaxAddressLength && member != m_Account)
                    items.append(QVariantMap{{QStringLiteral("jid"), member},
                                             {QStringLiteral("affiliation"), int(QXmppMucItem::NoAffiliation)}});
            }
        } else {
            const QVariant value = request.arguments.value(ChatsWords::Field::Affiliation);
            bool number = false;
            const int wanted = value.toInt(&number);
            QString target = request.arguments.value(ChatsWords::Field::Jid).toString().trimmed();
            // An occupant known by its nick only has no affiliation to give.
            for (const QVariantMap& occupant : qAsConst(room->occupants)) {
                if (occupant.value(ChatsWords::Field::Jid).toString() == target && target.contains(QLatin1Char('/'))) {
                    target.clear();
                    break;
                }
            }
            target = QXmppUtils::jidToBareJid(target).toLower();
            // Only numbers from FirstAffiliation up to one below OwnerAffiliation are taken; owner
            // cannot be given here.
            if (!number || wanted < ChatsWords::FirstAffiliation || wanted >= ChatsWords::OwnerAffiliation
                || target.isEmpty() || target.size() > MaxAddressLength) {
                answer(refused(ChatsWords::Value::Forbidden,
                               QStringLiteral("an affiliation from %1 to %2 for a known address")
                                   .arg(ChatsWords::FirstAffiliation)
                                   .arg(ChatsWords::OwnerAffiliation - 1)));
                return;
            }
            items.append(QVariantMap{{QStringLiteral("jid"), target},
                                     {QStringLiteral("affiliation"), int(xmppAffiliationOf(wanted))}});
        }
        // With nothing left to change no IQ is sent and the answer is success.
        if (items.isEmpty()) {
            answer(ok());
            return;
        }
        admin(jid, items, answer);
        return;
    }
    // Finds the nick of the occupant whose recorded address matches the target, ignoring case;
    // with several matches the last one found wins.
    if (verb == ChatsWords::Verb::Kick) {
        const QString target = request.arguments.value(ChatsWords::Field::Jid).toString().trimmed();
        QString nick;
        for (auto it = room->occupants.cbegin(); it != room->occupants.cend(); ++it) {
            const QString occupant = it.value().value(ChatsWords::Field::Jid).toString();
            if (!target.isEmpty() && (occupant.compare(target, Qt::CaseInsensitive) == 0))
                nick = it.key();
        }
        // The user cannot kick themselves, and an unknown occupant is refused.
        if (nick.isEmpty() || nick == room->nick) {
            answer(refused(ChatsWords::Value::NotInRoom, QStringLiteral("no such occupant in the room")));
            return;
        }
        // A kick sets the occupant's role to none, by nick.
        admin(jid,
              QList<QVariantMap>{
                  QVariantMap{{QStringLiteral("nick"), nick}, {QStringLiteral("role"), int(QXmppMucItem::NoRole)}}},
              answer);
        return;
    }
    if (verb == ChatsWords::Verb::Destroy) {
        // Sends the owner destroy request, naming the room's own address in the destroy element.
        RawIq iq(QXmppIq::Set, jid, [jid](QXmlStreamWriter* writer) {
            writer->writeStartElement(QStringLiteral("query"));
            writer->writeDefaultNamespace(MucOwnerNs);
            writer->writeStartElement(QStringLiteral("destroy"));
            writer->writeAttribute(QStringLiteral("jid"), jid);
            writer->writeEndElement();
            writer->writeEndElement();
        });
        // Only a successful reply drops the room and announces RoomsChanged; a refusal leaves the
        // room as it was.
        ask(iq, [this, jid, answer, forbiddenOr](const QDomElement& element) {
            if (element.attribute(QStringLiteral("type")) != QLatin1String("result")) {
                answer(forbiddenOr(element, QStringLiteral("the room was not destroyed")));
                return;
            }
            LOG_INFO() << "XMPP: room " << jid << " destroyed";
            drop(jid);
            answer(ok());
            tell(ChatsWords::Event::RoomsChanged, QString(), QVariantMap());
        });
        return;
    }
    // A room verb that reaches here has no case above and is refused.
    answer(refused(QString(), QStringLiteral("chats/%1 is not offered over XMPP").arg(verb.left(64))));
}

// Builds admin items from maps holding any of jid, nick, affiliation and role, setting only the
// keys present, and sends them in one set request.
void XmppRooms::admin(const QString& room, const QList<QVariantMap>& items, Answer answer)
{
    QList<QXmppMucItem> list;
    for (const QVariantMap& entry : items) {
        QXmppMucItem item;
        if (entry.contains(QStringLiteral("jid")))
            item.setJid(entry.value(QStringLiteral("jid")).toString());
        if (entry.contains(QStringLiteral("nick")))
            item.setNick(entry.value(QStringLiteral("nick")).toString());
        if (entry.contains(QStringLiteral("affiliation")))
            item.setAffiliation(QXmppMucItem::Affiliation(entry.value(QStringLiteral("affiliation")).toInt()));
        if (entry.contains(QStringLiteral("role")))
            item.setRole(QXmppMucItem::Role(entry.value(QStringLiteral("role")).toInt()));
        list.append(item);
    }
    QXmppMucAdminIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(room);
    iq.setItems(list);
    ask(iq, [answer, room](const QDomElement& element) {
        if (element.attribute(QStringLiteral("type")) == QLatin1String("result")) {
            answer(ok());
            return;
        }
        QXmppIq result;
        result.parse(element);
        const auto condition = result.error().condition();
        // Here only forbidden and not-allowed give the Forbidden kind; other errors are refused
        // without a kind.
        const bool forbidden
            = condition == QXmppStanza::Error::Forbidden || condition == QXmppStanza::Error::NotAllowed;
        LOG_INFO() << "XMPP: room " << room << " refused a change of its occupants: " << errorText(result.error());
        answer(refused(forbidden ? ChatsWords::Value::Forbidden : QString(), errorText(result.error())));
    });
}

// Answers at once when already in the room and refuses a second join while one waits; otherwise it
// sets up the Room and sends the join, and the answer comes later through finishJoin().
void XmppRooms::join(const Backend::Request& request, Answer answer)
{
    const QString jid = QXmppUtils::jidToBareJid(request.target.trimmed()).toLower();
    Room* room = roomOf(jid);
    if (room && room->joined) {
        // A repeated join reports Created false, since this join made nothing.
        answer(ok({{ChatsWords::Field::Room, jid},
                   {Backend::Keys::Session, sessionIdOf(jid)},
                   {ChatsWords::Field::Name, QXmppUtils::jidToUser(jid)},
                   {ChatsWords::Field::Owned, room->ownAffiliation == ChatsWords::OwnerAffiliation},
                   {ChatsWords::Field::Created, false}}));
        return;
    }
    if (room && room->joinAnswer) {
        answer(refused(QString(), QStringLiteral("already joining the room")));
        return;
    }
    // A record left from an earlier try is reused; otherwise a new one starts with the account's
    // nick.
    if (!room) {
        room = new Room;
        room->jid = jid;
        room->nick = m_Nick;
        m_Rooms.insert(jid, room);
    }
    room->muc = m_Manager->addRoom(jid);
    const QString password = request.arguments.value(ChatsWords::Field::Password).toString();
    room->passwordGiven = !password.isEmpty();
    room->existingOnly = request.arguments.value(ChatsWords::Field::Existing).toBool();
    // Each join resets created and the occupants, so nothing from an earlier attempt carries over.
    room->created = false;
    room->occupants.clear();
    room->joinAnswer = answer;
    room->muc->setNickName(room->nick);
    room->muc->setPassword(password);
    // An earlier timer is deleted later, not now, since it may be the one whose signal is being
    // handled.
    if (room->timeout)
        room->timeout->deleteLater();
    room->timeout = new QTimer(this);
    room->timeout->setSingleShot(true);
    // The slot looks the room up by address instead of holding the Room pointer, because the
    // record may be deleted before the timer fires.
    connect(room->timeout, &QTimer::timeout, this, [this, jid] {
        if (Room* waiting = roomOf(jid)) {
            LOG_WARNING() << "XMPP: room " << jid << " did not answer the join in time";
            finishJoin(*waiting, refused(QString(), QStringLiteral("the room did not answer in time")));
            drop(jid);
        }
    });
    room->timeout->start(JoinTimeoutMs);
    LOG_INFO() << "XMPP: joining room " << jid << " as " << room->nick
               << (room->passwordGiven ? " with a password" : "");
    // If the join cannot be sent the join is refused and the record goes at once.
    if (!room->muc->join()) {
        finishJoin(*room, refused(QString(), QStringLiteral("the join could not be sent")));
        drop(jid);
    }
}

// Stops the join timer and answers a waiting join once; the answer is swapped out first, so later
// calls find it empty and do nothing.
void XmppRooms::finishJoin(Room& room, const Backend::Reply& reply)
{
    if (room.timeout)
        room.timeout->stop();
    Answer answer = std::exchange(room.joinAnswer, Answer());
    if (answer)
        answer(reply);
}

void XmppRooms::drop(const QString& jid)
{
    // The record leaves the map before its join is answered, so code run by that answer no longer
    // finds the room.
    Room* room = m_Rooms.take(jid.toLower());
    if (!room)
        return;
    // Refuses a join still waiting; after an answer already given this does nothing.
    finishJoin(*room, refused(QString(), QStringLiteral("the room was left")));
    // The room object stays with the manager for a later join.
    if (room->timeout)
        room->timeout->deleteLater();
    delete room;
}

// ---- from the server ------------------------------------------------------

bool XmppRooms::onStanza(const QDomElement& element)
{
    // Takes IQ replies that match an ask() id, invitations sent through a room, and presences and
    // messages from rooms in m_Rooms; only the first two are consumed.
    const QString tag = element.tagName();
    if (tag == QLatin1String("iq")) {
        const QString type = element.attribute(QStringLiteral("type"));
        // Get and set requests are never answers to ask(), so they pass on to other handlers.
        if (type != QLatin1String("result") && type != QLatin1String("error"))
            return false;
        auto done = m_Pending.take(element.attribute(QStringLiteral("id")));
        // A reply with no pending callback belongs to another part of the client and passes on.
        if (!done)
            return false;
        done(element);
        return true;
    }
    // An invitation through a room comes as a normal message, so error and groupchat messages are
    // not checked for one.
    if (tag == QLatin1String("message") && element.attribute(QStringLiteral("type")) != QLatin1String("error")
        && element.attribute(QStringLiteral("type")) != QLatin1String("groupchat")) {
        // An invitation through the room: the room tells who invites.
        for (QDomElement x = element.firstChildElement(QStringLiteral("x")); !x.isNull();
             x = x.nextSiblingElement(QStringLiteral("x"))) {
            const QDomElement invite = x.firstChildElement(QStringLiteral("invite"));
            if (x.namespaceURI() != MucUserNs || invite.isNull())
                continue;
            // The message comes from the room; the invite child names who invites, and the x may
            // carry the room password.
            onInvitation(element.attribute(QStringLiteral("from")), invite.attribute(QStringLiteral("from")),
                         invite.firstChildElement(QStringLiteral("reason")).text(),
                         x.firstChildElement(QStringLiteral("password")).text());
            return true;
        }
    }
    // Only stanzas whose bare sender is a known room are handled below.
    Room* room = roomOf(element.attribute(QStringLiteral("from")));
    if (!room)
        return false;
    if (tag == QLatin1String("presence")) {
        onPresence(*room, element);
        // Presence and messages are also left to the room object so it keeps its own state.
        return false; // the room object keeps its own state too
    }
    if (tag == QLatin1String("message")) {
        onRoomMessage(*room, element);
        return false;
    }
    return false;
}

// Gives the full room address of another occupant of a joined room, else empty; "r@c/bob" stays
// "r@c/bob" when the user is in r@c under another nick.
QString XmppRooms::privateAddress(const QString& jid) const
{
    const Room* room = roomOf(jid);
    const QString nick = Text::plain(QXmppUtils::jidToResource(jid), MaxNickLength);
    if (!room || !room->joined || nick.isEmpty() || nick == room->nick)
        return QString();
    return room->jid + QLatin1Char('/') + nick;
}

bool XmppRooms::isRoomAddress(const QString& jid)
{
    // Accepts only a bare address with both a node and a domain and no resource.
    if (jid.isEmpty() || jid.size() > MaxAddressLength)
        return false;
    const QString node = QXmppUtils::jidToUser(jid);
    const QString domain = QXmppUtils::jidToDomain(jid);
    if (node.isEmpty() || domain.isEmpty() || !QXmppUtils::jidToResource(jid).isEmpty())
        return false;
    // Whitespace, control and format characters and the listed characters are refused in the
    // domain as well as the node.
    static const QString NotInNode = QStringLiteral("\"&'/:<>@");
    for (const QChar c : node) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || NotInNode.contains(c))
            return false;
    }
    for (const QChar c : domain) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || NotInNode.contains(c))
            return false;
    }
    return true;
}

// Turns an invitation into an EnterRoom event for the room, with any password; it does not join
// the room itself.
void XmppRooms::onInvitation(const QString& roomJid, const QString& inviter, const QString& reason,
                             const QString& password)
{
    const QString jid = roomJid.trimmed().toLower();
    // An account, or an occupant's place in the room ("room/nick").
    const QString who = Text::plain(inviter, MaxAddressLength).left(256);
    if (!isRoomAddress(jid)) {
        LOG_WARNING() << "XMPP: an invitation from " << who << " to no room address ("
                      << Text::plain(roomJid, MaxAddressLength).left(256) << ") ignored";
        return;
    }
    // No event when the room is already joined or joining.
    if (m_Rooms.contains(jid))
        return; // in the room already, or entering it
    // Anyone may invite, not only contacts; a flood of invitations opens no
    // flood of rooms.
    if (!m_InvitationWindow.isValid() || m_InvitationWindow.elapsed() > InvitationWindowMs) {
        m_InvitationWindow.start();
        m_InvitationsInWindow = 0;
    }
    if (++m_InvitationsInWindow > MaxInvitationsInWindow) {
        LOG_WARNING() << "XMPP: the invitation from " << who << " into room " << jid << " dropped: more than "
                      << MaxInvitationsInWindow << " invitations in a minute";
        return;
    }
    LOG_INFO() << "XMPP: " << who << " invites the user into room " << jid << " ("
               << Text::plain(reason, MaxSubjectLength).left(256) << ")";
    QVariantMap data;
    // The password is cut to MaxNameLength and included only when one came.
    if (!password.isEmpty())
        data.insert(ChatsWords::Field::Password, password.left(MaxNameLength));
    tell(ChatsWords::Event::EnterRoom, jid, data);
}

// Keeps the room's occupant records from its presences, completes or refuses a waiting join, and
// sends the occupant and room events.
void XmppRooms::onPresence(Room& room, const QDomElement& element)
{
    const QString jid = room.jid;
    QXmppPresence presence;
    presence.parse(element);
    // The occupant's nick is the resource of the room address the presence came from.
    const QString nick
        = Text::plainLogged(QXmppUtils::jidToResource(presence.from()), MaxNickLength, "a nickname", jid);
    const QList<int> codes = statusCodesOf(element);
    // The room may give the user another nick than the one asked for.
    if (codes.contains(110) && presence.type() == QXmppPresence::Available && !nick.isEmpty())
        room.nick = nick;
    // A presence also counts as own when it carries the user's current nick without code 110.
    const bool own = codes.contains(110) || (!nick.isEmpty() && nick == room.nick);

    if (presence.type() == QXmppPresence::Error) {
        // An error outside a join is only logged.
        if (!room.joinAnswer) {
            LOG_WARNING() << "XMPP: room " << jid << " sent an error: " << errorText(presence.error());
            return;
        }
        QString kind;
        switch (presence.error().condition()) {
        case QXmppStanza::Error::NotAuthorized:
            // Not-authorized means a wrong password when one was given and a missing one
            // otherwise.
            kind = room.passwordGiven ? ChatsWords::Value::WrongPassword : ChatsWords::Value::PasswordRequired;
            break;
        case QXmppStanza::Error::RegistrationRequired: kind = ChatsWords::Value::MembersOnly; break;
        case QXmppStanza::Error::Forbidden: kind = ChatsWords::Value::Banned; break;
        case QXmppStanza::Error::ItemNotFound: kind = ChatsWords::Value::NotFound; break;
        default: break;
        }
        LOG_INFO() << "XMPP: room " << jid << " refused the join: " << (kind.isEmpty() ? QStringLiteral("other") : kind)
                   << ", " << errorText(presence.error());
        finishJoin(room, refused(kind, errorText(presence.error())));
        drop(jid);
        return;
    }
    // Presences with no nick name no occupant and are ignored from here on.
    if (nick.isEmpty())
        return;
    const QXmppMucItem item = presence.mucItem();
    // The occupant's real address, which the room may leave out; empty when not given.
    const QString realJid = QXmppUtils::jidToBareJid(item.jid()).toLower().left(MaxAddressLength);

    if (presence.type() == QXmppPresence::Unavailable) {
        // Status 301, 307, 321 or 322 counts as being sent away, and the event reason says so; 301
        // is logged as a ban.
        const bool dismissed = codes.contains(301) || codes.contains(307) || codes.contains(321) || codes.contains(322);
        const QString by = Text::plain(actorOf(element), MaxNickLength);
        // The user's own departure: during a join it refuses the join, before a join completes it
        // is ignored, a destroy drops the room, and being sent away drops it with a Self event.
        if (own && nick == room.nick) {
            if (room.joinAnswer) {
                finishJoin(room, refused(QString(), QStringLiteral("the room sent the user away while joining")));
                drop(jid);
                return;
            }
            if (!room.joined)
                return;
            if (isDestroyed(element)) {
                LOG_INFO() << "XMPP: room " << jid << " was destroyed while the user was in it";
                drop(jid);
                tell(ChatsWords::Event::RoomDestroyed, jid, QVariantMap());
                return;
            }
            if (dismissed) {
                LOG_INFO() << "XMPP: the user was " << (codes.contains(301) ? "banned from" : "dismissed from")
                           << " room " << jid << (by.isEmpty() ? QString() : QStringLiteral(" by ") + by);
                drop(jid);
                tell(ChatsWords::Event::OccupantLeft, jid,
                     {{ChatsWords::Field::Jid, m_Account},
                      {ChatsWords::Field::Nick, nick},
                      {ChatsWords::Field::Reason, ChatsWords::Value::Dismissed},
                      {ChatsWords::Field::By, by.isEmpty() ? jid : by},
                      {ChatsWords::Field::Self, true}});
            }
            // An own unavailable presence with none of these marks is ignored.
            return;
        }
        // Another occupant's record is removed; no event comes for an unknown nick or before the
        // join is complete.
        const QVariantMap record = room.occupants.take(nick);
        if (record.isEmpty() || !room.joined)
            return;
        QVariantMap left{
            {ChatsWords::Field::Jid, record.value(ChatsWords::Field::Jid)},
            {ChatsWords::Field::Nick, nick},
            {ChatsWords::Field::Reason, dismissed ? ChatsWords::Value::Dismissed : ChatsWords::Value::Left}};
        if (dismissed && !by.isEmpty())
            left.insert(ChatsWords::Field::By, by);
        tell(ChatsWords::Event::OccupantLeft, jid, left);
        return;
    }

    const int affiliation = affiliationOf(item.affiliation());
    const QString role = roleOf(item.role());
    const bool isSelf = own && nick == room.nick;
    // The recorded address is the account for the user, the real address when the room gave it,
    // and else the "room/nick" placeholder that SetAffiliation checks for.
    QVariantMap record{
        {ChatsWords::Field::Jid, isSelf ? m_Account : (realJid.isEmpty() ? jid + QLatin1Char('/') + nick : realJid)},
        {ChatsWords::Field::Nick, nick},
        {ChatsWords::Field::Affiliation, affiliation},
        {ChatsWords::Field::Role, role},
        {ChatsWords::Field::Muted, item.role() == QXmppMucItem::VisitorRole},
        {ChatsWords::Field::Talking, false}};
    // The user's first own presence completes the join through joined(); later own presences
    // report changes.
    if (isSelf) {
        record.insert(ChatsWords::Field::Self, true);
        room.ownAffiliation = affiliation;
        room.occupants.insert(nick, record);
        // Status 201 says the room was made by this join.
        if (codes.contains(201))
            room.created = true;
        if (!room.joined) {
            joined(room, affiliation);
            return;
        }
        tell(ChatsWords::Event::OccupantChanged, jid, record);
        return;
    }
    // Occupants seen before the join completes are stored without events and sent all together by
    // joined().
    room.occupants.insert(nick, record);
    if (room.joined)
        tell(ChatsWords::Event::OccupantChanged, jid, record);
}

// Marks the room joined; a room just made against an existingOnly join is refused and destroyed,
// else the occupants go out in one event and the join is answered, after the configuration form
// for a new room.
void XmppRooms::joined(Room& room, int affiliation)
{
    const QString jid = room.jid;
    room.joined = true;
    LOG_INFO() << "XMPP: in room " << jid << (room.created ? " (made now)" : "") << " with affiliation " << affiliation;
    if (room.created && room.existingOnly) {
        // Only an existing room was wanted: the one just made goes again.
        finishJoin(room, refused(ChatsWords::Value::NotFound, QStringLiteral("no room \"%1\"").arg(jid)));
        // The destroy goes out after the refusal, and its reply is ignored.
        RawIq iq(QXmppIq::Set, jid, [jid](QXmlStreamWriter* writer) {
            writer->writeStartElement(QStringLiteral("query"));
            writer->writeDefaultNamespace(MucOwnerNs);
            writer->writeEmptyElement(QStringLiteral("destroy"));
            writer->writeEndElement();
        });
        ask(iq, [](const QDomElement&) {});
        // The record goes now, without waiting for the destroy to be answered.
        drop(jid);
        return;
    }
    QVariantList occupants;
    for (const QVariantMap& record : qAsConst(room.occupants))
        occupants.append(record);
    tell(ChatsWords::Event::RoomOccupants, jid, {{ChatsWords::Field::Occupants, occupants}});
    QVariantMap data{{ChatsWords::Field::Room, jid},
                     {Backend::Keys::Session, sessionIdOf(jid)},
                     {ChatsWords::Field::Name, Text::plain(QXmppUtils::jidToUser(jid), MaxNameLength)},
                     {ChatsWords::Field::Owner, affiliation == ChatsWords::OwnerAffiliation ? m_Account : QString()},
                     {ChatsWords::Field::Owned, affiliation == ChatsWords::OwnerAffiliation},
                     {ChatsWords::Field::Created, room.created}};
    // A room that existed already is answered now with its details.
    if (!room.created) {
        finishJoin(room, ok(data));
        return;
    }
    // A room made by this join waits for its configuration: its form first.
    QXmppMucOwnerIq iq;
    iq.setType(QXmppIq::Get);
    iq.setTo(jid);
    // The join timer still runs until this answer, so a slow form reply ends in a timeout refusal
    // and this callback then finds no room.
    ask(iq, [this, jid, data](const QDomElement& element) {
        Room* waiting = roomOf(jid);
        if (!waiting)
            return;
        QVariantMap answer = data;
        if (element.attribute(QStringLiteral("type")) == QLatin1String("result")) {
            QXmppMucOwnerIq result;
            result.parse(element);
            answer.insert(ChatsWords::Field::Form, formToEnvelope(formFromXmpp(result.form())));
        } else {
            LOG_WARNING() << "XMPP: the new room " << jid << " sent no configuration form";
            // Without a form the answer says Created false, so the caller does not expect to
            // configure the room.
            answer.insert(ChatsWords::Field::Created, false);
        }
        finishJoin(*waiting, ok(answer));
    });
}

// Turns a groupchat message of a joined room into a subject, typing or message event.
void XmppRooms::onRoomMessage(Room& room, const QDomElement& element)
{
    QXmppMessage message;
    message.parse(element);
    const QString jid = room.jid;
    if (message.type() == QXmppMessage::Error) {
        LOG_WARNING() << "XMPP: room " << jid << " refused a message: " << errorText(message.error());
        return;
    }
    // Only groupchat messages of a completed join are used; private messages through the room are
    // left to others.
    if (message.type() != QXmppMessage::GroupChat || !room.joined)
        return;
    const QString nick = Text::plain(QXmppUtils::jidToResource(message.from()), MaxNickLength);
    const bool mine = nick == room.nick;
    const QDateTime stamp = message.stamp();
    // A subject with no body is a subject change, and an empty subject still counts because only a
    // null one is skipped.
    if (!message.subject().isNull() && message.body().isEmpty()) {
        tell(ChatsWords::Event::RoomSubject, jid,
             {{ChatsWords::Field::Subject,
               Text::plainLogged(message.subject(), MaxSubjectLength, "a room's subject", message.from())}});
        return;
    }
    if (message.body().isEmpty()) {
        // A bodyless message is reported only as another occupant's chat state.
        if (mine || nick.isEmpty() || message.state() == QXmppMessage::None)
            return;
        tell(ChatsWords::Event::RoomTyping, jid,
             {{Backend::Keys::From, jid + QLatin1Char('/') + nick},
              {ChatsWords::Field::Typing, message.state() == QXmppMessage::Composing}});
        return;
    }
    // The room sends our own messages back: the user has them already.
    if (mine && !stamp.isValid())
        return;
    // A delayed message keeps its original time; otherwise the time of arrival is used.
    const qint64 time = stamp.isValid() ? stamp.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    QString id = message.id().left(MaxIdLength);
    if (id.isEmpty())
        id = QStringLiteral("xmpp-room-%1-%2").arg(time).arg(++m_NextMessage);
    const QString from = nick.isEmpty() ? jid : jid + QLatin1Char('/') + nick;
    int cut = 0;
    QVariantMap data{
        {Backend::Keys::Id, id},
        {Backend::Keys::From, from},
        {Backend::Keys::Text, Text::plainLogged(message.body(), MaxTextLength, "a room message", from, &cut)},
        {Backend::Keys::Time, time},
        {Backend::Keys::Session, sessionIdOf(jid)},
        {Backend::Keys::Peer, jid}};
    if (!nick.isEmpty())
        data.insert(ChatsWords::Field::Nick, nick);
    // Cut holds how much plainLogged removed from the text, when anything was removed.
    if (cut > 0)
        data.insert(ChatsWords::Field::Cut, cut);
    tell(ChatsWords::Event::RoomMessage, jid, data);
}

// ---- forms ----------------------------------------------------------------

DataForm XmppRooms::formFromEnvelope(const QVariant& fields)
{
    // Builds a DataForm from envelope field maps, skipping fields without a key and keeping only
    // options given as two-item lists.
    DataForm form(DataForm::Form);
    for (const QVariant& item : fields.toList()) {
        const QVariantMap map = item.toMap();
        const QString key = map.value(ChatsWords::Field::Var).toString().left(MaxNameLength);
        if (key.isEmpty())
            continue;
        const QString typeName = map.value(ChatsWords::Field::Type).toString();
        DataForm::Field::Type type = DataForm::Field::TextSingleField;
        // An unknown type name becomes a hidden field, so its value is sent back as it came.
        if (!DataForm::Field::typeOfName(typeName, &type))
            type = DataForm::Field::HiddenField; // sent back as it came
        QList<QPair<QString, QString>> options;
        for (const QVariant& option : map.value(ChatsWords::Field::Options).toList()) {
            const QVariantList pair = option.toList();
            if (pair.size() == 2)
                options.append({pair.at(0).toString(), pair.at(1).toString()});
        }
        form.fields().append(DataForm::Field(type, key, map.value(ChatsWords::Field::Value),
                                             map.value(ChatsWords::Field::Label).toString(), options));
    }
    return form;
}

// Writes each field as a map with its type's name and options as two-item lists, the shape
// formFromEnvelope() reads back.
QVariantList XmppRooms::formToEnvelope(const DataForm& form)
{
    QVariantList fields;
    for (const DataForm::Field& field : form.fields()) {
        const QString type = DataForm::Field::typeName(field.type());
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

DataForm XmppRooms::formFromXmpp(const QXmppDataForm& form)
{
    // Types are cast by number, so DataForm's form and field types must keep QXmpp's numbering.
    DataForm out(DataForm::Type(int(form.type())));
    for (const QXmppDataForm::Field& field : form.fields()) {
        QList<QPair<QString, QString>> options;
        for (const auto& option : field.options())
            options.append({Text::plain(option.first, MaxNameLength), option.second.left(MaxNameLength)});
        QVariant value = field.value();
        // Only text values are made plain and cut; lists and other values pass as they are.
        if (value.type() == QVariant::String)
            value = Text::plain(value.toString(), MaxTextLength);
        out.fields().append(DataForm::Field(DataForm::Field::Type(int(field.type())), field.key().left(MaxNameLength),
                                            value, Text::plain(field.label(), MaxNameLength), options));
    }
    return out;
}

QXmppDataForm XmppRooms::formToXmpp(const DataForm& form)
{
    // The same numeric casts back into QXmpp's types, so both directions rely on that shared
    // numbering.
    QXmppDataForm out(QXmppDataForm::Type(int(form.type())));
    QList<QXmppDataForm::Field> fields;
    for (const DataForm::Field& field : form.fields()) {
        QXmppDataForm::Field converted(QXmppDataForm::Field::Type(int(field.type())));
        converted.setKey(field.key());
        converted.setLabel(field.label());
        QVariant value = field.value();
        // Lists of values travel as lists of texts.
        if (value.type() == QVariant::List)
            value = value.toStringList();
        converted.setValue(value);
        converted.setOptions(field.options());
        fields.append(converted);
    }
    out.setFields(fields);
    return out;
}

} // namespace Xmpp
} // namespace Vyx
