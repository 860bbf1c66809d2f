/*
 * Holds the account's presence rules as PresenceRule objects inside a list model and moves them to
 * and from the service's presence-rules area. Each rule keeps an edited action and parameter
 * beside a saved pair: loading builds rules whose saved pair equals their values, a successful
 * save copies the values into it, and rollback returns to it. The handler moves its transaction
 * state through Fetching, Fetched, Saving, Saved or an error state. Edits to any rule surface as
 * the model's rulesChanged.
 */
#include "PresenceRulesHandler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/PresenceRules.h>
#include <Vyx/Backend/WholeNumber.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <QRegularExpression>

namespace Words = Vyx::Backend::Vocabulary::PresenceRules;

namespace Vyx {
namespace Services {

namespace {

// setRules drops rules whose state is not one of these four.
bool knownState(int state)
{
    return state == Words::Value::Available || state == Words::Value::Busy || state == Words::Value::Away
           || state == Words::Value::Offline;
}

} // namespace

// --- PresenceRule ---

PresenceRule::PresenceRule(int state, int action, const QString& param, QObject* parent)
    : QObject(parent)
    , m_State(state)
    , m_Action(action)
    , m_Param(param.left(MaxParamLength))
    , m_SavedAction(m_Action)
    , m_SavedParam(m_Param)
{}

void PresenceRule::setAction(int action)
{
    // Out-of-range actions and the current action are ignored alike, so changed fires only for a
    // real change.
    if (action < Words::Value::Ring || action > Words::Value::LastAction || action == m_Action)
        return;
    m_Action = action;
    emit changed();
}

void PresenceRule::setParam(const QString& param)
{
    // Truncation happens before the comparison, so a text that differs only past MaxParamLength
    // emits nothing.
    const QString kept = param.left(MaxParamLength);
    if (kept == m_Param)
        return;
    m_Param = kept;
    emit changed();
}

bool PresenceRule::isNumber(const QString& text)
{
    // An optional sip, sips or tel prefix with address characters, then digits, '*', '#' and '-',
    // each optionally after a '+': "tel:+1-555" and "+44#12" match, "12a" does not.
    static const QRegularExpression number(
        QStringLiteral("^(?:(?:sip|sips|tel):[a-zA-Z0-9@.+;=\\-]*)?(?:\\+?[0-9*#-])*$"));
    return text.size() <= MaxParamLength && number.match(text).hasMatch();
}

bool PresenceRule::isValid() const
{
    // Only forwarding rules can be invalid; any other action is valid whatever its parameter.
    return m_Action != Words::Value::Forward || (!m_Param.isEmpty() && isNumber(m_Param));
}

void PresenceRule::rollback()
{
    if (m_Action == m_SavedAction && m_Param == m_SavedParam)
        return;
    m_Action = m_SavedAction;
    m_Param = m_SavedParam;
    emit changed();
}

void PresenceRule::commit()
{
    m_SavedAction = m_Action;
    m_SavedParam = m_Param;
}

// --- PresenceRulesData ---

PresenceRulesData::PresenceRulesData(QObject* parent)
    : QAbstractListModel(parent)
{}

int PresenceRulesData::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rules.size();
}

QVariant PresenceRulesData::data(const QModelIndex& index, int role) const
{
    // Only RuleRole answers, with the rule as a QObject*; other roles and invalid or nested
    // indexes give an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != RuleRole)
        return QVariant();
    return QVariant::fromValue<QObject*>(m_Rules.at(index.row()));
}

QHash<int, QByteArray> PresenceRulesData::roleNames() const
{
    return {{RuleRole, "presence_rule"}};
}

void PresenceRulesData::setRules(const QVariantList& rules)
{
    // The new list is built before the reset, so a document whose entries are all rejected still
    // replaces the model, leaving it empty.
    QList<PresenceRule*> fresh;
    QList<int> seen;
    for (const QVariant& each : rules) {
        if (each.userType() != QMetaType::QVariantMap) {
            LOG_WARNING() << "Presence rules: a rule that is no record is left out";
            continue;
        }
        const QVariantMap record = each.toMap();
        const int state = Backend::wholeInt(record.value(Words::Field::State));
        const int action = Backend::wholeInt(record.value(Words::Field::Action));
        // A repeated state keeps only its first rule, so the model has at most one row per state.
        if (!knownState(state) || seen.contains(state) || action < Words::Value::Ring
            || action > Words::Value::LastAction) {
            LOG_WARNING() << "Presence rules: a rule of unknown state or action is left out";
            continue;
        }
        const QVariant param = record.value(Words::Field::Param);
        seen.append(state);
        fresh.append(new PresenceRule(state, action,
                                      param.userType() == QMetaType::QString ? param.toString() : QString(), this));
    }
    beginResetModel();
    // Old rules are deleted between beginResetModel and endResetModel, while attached views are
    // resetting.
    qDeleteAll(m_Rules);
    m_Rules = fresh;
    // Each rule's changed is forwarded as rulesChanged, so an edit made in a view reaches the
    // model's listeners.
    for (PresenceRule* rule : qAsConst(m_Rules))
        connect(rule, &PresenceRule::changed, this, &PresenceRulesData::rulesChanged);
    endResetModel();
    emit rulesChanged();
}

QVariantList PresenceRulesData::rules() const
{
    QVariantList out;
    for (const PresenceRule* rule : m_Rules)
        out.append(
            QVariantMap{{Words::Field::State, rule->state()},
                        {Words::Field::Action, rule->action()},
                        {Words::Field::Param, rule->action() == Words::Value::Forward ? rule->param() : QString()}});
    return out;
}

PresenceRule* PresenceRulesData::rule(int row) const
{
    return row >= 0 && row < m_Rules.size() ? m_Rules.at(row) : nullptr;
}

bool PresenceRulesData::hasActions() const
{
    // An empty model counts as having no actions.
    if (m_Rules.isEmpty())
        return false;
    for (const PresenceRule* rule : m_Rules)
        if (!rule->isValid())
            return false;
    return true;
}

void PresenceRulesData::rollbackInvalidData(int index)
{
    PresenceRule* row = rule(index);
    // An out-of-range index gives a null rule and nothing happens; a valid rule keeps its edits.
    if (row && !row->isValid())
        row->rollback();
}

void PresenceRulesData::commit()
{
    for (PresenceRule* rule : qAsConst(m_Rules))
        rule->commit();
}

int PresenceRulesData::PresenceStateToIMPState(int state)
{
    switch (state) {
    case Words::Value::Available: return 10;
    case Words::Value::Busy: return 17;
    case Words::Value::Away: return 5;
    case Words::Value::Offline: return 2;
    default: return 0;
    }
}

// --- PresenceRulesHandler ---

PresenceRulesHandler::PresenceRulesHandler(const Sessions::SessionManagerBase* session, QObject* parent)
    : Backend::AreaController(Words::Area, parent)
    , m_Session(session)
    , m_Model(new PresenceRulesData(this))
{
    if (session && session->channel())
        session->channel()->addController(this);
    // The xmpp sub-session's state changes are relayed as xmppConnectedChanged so the
    // xmppConnected property is read again.
    if (const Sessions::SubSession* xmpp = session ? session->xmppSession() : nullptr)
        connect(xmpp, &Sessions::SubSession::stateValueChanged, this, &PresenceRulesHandler::xmppConnectedChanged);
}

PresenceRulesHandler::~PresenceRulesHandler() = default;

void PresenceRulesHandler::setTransactionState(int state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit transactionStateChanged();
}

bool PresenceRulesHandler::isXmppConnected() const
{
    // m_Session is a QPointer, so a destroyed session reads as not connected.
    const Sessions::SubSession* xmpp = m_Session ? m_Session->xmppSession() : nullptr;
    return xmpp && xmpp->isConnected();
}

void PresenceRulesHandler::requestPresenceRules()
{
    setTransactionState(Fetching);
    const quint64 id = request(Words::Verb::Get, QString(), QVariantMap(), [this](const Backend::Reply& reply) {
        if (!reply.success) {
            // The service's text field is preferred, falling back to the reply's error.
            m_LastError = reply.data.value(Words::Field::Text, reply.error).toString();
            LOG_WARNING() << "Presence rules: not loaded: " << reply.data.value(Words::Field::Code).toInt() << ": "
                          << m_LastError.left(200);
            setTransactionState(ErrorFetching);
            return;
        }
        m_Model->setRules(reply.data.value(Words::Field::Rules).toList());
        setTransactionState(Fetched);
    });
    // A zero id means the request was not sent; the error state is set here.
    if (!id) {
        m_LastError = QStringLiteral("no connection");
        setTransactionState(ErrorFetching);
    }
}

void PresenceRulesHandler::setPresenceRules()
{
    setTransactionState(Saving);
    const quint64 id = request(
        Words::Verb::Save, QString(), {{Words::Field::Rules, m_Model->rules()}}, [this](const Backend::Reply& reply) {
            if (!reply.success) {
                m_LastError = reply.data.value(Words::Field::Text, reply.error).toString();
                LOG_WARNING() << "Presence rules: not saved: " << reply.data.value(Words::Field::Code).toInt() << ": "
                              << m_LastError.left(200);
                setTransactionState(ErrorSaving);
                return;
            }
            // Only a successful save commits, so after a failed save rollback() still returns to
            // the earlier saved values.
            m_Model->commit();
            setTransactionState(Saved);
        });
    if (!id) {
        m_LastError = QStringLiteral("no connection");
        setTransactionState(ErrorSaving);
    }
}

void PresenceRulesHandler::handleEvent(const Backend::Event& event)
{
    // Another client of the account saved: the rules follow, unless the
    // user is editing them here.
    if (event.kind == Words::Event::Changed && m_State != Saving)
        m_Model->setRules(event.data.value(Words::Field::Rules).toList());
}

} // namespace Services
} // namespace Vyx
