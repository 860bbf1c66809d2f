#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/PresenceRules.h>

#include <QVariantList>

namespace Vyx {
namespace Service {

// Area "presence-rules": per account, one rule for each of the presence
// states available (0), busy (2: also in a call or meeting, do not
// disturb), away (4: also idle) and offline (5): the
// action (0 ring, 1 forward to `param`, 2 voice mail, 3 do not disturb)
// a call to the user takes while the user is in that state. Kept in the
// world (the account's area state "rules"); every state rings until saved.
//
// Verbs: "get" replies {rules}; "save" {rules} replaces them, replies
// {rules} and tells the account's other sessions ("changed" {rules}).
// Rules it refuses and scripted failures reply {code, text}.
//
// The calls area asks actionFor() when a call to the user arrives.
class PresenceRulesArea : public AreaHandler
{
public:
    // What a call to an account does now.
    struct Decision
    {
        int action = Backend::Vocabulary::PresenceRules::Value::Ring;
        QString param;
    };

    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::PresenceRules::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    static PresenceRulesArea* of(Service* service);

    // The account's rules, one per state in state order.
    static QVariantList rules(Service* service, const QString& account);
    // The rules of a document: one record per known state, each with a
    // known action and, for forwarding, a number of at most 80 characters
    // of the number expression; empty with *problem for anything else.
    static QVariantList validRules(const QVariant& document, QString* problem);
    // The rule state a presence state (1 to 19) falls under; -1 for none
    // (pending, unknown).
    static int ruleStateOf(int presenceState);
    // The rule of the account's current presence.
    static Decision actionFor(Service* service, const QString& account);
    // The action of the account's rule for `state` (-1: no such state).
    static int actionOf(Service* service, const QString& account, int state);

    // The next "get" (load) or "save" fails with the code and text.
    void failNext(bool save, int code, const QString& text);

private:
    struct Failure
    {
        bool armed = false;
        int code = 0;
        QString text;
    };
    Backend::Reply refused(const Backend::Request& request, int code, const QString& text) const;
    Failure m_LoadFailure;
    Failure m_SaveFailure;
};

} // namespace Service
} // namespace Vyx
