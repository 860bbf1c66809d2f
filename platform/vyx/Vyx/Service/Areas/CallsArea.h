#pragma once

#include <Vyx/Service/AreaHandler.h>

namespace Vyx {
namespace Service {

// Area "calls": every call is an object with an id ("call-1"). The client
// side (call controller) comes later; the service side already keeps the
// objects and plays the remote parties' profiles.
//
// Verbs: place {to, video} -> {call}; answer <call>; hang-up <call>.
// Events: incoming <call> {from, video}; outgoing <call> {to, video};
// state <call> {state: ringing|active}; diverted <call> {to};
// diverted-elsewhere <call> {from} (an incoming call went elsewhere);
// ended <call> {reason: hung-up|busy|declined|remote}.
class CallsArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return QStringLiteral("calls"); }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    // A remote party calls `connection`'s account; returns the call's id.
    static QString offer(Service* service, Connection* connection, const QString& from, bool video);
    // A call to `connection`'s account was diverted elsewhere before it
    // rang (event "diverted-elsewhere" {from}); returns the call's id.
    static QString divertElsewhere(Service* service, Connection* connection, const QString& from);
    // Ends a call from the far side; false for an unknown id.
    static bool end(Service* service, const QString& callId, const QString& reason);
};

// Area "chats": every conversation is an object with an id ("chat-1").
// Verbs: send {to, text} -> {chat}. Events: message <chat> {from, text}.
// A remote party whose profile has a chat reply answers after its delay.
class ChatsArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return QStringLiteral("chats"); }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    // A remote party writes to `connection`'s account; returns the chat's id.
    static QString deliver(Service* service, Connection* connection, const QString& from, const QString& text);
};

} // namespace Service
} // namespace Vyx
