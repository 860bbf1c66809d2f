/*
 * Serves the chats area: chats between two parties and multi-user rooms, both kept as world
 * objects. A "chat" object belongs to one account and one peer and keeps recent messages. A "room"
 * object keeps settings, an occupants list of signed-in accounts, a roster of occupant jid to
 * nick, muted and talking, and affiliations that last across visits. handle dispatches by verb.
 * room handles join first, creating a room when needed, then verbs for any occupant, then
 * owner-only configuration, member and destroy verbs. send and typing reach a local account's
 * programs, go through a room nick as a private chat, or schedule a contact's scripted reply.
 * scriptOccupant drives roster-only occupants for scripts.
 */
#include "ChatsArea.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QPointer>
#include <Vyx/Backend/Vocabulary/Chats.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Service {

namespace {

const QString Chats = ChatsWords::Area;
const QString KeyTo = ChatsWords::Field::To;
const QString KeyTyping = ChatsWords::Field::Typing;

} // namespace

namespace {
const QString KeyJid = ChatsWords::Field::Jid;
const QString KeyName = ChatsWords::Field::Name;
const QString KeyDescription = QStringLiteral("description");
const QString KeyPassword = ChatsWords::Field::Password;
const QString KeyMembersOnly = QStringLiteral("membersOnly");
const QString KeyPersistent = QStringLiteral("persistent");
const QString KeyMaxUsers = QStringLiteral("maxUsers");
const QString KeyHistory = QStringLiteral("historyFetch");
const QString KeyMembers = ChatsWords::Field::Members;
const QString KeyBanned = ChatsWords::Value::Banned;
const QString KeyOccupants = QStringLiteral("occupants");
const QString KeyError = ChatsWords::Field::Error;
const QString FormType = QStringLiteral("http://jabber.org/protocol/muc#roomconfig");
// Caps room names, room passwords and the personal room's title.
constexpr int MaxNameLength = 200;

// The error kind goes into the data under the error field, next to the text in reply.error.
Backend::Reply refused(const Backend::Request& request, const QString& kind, const QString& text)
{
    Backend::Reply reply;
    reply.id = request.id;
    reply.error = text;
    reply.data.insert(KeyError, kind);
    return reply;
}

QString account(const Connection* connection)
{
    return connection->accountName().toLower();
}

// Every field carries an options key, an empty list unless choices are given.
QVariantMap field(const QString& var, const QString& type, const QString& label, const QVariant& value,
                  const QVariantList& options = QVariantList())
{
    return {{ChatsWords::Field::Var, var},
            {ChatsWords::Field::Type, type},
            {ChatsWords::Field::Label, label},
            {ChatsWords::Field::Value, value},
            {ChatsWords::Field::Options, options}};
}

// Occupants: the room's roster (occupant jid -> {nick, muted, talking}) and
// the affiliations it keeps across visits (jid -> 2 to 6).
const QString KeyRoster = QStringLiteral("roster");
const QString KeyAffiliations = QStringLiteral("affiliations");
// A room's address (at most 1024), the slash and a nick.
constexpr int MaxOccupantJidLength = 1024 + 1 + ChatsArea::MaxNickLength;
// The most accounts one invitation names.
constexpr int MaxInvited = 50;

// The room owner's account is always the owner affiliation, whatever is stored. Any other jid
// without a stored number counts as a member, which includes strangers and scripted occupants
// given no affiliation.
int affiliationOf(const WorldObject& room, const QString& jid)
{
    if (jid == room.account)
        return ChatsWords::OwnerAffiliation;
    const QVariant kept = room.data.value(KeyAffiliations).toMap().value(jid);
    return kept.isValid() ? kept.toInt() : ChatsWords::MemberAffiliation;
}

// Affiliations below 4 get no role at all. Otherwise a muted occupant is a visitor, administrators
// and above are moderators, and the rest are participants.
QString roleOf(int affiliation, bool muted)
{
    if (affiliation < 4)
        return ChatsWords::Value::NoRole;
    if (muted)
        return ChatsWords::Value::Visitor;
    return affiliation >= ChatsWords::AdminAffiliation ? ChatsWords::Value::Moderator : ChatsWords::Value::Participant;
}

// Empty when the jid has no roster entry, and callers use that as "not in the room". Affiliation
// and role are worked out on each call rather than stored in the roster.
QVariantMap occupantRecord(const WorldObject& room, const QString& jid)
{
    const QVariantMap entry = room.data.value(KeyRoster).toMap().value(jid).toMap();
    if (entry.isEmpty())
        return {};
    const int affiliation = affiliationOf(room, jid);
    const bool muted = entry.value(ChatsWords::Field::Muted).toBool();
    return {{ChatsWords::Field::Jid, jid},
            {ChatsWords::Field::Nick, entry.value(ChatsWords::Field::Nick)},
            {ChatsWords::Field::Affiliation, affiliation},
            {ChatsWords::Field::Role, roleOf(affiliation, muted)},
            {ChatsWords::Field::Muted, muted},
            {ChatsWords::Field::Talking, entry.value(ChatsWords::Field::Talking).toBool()}};
}

// An empty entry removes the jid. The roster is read, changed and written back because data holds
// maps as values.
void setRosterEntry(WorldObject& room, const QString& jid, const QVariantMap& entry)
{
    QVariantMap roster = room.data.value(KeyRoster).toMap();
    if (entry.isEmpty())
        roster.remove(jid);
    else
        roster.insert(jid, entry);
    room.data.insert(KeyRoster, roster);
}

// Tells every account in the room (but `except`) an occupant event.
void tellRoom(Service* svc, const WorldObject& room, const QString& kind, const QVariantMap& data,
              const QString& except = QString())
{
    // Recipients come from the occupants list (accounts), not the roster, so scripted roster-only
    // occupants receive nothing. The occupant the record is about gets a copy with Self set.
    const QString jid = room.data.value(KeyJid).toString();
    for (const QString& occupant : room.data.value(KeyOccupants).toStringList()) {
        if (occupant == except)
            continue;
        QVariantMap told = data;
        if (data.value(ChatsWords::Field::Jid).toString() == occupant)
            told.insert(ChatsWords::Field::Self, true);
        for (Connection* connection : svc->openConnections(occupant))
            connection->send(Backend::Event{Chats, kind, jid, told});
    }
}

// An occupant jid as the room keeps it: the bare part in lower case, a
// scripted occupant's nick after the slash as written.
QString occupantJid(const QVariant& value)
{
    // A non-string value, or text longer than MaxOccupantJidLength, gives an empty result, which
    // callers treat as invalid.
    if (value.type() != QVariant::String)
        return QString();
    const QString text = value.toString();
    if (text.size() > MaxOccupantJidLength)
        return QString();
    // The nick is kept as written, blanks and all.
    const int slash = text.indexOf(QLatin1Char('/'));
    // For example, " Room@Host/Ann " becomes "room@host/Ann ": the bare part is trimmed and
    // lower-cased, and the nick part keeps its trailing blank.
    const QString bare = (slash < 0 ? text : text.left(slash)).trimmed().toLower();
    // "/Ann" has an empty bare part and gives an empty result.
    return bare.isEmpty() ? QString() : slash < 0 ? bare : bare + text.mid(slash);
}
} // namespace

ChatsArea::ChatsArea(Service* service)
    : AreaHandler(service)
{
    // The demo rooms: an open one (alice's), one with a password (bob's),
    // a members-only one (carol's, for carol and bob) and one that has
    // banned alice (bob's).
    const QString domain = conferenceDomain();
    // Each demo room is made active at once, so it is listed without being configured.
    createRoom(service, QStringLiteral("lobby@") + domain, QStringLiteral("alice@demo.tavo"),
               {{KeyName, QStringLiteral("Lobby")}, {KeyDescription, QStringLiteral("Everyone's room")}});
    createRoom(service, QStringLiteral("secret@") + domain, QStringLiteral("bob@demo.tavo"),
               {{KeyName, QStringLiteral("Secret")}, {KeyPassword, QStringLiteral("sesame")}});
    createRoom(service, QStringLiteral("board@") + domain, QStringLiteral("carol@demo.tavo"),
               {{KeyName, QStringLiteral("Board")},
                {KeyMembersOnly, true},
                {KeyMembers, QStringList{QStringLiteral("carol@demo.tavo"), QStringLiteral("bob@demo.tavo")}}});
    createRoom(service, QStringLiteral("quiet@") + domain, QStringLiteral("bob@demo.tavo"),
               {{KeyName, QStringLiteral("Quiet")}, {KeyBanned, QStringList{QStringLiteral("alice@demo.tavo")}}});
}

QString ChatsArea::createRoom(Service* service, const QString& jid, const QString& owner, const QVariantMap& settings)
{
    // The defaults come first and settings override them. Keys that are not among the defaults,
    // such as the banned list, are added as they are. The jid is stored in lower case and only the
    // owner is a member, while the default name keeps the jid's original case.
    WorldObject& room = service->world().createObject(QStringLiteral("room"), owner);
    room.state = QStringLiteral("active");
    room.data = {{KeyJid, jid.toLower()},     {KeyName, jid.section(QLatin1Char('@'), 0, 0)},
                 {KeyDescription, QString()}, {KeyPassword, QString()},
                 {KeyMembersOnly, false},     {KeyPersistent, true},
                 {KeyMaxUsers, 30},           {KeyMembers, QStringList{owner.toLower()}},
                 {KeyBanned, QStringList()},  {KeyOccupants, QStringList()}};
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        room.data.insert(it.key(), it.value());
    return room.id;
}

// Goes to every open connection, not only members, and carries no data, so clients fetch their
// lists again.
void ChatsArea::announceRoomsChanged(Service* service)
{
    for (Connection* connection : service->openConnections())
        connection->send(Backend::Event{Chats, ChatsWords::Event::RoomsChanged, QString(), QVariantMap()});
}

// The account's personal room comes first when the account has room data. World rooms still in
// "creating" state stay hidden until configured. Members-only rooms are shown only to their owner
// and members. A world room with the personal room's address is skipped so that it is not listed
// twice.
QVariantList ChatsArea::roomsFor(Service* service, const QString& accountName)
{
    const QString me = accountName.toLower();
    QVariantList rooms;
    QString mine;
    if (const Account* data = service->data().findAccount(me)) {
        if (!data->myRoom.isEmpty()) {
            mine = myRoomAddress(service, me);
            QString title = data->myRoom.value(QStringLiteral("title")).toString();
            // An empty or overlong title falls back to a fixed one rather than being cut.
            if (title.isEmpty() || title.size() > MaxNameLength)
                title = QStringLiteral("My Room");
            rooms.append(QVariantMap{{KeyJid, mine},
                                     {KeyName, title},
                                     {ChatsWords::Field::Owner, me},
                                     {ChatsWords::Field::Public, false},
                                     {ChatsWords::Field::Mine, true}});
        }
    }
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind != QLatin1String("room") || object.state == QLatin1String("creating"))
            continue;
        const QString jid = object.data.value(KeyJid).toString();
        if (jid.isEmpty() || jid == mine)
            continue;
        const bool open = !object.data.value(KeyMembersOnly).toBool();
        if (!open && object.account != me && !object.data.value(KeyMembers).toStringList().contains(me))
            continue;
        rooms.append(QVariantMap{{KeyJid, jid},
                                 {KeyName, object.data.value(KeyName).toString().left(MaxNameLength)},
                                 {ChatsWords::Field::Owner, object.account},
                                 {ChatsWords::Field::Public, open},
                                 {ChatsWords::Field::Mine, false}});
    }
    return rooms;
}

// Empty when the account is unknown or has no personal room data.
QString ChatsArea::myRoomAddress(Service* service, const QString& account)
{
    const QString me = account.toLower();
    const Account* data = service->data().findAccount(me);
    if (!data || data->myRoom.isEmpty())
        return QString();
    // The personal room's address is the room data's key 58 when it has
    // one, else the one its vCard names.
    QString mine = data->myRoom.value(QStringLiteral("58")).toString().trimmed().toLower();
    // A value without '@' is not used. The fallback for an account "x@host" is "myroom-x@"
    // followed by the conference domain.
    if (mine.isEmpty() || !mine.contains(QLatin1Char('@')))
        mine = QStringLiteral("myroom-") + me.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') + conferenceDomain();
    return mine;
}

// Matches the stored lower-case jid against the trimmed, lower-cased argument. The loop only sees
// const objects, so the match is looked up again by id to return a pointer that can be changed.
WorldObject* ChatsArea::findRoom(Service* service, const QString& jid)
{
    const QString wanted = jid.trimmed().toLower();
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind == QLatin1String("room") && object.data.value(KeyJid).toString() == wanted)
            return service->world().object(object.id);
    }
    return nullptr;
}

// Values come from the room's data where it keeps them. Password protection is shown as set
// whenever the password is not empty. Public, language, whois and theme are fixed.
QVariantList ChatsArea::roomForm(const WorldObject& room)
{
    const QVariantMap& d = room.data;
    QVariantList sizes;
    // Each choice is a [label, value] pair; label and value are the same text here.
    for (const char* size : {"10", "20", "30", "50", "100"})
        sizes.append(QVariant(QVariantList{QString::fromLatin1(size), QString::fromLatin1(size)}));
    return {field(QStringLiteral("FORM_TYPE"), ChatsWords::Value::Hidden, QString(), FormType),
            field(QStringLiteral("muc#roomconfig_roomname"), ChatsWords::Value::TextSingle, QStringLiteral("Room name"),
                  d.value(KeyName)),
            field(QStringLiteral("muc#roomconfig_roomdesc"), ChatsWords::Value::TextSingle,
                  QStringLiteral("Description"), d.value(KeyDescription)),
            field(QStringLiteral("muc#roomconfig_persistentroom"), ChatsWords::Value::Boolean,
                  QStringLiteral("Make room persistent"), d.value(KeyPersistent).toBool()),
            field(QStringLiteral("muc#roomconfig_membersonly"), ChatsWords::Value::Boolean,
                  QStringLiteral("Make room members-only"), d.value(KeyMembersOnly).toBool()),
            field(QStringLiteral("muc#roomconfig_passwordprotectedroom"), ChatsWords::Value::Boolean,
                  QStringLiteral("Password required to enter"), !d.value(KeyPassword).toString().isEmpty()),
            field(QStringLiteral("muc#roomconfig_roomsecret"), ChatsWords::Value::TextPrivate,
                  QStringLiteral("Password"), d.value(KeyPassword)),
            field(QStringLiteral("muc#roomconfig_maxusers"), ChatsWords::Value::ListSingle,
                  QStringLiteral("Maximum number of occupants"), QString::number(d.value(KeyMaxUsers).toInt()), sizes),
            field(QStringLiteral("muc#roomconfig_publicroom"), ChatsWords::Value::Boolean,
                  QStringLiteral("Make room publicly searchable"), true),
            field(QStringLiteral("muc#maxhistoryfetch"), ChatsWords::Value::TextSingle,
                  QStringLiteral("Maximum number of history messages returned by room"),
                  QString::number(d.value(KeyHistory, 0).toInt())),
            field(QStringLiteral("muc#roomconfig_lang"), ChatsWords::Value::Fixed, QString(),
                  QStringLiteral("Natural language for room discussions: en")),
            field(QStringLiteral("muc#roomconfig_roomowners"), ChatsWords::Value::JidMulti,
                  QStringLiteral("Room owners"), QStringList{room.account}),
            field(QStringLiteral("muc#roomconfig_pubsub"), ChatsWords::Value::JidSingle,
                  QStringLiteral("Node for publish-subscribe"), QString()),
            field(QStringLiteral("muc#roomconfig_whois"), ChatsWords::Value::ListMulti,
                  QStringLiteral("Who may discover real addresses"), QStringList{QStringLiteral("moderators")},
                  QVariantList{QVariant(QVariantList{QStringLiteral("Moderators"), QStringLiteral("moderators")}),
                               QVariant(QVariantList{QStringLiteral("Anyone"), QStringLiteral("anyone")})}),
            field(QStringLiteral("muc#roomconfig_roomdesc_long"), ChatsWords::Value::TextMulti,
                  QStringLiteral("Long description"), QStringList{d.value(KeyDescription).toString()}),
            // A field of a type no form standard names: clients send it back unchanged.
            field(QStringLiteral("x-demo#roomtheme"), QStringLiteral("x-demo-theme"), QStringLiteral("Room theme"),
                  QStringLiteral("blue"))};
}

// The account is lower-cased, but the peer must match exactly, case included. Returns an empty id
// when there is no chat.
QString ChatsArea::findChat(Service* service, const QString& account, const QString& peer)
{
    const QString owner = account.toLower();
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind == QLatin1String("chat") && object.account == owner
            && object.data.value(Backend::Keys::Peer).toString() == peer)
            return object.id;
    }
    return QString();
}

// A new chat gets the session CallsArea::sessionFor gives for the same account and peer, so a chat
// and a call with that peer share a session.
QString ChatsArea::chatFor(Service* service, const QString& account, const QString& peer)
{
    const QString found = findChat(service, account, peer);
    if (!found.isEmpty())
        return found;
    const QString session = CallsArea::sessionFor(service, account, peer);
    WorldObject& chat = service->world().createObject(QStringLiteral("chat"), account);
    chat.data = {{QStringLiteral("with"), peer}, {Backend::Keys::Peer, peer}, {Backend::Keys::Session, session}};
    return chat.id;
}

namespace {

// The world keeps the chat's messages for its own account only.
void keepMessage(Service* service, const QString& chatId, const QString& from, const QString& text,
                 const QString& messageId, qint64 time)
{
    // Appends and then drops the oldest until at most MaxKeptMessages remain: with the cap
    // reached, each new message pushes out the first.
    WorldObject* chat = service->world().object(chatId);
    if (!chat)
        return;
    QVariantList messages = chat->data.value(ChatsWords::Field::Messages).toList();
    messages.append(QVariantMap{{Backend::Keys::Id, messageId},
                                {Backend::Keys::From, from},
                                {Backend::Keys::Text, text},
                                {Backend::Keys::Time, time}});
    while (messages.size() > ChatsArea::MaxKeptMessages)
        messages.removeFirst();
    chat->data.insert(ChatsWords::Field::Messages, messages);
}

} // namespace

QVariantList ChatsArea::messagesOf(Service* service, const QString& chatId)
{
    const WorldObject* chat = service->world().object(chatId);
    return chat && chat->kind == QLatin1String("chat") ? chat->data.value(ChatsWords::Field::Messages).toList()
                                                       : QVariantList();
}

// Creates the receiving account's chat if needed. An empty messageId gets a new id and a negative
// time means now. The event is sent first, then the message is kept, added to the history as
// incoming, and the world is notified.
QString ChatsArea::deliver(Service* service, Connection* connection, const QString& from, const QString& text,
                           const QString& messageId, qint64 time)
{
    const QString id = chatFor(service, connection->accountName(), from);
    // chatFor has just returned an existing or newly created chat, so the lookup finds it.
    const WorldObject* chat = service->world().object(id);
    const QString message = messageId.isEmpty() ? service->world().newId(QStringLiteral("message")) : messageId;
    const qint64 when = time < 0 ? service->wallTime() : time;
    connection->send(Backend::Event{Chats, ChatsWords::Event::Message, id,
                                    withSession(*chat, {{Backend::Keys::Id, message},
                                                        {Backend::Keys::From, from},
                                                        {Backend::Keys::Text, text},
                                                        {Backend::Keys::Time, when}})});
    keepMessage(service, id, from, text, message, when);
    HistoryArea::chatMessage(service, connection->accountName(), id, from, text, true);
    service->notifyWorldChanged();
    return id;
}

// Creates the sender's chat and keeps the message under the sender's address before routing. The
// routes are: private through a room, to a local signed-in account, or to a contact's scripted
// reply. The reply gives the chat, session, message id and time in every case.
Backend::Reply ChatsArea::send(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString to = request.arguments.value(KeyTo).toString().trimmed();
    const QString text = request.arguments.value(Backend::Keys::Text).toString();
    if (to.isEmpty() || text.isEmpty())
        return error(request, QStringLiteral("a chat message needs an address and a text"));
    if (text.size() > MaxTextLength)
        return error(request, QStringLiteral("a chat message may have at most %1 characters").arg(MaxTextLength));
    const QString id = chatFor(svc, from->accountName(), to);
    HistoryArea::chatMessage(svc, from->accountName(), id, to, text, false);
    const QString session = svc->world().object(id)->data.value(Backend::Keys::Session).toString();
    const QString messageId = svc->world().newId(QStringLiteral("message"));
    const qint64 time = svc->wallTime();
    keepMessage(svc, id, CallsArea::addressOf(from->accountName()), text, messageId, time);
    QString privateSender;
    // throughRoom sets privateSender only when `to` is a room/nick address of a room the sender
    // occupies with a nick.
    const QString privateCallee = throughRoom(svc, from->accountName(), to, &privateSender);
    if (!privateSender.isEmpty()) {
        // A private chat through a room: the occupant's programs read it
        // from the sender's own place in the room (a scripted occupant or
        // a nick nobody has reads nothing).
        if (!privateCallee.isEmpty() && privateCallee != from->accountName().toLower()) {
            for (Connection* connection : svc->openConnections(privateCallee))
                deliver(svc, connection, privateSender, text, messageId, time);
        }
        return ok(request, {{ChatsWords::Field::Chat, id},
                            {Backend::Keys::Session, session},
                            {Backend::Keys::Id, messageId},
                            {Backend::Keys::Time, time}});
    }
    const QString callee = CallsArea::accountOf(to);
    const QList<Connection*> theirs = svc->openConnections(callee);
    // A message to oneself, or to an account with no open program, falls to the scripted reply
    // below.
    if (!theirs.isEmpty() && callee != from->accountName().toLower()) {
        // An account signed in here reads it in its own chat, with the same
        // id and time.
        const QString sender = CallsArea::addressOf(from->accountName());
        for (Connection* connection : theirs)
            deliver(svc, connection, sender, text, messageId, time);
    } else {
        const Contact* party = svc->world().data().findContactByAddress(to);
        if (party && !party->profile.chatReply.isEmpty()) {
            // The QPointer becomes null if the connection is destroyed before the delay ends, and
            // isOpen skips a closed one, so a late reply goes nowhere.
            QPointer<Connection> connection(from);
            const QString reply = party->profile.chatReply;
            // The reply arrives from `to` as written, after the contact's delay, through deliver.
            svc->scheduler()->post(party->profile.chatReplyAfterMs, from, [svc, connection, to, reply] {
                if (connection && connection->isOpen())
                    deliver(svc, connection, to, reply);
            });
        }
    }
    return ok(request, {{ChatsWords::Field::Chat, id},
                        {Backend::Keys::Session, session},
                        {Backend::Keys::Id, messageId},
                        {Backend::Keys::Time, time}});
}

Backend::Reply ChatsArea::typing(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString to = request.arguments.value(KeyTo).toString().trimmed();
    if (to.isEmpty())
        return error(request, QStringLiteral("a typing notice needs an address"));
    const bool typing = request.arguments.value(KeyTyping).toBool();
    QString privateSender;
    const QString privateCallee = throughRoom(svc, from->accountName(), to, &privateSender);
    // For a private chat through a room, the callee is the occupant's account and the sender is
    // the room/nick address.
    const QString callee = privateSender.isEmpty() ? CallsArea::accountOf(to) : privateCallee;
    // Typing to nobody or to oneself is answered as done without sending anything.
    if (callee.isEmpty() || callee == from->accountName().toLower())
        return ok(request);
    const QString sender = privateSender.isEmpty() ? CallsArea::addressOf(from->accountName()) : privateSender;
    // Only a party that has the chat hears it: typing opens no chat.
    const QString chatId = findChat(svc, callee, sender);
    const WorldObject* chat = chatId.isEmpty() ? nullptr : svc->world().object(chatId);
    if (chat) {
        for (Connection* connection : svc->openConnections(callee))
            connection->send(Backend::Event{Chats, ChatsWords::Event::Typing, chatId,
                                            withSession(*chat, {{Backend::Keys::From, sender}, {KeyTyping, typing}})});
    }
    return ok(request);
}

// Finds a contact under "sip:" plus the jid, or an account of that jid. Confchat carries the
// base64 of the UTF-8 form of "myroom-" plus the local part at the conference domain. This address
// is built here directly and does not go through myRoomAddress.
Backend::Reply ChatsArea::vcard(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    const QString jid = request.target.trimmed().toLower();
    const Contact* contact = service()->world().data().findContactByAddress(QStringLiteral("sip:") + jid);
    const bool isAccount = service()->world().data().findAccount(jid) != nullptr;
    if (!contact && !isAccount)
        return refused(request, ChatsWords::Value::NotFound, QStringLiteral("no vCard for \"%1\"").arg(jid.left(200)));
    const QString room
        = QStringLiteral("myroom-") + jid.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') + conferenceDomain();
    return ok(request, {{KeyJid, jid},
                        {KeyName, contact ? contact->name : jid},
                        {ChatsWords::Field::Confchat, QString::fromLatin1(room.toUtf8().toBase64())}});
}

Backend::Reply ChatsArea::room(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString me = account(from);
    const QString jid = request.target.trimmed().toLower();
    // A room address needs an '@' and at most 1024 characters; anything else is NotFound, the same
    // as an unknown room.
    if (jid.isEmpty() || !jid.contains(QLatin1Char('@')) || jid.size() > 1024)
        return refused(request, ChatsWords::Value::NotFound, QStringLiteral("not a room address"));
    WorldObject* room = findRoom(svc, jid);
    const QString& verb = request.verb;

    if (verb == ChatsWords::Verb::Join) {
        bool created = false;
        // With Existing set, joining an unknown room fails instead of creating one.
        if (!room && request.arguments.value(ChatsWords::Field::Existing).toBool())
            return refused(request, ChatsWords::Value::NotFound, QStringLiteral("no room \"%1\"").arg(jid.left(200)));
        // The joiner of a new room becomes its owner. The "creating" state keeps the room out of
        // lists until Configure makes it active.
        if (!room) {
            createRoom(svc, jid, me, {{KeyName, jid.section(QLatin1Char('@'), 0, 0)}});
            room = findRoom(svc, jid);
            room->state = QStringLiteral("creating");
            created = true;
        }
        // The owner passes the members-only and password checks but not the banned list. The
        // checks run in order: banned, members-only, then password.
        const bool owner = room->account == me;
        const QString password = request.arguments.value(KeyPassword).toString();
        if (room->data.value(KeyBanned).toStringList().contains(me))
            return refused(request, ChatsWords::Value::Banned, QStringLiteral("banned from the room"));
        if (room->data.value(KeyMembersOnly).toBool() && !owner
            && !room->data.value(KeyMembers).toStringList().contains(me))
            return refused(request, ChatsWords::Value::MembersOnly, QStringLiteral("the room is for members only"));
        const QString secret = room->data.value(KeyPassword).toString();
        if (!secret.isEmpty() && !owner) {
            // A missing password and a wrong one get different kinds, so a client can ask the user
            // for a password before trying again.
            if (password.isEmpty())
                return refused(request, ChatsWords::Value::PasswordRequired,
                               QStringLiteral("the room needs a password"));
            if (password != secret)
                return refused(request, ChatsWords::Value::WrongPassword, QStringLiteral("wrong password"));
        }
        // Joining twice leaves the account listed once.
        QStringList occupants = room->data.value(KeyOccupants).toStringList();
        if (!occupants.contains(me))
            occupants.append(me);
        room->data.insert(KeyOccupants, occupants);
        // Whoever enters with a member's affiliation is listed as a member
        // (the list the owner removes members from).
        QStringList members = room->data.value(KeyMembers).toStringList();
        // An account without a stored affiliation counts as a member, so it is added to the
        // members list on entry, in open rooms too.
        if (!members.contains(me) && affiliationOf(*room, me) >= ChatsWords::MemberAffiliation) {
            members.append(me);
            room->data.insert(KeyMembers, members);
        }
        // A new entry gets the account's local part as nick, so "x@host" shows as "x". An entry
        // already there from an earlier join is kept.
        if (occupantRecord(*room, me).isEmpty())
            setRosterEntry(*room, me, {{ChatsWords::Field::Nick, me.section(QLatin1Char('@'), 0, 0)}});
        // The others hear of the newcomer. The newcomer is left out here and instead gets the full
        // list below, with its own record marked Self.
        tellRoom(svc, *room, ChatsWords::Event::OccupantChanged, occupantRecord(*room, me), me);
        QVariantList listed = occupantsOf(svc, jid);
        for (QVariant& item : listed) {
            QVariantMap record = item.toMap();
            if (record.value(ChatsWords::Field::Jid).toString() == me) {
                record.insert(ChatsWords::Field::Self, true);
                item = record;
            }
        }
        from->send(
            Backend::Event{Chats, ChatsWords::Event::RoomOccupants, jid, {{ChatsWords::Field::Occupants, listed}}});
        const QString session = CallsArea::sessionFor(svc, me, jid);
        QVariantMap data{{ChatsWords::Field::Room, jid},
                         {Backend::Keys::Session, session},
                         {KeyName, room->data.value(KeyName)},
                         {ChatsWords::Field::Owner, room->account},
                         {ChatsWords::Field::Owned, room->account == me},
                         {ChatsWords::Field::Created, created}};
        // Only a newly created room comes with its form, so the creator can configure it before it
        // is listed.
        if (created)
            data.insert(ChatsWords::Field::Form, roomForm(*room));
        svc->notifyWorldChanged();
        return ok(request, data);
    }
    // Every verb other than join needs the room to exist.
    if (!room)
        return refused(request, ChatsWords::Value::NotFound, QStringLiteral("no room \"%1\"").arg(jid.left(200)));
    const bool owner = room->account == me;
    QStringList occupants = room->data.value(KeyOccupants).toStringList();

    // Leaving a room one is not in is still answered as done. Since the leaver is removed from the
    // occupants first, only those who stay hear the event, and only when the leaver had a roster
    // entry.
    if (verb == ChatsWords::Verb::Leave) {
        const QVariantMap record = occupantRecord(*room, me);
        occupants.removeAll(me);
        room->data.insert(KeyOccupants, occupants);
        setRosterEntry(*room, me, {});
        if (!record.isEmpty())
            tellRoom(svc, *room, ChatsWords::Event::OccupantLeft,
                     {{ChatsWords::Field::Jid, me},
                      {ChatsWords::Field::Nick, record.value(ChatsWords::Field::Nick)},
                      {ChatsWords::Field::Reason, ChatsWords::Value::Left}});
        return ok(request);
    }
    // These two are allowed by affiliation, not ownership; occupantVerb makes the checks.
    if (verb == ChatsWords::Verb::Kick || verb == ChatsWords::Verb::SetAffiliation)
        return occupantVerb(from, request, room);
    if (verb == ChatsWords::Verb::PrivateChat)
        return privateChat(from, request, *room);
    if (verb == ChatsWords::Verb::Invite) {
        if (!occupants.contains(me))
            return refused(request, ChatsWords::Value::NotInRoom, QStringLiteral("not in the room"));
        const QVariantList jids = request.arguments.value(ChatsWords::Field::Jids).toList();
        // For example, ["A@h", "a@h", own address] names one invitee "a@h". Invited counts the
        // invitees with at least one open program, each counted once however many programs they
        // have.
        if (jids.isEmpty() || jids.size() > MaxInvited)
            return error(request, QStringLiteral("invite takes 1 to %1 addresses").arg(MaxInvited));
        int invited = 0;
        QStringList seen;
        for (const QVariant& value : jids) {
            const QString invitee = value.toString().trimmed().toLower();
            // Blank, overlong, self and repeated addresses are skipped silently rather than
            // refused.
            if (invitee.isEmpty() || invitee.size() > MaxOccupantJidLength || invitee == me || seen.contains(invitee))
                continue;
            seen.append(invitee);
            const QList<Connection*> connections = svc->openConnections(invitee);
            for (Connection* connection : connections)
                connection->send(Backend::Event{Chats, ChatsWords::Event::EnterRoom, jid, QVariantMap()});
            if (!connections.isEmpty())
                ++invited;
        }
        return ok(request, {{ChatsWords::Field::Invited, invited}});
    }
    if (verb == ChatsWords::Verb::RoomSend) {
        const QString text = request.arguments.value(Backend::Keys::Text).toString();
        if (!occupants.contains(me))
            return refused(request, ChatsWords::Value::NotInRoom, QStringLiteral("not in the room"));
        if (text.isEmpty() || text.size() > MaxTextLength)
            return error(request,
                         QStringLiteral("a room message needs a text of at most %1 characters").arg(MaxTextLength));
        const QString id = svc->world().newId(QStringLiteral("message"));
        const qint64 time = svc->wallTime();
        // The sender appears as room/local part of the account, not as its roster nick.
        const QString nick = jid + QLatin1Char('/') + me.section(QLatin1Char('@'), 0, 0);
        for (const QString& occupant : qAsConst(occupants)) {
            if (occupant == me)
                continue;
            // Each recipient gets the session that CallsArea::sessionFor gives for its own account
            // and the room. The sender is told only the id and time.
            const QString session = CallsArea::sessionFor(svc, occupant, jid);
            for (Connection* connection : svc->openConnections(occupant))
                connection->send(Backend::Event{Chats,
                                                ChatsWords::Event::RoomMessage,
                                                jid,
                                                {{Backend::Keys::Id, id},
                                                 {Backend::Keys::From, nick},
                                                 {Backend::Keys::Text, text},
                                                 {Backend::Keys::Time, time},
                                                 {Backend::Keys::Session, session},
                                                 {Backend::Keys::Peer, jid}}});
        }
        return ok(request, {{Backend::Keys::Id, id}, {Backend::Keys::Time, time}});
    }
    if (verb == ChatsWords::Verb::Typing) {
        // Typing in a room goes to the other occupants in the same room/local-part form; the
        // sender is not checked against the occupants.
        const QString nick = jid + QLatin1Char('/') + me.section(QLatin1Char('@'), 0, 0);
        for (const QString& occupant : qAsConst(occupants)) {
            if (occupant == me)
                continue;
            for (Connection* connection : svc->openConnections(occupant))
                connection->send(Backend::Event{
                    Chats,
                    ChatsWords::Event::RoomTyping,
                    jid,
                    {{Backend::Keys::From, nick}, {KeyTyping, request.arguments.value(KeyTyping).toBool()}}});
        }
        return ok(request);
    }
    // Every verb from here on is for the owner only.
    if (!owner)
        return refused(request, ChatsWords::Value::Forbidden, QStringLiteral("only the room's owner may do that"));
    if (verb == ChatsWords::Verb::GetConfig)
        return ok(request, {{ChatsWords::Field::Form, roomForm(*room)}});
    if (verb == ChatsWords::Verb::Configure) {
        // Fields this loop does not know are ignored. Numbers arrive as text, and a value that
        // does not parse or is out of range leaves the old one: maxusers "0" or "abc" keeps the
        // current limit, "50" stores 50.
        for (const QVariant& item : request.arguments.value(ChatsWords::Field::Form).toList()) {
            const QVariantMap f = item.toMap();
            const QString var = f.value(ChatsWords::Field::Var).toString();
            const QVariant value = f.value(ChatsWords::Field::Value);
            if (var == QLatin1String("muc#roomconfig_roomname"))
                room->data.insert(KeyName, value.toString().left(MaxNameLength));
            else if (var == QLatin1String("muc#roomconfig_roomdesc"))
                room->data.insert(KeyDescription, value.toString().left(MaxTextLength));
            else if (var == QLatin1String("muc#roomconfig_persistentroom"))
                room->data.insert(KeyPersistent, value.toBool());
            else if (var == QLatin1String("muc#roomconfig_membersonly"))
                room->data.insert(KeyMembersOnly, value.toBool());
            else if (var == QLatin1String("muc#maxhistoryfetch")) {
                bool number = false;
                const int history = value.toString().toInt(&number);
                if (number && history >= 0 && history <= 1000)
                    room->data.insert(KeyHistory, history);
            } else if (var == QLatin1String("muc#roomconfig_roomsecret"))
                room->data.insert(KeyPassword, value.toString().left(MaxNameLength));
            else if (var == QLatin1String("muc#roomconfig_maxusers")) {
                bool number = false;
                const int users = value.toString().toInt(&number);
                if (number && users > 0 && users <= 1000)
                    room->data.insert(KeyMaxUsers, users);
            }
        }
        // A room without the password flag has no password.
        for (const QVariant& item : request.arguments.value(ChatsWords::Field::Form).toList()) {
            const QVariantMap f = item.toMap();
            if (f.value(ChatsWords::Field::Var).toString() == QLatin1String("muc#roomconfig_passwordprotectedroom")
                && !f.value(ChatsWords::Field::Value).toBool())
                room->data.insert(KeyPassword, QString());
        }
        // Configuring makes a new room active, so it shows in roomsFor, and every program is told
        // to list rooms again.
        room->state = QStringLiteral("active");
        svc->notifyWorldChanged();
        // A new room enters the lists once configured; a renamed one changes.
        announceRoomsChanged(svc);
        return ok(request, {{KeyName, room->data.value(KeyName)}});
    }
    if (verb == ChatsWords::Verb::GetMembers)
        return ok(request, {{KeyMembers, room->data.value(KeyMembers)}});
    if (verb == ChatsWords::Verb::RemoveMembers) {
        QStringList members = room->data.value(KeyMembers).toStringList();
        // The owner's own address is skipped. Any other address leaves the members list, the
        // occupants list and the roster. The event is sent first, while the removed account is
        // still an occupant, so it hears it too. Stored affiliations stay as they are.
        for (const QString& gone : request.arguments.value(ChatsWords::Field::Jids).toStringList()) {
            const QString bare = gone.trimmed().toLower();
            if (bare == me)
                continue; // the owner stays
            members.removeAll(bare);
            // One in the room leaves it, and everyone there hears so.
            const QVariantMap record = occupantRecord(*room, bare);
            if (!record.isEmpty())
                tellRoom(svc, *room, ChatsWords::Event::OccupantLeft,
                         {{ChatsWords::Field::Jid, bare},
                          {ChatsWords::Field::Nick, record.value(ChatsWords::Field::Nick)},
                          {ChatsWords::Field::Reason, ChatsWords::Value::Dismissed},
                          {ChatsWords::Field::By, me}});
            occupants.removeAll(bare);
            setRosterEntry(*room, bare, {});
        }
        room->data.insert(KeyMembers, members);
        room->data.insert(KeyOccupants, occupants);
        return ok(request);
    }
    if (verb == ChatsWords::Verb::Destroy) {
        // Every member's client hears it, in the room or not.
        QStringList told = occupants;
        for (const QString& member : room->data.value(KeyMembers).toStringList())
            if (!told.contains(member))
                told.append(member);
        for (const QString& occupant : qAsConst(told)) {
            for (Connection* connection : svc->openConnections(occupant))
                connection->send(Backend::Event{Chats, ChatsWords::Event::RoomDestroyed, jid, QVariantMap()});
        }
        svc->world().removeObject(room->id);
        svc->notifyWorldChanged();
        announceRoomsChanged(svc);
        return ok(request);
    }
    return error(request, QStringLiteral("chats: unknown verb \"%1\"").arg(verb));
}

Backend::Reply ChatsArea::occupantVerb(Connection* from, const Backend::Request& request, WorldObject* room)
{
    Service* svc = service();
    const QString me = account(from);
    // The target jid is normalized the same way the roster keys are, so scripted occupants
    // (room/nick) can be named too.
    const QString target = occupantJid(request.arguments.value(ChatsWords::Field::Jid));
    if (target.isEmpty())
        return error(request,
                     QStringLiteral("an occupant's jid is a text of at most %1 characters").arg(MaxOccupantJidLength));
    const int mine = affiliationOf(*room, me);
    if (mine < ChatsWords::AdminAffiliation)
        return refused(request, ChatsWords::Value::Forbidden,
                       QStringLiteral("only the room's owner and administrators may do that"));
    // The owner's account cannot be targeted, and no one can act on an equal: an administrator can
    // act on members but not on another administrator.
    if (target == room->account || affiliationOf(*room, target) >= mine)
        return refused(request, ChatsWords::Value::Forbidden,
                       QStringLiteral("an occupant at or above one's own affiliation stays as they are"));

    // Kicking needs a roster entry. The event goes out while the target is still listed, so the
    // kicked one hears it too.
    if (request.verb == ChatsWords::Verb::Kick) {
        const QVariantMap record = occupantRecord(*room, target);
        if (record.isEmpty())
            return refused(request, ChatsWords::Value::NotInRoom, QStringLiteral("no such occupant in the room"));
        // Everyone in the room hears it, the dismissed one too, before it goes.
        tellRoom(svc, *room, ChatsWords::Event::OccupantLeft,
                 {{ChatsWords::Field::Jid, target},
                  {ChatsWords::Field::Nick, record.value(ChatsWords::Field::Nick)},
                  {ChatsWords::Field::Reason, ChatsWords::Value::Dismissed},
                  {ChatsWords::Field::By, me}});
        QStringList occupants = room->data.value(KeyOccupants).toStringList();
        occupants.removeAll(target);
        room->data.insert(KeyOccupants, occupants);
        setRosterEntry(*room, target, {});
        svc->notifyWorldChanged();
        return ok(request);
    }

    const QVariant value = request.arguments.value(ChatsWords::Field::Affiliation);
    bool number = false;
    const int wanted = value.toInt(&number);
    // Integer types, strings that parse and doubles with no fraction are accepted: 3.0 passes,
    // while 3.5 fails because it differs from its integer conversion. A bool fails.
    const bool integral = value.type() == QVariant::Int || value.type() == QVariant::LongLong
                          || value.type() == QVariant::UInt || value.type() == QVariant::ULongLong
                          || (value.type() == QVariant::Double && value.toDouble() == double(wanted))
                          || value.type() == QVariant::String;
    if (!number || !integral || wanted < ChatsWords::FirstAffiliation || wanted > ChatsWords::OwnerAffiliation)
        return error(request, QStringLiteral("an affiliation is a number from %1 to %2")
                                  .arg(ChatsWords::FirstAffiliation)
                                  .arg(ChatsWords::OwnerAffiliation));
    // One can grant only affiliations below one's own, so the owner can raise someone to
    // administrator at most.
    if (wanted >= mine)
        return refused(request, ChatsWords::Value::Forbidden,
                       QStringLiteral("one gives only affiliations below one's own"));
    QVariantMap affiliations = room->data.value(KeyAffiliations).toMap();
    // Stored even when the target is not in the room, so it applies on a later visit; the room
    // hears only about a present occupant.
    affiliations.insert(target, wanted);
    room->data.insert(KeyAffiliations, affiliations);
    const QVariantMap record = occupantRecord(*room, target);
    if (!record.isEmpty())
        tellRoom(svc, *room, ChatsWords::Event::OccupantChanged, record);
    svc->notifyWorldChanged();
    return ok(request);
}

Backend::Reply ChatsArea::privateChat(Connection* from, const Backend::Request& request, const WorldObject& room)
{
    Service* svc = service();
    const QString me = account(from);
    if (!room.data.value(KeyOccupants).toStringList().contains(me))
        return refused(request, ChatsWords::Value::NotInRoom, QStringLiteral("not in the room"));
    const QVariant value = request.arguments.value(ChatsWords::Field::Nick);
    // A non-string nick becomes empty and is refused below.
    const QString nick = value.type() == QVariant::String ? value.toString() : QString();
    if (nick.trimmed().isEmpty() || nick.size() > MaxNickLength)
        return error(
            request,
            QStringLiteral("a private chat needs an occupant's nick of 1 to %1 characters").arg(MaxNickLength));
    const QString roomJid = room.data.value(KeyJid).toString();
    // The nick must match exactly, case included, the first roster entry in key order that has it.
    const QVariantMap occupant = occupantNamed(svc, roomJid, nick);
    if (occupant.isEmpty())
        return refused(request, ChatsWords::Value::NotFound, QStringLiteral("no occupant of that nick in the room"));
    if (occupant.value(ChatsWords::Field::Jid).toString() == me)
        return refused(request, ChatsWords::Value::Forbidden, QStringLiteral("no private chat with oneself"));
    // The chat's party is the occupant as the room shows it, not its own address.
    const QString to = roomJid + QLatin1Char('/') + nick;
    const QString id = chatFor(svc, me, to);
    const QString session = svc->world().object(id)->data.value(Backend::Keys::Session).toString();
    svc->notifyWorldChanged();
    return ok(request, {{ChatsWords::Field::Chat, id}, {Backend::Keys::Session, session}, {KeyTo, to}});
}

// Returns the account behind `to`'s nick when it is a real account, and sets *sender to the
// caller's own room/nick address. A slash at the start or end of `to` means it is not a room
// address.
QString ChatsArea::throughRoom(Service* service, const QString& account, const QString& to, QString* sender)
{
    sender->clear();
    const int slash = to.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == to.size() - 1)
        return QString();
    const WorldObject* room = findRoom(service, to.left(slash));
    const QString me = account.toLower();
    // The caller must be in the occupants list and have a roster nick; otherwise *sender stays
    // empty and the message is treated as a plain chat.
    if (!room || !room->data.value(KeyOccupants).toStringList().contains(me))
        return QString();
    const QString mine
        = room->data.value(KeyRoster).toMap().value(me).toMap().value(ChatsWords::Field::Nick).toString();
    if (mine.isEmpty())
        return QString();
    const QString roomJid = room->data.value(KeyJid).toString();
    *sender = roomJid + QLatin1Char('/') + mine;
    // *sender is already set here, so a nick nobody has, or a scripted occupant, gives a private
    // send with no callee.
    const QVariantMap occupant = occupantNamed(service, roomJid, to.mid(slash + 1));
    const QString jid = occupant.value(ChatsWords::Field::Jid).toString();
    // A scripted occupant has no program to read it.
    return service->data().findAccount(jid) ? jid : QString();
}

// Built from the roster, so scripted occupants are included, in the roster map's key order; empty
// when there is no room.
QVariantList ChatsArea::occupantsOf(Service* service, const QString& roomJid)
{
    const WorldObject* room = findRoom(service, roomJid);
    QVariantList list;
    if (!room)
        return list;
    const QVariantMap roster = room->data.value(KeyRoster).toMap();
    for (auto it = roster.cbegin(); it != roster.cend(); ++it)
        list.append(occupantRecord(*room, it.key()));
    return list;
}

QVariantMap ChatsArea::occupantNamed(Service* service, const QString& roomJid, const QString& nick)
{
    const WorldObject* room = findRoom(service, roomJid);
    if (!room)
        return {};
    const QVariantMap roster = room->data.value(KeyRoster).toMap();
    for (auto it = roster.cbegin(); it != roster.cend(); ++it) {
        if (it.value().toMap().value(ChatsWords::Field::Nick).toString() == nick)
            return occupantRecord(*room, it.key());
    }
    return {};
}

// Returns an error text, or an empty string on success. The occupant's jid is the room jid, a
// slash and the nick as written. Affiliation 0 keeps the default member affiliation, and the
// owner's affiliation cannot be given. Scripted occupants live only in the roster, never in the
// occupants list.
QString ChatsArea::scriptOccupant(Service* service, const QString& roomJid, const QString& nick, const QString& action,
                                  int affiliation)
{
    WorldObject* room = findRoom(service, roomJid);
    if (!room)
        return QStringLiteral("no room \"%1\"").arg(roomJid.left(200));
    if (nick.isEmpty() || nick.size() > MaxNickLength)
        return QStringLiteral("an occupant needs a nick of 1 to %1 characters").arg(MaxNickLength);
    if (affiliation != 0 && (affiliation < ChatsWords::FirstAffiliation || affiliation >= ChatsWords::OwnerAffiliation))
        return QStringLiteral("a scripted occupant's affiliation is a number from %1 to %2")
            .arg(ChatsWords::FirstAffiliation)
            .arg(ChatsWords::OwnerAffiliation - 1);
    const QString jid = room->data.value(KeyJid).toString() + QLatin1Char('/') + nick;
    QVariantMap entry = room->data.value(KeyRoster).toMap().value(jid).toMap();
    // Joining again keeps the entry's muted and talking state and only announces it once more.
    if (action == QLatin1String("join")) {
        entry.insert(ChatsWords::Field::Nick, nick);
        setRosterEntry(*room, jid, entry);
        if (affiliation != 0) {
            QVariantMap affiliations = room->data.value(KeyAffiliations).toMap();
            affiliations.insert(jid, affiliation);
            room->data.insert(KeyAffiliations, affiliations);
        }
        tellRoom(service, *room, ChatsWords::Event::OccupantChanged, occupantRecord(*room, jid));
        service->notifyWorldChanged();
        return QString();
    }
    // Every action other than join needs the occupant to exist already.
    if (entry.isEmpty())
        return QStringLiteral("no occupant \"%1\" in the room").arg(nick.left(200));
    if (action == QLatin1String("leave")) {
        setRosterEntry(*room, jid, {});
        tellRoom(service, *room, ChatsWords::Event::OccupantLeft,
                 {{ChatsWords::Field::Jid, jid},
                  {ChatsWords::Field::Nick, nick},
                  {ChatsWords::Field::Reason, ChatsWords::Value::Left}});
    } else if (action == QLatin1String("talk")) {
        // One talks at a time: whoever talked before stops.
        const QVariantMap roster = room->data.value(KeyRoster).toMap();
        for (auto it = roster.cbegin(); it != roster.cend(); ++it) {
            QVariantMap other = it.value().toMap();
            if (it.key() == jid || !other.value(ChatsWords::Field::Talking).toBool())
                continue;
            other.insert(ChatsWords::Field::Talking, false);
            setRosterEntry(*room, it.key(), other);
            tellRoom(service, *room, ChatsWords::Event::OccupantChanged, occupantRecord(*room, it.key()));
        }
        entry.insert(ChatsWords::Field::Talking, true);
        // Talking also unmutes.
        entry.insert(ChatsWords::Field::Muted, false);
        setRosterEntry(*room, jid, entry);
        tellRoom(service, *room, ChatsWords::Event::OccupantChanged, occupantRecord(*room, jid));
    } else if (action == QLatin1String("mute") || action == QLatin1String("unmute")) {
        const bool muted = action == QLatin1String("mute");
        entry.insert(ChatsWords::Field::Muted, muted);
        // Muting also stops talking; unmuting leaves talking false.
        if (muted)
            entry.insert(ChatsWords::Field::Talking, false);
        setRosterEntry(*room, jid, entry);
        tellRoom(service, *room, ChatsWords::Event::OccupantChanged, occupantRecord(*room, jid));
    } else {
        return QStringLiteral("an occupant joins, leaves, talks, mutes or unmutes");
    }
    service->notifyWorldChanged();
    return QString();
}

Backend::Reply ChatsArea::handle(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    if (request.verb == ChatsWords::Verb::Send)
        return send(from, request);
    // Typing without a target is a notice between two parties; with a room as target it is among
    // the room verbs below.
    if (request.verb == ChatsWords::Verb::Typing && request.target.isEmpty())
        return typing(from, request);
    if (request.verb == ChatsWords::Verb::Vcard)
        return vcard(from, request);
    if (request.verb == ChatsWords::Verb::ListRooms)
        return ok(request, {{ChatsWords::Field::Rooms, roomsFor(svc, from->accountName())}});
    // The user's programs here share no archive: an opened chat starts as
    // the program has it.
    if (request.verb == ChatsWords::Verb::Open)
        return ok(request);
    static const QStringList RoomVerbs{
        ChatsWords::Verb::Join,       ChatsWords::Verb::Leave,          ChatsWords::Verb::RoomSend,
        ChatsWords::Verb::Typing,     ChatsWords::Verb::GetConfig,      ChatsWords::Verb::Configure,
        ChatsWords::Verb::GetMembers, ChatsWords::Verb::RemoveMembers,  ChatsWords::Verb::Destroy,
        ChatsWords::Verb::Kick,       ChatsWords::Verb::SetAffiliation, ChatsWords::Verb::Invite,
        ChatsWords::Verb::PrivateChat};
    if (RoomVerbs.contains(request.verb))
        return room(from, request);
    if (request.verb == ChatsWords::Verb::DeleteHistory) {
        // This side forgets the chat's messages; the other party keeps its own.
        WorldObject* chat = svc->world().object(request.target);
        // Only a chat of the caller's own account can be changed; the other party's copy is not
        // touched.
        if (!chat || chat->kind != QLatin1String("chat") || chat->account != from->accountName().toLower())
            return error(request, QStringLiteral("no chat \"%1\"").arg(request.target.left(64)));
        chat->data.remove(ChatsWords::Field::Messages);
        svc->notifyWorldChanged();
        return ok(request);
    }
    if (request.verb == ChatsWords::Verb::Classify) {
        const WorldObject* chat = svc->world().object(request.target);
        if (!chat || chat->kind != QLatin1String("chat") || chat->account != from->accountName().toLower())
            return error(request, QStringLiteral("no chat \"%1\"").arg(request.target.left(64)));
        QString refused;
        // The session rules live in CallsArea; its refusal text is passed back as the error.
        if (!CallsArea::classify(svc, request.target, request.arguments.value(ChatsWords::Field::Class).toString(),
                                 true, &refused))
            return error(request, refused);
        return ok(request);
    }
    if (request.verb == ChatsWords::Verb::Close) {
        WorldObject* chat = svc->world().object(request.target);
        if (!chat || chat->kind != QLatin1String("chat") || chat->account != from->accountName().toLower())
            return error(request, QStringLiteral("no chat \"%1\"").arg(request.target));
        // The session is read before the chat is removed, so that CallsArea::dropSessionIfEmpty
        // can drop the session the chat shared with calls once nothing uses it.
        const QString session = chat->data.value(Backend::Keys::Session).toString();
        svc->world().removeObject(request.target);
        CallsArea::dropSessionIfEmpty(svc, session);
        return ok(request);
    }
    return error(request, QStringLiteral("chats: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
