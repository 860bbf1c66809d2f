#pragma once

#include <Vyx/Service/AreaHandler.h>

namespace Vyx {
namespace Service {

// Area "chats": one-to-one chats (and, in the same area, chat rooms).
//
// Every conversation is an object with an id ("chat-1") in the
// communication session of its account and party. Every message has an id
// ("message-7") and the service's time (milliseconds since 1970).
//
// Verbs: send {to, text} -> {chat, session, id, time}; typing {to, typing}
// (told only while the party has the chat); close <chat>.
// Events: message <chat> {id, from, text, time, session, peer}; typing
// <chat> {from, typing, session, peer}.
//
// A remote party whose profile has a chat reply answers after its delay; an
// account signed in to this service gets the message in its own chat.
class ChatsArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return QStringLiteral("chats"); }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    // A remote party writes to `connection`'s account; returns the chat's id.
    // `messageId` empty: a new one.
    static QString deliver(Service* service, Connection* connection, const QString& from, const QString& text,
                           const QString& messageId = QString(), qint64 time = -1);
    // The chat of `account` with `peer` (made when there is none).
    static QString chatFor(Service* service, const QString& account, const QString& peer);
    // The chat of `account` with `peer`, or empty when there is none.
    static QString findChat(Service* service, const QString& account, const QString& peer);

    // Longest text a message may have; a longer one is refused.
    static constexpr int MaxTextLength = 64 * 1024;

private:
    Backend::Reply send(Connection* from, const Backend::Request& request);
    Backend::Reply typing(Connection* from, const Backend::Request& request);
};

} // namespace Service
} // namespace Vyx
