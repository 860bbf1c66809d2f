/*
 * Runs the "share" area: screen shares kept as world objects of kind "share", plus scenario
 * controls for contact shares, demo application windows and plugged or unplugged displays.
 * handle() finds the share through the requester's session and applies the client's verbs; the
 * static functions let scripts drive the same objects. Each share's data holds the owner, the
 * floor (who shares now), a members map of account to session, a sharer state and a viewer state,
 * and a generation counter. Start, resume and Sharing post a frame chain; sendFrame captures and
 * encodes the source, sends it to each viewer and posts itself again until the generation or the
 * sharer state changes. tell and tellEveryone push each account's view of the share as a state
 * event.
 */
#include "ShareArea.h"

#include <BrevClient/Desktop.h>
#include <BrevClient/FrameCodec.h>
#include <BrevClient/ScrapingObjectManager.h>
#include <BrevClient/ScreenCapture.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/WholeNumber.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <algorithm>
#include <optional>

namespace ShareWords = Vyx::Backend::Vocabulary::Share;
using ShareState = Vyx::Backend::Vocabulary::Share::Value::State;

namespace Vyx {
namespace Service {

namespace {

// Kind of the world objects that hold one share; every lookup here skips objects of other kinds.
const QString Kind = QStringLiteral("share");
// The share object's data.
const QString OwnerKey = QStringLiteral("owner"); // the account that started it ("" for a contact)
// Set both for local shares (the owner's address) and for contact shares (the contact's address).
const QString KeyOwnerAddress = QStringLiteral("ownerAddress");
const QString KeyFloor = QStringLiteral("floor"); // the account (or contact address) that shares
const QString KeyFloorName = QStringLiteral("floorName");
const QString MembersKey = QStringLiteral("members"); // {account: session}
// The sharer state is what the floor account sees, the viewer state what every other account sees;
// tell and stateOf choose between them by comparing with the floor.
const QString KeySharerState = QStringLiteral("sharerState");
const QString KeyViewerState = QStringLiteral("viewerState");
const QString KeySource = QStringLiteral("source");
// Frame counter: sendFrame reads it, then stores it plus one, and passes the old value to the
// capture functions.
const QString KeyTick = QStringLiteral("tick");
// Bumped by start, pause, resume, setState and end; a scheduled sendFrame carries the generation
// it was posted with and stops when that no longer matches.
const QString KeyGeneration = QStringLiteral("generation");
// Set by the AllowParticipantShare verb; while true, a member who is not the owner may start
// sharing in the session.
const QString KeyAllow = QStringLiteral("allow");
// True only on contact shares: their frames are drawn by testPicture from the tick and floor name,
// never captured.
const QString KeyPainted = QStringLiteral("painted");
// When absent, sendFrame and removeDisplay read the source kind as a display.
const QString KeySourceKind = QStringLiteral("sourceKind");
// The kind of the session's call beside the share (a number of CallKind).
const QString KeyCallKind = QStringLiteral("callKind");
// Set by the Mute verb and echoed in every state event.
const QString KeyMuted = QStringLiteral("muted");

// The invited members who have not answered yet ({account: true}).
const QString KeyConfirming = QStringLiteral("confirming");
// The (demo) application windows the scenario opens on a user's desktop.
const QString AppWindowKind = QStringLiteral("app-window");
// Name and pid are the two fields of an app-window object; the pair (account, name) identifies a
// window in openAppWindow and closeAppWindow.
const QString NameKey = QStringLiteral("name");
const QString KeyPid = QStringLiteral("pid");
// Their pids, from the first one up (within the demo applications' range).
constexpr qint64 FirstAppWindowPid = BrevClient::Desktop::DemoPidBase + 500;

// A share's source: a kind (display, application, window) and its id.
struct Source
{
    // One of the Display, Application or Window values; sourceOf accepts no other.
    QString kind;
    // A display number, an application pid or a window id, according to the kind.
    qint64 id = 0;
};

// The source a request names: a display number, or {kind, id}; nothing
// when it names none.
std::optional<Source> sourceOf(const QVariant& value)
{
    // An absent value means display 0; a whole number n means display n, e.g. 2 gives {Display,
    // 2}; a map needs a known kind and a whole-number id; anything else, such as a non-numeric
    // string, gives nothing and the request is refused.
    qint64 id = 0;
    if (!value.isValid())
        return Source{ShareWords::Value::Display, 0};
    if (Backend::wholeNumber(value, &id))
        return Source{ShareWords::Value::Display, id};
    if (value.userType() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QString kind = map.value(ShareWords::Field::Kind).toString();
    if (kind != ShareWords::Value::Display && kind != ShareWords::Value::Application
        && kind != ShareWords::Value::Window)
        return std::nullopt;
    if (!Backend::wholeNumber(map.value(ShareWords::Field::Id), &id))
        return std::nullopt;
    return Source{kind, id};
}

// The account's displays plugged in and unplugged (the scenario's), in the
// account's "share" state.
const QString KeyDisplaysAdded = QStringLiteral("displaysAdded");
// Both lists are stored as QVariantLists of ids in the account's share-area state; "removed" hides
// a real screen, "added" shows a demo display that is not a real screen.
const QString KeyDisplaysRemoved = QStringLiteral("displaysRemoved");

// A missing key gives an empty list.
QList<qint64> displayList(Service* service, const QString& account, const QString& key)
{
    QList<qint64> ids;
    const QVariantList list = service->world().account(account).areas.value(ShareWords::Area).value(key).toList();
    for (const QVariant& id : list)
        ids.append(id.toLongLong());
    return ids;
}

// Replaces the whole list under the key, creating the share-area state if needed.
void setDisplayList(Service* service, const QString& account, const QString& key, const QList<qint64>& ids)
{
    QVariantList list;
    for (const qint64 id : ids)
        list.append(id);
    service->world().account(account).areas[ShareWords::Area].insert(key, list);
}

// True when the id is one of the displays ScreenCapture reports.
bool isScreen(qint64 id)
{
    const QList<BrevClient::Display> screens = BrevClient::ScreenCapture::displays();
    return std::any_of(screens.cbegin(), screens.cend(), [id](const BrevClient::Display& d) { return d.id == id; });
}

// The account's display now: a screen not unplugged, or a demo display
// plugged in; nothing for any other.
std::optional<QImage> displayPicture(Service* service, const QString& account, qint64 id, quint64 tick)
{
    // Order matters: an unplugged screen yields nothing even though it could still be captured,
    // then a real capture is tried, and only then a demo display the account plugged in. An empty
    // account skips both lists.
    if (!account.isEmpty() && displayList(service, account, KeyDisplaysRemoved).contains(id))
        return std::nullopt;
    if (auto screen = BrevClient::ScreenCapture::getDisplayImage(id, tick))
        return screen;
    if (!account.isEmpty() && displayList(service, account, KeyDisplaysAdded).contains(id))
        return BrevClient::ScreenCapture::demoDisplayImage(id, tick);
    return std::nullopt;
}

// The source's picture now (nothing when it has gone or cannot be read).
std::optional<QImage> pictureOf(Service* service, const QString& account, const Source& source, quint64 tick)
{
    using Manager = BrevClient::ScrapingObjectManager;
    // Only pids inside the scenario's window range need an open app-window object; other
    // application pids go straight to the manager.
    if (source.kind == ShareWords::Value::Application) {
        // An application window the scenario opened: while it is open.
        if (source.id >= FirstAppWindowPid && source.id < BrevClient::Desktop::DemoPidEnd
            && !ShareArea::applicationOpen(service, source.id))
            return std::nullopt;
        return Manager::getApplicationImage(source.id);
    }
    if (source.kind == ShareWords::Value::Window)
        return Manager::getWindowImage(source.id);
    // Display is the remaining kind, since sourceOf produces no other.
    return displayPicture(service, account, source.id, tick);
}

// The call kind a start or select names: absent (nothing to change), a
// whole number of the kinds, or refused (false).
bool callKindOf(const QVariantMap& arguments, std::optional<int>* kind)
{
    // Returns true with *kind left unset when the field is absent; a whole number within
    // FirstCallKind..LastCallKind is stored; anything else returns false and the caller refuses
    // the request.
    if (!arguments.contains(ShareWords::Field::CallKind))
        return true;
    qint64 number = 0;
    if (!Backend::wholeNumber(arguments.value(ShareWords::Field::CallKind), &number)
        || number < ShareWords::Value::FirstCallKind || number > ShareWords::Value::LastCallKind)
        return false;
    *kind = int(number);
    return true;
}

// Mute is refused while the share's call kind is one of these two.
bool dapiKind(int kind)
{
    return kind == ShareWords::Value::DapiCallKind || kind == ShareWords::Value::DapiConferenceCallKind;
}

// Prefers the name of the contact with this address; otherwise the part before the first '@' of
// CallsArea::accountOf's result.
QString displayNameOf(Service* service, const QString& accountOrAddress)
{
    if (const Contact* contact = service->world().data().findContactByAddress(accountOrAddress))
        return contact->name;
    return CallsArea::accountOf(accountOrAddress).section(QLatin1Char('@'), 0, 0);
}

} // namespace

ShareArea::ShareArea(Service* service)
    : AreaHandler(service)
{}

ShareArea::~ShareArea() = default;

// Null when the service is null or the handler registered under the share area is not a ShareArea.
ShareArea* ShareArea::of(Service* service)
{
    return service ? dynamic_cast<ShareArea*>(service->handler(ShareWords::Area)) : nullptr;
}

// Accepts 1..MaxFrameRate; any other value leaves the rate unchanged and returns false. The lower
// bound keeps the divisor in scheduleFrame above zero.
bool ShareArea::setFrameRate(int framesPerSecond)
{
    if (framesPerSecond < 1 || framesPerSecond > ShareWords::Value::MaxFrameRate)
        return false;
    m_FrameRate = framesPerSecond;
    return true;
}

// Linear scan over the world: an object matches when the account owns it and its stored session is
// the given one, or when the account's member entry is that session. The first match is fetched
// again by id to return a mutable pointer.
WorldObject* ShareArea::shareOfSession(const QString& account, const QString& session)
{
    for (const WorldObject& object : service()->world().objects()) {
        if (object.kind != Kind)
            continue;
        if ((object.account == account && object.data.value(Backend::Keys::Session).toString() == session)
            || object.data.value(MembersKey).toMap().value(account).toString() == session)
            return service()->world().object(object.id);
    }
    return nullptr;
}

// The stored session goes only to the owner of a share with a non-empty object account; everyone
// else reads the members map. Empty means the account is not in the share, and tell then sends
// nothing.
QString ShareArea::sessionOf(const WorldObject& share, const QString& account)
{
    if (!share.account.isEmpty() && account == share.data.value(OwnerKey).toString())
        return share.data.value(Backend::Keys::Session).toString();
    return share.data.value(MembersKey).toMap().value(account).toString();
}

void ShareArea::tell(WorldObject& share, const QString& account)
{
    const QString session = sessionOf(share, account);
    if (session.isEmpty())
        return;
    const WorldObject* sessionObject = service()->world().object(session);
    const QString floor = share.data.value(KeyFloor).toString();
    // The floor sees the sharer state, others the viewer state.
    int state = account == floor ? share.data.value(KeySharerState).toInt() : share.data.value(KeyViewerState).toInt();
    // A pending invitee sees ConfirmingJoin in place of its viewer state, except once the share is
    // None, so ending still reaches it.
    if (share.data.value(KeyConfirming).toMap().contains(account) && state != ShareState::None)
        state = ShareState::ConfirmingJoin;
    // A floor containing ':' is a contact's address and goes out as is; an account is turned into
    // its address.
    const QVariantMap data{
        {ShareWords::Field::State, state},
        {ShareWords::Field::Owner, account == share.data.value(OwnerKey).toString()},
        {ShareWords::Field::Floor, floor.contains(QLatin1Char(':')) ? floor : CallsArea::addressOf(floor)},
        {ShareWords::Field::Holder, account == floor},
        {ShareWords::Field::Name, share.data.value(KeyFloorName)},
        {ShareWords::Field::Allow, share.data.value(KeyAllow).toBool()},
        {ShareWords::Field::Muted, share.data.value(KeyMuted).toBool()},
        {Backend::Keys::Session, session},
        {Backend::Keys::Peer, sessionObject ? sessionObject->data.value(Backend::Keys::Peer) : QVariant(QString())}};
    // Peer is taken from the session object, or an empty string when the session object is gone.
    service()->sendToAccount(account, event(ShareWords::Area, ShareWords::Event::State, share.id, data));
}

// Contact shares have an empty owner, so only their members hear; the world is notified once after
// all events.
void ShareArea::tellEveryone(WorldObject& share)
{
    const QString owner = share.data.value(OwnerKey).toString();
    // The owner is told first, then each member in map order.
    if (!owner.isEmpty())
        tell(share, owner);
    const QVariantMap members = share.data.value(MembersKey).toMap();
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        tell(share, it.key());
    service()->notifyWorldChanged();
}

// Delay is 1000 / frame rate in ms, e.g. 10 fps gives 100 ms and 3 fps gives 333 ms; the callback
// is posted with m_Context as its context.
void ShareArea::scheduleFrame(const QString& shareId, quint64 generation)
{
    service()->scheduler()->postBackground(1000 / m_FrameRate, &m_Context,
                                           [this, shareId, generation] { sendFrame(shareId, generation); });
}

void ShareArea::sendFrame(const QString& shareId, quint64 generation)
{
    WorldObject* share = service()->world().object(shareId);
    // A share that ended, paused or was started again has a new generation
    // (or none): its old ticks stop here.
    if (!share || share->data.value(KeyGeneration).toULongLong() != generation
        || share->data.value(KeySharerState).toInt() != ShareState::Sharing)
        return;
    // The first frame of a new share uses tick 0, since the key is absent until then.
    const quint64 tick = share->data.value(KeyTick).toULongLong();
    share->data.insert(KeyTick, tick + 1);
    QImage picture;
    // When the source cannot be read now, picture stays a default QImage and the frame encoded
    // from it decides whether anything is sent.
    if (share->data.value(KeyPainted).toBool()) {
        picture = BrevClient::ScreenCapture::testPicture(tick, share->data.value(KeyFloorName).toString());
    } else if (auto captured = pictureOf(service(), share->data.value(KeyFloor).toString(),
                                         Source{share->data.value(KeySourceKind, ShareWords::Value::Display).toString(),
                                                share->data.value(KeySource).toLongLong()},
                                         tick)) {
        picture = *captured;
    }
    const QVariantMap frame = BrevClient::FrameCodec::encode(picture);
    // Frames go out only while viewers are ViewingShare; the sharer state was already checked to
    // be Sharing above.
    if (!frame.isEmpty() && share->data.value(KeyViewerState).toInt() == ShareState::ViewingShare) {
        const QString floor = share->data.value(KeyFloor).toString();
        // Viewers are the members plus the owner; the floor never gets its own picture and pending
        // invitees get none until they accept.
        QStringList viewers = share->data.value(MembersKey).toMap().keys();
        const QString owner = share->data.value(OwnerKey).toString();
        if (!owner.isEmpty())
            viewers.append(owner);
        const QVariantMap confirming = share->data.value(KeyConfirming).toMap();
        for (const QString& viewer : qAsConst(viewers)) {
            if (viewer == floor || confirming.contains(viewer))
                continue;
            // Each viewer gets its own copy, carrying its own session.
            QVariantMap data = frame;
            data.insert(Backend::Keys::Session, sessionOf(*share, viewer));
            service()->sendToAccount(viewer, event(ShareWords::Area, ShareWords::Event::Frame, shareId, data));
            // Counts per-viewer events, not captured pictures.
            ++m_FramesSent;
        }
    }
    // Posted again with the same generation even when no frame was sent; the chain ends only when
    // the generation or sharer state changes.
    scheduleFrame(shareId, generation);
}

// Sets both states to None and bumps the generation so the pending frame stops; everyone is told
// before removing the object, because tell reads the object's data and sessions.
void ShareArea::end(const QString& shareId)
{
    WorldObject* share = service()->world().object(shareId);
    if (!share)
        return;
    share->data.insert(KeySharerState, int(ShareState::None));
    share->data.insert(KeyViewerState, int(ShareState::None));
    share->data.insert(KeyGeneration, share->data.value(KeyGeneration).toULongLong() + 1);
    tellEveryone(*share);
    service()->world().removeObject(shareId);
    service()->notifyWorldChanged();
}

// Start and Select share the validation of source and call kind first; every other verb needs an
// existing share.
Backend::Reply ShareArea::handle(Connection* from, const Backend::Request& request)
{
    const QString account = from->accountName();
    // May be null: Start then creates a share, every other verb fails.
    WorldObject* share = shareOfSession(account, request.target);
    std::optional<int> callKind;
    if (request.verb == ShareWords::Verb::Start || request.verb == ShareWords::Verb::Select) {
        const std::optional<Source> source = sourceOf(request.arguments.value(ShareWords::Field::Source));
        if (!source)
            return error(request, QStringLiteral("no source %1 to share")
                                      .arg(request.arguments.value(ShareWords::Field::Source).toString().left(64)));
        if (!callKindOf(request.arguments, &callKind))
            return error(request, QStringLiteral("no call kind %1")
                                      .arg(request.arguments.value(ShareWords::Field::CallKind).toString().left(64)));
        // A probe capture at tick 0 refuses a source that cannot be read now with SourceGone.
        if (!pictureOf(service(), account, *source, 0))
            return error(request, ShareWords::Value::SourceGone);
    }
    // Only the floor may change the source; the call kind changes only when given. No generation
    // bump: the running chain reads the new source on its next frame.
    if (request.verb == ShareWords::Verb::Select) {
        if (!share)
            return error(request, QStringLiteral("no share in session %1").arg(request.target.left(64)));
        if (share->data.value(KeyFloor).toString() != account)
            return error(request, QStringLiteral("only the sharer chooses what is shared"));
        // Parsed again; the check above already made sure it has a value.
        const Source source = *sourceOf(request.arguments.value(ShareWords::Field::Source));
        share->data.insert(KeySourceKind, source.kind);
        share->data.insert(KeySource, source.id);
        if (callKind)
            share->data.insert(KeyCallKind, *callKind);
        service()->notifyWorldChanged();
        return ok(request);
    }
    if (request.verb == ShareWords::Verb::Start) {
        const Source source = *sourceOf(request.arguments.value(ShareWords::Field::Source));
        const WorldObject* session = service()->world().object(request.target);
        // The target must be a session object owned by the requester.
        if (!session || session->kind != QLatin1String("session") || session->account != account)
            return error(request, QStringLiteral("no session %1 of the user").arg(request.target.left(64)));
        // Starting in someone else's share needs its allow flag.
        if (share && share->data.value(OwnerKey).toString() != account && !share->data.value(KeyAllow).toBool())
            return error(request, QStringLiteral("only the owner shares in this session"));
        // A new share belongs to the requester; the session's peer becomes a member only when it
        // is another account with an open connection, with the session CallsArea::sessionFor gives
        // it toward the owner's address.
        if (!share) {
            WorldObject& made = service()->world().createObject(Kind, account);
            made.data.insert(Backend::Keys::Session, request.target);
            made.data.insert(OwnerKey, account);
            made.data.insert(KeyOwnerAddress, CallsArea::addressOf(account));
            QVariantMap members;
            const QString party = CallsArea::accountOf(session->data.value(Backend::Keys::Peer).toString());
            if (party != account && !service()->openConnections(party).isEmpty())
                members.insert(party, CallsArea::sessionFor(service(), party, CallsArea::addressOf(account)));
            made.data.insert(MembersKey, members);
            share = &made;
        }
        // Starting again in an existing share moves the floor to the requester; an absent call
        // kind resets it to 0.
        share->data.insert(KeyFloor, account);
        share->data.insert(KeyFloorName, displayNameOf(service(), account));
        share->data.insert(KeySourceKind, source.kind);
        share->data.insert(KeySource, source.id);
        share->data.insert(KeyCallKind, callKind.value_or(0));
        share->data.insert(KeySharerState, int(ShareState::Sharing));
        share->data.insert(KeyViewerState, int(ShareState::ViewingShare));
        // The bump stops any earlier frame chain before the new one is posted.
        const quint64 generation = share->data.value(KeyGeneration).toULongLong() + 1;
        share->data.insert(KeyGeneration, generation);
        const QString id = share->id;
        tellEveryone(*share);
        scheduleFrame(id, generation);
        return ok(request, {{ShareWords::Field::Share, id}});
    }
    if (!share)
        return error(request, QStringLiteral("no share in session %1").arg(request.target.left(64)));
    const QString id = share->id;
    const bool owner = share->data.value(OwnerKey).toString() == account;
    const bool floor = share->data.value(KeyFloor).toString() == account;
    // Only the floor may pause or resume. Pause sets SharePaused for the sharer and Joined for
    // viewers; resume sets Sharing and ViewingShare. Both bump the generation, and only resume
    // posts frames again.
    if (request.verb == ShareWords::Verb::Pause || request.verb == ShareWords::Verb::Resume) {
        if (!floor)
            return error(request, QStringLiteral("only the sharer pauses or resumes"));
        const bool pause = request.verb == ShareWords::Verb::Pause;
        share->data.insert(KeySharerState, int(pause ? ShareState::SharePaused : ShareState::Sharing));
        share->data.insert(KeyViewerState, int(pause ? ShareState::Joined : ShareState::ViewingShare));
        const quint64 generation = share->data.value(KeyGeneration).toULongLong() + 1;
        share->data.insert(KeyGeneration, generation);
        tellEveryone(*share);
        if (!pause)
            scheduleFrame(id, generation);
        return ok(request);
    }
    // The owner or the floor may end the share for everyone.
    if (request.verb == ShareWords::Verb::Stop) {
        if (!owner && !floor)
            return error(request, QStringLiteral("only the owner or the sharer ends the share"));
        end(id);
        return ok(request);
    }
    // Only the owner dismisses; the jid is reduced to an account, and an error is returned when
    // none of its accounts were members.
    if (request.verb == ShareWords::Verb::Kick) {
        if (!owner)
            return error(request, QStringLiteral("only the owner dismisses viewers"));
        const QString jid = CallsArea::accountOf(request.arguments.value(ShareWords::Field::Jid).toString());
        if (!kick(service(), id, jid))
            return error(request, QStringLiteral("%1 does not view the share").arg(jid.left(64)));
        return ok(request);
    }
    // "on" must be a real boolean variant (a string is refused), and this is checked before the
    // floor check. The mute is also applied to the requester's call in the target session.
    if (request.verb == ShareWords::Verb::Mute) {
        const QVariant on = request.arguments.value(ShareWords::Field::On);
        if (on.userType() != QMetaType::Bool)
            return error(request, QStringLiteral("mute needs on: true or false"));
        if (!floor)
            return error(request, QStringLiteral("only the sharer mutes the share's sound"));
        if (dapiKind(share->data.value(KeyCallKind).toInt()))
            return error(request, ShareWords::Value::DapiCall);
        share->data.insert(KeyMuted, on.toBool());
        CallsArea::muteInSession(service(), account, request.target, on.toBool());
        tellEveryone(*share);
        return ok(request, {{ShareWords::Field::Muted, on.toBool()}});
    }
    // Only a pending invitee may answer, and either answer takes it off the confirming list.
    if (request.verb == ShareWords::Verb::Accept || request.verb == ShareWords::Verb::Decline) {
        QVariantMap confirming = share->data.value(KeyConfirming).toMap();
        if (!confirming.contains(account))
            return error(request, QStringLiteral("no invitation to answer in session %1").arg(request.target.left(64)));
        confirming.remove(account);
        share->data.insert(KeyConfirming, confirming);
        // Accepting tells only this account; from now on it sees the viewer state and gets frames.
        if (request.verb == ShareWords::Verb::Accept) {
            tell(*share, account);
        } else {
            // Declining also drops the account from the members and sends it a final None state
            // with the session it had.
            QVariantMap members = share->data.value(MembersKey).toMap();
            const QString session = members.take(account).toString();
            share->data.insert(MembersKey, members);
            service()->sendToAccount(
                account, event(ShareWords::Area, ShareWords::Event::State, id,
                               {{ShareWords::Field::State, int(ShareState::None)}, {Backend::Keys::Session, session}}));
        }
        service()->notifyWorldChanged();
        return ok(request);
    }
    // Only the owner; an absent "on" reads as false.
    if (request.verb == ShareWords::Verb::AllowParticipantShare) {
        if (!owner)
            return error(request, QStringLiteral("only the owner lets viewers share"));
        share->data.insert(KeyAllow, request.arguments.value(ShareWords::Field::On).toBool());
        tellEveryone(*share);
        return ok(request);
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb.left(64)));
}

// A contact share with painted frames; the display number is stored as the source.
QString ShareArea::contactShares(Service* service, const QString& account, const QString& from, int display)
{
    return makeContactShare(service, account, from, display, false);
}

// Same as contactShares with display 0, but every member starts as a pending invitee.
QString ShareArea::contactInvites(Service* service, const QString& account, const QString& from)
{
    return makeContactShare(service, account, from, 0, true);
}

// An event with no share id and no share object.
bool ShareArea::orphanInvitation(Service* service, const QString& account, const QString& from)
{
    return tellShareless(service, account, from, ShareWords::Event::Orphan, {});
}

// Blank text is refused before any event is sent.
bool ShareArea::mismatchedTag(Service* service, const QString& account, const QString& from, const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    return tellShareless(service, account, from, ShareWords::Event::MismatchedTag, {{ShareWords::Field::Text, text}});
}

// Returns false when there is no share area or "from" is blank, and also when no account is meant.
bool ShareArea::tellShareless(Service* service, const QString& account, const QString& from, const QString& kind,
                              const QVariantMap& extra)
{
    if (!of(service) || from.trimmed().isEmpty())
        return false;
    // Fallback search by case-insensitive name or account local part; the loop keeps the last
    // matching contact.
    const Contact* contact = service->world().data().findContactByAddress(from);
    if (!contact)
        for (const Contact& c : service->world().data().contacts)
            if (c.name.compare(from, Qt::CaseInsensitive) == 0 || c.account.section(QLatin1Char('@'), 0, 0) == from)
                contact = &c;
    // Address order: the contact's account address, then "from" itself when it contains ':', else
    // the address made from "from".
    const QString address = contact && !contact->account.isEmpty()
                                ? CallsArea::addressOf(contact->account)
                                : (from.contains(QLatin1Char(':')) ? from : CallsArea::addressOf(from));
    bool told = false;
    for (const QString& name : service->accountsMeant(account)) {
        QVariantMap data = extra;
        data.insert(Backend::Keys::Session, CallsArea::sessionFor(service, name, address));
        data.insert(Backend::Keys::Peer, address);
        data.insert(ShareWords::Field::Name, contact ? contact->name : from);
        service->sendToAccount(name, Backend::Event{ShareWords::Area, kind, QString(), data});
        told = true;
    }
    return told;
}

// The contact lookup and address match tellShareless. Returns an empty id when the area is
// missing, "from" is blank, the display is negative, or no account is meant.
QString ShareArea::makeContactShare(Service* service, const QString& account, const QString& from, int display,
                                    bool invite)
{
    ShareArea* area = of(service);
    if (!area || from.trimmed().isEmpty() || display < 0)
        return QString();
    const Contact* contact = service->world().data().findContactByAddress(from);
    if (!contact)
        for (const Contact& c : service->world().data().contacts)
            if (c.name.compare(from, Qt::CaseInsensitive) == 0 || c.account.section(QLatin1Char('@'), 0, 0) == from)
                contact = &c;
    const QString address = contact && !contact->account.isEmpty()
                                ? CallsArea::addressOf(contact->account)
                                : (from.contains(QLatin1Char(':')) ? from : CallsArea::addressOf(from));
    QString id;
    for (const QString& name : service->accountsMeant(account)) {
        // The object is created on the first meant account, so none is made when no account is
        // meant; its empty object account and owner mean tellEveryone tells only members.
        if (id.isEmpty()) {
            WorldObject& share = service->world().createObject(Kind, QString());
            share.data.insert(OwnerKey, QString());
            share.data.insert(KeyOwnerAddress, address);
            share.data.insert(KeyFloor, address);
            share.data.insert(KeyFloorName, contact ? contact->name : from);
            share.data.insert(KeySource, display);
            share.data.insert(KeyPainted, true);
            share.data.insert(KeySharerState, int(ShareState::Sharing));
            share.data.insert(KeyViewerState, int(ShareState::ViewingShare));
            // Generation 1 matches the scheduleFrame(id, 1) call below.
            share.data.insert(KeyGeneration, quint64(1));
            id = share.id;
        }
        // Fetched by id on every pass.
        WorldObject* share = service->world().object(id);
        QVariantMap members = share->data.value(MembersKey).toMap();
        members.insert(name, CallsArea::sessionFor(service, name, address));
        share->data.insert(MembersKey, members);
        // Invitees see ConfirmingJoin and get no frames until they accept.
        if (invite) {
            QVariantMap confirming = share->data.value(KeyConfirming).toMap();
            confirming.insert(name, true);
            share->data.insert(KeyConfirming, confirming);
        }
    }
    if (id.isEmpty())
        return QString();
    area->tellEveryone(*service->world().object(id));
    area->scheduleFrame(id, 1);
    return id;
}

// Returns 0 for a blank name or empty account. The scan makes next one past the highest pid of any
// account's window, but at least FirstAppWindowPid; e.g. windows at First and First+1 give
// First+2. A window with the same account and name is reused with its pid.
qint64 ShareArea::openAppWindow(Service* service, const QString& account, const QString& name)
{
    if (name.trimmed().isEmpty() || account.isEmpty())
        return 0;
    qint64 pid = 0;
    qint64 next = FirstAppWindowPid;
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind != AppWindowKind)
            continue;
        next = qMax(next, object.data.value(KeyPid).toLongLong() + 1);
        if (object.account == account && object.data.value(NameKey).toString() == name)
            pid = object.data.value(KeyPid).toLongLong();
    }
    if (!pid) {
        // A new window is refused with 0 once next reaches DemoPidEnd.
        if (next >= BrevClient::Desktop::DemoPidEnd)
            return 0;
        WorldObject& made = service->world().createObject(AppWindowKind, account);
        made.data.insert(NameKey, name);
        made.data.insert(KeyPid, next);
        pid = next;
        service->notifyWorldChanged();
    }
    // The event is sent for reused and new windows alike.
    service->sendToAccount(account, Backend::Event{ShareWords::Area,
                                                   ShareWords::Event::AppWindow,
                                                   QString(),
                                                   {{ShareWords::Field::Name, name}, {ShareWords::Field::Pid, pid}}});
    return pid;
}

// Removes the first window of this account with this name and returns right after the removal,
// without going on with the loop; returns 0 when none matches.
qint64 ShareArea::closeAppWindow(Service* service, const QString& account, const QString& name)
{
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind != AppWindowKind || object.account != account || object.data.value(NameKey).toString() != name)
            continue;
        const qint64 pid = object.data.value(KeyPid).toLongLong();
        service->world().removeObject(object.id);
        service->notifyWorldChanged();
        service->sendToAccount(account,
                               Backend::Event{ShareWords::Area,
                                              ShareWords::Event::AppWindowClosed,
                                              QString(),
                                              {{ShareWords::Field::Name, name}, {ShareWords::Field::Pid, pid}}});
        return pid;
    }
    return 0;
}

// Any account's window with this pid counts.
bool ShareArea::applicationOpen(Service* service, qint64 pid)
{
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind == AppWindowKind && object.data.value(KeyPid).toLongLong() == pid)
            return true;
    }
    return false;
}

// An unplugged real screen is plugged back; otherwise a demo display that is not a real screen and
// not yet added is added; any other case returns false with no event.
bool ShareArea::addDisplay(Service* service, const QString& account, qint64 id)
{
    if (account.isEmpty())
        return false;
    QList<qint64> removed = displayList(service, account, KeyDisplaysRemoved);
    QList<qint64> added = displayList(service, account, KeyDisplaysAdded);
    if (removed.contains(id)) {
        removed.removeAll(id);
        setDisplayList(service, account, KeyDisplaysRemoved, removed);
    } else if (BrevClient::ScreenCapture::isDemoDisplay(id) && !isScreen(id) && !added.contains(id)) {
        added.append(id);
        setDisplayList(service, account, KeyDisplaysAdded, added);
    } else {
        return false;
    }
    service->notifyWorldChanged();
    // The display's name is id + 1, e.g. id 0 gives "1".
    service->sendToAccount(
        account, Backend::Event{ShareWords::Area,
                                ShareWords::Event::DisplayAdded,
                                QString(),
                                {{ShareWords::Field::Id, id}, {ShareWords::Field::Name, QString::number(id + 1)}}});
    return true;
}

// Mirror of addDisplay: an added demo display is taken out, else a real screen not yet removed is
// unplugged; otherwise false.
bool ShareArea::removeDisplay(Service* service, const QString& account, qint64 id)
{
    if (account.isEmpty())
        return false;
    QList<qint64> removed = displayList(service, account, KeyDisplaysRemoved);
    QList<qint64> added = displayList(service, account, KeyDisplaysAdded);
    if (added.contains(id)) {
        added.removeAll(id);
        setDisplayList(service, account, KeyDisplaysAdded, added);
    } else if (isScreen(id) && !removed.contains(id)) {
        removed.append(id);
        setDisplayList(service, account, KeyDisplaysRemoved, removed);
    } else {
        return false;
    }
    service->notifyWorldChanged();
    service->sendToAccount(
        account,
        Backend::Event{ShareWords::Area, ShareWords::Event::DisplayRemoved, QString(), {{ShareWords::Field::Id, id}}});
    // The shares that showed it end; their sharer hears why first.
    ShareArea* area = of(service);
    // The display change already applied, so true is returned even without a share area.
    if (!area)
        return true;
    // Ids are collected first because end removes objects from the world being iterated. Only this
    // account's captured display shares on this id that are Sharing or SharePaused end.
    QStringList ended;
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind != Kind || object.data.value(KeyFloor).toString() != account
            || object.data.value(KeyPainted).toBool()
            || object.data.value(KeySourceKind, ShareWords::Value::Display).toString() != ShareWords::Value::Display
            || object.data.value(KeySource).toLongLong() != id)
            continue;
        const int state = object.data.value(KeySharerState).toInt();
        if (state == ShareState::Sharing || state == ShareState::SharePaused)
            ended.append(object.id);
    }
    for (const QString& shareId : qAsConst(ended)) {
        WorldObject* share = service->world().object(shareId);
        // ContentGone goes out before end, so the sharer hears why before the None state.
        service->sendToAccount(account, Backend::Event{ShareWords::Area,
                                                       ShareWords::Event::ContentGone,
                                                       shareId,
                                                       {{Backend::Keys::Session, area->sessionOf(*share, account)}}});
        area->end(shareId);
    }
    return true;
}

// Refuses an unknown share, a non-share object or an invalid state; None ends the share.
bool ShareArea::setState(Service* service, const QString& shareId, int state)
{
    ShareArea* area = of(service);
    WorldObject* share = service->world().object(shareId);
    if (!area || !share || share->kind != Kind || !ShareWords::Value::isValidState(state))
        return false;
    if (state == ShareState::None) {
        area->end(shareId);
        return true;
    }
    share->data.insert(KeySharerState, state);
    // Sharing gives viewers ViewingShare; any other state is copied, e.g. SharePaused leaves
    // viewers SharePaused too, unlike the Pause verb which gives Joined.
    share->data.insert(KeyViewerState, state == ShareState::Sharing ? int(ShareState::ViewingShare) : state);
    const quint64 generation = share->data.value(KeyGeneration).toULongLong() + 1;
    share->data.insert(KeyGeneration, generation);
    area->tellEveryone(*share);
    if (state == ShareState::Sharing)
        area->scheduleFrame(shareId, generation);
    // Ended keeps the object and, after the state events, also tells the owner the room closed;
    // contact shares have no owner and send nothing more.
    if (state == ShareState::Ended) {
        const QString owner = share->data.value(OwnerKey).toString();
        if (!owner.isEmpty())
            service->sendToAccount(owner, Backend::Event{ShareWords::Area,
                                                         ShareWords::Event::RoomClosed,
                                                         shareId,
                                                         {{Backend::Keys::Session, area->sessionOf(*share, owner)}}});
    }
    return true;
}

// The owner, when there is one, comes first, then each member, each with its own session.
bool ShareArea::reportError(Service* service, const QString& shareId, int type, int code)
{
    ShareArea* area = of(service);
    WorldObject* share = service->world().object(shareId);
    if (!area || !share || share->kind != Kind)
        return false;
    QStringList everyone = share->data.value(MembersKey).toMap().keys();
    if (!share->data.value(OwnerKey).toString().isEmpty())
        everyone.prepend(share->data.value(OwnerKey).toString());
    for (const QString& account : qAsConst(everyone))
        service->sendToAccount(account, Backend::Event{ShareWords::Area,
                                                       ShareWords::Event::Error,
                                                       shareId,
                                                       {{ShareWords::Field::Type, type},
                                                        {ShareWords::Field::Code, code},
                                                        {Backend::Keys::Session, area->sessionOf(*share, account)}}});
    return true;
}

// Refuses seconds outside 0..MaxInactiveSeconds. The owner is warned, or for a contact share its
// floor.
bool ShareArea::reportInactive(Service* service, const QString& shareId, int seconds)
{
    ShareArea* area = of(service);
    WorldObject* share = service->world().object(shareId);
    if (!area || !share || share->kind != Kind || seconds < 0 || seconds > ShareWords::Value::MaxInactiveSeconds)
        return false;
    const QString floor = share->data.value(KeyFloor).toString();
    const QString owner = share->data.value(OwnerKey).toString();
    const QString told = owner.isEmpty() ? floor : owner;
    if (told.contains(QLatin1Char(':')))
        return true; // a contact's share: nobody here to warn
    service->sendToAccount(told, Backend::Event{ShareWords::Area,
                                                ShareWords::Event::Inactive,
                                                shareId,
                                                {{ShareWords::Field::Seconds, seconds},
                                                 {Backend::Keys::Session, area->sessionOf(*share, told)}}});
    return true;
}

// The accounts meant by the given account are checked, or the account itself when none are. Each
// member removed gets Kicked then a None state with its old session.
bool ShareArea::kick(Service* service, const QString& shareId, const QString& account)
{
    ShareArea* area = of(service);
    WorldObject* share = service->world().object(shareId);
    if (!area || !share || share->kind != Kind)
        return false;
    QVariantMap members = share->data.value(MembersKey).toMap();
    const QStringList meant = service->accountsMeant(account);
    bool kicked = false;
    for (const QString& name : meant.isEmpty() ? QStringList{account} : meant) {
        if (!members.contains(name))
            continue;
        const QString session = members.take(name).toString();
        const QVariantMap data{{Backend::Keys::Session, session}};
        service->sendToAccount(name, Backend::Event{ShareWords::Area, ShareWords::Event::Kicked, shareId, data});
        service->sendToAccount(name, Backend::Event{ShareWords::Area,
                                                    ShareWords::Event::State,
                                                    shareId,
                                                    {{ShareWords::Field::State, int(ShareState::None)},
                                                     {Backend::Keys::Session, session}}});
        kicked = true;
    }
    // Written back and notified even when nobody was removed.
    share->data.insert(MembersKey, members);
    service->notifyWorldChanged();
    return kicked;
}

// The floor or an empty account gets the sharer state; a pending invitee gets ConfirmingJoin while
// the viewer state is not zero; the owner or a member gets the viewer state; anyone else, or a
// missing share, gets None.
int ShareArea::stateOf(Service* service, const QString& shareId, const QString& account)
{
    const WorldObject* share = service->world().object(shareId);
    if (!share || share->kind != Kind)
        return ShareState::None;
    if (share->data.value(KeyFloor).toString() == account || (account.isEmpty()))
        return share->data.value(KeySharerState).toInt();
    if (share->data.value(KeyConfirming).toMap().contains(account) && share->data.value(KeyViewerState).toInt())
        return ShareState::ConfirmingJoin;
    if (share->data.value(OwnerKey).toString() == account || share->data.value(MembersKey).toMap().contains(account))
        return share->data.value(KeyViewerState).toInt();
    return ShareState::None;
}

} // namespace Service
} // namespace Vyx
