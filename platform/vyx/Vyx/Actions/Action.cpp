/*
 * Keeps an action's enabled state as the provider's flag combined with a count of refusing
 * enablers, and emits enabled only when that combined state flips. Linked QActions run trigger(),
 * which emits triggered only while the action is enabled. trigger(data) sets the property kind and
 * the confirmation only for the synchronous span of the plain trigger, so receivers connected
 * directly can read them.
 */
#include "Action.h"

#include <Vyx/Actions/ActionData.h>

#include <QAction>
#include <QMetaEnum>

namespace Vyx {
namespace Actions {

Action::Action(Id id, QObject* parent)
    : QObject(parent)
    , m_Id(id)
{}

bool Action::isValid(int id)
{
    // Valid means a named enumerator other than None; 21 has no enumerator, so isValid(21) is
    // false.
    return id != None && QMetaEnum::fromType<Id>().valueToKey(id) != nullptr;
}

QString Action::enumToString(int id)
{
    const char* key = QMetaEnum::fromType<Id>().valueToKey(id);
    return key ? QString::fromLatin1(key) : QStringLiteral("Unknown(%1)").arg(id);
}

bool Action::isCommunicationAction(int id)
{
    switch (id) {
    case AnswerCall:
    case AnswerCallFromPhone:
    case Chat:
    case Call:
    case DapiCall:
    case VideoCall:
    case Share:
    case JoinRoom:
    case JoinHangout:
    case Filetransfer: return true;
    default: return false;
    }
}

void Action::linkQAction(QAction* action, bool followVisibility)
{
    if (!action)
        return;
    if (!m_Linked.contains(action))
        m_Linked.append(action);
    // The QAction takes the current state at once and then follows each change through enabled.
    action->setEnabled(isEnabled());
    if (followVisibility)
        action->setVisible(isEnabled());
    connect(action, &QAction::triggered, this, [this] { trigger(); });
    connect(this, &Action::enabled, action, [action, followVisibility](bool on) {
        action->setEnabled(on);
        if (followVisibility)
            action->setVisible(on);
    });
}

void Action::trigger(const ActionData& data)
{
    m_RunPropertyType = data.getPropertyType();
    // ConfirmationRequired and Confirmed both count as a confirmed run.
    m_ConfirmedRun = data.getConfirmState() != ActionData::NoConfirmation;
    trigger();
    // Reset after the synchronous emit; a queued receiver would read 0 and false.
    m_RunPropertyType = 0;
    m_ConfirmedRun = false;
}

void Action::trigger()
{
    if (isEnabled())
        emit triggered(this);
}

void Action::setEnabled(bool enabled)
{
    const bool was = isEnabled();
    m_Enabled = enabled;
    update(was);
}

void Action::setEnablerVote(bool allows)
{
    const bool was = isEnabled();
    // Each refusal adds one and each allow takes one away, with zero as the floor: after two
    // refusals, two allows are needed before the action is enabled again.
    m_EnablerVotes += allows ? -1 : 1;
    if (m_EnablerVotes < 0)
        m_EnablerVotes = 0;
    update(was);
}

void Action::update(bool wasEnabled)
{
    // A setter that leaves the combined state unchanged emits nothing.
    if (wasEnabled != isEnabled())
        emit enabled(isEnabled());
}

} // namespace Actions
} // namespace Vyx
