#pragma once

#include <Vyx/Contacts/SearchType.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class QAbstractItemModel;

namespace Vyx {
namespace Controllers {
namespace Search {
class SearchController;
}
} // namespace Controllers
} // namespace Vyx

namespace Utils {
namespace Search {

class Search;

// Runs the main window's search text against the directory sources of
// types 1, 6 and 7 (each shown as a group of the search groups model) and
// keeps the whole directory's source (type 2) apart for the Directory view.
class SearchManager : public QObject
{
    Q_OBJECT

public:
    SearchManager(QObject* groupsModel, Vyx::Controllers::Search::SearchController* controller, QObject* parent);
    ~SearchManager() override;

    // Makes the Directory view's source and starts its first load; its
    // result model, or null.
    QAbstractItemModel* createEnterpriseSearch();
    // Runs a query, or clears every source for an empty text.
    void setSearchText(const QString& text);
    void clearSearch();
    void retranslate();
    QList<Search*> searches() const;
    Search* enterpriseSearch() const { return m_DirectorySource; }
    Vyx::Controllers::Search::SearchController* controller() const;

    // The text last typed into a search field of this program (without
    // the appended "*"), shared by every manager; empty after a clear.
    static QString currentSearchText();

signals:
    void enterpriseSearching(bool searching);

public slots:
    void firstTimeCheck(Vyx::Contacts::Search::SearchType type);

private:
    // The session's per-type checks came or changed: the groups that may be
    // shown are, and the directory's first load starts if it could not yet.
    void onTypesChanged();
    void showGroup(int type);
    void hideGroup(int type);
    void searchAll();

    std::map<int, Search*> m_Sources;
    Search* m_DirectorySource = nullptr;
    QPointer<QObject> m_GroupsModel;
    QPointer<Vyx::Controllers::Search::SearchController> m_Controller;
};

} // namespace Search
} // namespace Utils
