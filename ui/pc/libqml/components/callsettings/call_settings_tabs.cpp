/*
 * Defines the call-settings tab records and the list model that shows them to the document. A
 * record holds a tab type, a translated title and a pointer back to its window. The list owns its
 * records and deletes them when rows are removed and when the list is destroyed. It exposes each
 * record's title, type and the record object itself under role names. insertTab clamps the row,
 * removeRows rejects ranges that go past the end, and setTabTitleAt emits dataChanged only when
 * the title actually changes.
 */
#include "libqml/components/callsettings/call_settings_tabs.h"

#include "libqml/components/callsettings/call_settings.h"

#include <Hyl/Core/Logging/Log.h>

namespace QML {

CallSettingsTabDetail::CallSettingsTabDetail()
{
    LOG_DEBUG() << "CallSettingsTabDetail instantiated _without_ controller";
}

CallSettingsTabDetail::CallSettingsTabDetail(CallSettings* window)
    : m_Window(window)
{
    LOG_DEBUG() << "CallSettingsTabDetail instantiated with controller";
}

void CallSettingsTabDetail::setTabTitle(const QString& title)
{
    // The title is only stored, with no signal. The list's setTabTitleAt is what notifies views.
    if (m_Title != title)
        m_Title = title;
}

void CallSettingsTabDetail::setTabType(TabType type)
{
    if (m_Type != type)
        m_Type = type;
}

CallSettingsTabDetailList::CallSettingsTabDetailList(QObject* parent)
    : QAbstractListModel(parent)
{}

CallSettingsTabDetailList::~CallSettingsTabDetailList()
{
    // The list owns every record it holds.
    qDeleteAll(m_Tabs);
}

int CallSettingsTabDetailList::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : m_Tabs.size();
}

QVariant CallSettingsTabDetailList::data(const QModelIndex& index, int role) const
{
    // An index from another model, outside the rows, or in a column other than 0 yields an empty
    // value.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() != 0
        || index.row() >= m_Tabs.size())
        return QVariant();
    CallSettingsTabDetail* tab = m_Tabs.at(index.row());
    switch (role) {
    case TabTitleRole: return tab->tabTitle();
    case TabTypeRole: return int(tab->tabType());
    // The record itself is exposed so the document can reach its properties directly.
    case CallSettingsTabObjectRole: return QVariant::fromValue(static_cast<QObject*>(tab));
    default: return QVariant();
    }
}

QHash<int, QByteArray> CallSettingsTabDetailList::roleNames() const
{
    // These names are the roles the document's delegates read.
    return {{TabTitleRole, "tabTitle"}, {TabTypeRole, "tabType"}, {CallSettingsTabObjectRole, "callSettingsTabObject"}};
}

bool CallSettingsTabDetailList::removeRows(int row, int count, const QModelIndex& parent)
{
    // Ranges that would pass the end are refused as a whole. For example, with 3 tabs,
    // removeRows(2, 2) needs 4 > 3, so it returns false and nothing is removed.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_Tabs.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // takeAt is repeated at the same row because each removal shifts the later rows down.
    for (int i = 0; i < count; ++i)
        delete m_Tabs.takeAt(row);
    endRemoveRows();
    return true;
}

void CallSettingsTabDetailList::appendTab(CallSettingsTabDetail* tab)
{
    insertTab(m_Tabs.size(), tab);
}

void CallSettingsTabDetailList::insertTab(int row, CallSettingsTabDetail* tab)
{
    // A null record is ignored. An out-of-range row is clamped: insertTab(10, t) on 2 tabs inserts
    // at row 2.
    if (!tab)
        return;
    row = qBound(0, row, m_Tabs.size());
    beginInsertRows(QModelIndex(), row, row);
    m_Tabs.insert(row, tab);
    endInsertRows();
}

void CallSettingsTabDetailList::setTabTitleAt(int row, const QString& title)
{
    // Out-of-range rows and unchanged titles emit nothing.
    if (row < 0 || row >= m_Tabs.size() || m_Tabs.at(row)->tabTitle() == title)
        return;
    m_Tabs.at(row)->setTabTitle(title);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {TabTitleRole});
}

int CallSettingsTabDetailList::rowOfTabType(CallSettingsTabDetail::TabType type) const
{
    for (int row = 0; row < m_Tabs.size(); ++row)
        if (m_Tabs.at(row)->tabType() == type)
            return row;
    // Returns -1 when no tab has the type. showPage relies on this to emit nothing.
    return -1;
}

} // namespace QML
