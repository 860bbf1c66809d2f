#pragma once

#include <Vyx/Service/AreaHandler.h>

namespace Vyx {
namespace Service {

// Area "timeline": how many communications of an account the user has not
// looked at yet: the history's missed calls not yet seen (HistoryArea), so
// it survives sign-out and sign-in and agrees with the history.
//
// Verbs: mark-read (every missed call counts as seen, the count becomes 0).
// Event "new-comms" {count} at session opening and at every change, to
// every session of the account.
class TimelineArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override;
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // A call from `from` went unanswered (scripts, scenarios); an empty
    // account means every account with an open session.
    static void addMissedCall(Service* service, const QString& account, const QString& from);
    static int newCommsCount(Service* service, const QString& account);
    // Sends the count to every session of the account when it changed.
    static void tellCount(Service* service, const QString& account);
};

// Area "message-waiting": the account's waiting voice and video messages.
// No verbs. Event "messages" {voice, video} at session opening and at every
// change.
class MessageWaitingArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return QStringLiteral("message-waiting"); }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // The mailbox now holds these counts (negative counts are taken as 0);
    // an empty account means every account with an open session.
    static void setMessages(Service* service, const QString& account, int voice, int video);
    // A voice or video message came, or was read or deleted: the account's
    // counts change by these amounts (never below 0) and its sessions hear.
    static void adjustMessages(Service* service, const QString& account, int voice, int video);
    static int voiceCount(Service* service, const QString& account);
    static int videoCount(Service* service, const QString& account);
};

} // namespace Service
} // namespace Vyx
