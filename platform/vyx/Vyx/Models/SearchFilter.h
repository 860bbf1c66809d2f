#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

namespace Vyx {
namespace Models {

// The rows of a list that hold the text the user typed into the search
// field, taken literally: "+", "(", "*", "." and "\" are characters, not a
// pattern, so a typed number or a name with brackets finds itself. Letter
// case does not count. A row matches when any of the filter roles (the
// display role unless set) holds the text; an empty text shows every row.
class SearchFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SearchFilter(QObject* parent = nullptr);

    // The roles whose texts are searched (empty: the display role).
    void setFilterRoles(const QList<int>& roles);
    QList<int> filterRoles() const { return m_Roles; }
    QString searchText() const { return m_Text; }

public slots:
    // The search text, literally (the name is the one the windows call).
    void setFilterRegExp(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_Text;
    QList<int> m_Roles;
};

} // namespace Models
} // namespace Vyx
