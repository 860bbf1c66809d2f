#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace Models {

// The tabs of the history view: calls always, chat when the account has
// chat (configuration value 372), voice mail when it has voice mail (126),
// each at the position its configuration value gives (217, 216, 218; 0
// takes the next free place from 1), sorted by position. The filter types
// are Vyx::Models::TimelineFilter's (0 chat, 1 calls, 2 voice mail); the
// names are those kept in the setting "timeline/filterFlag".
//
// Roles: display the tab's image base, 292 "filterType", 360 the position
// (no name; the main window's proxy sorts by it).
class TimeLineTabsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { FilterTypeRole = 292, PositionRole = 360 };

    // Without a configuration there are no tabs.
    TimeLineTabsModel(const Vyx::Configuration::Config* config, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The tool tip of the tab at `index` (the first tab's past the end).
    Q_INVOKABLE QString getToolTip(int index) const;
    // The filter type of the tab at `index`; the first tab's for an index
    // outside the list, 0 without tabs.
    Q_INVOKABLE int filterTypeAt(int index) const;
    // The filter to start with: the one "timeline/filterFlag" names, else
    // the first tab's.
    int initialFilterType() const;
    // The name of the first tab of that filter type, or an empty text.
    QString tabName(int filterType) const;

private:
    struct Tab
    {
        int filterType;
        int position;
        QString name;
    };
    QList<Tab> m_Tabs;
    const Vyx::Configuration::Config* m_Config;
};

} // namespace Models
