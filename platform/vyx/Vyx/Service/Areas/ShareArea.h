#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/Share.h>

#include <QObject>

namespace Vyx {
namespace Service {

struct WorldObject;

// Area "share": screen sharing inside a communication session. A share is a
// world object ("share-1") joined to the sharer's session; the other party
// of that session, when signed in to this service, views it in the session
// it has with the sharer (whose media bit 4 the client sets).
//
// Verbs (target: the requester's session): "start" {source} shares a
// display (a number), or {kind: display|application|window, id} (the floor
// holder's state 7, everyone else's 9; a source that has gone is refused
// with "source-gone"); "select" {source} switches a running share to
// another source (the sharer only); "pause" (8 and
// 5) and "resume"; "stop" ends the share for everyone (state 0); "kick"
// {jid} (owner only) dismisses a viewer; "allow-participant-share" {on}
// (owner only) lets viewers start sharing in their turn; "accept" and
// "decline" answer an invitation (a viewer in state 1); "mute" {on} (the
// sharer only) mutes the share's sound, the microphone of the sharer's call
// in the session, refused with "dapi-call" beside a desk-phone call (the
// "call-kind" a start or select gave, kept with the share).
// Events: "state" <share> {state, owner, floor, name, allow, muted, session,
// peer};
// "floor"; "frame" {width, height, format, bytes, session} to every viewer
// while the share runs, at most frameRate() a second (the sharer's display
// read from the X server, or a painted moving test picture);
// "error" {type, code}; "inactive" {seconds}; "kicked"; "room-closed".
class ShareArea : public AreaHandler
{
public:
    explicit ShareArea(Service* service);
    ~ShareArea() override;

    QString area() const override { return Backend::Vocabulary::Share::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    // The share handler of the service (null when none is registered).
    static ShareArea* of(Service* service);

    // Frames a second every share delivers at most from now on (1 to
    // MaxFrameRate); false for a rate outside.
    bool setFrameRate(int framesPerSecond);
    int frameRate() const { return m_FrameRate; }
    // Frames sent so far (to every viewer together).
    quint64 framesSent() const { return m_FramesSent; }

    // A contact (an address or a directory name) shares a display with the
    // account's sessions: returns the share's id (empty when refused).
    static QString contactShares(Service* service, const QString& account, const QString& from, int display);
    // A contact invites the account to view its share: as contactShares,
    // but the account's side waits in state 1 (confirming join) and gets no
    // frames until it answers with "accept" (then 9) or "decline" (it leaves).
    static QString contactInvites(Service* service, const QString& account, const QString& from);
    // A contact's share invitation naming no share (an orphan), or a chat
    // message of the contact whose share tag names no share, reaches the
    // account's session with the contact; false when refused.
    static bool orphanInvitation(Service* service, const QString& account, const QString& from);
    static bool mismatchedTag(Service* service, const QString& account, const QString& from, const QString& text);
    // Every side of the share is told the state (a number 0 to 12); false
    // for an unknown share or state.
    static bool setState(Service* service, const QString& shareId, int state);
    // Everyone in the share gets the report; false for an unknown share.
    static bool reportError(Service* service, const QString& shareId, int type, int code);
    // The sharer is told the share closes after `seconds` unless used.
    static bool reportInactive(Service* service, const QString& shareId, int seconds);
    // The account's side of the share is dismissed by its owner.
    static bool kick(Service* service, const QString& shareId, const QString& account);
    // A (demo) application's window opens or closes on the account's own
    // desktop: the account's clients are told (event "app-window" or
    // "app-window-closed" {name, pid}); while open it can be shared. The
    // pid (0 when refused: an empty name, too many, or none of that name).
    static qint64 openAppWindow(Service* service, const QString& account, const QString& name);
    static qint64 closeAppWindow(Service* service, const QString& account, const QString& name);
    // Whether a source of kind "application" can be shared by the account.
    static bool applicationOpen(Service* service, qint64 pid);
    // A display is plugged in or unplugged on the account's own desktop:
    // the account's clients are told ("display-added" {id, name} or
    // "display-removed" {id}). Plugged in: a demo display
    // (BrevClient::ScreenCapture::FirstDemoDisplay to LastDemoDisplay) or a
    // screen unplugged before. Unplugged: a plugged demo display or a
    // screen; the share showing it ends, its sharer told "content-gone"
    // first. False when refused.
    static bool addDisplay(Service* service, const QString& account, qint64 id);
    static bool removeDisplay(Service* service, const QString& account, qint64 id);
    // The state the account's side of the share has (0 when not in it).
    static int stateOf(Service* service, const QString& shareId, const QString& account);

private:
    WorldObject* shareOfSession(const QString& account, const QString& session);
    void tellEveryone(WorldObject& share);
    void tell(WorldObject& share, const QString& account);
    void scheduleFrame(const QString& shareId, quint64 generation);
    void sendFrame(const QString& shareId, quint64 generation);
    void end(const QString& shareId);
    QString sessionOf(const WorldObject& share, const QString& account);
    static bool tellShareless(Service* service, const QString& account, const QString& from, const QString& kind,
                              const QVariantMap& extra);
    static QString makeContactShare(Service* service, const QString& account, const QString& from, int display,
                                    bool invite);

    QObject m_Context;
    int m_FrameRate = Backend::Vocabulary::Share::Value::DefaultFrameRate;
    quint64 m_FramesSent = 0;
};

} // namespace Service
} // namespace Vyx
