/*
 * Narrows an actions provider's rows to the call, video call and call-from-phone actions, orders
 * them for the dial pad and adds a role marking the default button. Each row's action is read
 * through the provider's action role by sourceAction, which the filter and the sort both use. The
 * sort asks acceptedCount how many of the three actions the source holds and picks the order from
 * that count.
 */
#include "Models/dialpad_buttons_model.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>

namespace Models {

using Vyx::Actions::Action;

DialpadButtonsModel::DialpadButtonsModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Dynamic filtering re-runs filterAcceptsRow and lessThan when the source's rows change, so
    // the buttons follow the provider.
    setDynamicSortFilter(true);
}

DialpadButtonsModel::~DialpadButtonsModel() = default;

Action* DialpadButtonsModel::sourceAction(const QModelIndex& sourceIndex) const
{
    if (!sourceModel() || !sourceIndex.isValid())
        return nullptr;
    return qobject_cast<Action*>(
        sourceModel()->data(sourceIndex, Vyx::Actions::Provider::ActionRole).value<QObject*>());
}

bool DialpadButtonsModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Action* action = sourceAction(sourceModel()->index(sourceRow, 0, sourceParent));
    if (!action)
        return false;
    const Action::Id id = action->getId();
    return id == Action::Call || id == Action::VideoCall || id == Action::DapiCall;
}

int DialpadButtonsModel::acceptedCount() const
{
    // Counted on the source: while the proxy sorts, its own rows are not
    // settled yet.
    if (!sourceModel())
        return 0;
    int count = 0;
    for (int row = 0; row < sourceModel()->rowCount(); ++row) {
        if (filterAcceptsRow(row, QModelIndex()))
            ++count;
    }
    return count;
}

bool DialpadButtonsModel::isDefaultAction(const QModelIndex& index) const
{
    // A lone button is the default whatever its action, so a video call alone is still marked.
    if (rowCount() == 1)
        return true;
    const Action* action = sourceAction(mapToSource(index));
    return action && action->getId() == Action::Call;
}

QVariant DialpadButtonsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    if (role == IsDefaultActionRole)
        return isDefaultAction(index);
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> DialpadButtonsModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(IsDefaultActionRole, "isDefaultAction");
    return names;
}

bool DialpadButtonsModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const Action* l = sourceAction(left);
    const Action* r = sourceAction(right);
    if (!l || !r)
        return false;
    const int n = acceptedCount();
    // With three buttons, video call sorts before the others and call before call from phone,
    // giving video call, call, call from phone.
    if (n == 3)
        return l->getId() == Action::VideoCall || (l->getId() == Action::Call && r->getId() == Action::DapiCall);
    if (n == 2)
        return l->getId() == Action::Call && r->getId() != Action::Call;
    // Any other count makes no pair compare less, so the source order is kept.
    return false;
}

} // namespace Models
