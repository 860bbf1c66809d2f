/*
 * Keeps, per account, the call action for each of four rule states and answers the presence-rules
 * verbs. Rules live in the world's area state under the lowercased account name, and rules() falls
 * back to ringing in every state while nothing is kept. A save first passes validRules(), which
 * returns either exactly one record per rule state in ruleStates() order or an empty list, so an
 * empty list alone means refusal. actionFor() maps the account's current presence state through
 * ruleStateOf() onto one rule, and failNext() arms a one-shot refusal for the next get or save.
 */
#include "PresenceRulesArea.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/WholeNumber.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QRegularExpression>

namespace RulesWords = Vyx::Backend::Vocabulary::PresenceRules;

namespace Vyx {
namespace Service {

namespace {

// The order every rules list is stored and returned in; its size is also the number of rules a
// valid document must hold.
const QList<int>& ruleStates()
{
    static const QList<int> states{RulesWords::Value::Available, RulesWords::Value::Busy, RulesWords::Value::Away,
                                   RulesWords::Value::Offline};
    return states;
}

// One rule record with the three fields every rules list carries; used both for defaults and for
// rewritten valid rules.
QVariantMap rule(int state, int action, const QString& param)
{
    return {{RulesWords::Field::State, state}, {RulesWords::Field::Action, action}, {RulesWords::Field::Param, param}};
}

} // namespace

PresenceRulesArea* PresenceRulesArea::of(Service* service)
{
    // Null when there is no service or the handler of the area is of another type; actionFor()
    // then keeps its default decision.
    return service ? dynamic_cast<PresenceRulesArea*>(service->handler(RulesWords::Area)) : nullptr;
}

QVariantList PresenceRulesArea::rules(Service* service, const QString& account)
{
    const QVariantList kept = service->world()
                                  .account(account.toLower())
                                  .areas.value(RulesWords::Area)
                                  .value(RulesWords::Field::Rules)
                                  .toList();
    // Nothing saved yet, or an empty list stored: every state rings, with no number.
    if (!kept.isEmpty())
        return kept;
    QVariantList defaults;
    for (int state : ruleStates())
        defaults.append(rule(state, RulesWords::Value::Ring, QString()));
    return defaults;
}

QVariantList PresenceRulesArea::validRules(const QVariant& document, QString* problem)
{
    auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return QVariantList();
    };
    if (document.userType() != QMetaType::QVariantList)
        return refuse(QStringLiteral("the rules are no list"));
    // The expression of the rules window's number field, whole.
    static const QRegularExpression number(
        QStringLiteral("^(?:(?:sip|sips|tel):[a-zA-Z0-9@.+;=\\-]*)?(?:\\+?[0-9*#-])*$"));
    // Keyed by rule state so a second rule for the same state is caught; the map is later read
    // back in ruleStates() order.
    QMap<int, QVariantMap> byState;
    for (const QVariant& each : document.toList()) {
        if (each.userType() != QMetaType::QVariantMap)
            return refuse(QStringLiteral("a rule is no record"));
        const QVariantMap record = each.toMap();
        const int state = Backend::wholeInt(record.value(RulesWords::Field::State));
        if (!ruleStates().contains(state))
            return refuse(QStringLiteral("a rule has no known state"));
        if (byState.contains(state))
            return refuse(QStringLiteral("two rules for state %1").arg(state));
        const int action = Backend::wholeInt(record.value(RulesWords::Field::Action));
        if (action < 0 || action > RulesWords::Value::LastAction)
            return refuse(QStringLiteral("the rule of state %1 has no known action").arg(state));
        const QVariant paramValue = record.value(RulesWords::Field::Param);
        // An absent or null number is accepted and reads as empty text; only a value of another
        // type is refused.
        if (paramValue.isValid() && !paramValue.isNull() && paramValue.userType() != QMetaType::QString)
            return refuse(QStringLiteral("the number of state %1 is no text").arg(state));
        QString param = paramValue.toString();
        if (action == RulesWords::Value::Forward) {
            if (param.isEmpty())
                return refuse(QStringLiteral("forwarding in state %1 needs a number").arg(state));
            if (param.size() > RulesWords::Value::MaxParamLength || !number.match(param).hasMatch())
                return refuse(QStringLiteral("the number of state %1 is no number of at most %2 characters")
                                  .arg(state)
                                  .arg(RulesWords::Value::MaxParamLength));
        } else {
            // Only forwarding keeps a number; every other action stores an empty one, whatever the
            // document sent.
            param.clear();
        }
        byState.insert(state, rule(state, action, param));
    }
    // Each accepted record had a distinct known state, so a smaller count means a state is
    // missing; an empty document also ends here, which keeps an empty result a sure sign of
    // refusal.
    if (byState.size() != ruleStates().size())
        return refuse(QStringLiteral("a rule for each of the states 0, 2, 4 and 5 is needed"));
    QVariantList out;
    for (int state : ruleStates())
        out.append(byState.value(state));
    return out;
}

int PresenceRulesArea::ruleStateOf(int presenceState)
{
    // Worked: presence state 12 gives Busy, 8 Available, 5 Away and 2 Offline; 1, 0 or anything
    // above 19 falls through to -1.
    if (presenceState >= 11 && presenceState <= 19)
        return RulesWords::Value::Busy;
    if (presenceState == 2)
        return RulesWords::Value::Offline;
    if (presenceState >= 7 && presenceState <= 10)
        return RulesWords::Value::Available;
    if (presenceState >= 3 && presenceState <= 6)
        return RulesWords::Value::Away;
    return -1;
}

PresenceRulesArea::Decision PresenceRulesArea::actionFor(Service* service, const QString& account)
{
    // Ring with no number is what the caller gets when the area is absent or no rule matches.
    Decision decision;
    if (!of(service))
        return decision;
    World& world = service->world();
    const int own = world.account(account.toLower()).ownContact;
    // A state of -1 matches no stored rule, so the loop below leaves the decision at Ring.
    const int state = ruleStateOf(world.presence(own).state);
    // The loop does not stop at a match: were two records to carry the state, the last would win.
    for (const QVariant& each : rules(service, account)) {
        const QVariantMap record = each.toMap();
        if (record.value(RulesWords::Field::State).toInt() != state)
            continue;
        decision.action = record.value(RulesWords::Field::Action).toInt();
        decision.param = record.value(RulesWords::Field::Param).toString();
    }
    // A forward without a number would lead nowhere, so the call rings instead.
    if (decision.action == RulesWords::Value::Forward && decision.param.isEmpty())
        decision.action = RulesWords::Value::Ring;
    return decision;
}

int PresenceRulesArea::actionOf(Service* service, const QString& account, int state)
{
    for (const QVariant& each : rules(service, account)) {
        const QVariantMap record = each.toMap();
        if (record.value(RulesWords::Field::State).toInt() == state)
            return record.value(RulesWords::Field::Action).toInt();
    }
    return -1;
}

void PresenceRulesArea::failNext(bool save, int code, const QString& text)
{
    Failure& failure = save ? m_SaveFailure : m_LoadFailure;
    failure = Failure{true, code, text};
}

Backend::Reply PresenceRulesArea::refused(const Backend::Request& request, int code, const QString& text) const
{
    Backend::Reply reply = error(request, text);
    reply.data = {{RulesWords::Field::Code, code}, {RulesWords::Field::Text, text}};
    return reply;
}

Backend::Reply PresenceRulesArea::handle(Connection* from, const Backend::Request& request)
{
    const QString account = from->accountName().toLower();
    if (request.verb == RulesWords::Verb::Get) {
        // Disarmed before replying, so only the next get is refused and the one after it is
        // served.
        if (m_LoadFailure.armed) {
            const Failure failure = m_LoadFailure;
            m_LoadFailure = Failure();
            return refused(request, failure.code, failure.text);
        }
        return ok(request, {{RulesWords::Field::Rules, rules(service(), account)}});
    }
    if (request.verb == RulesWords::Verb::Save) {
        if (m_SaveFailure.armed) {
            const Failure failure = m_SaveFailure;
            m_SaveFailure = Failure();
            return refused(request, failure.code, failure.text);
        }
        QString problem;
        const QVariantList valid = validRules(request.arguments.value(RulesWords::Field::Rules), &problem);
        // problem names the first rule that failed; the reply carries it with the InvalidRules
        // code.
        if (valid.isEmpty())
            return refused(request, RulesWords::Value::InvalidRules, problem);
        service()->world().account(account).areas[RulesWords::Area].insert(RulesWords::Field::Rules, valid);
        service()->notifyWorldChanged();
        // The saving session learns the rules from its reply; only the account's other sessions
        // get the event.
        for (Connection* other : service()->openConnections(account))
            if (other != from)
                other->send(event(area(), RulesWords::Event::Changed, QString(), {{RulesWords::Field::Rules, valid}}));
        return ok(request, {{RulesWords::Field::Rules, valid}});
    }
    // The verb is cut to 64 characters before it goes into the error text.
    return error(request, QStringLiteral("presence-rules: unknown verb \"%1\"").arg(request.verb.left(64)));
}

} // namespace Service
} // namespace Vyx
