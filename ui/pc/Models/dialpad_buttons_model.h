#pragma once

#include <QSortFilterProxyModel>

namespace Vyx {
namespace Actions {
class Action;
}
} // namespace Vyx

namespace Models {

// The call buttons under the main window's dial pad: the call (4), call
// from phone (5) and video call (6) actions of the window's actions
// provider, in the pad's order (video call, call, call from phone; with
// two, the call first), with the call as the default one.
class DialpadButtonsModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Role { IsDefaultActionRole = 348 };

    explicit DialpadButtonsModel(QObject* parent);
    ~DialpadButtonsModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    Vyx::Actions::Action* sourceAction(const QModelIndex& sourceIndex) const;
    bool isDefaultAction(const QModelIndex& index) const;
    int acceptedCount() const;
};

} // namespace Models
