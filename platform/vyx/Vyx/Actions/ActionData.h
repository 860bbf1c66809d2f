#pragma once

#include <Vyx/Actions/Action.h>

#include <QList>

namespace Vyx {
namespace Actions {

// What a triggered action carries: its id, the contact property it uses
// (20 work, 21 mobile, 22 personal, 23 extension, 49 conference; 0 none),
// its sub-actions and whether it needs the user's confirmation.
class ActionData
{
public:
    enum ConfirmState { NoConfirmation = 0, ConfirmationRequired = 1, Confirmed = 2 };

    explicit ActionData(Action::Id id = Action::None, int propertyType = 0)
        : m_Id(id)
        , m_PropertyType(propertyType)
    {}

    Action::Id getId() const { return m_Id; }
    int getPropertyType() const { return m_PropertyType; }
    QList<ActionData> getSubActions() const { return m_SubActions; }
    void addSubAction(const ActionData& data) { m_SubActions.append(data); }
    ConfirmState getConfirmState() const { return m_Confirm; }
    void setConfirmState(ConfirmState state) { m_Confirm = state; }

private:
    Action::Id m_Id;
    int m_PropertyType;
    QList<ActionData> m_SubActions;
    ConfirmState m_Confirm = NoConfirmation;
};

} // namespace Actions
} // namespace Vyx
