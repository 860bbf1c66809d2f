/*
 * Filters a source model by a plain, case-insensitive substring search over chosen roles. Both
 * setters store their value and re-run the filter only on a real change. filterAcceptsRow does the
 * matching.
 */
#include "SearchFilter.h"

namespace Vyx {
namespace Models {

SearchFilter::SearchFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

void SearchFilter::setFilterRoles(const QList<int>& roles)
{
    if (m_Roles == roles)
        return;
    m_Roles = roles;
    invalidateFilter();
}

void SearchFilter::setFilterRegExp(const QString& text)
{
    if (m_Text == text)
        return;
    m_Text = text;
    invalidateFilter();
}

bool SearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // An empty text accepts every row without touching the source model.
    if (m_Text.isEmpty())
        return true;
    const QAbstractItemModel* model = sourceModel();
    if (!model)
        return false;
    // A negative filterKeyColumn, the proxy's all-columns setting, falls back to column 0, so only
    // one column is ever searched.
    const QModelIndex index = model->index(sourceRow, filterKeyColumn() < 0 ? 0 : filterKeyColumn(), sourceParent);
    if (m_Roles.isEmpty())
        return index.data(Qt::DisplayRole).toString().contains(m_Text, Qt::CaseInsensitive);
    // One role holding the text is enough; QString::contains compares the text literally, with no
    // pattern syntax.
    for (int role : m_Roles) {
        if (index.data(role).toString().contains(m_Text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace Models
} // namespace Vyx
