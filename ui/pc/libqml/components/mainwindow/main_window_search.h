#pragma once

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QStandardItem;

namespace Vyx {
namespace Contacts {
class IContact;
}
namespace Models {
class SearchFilter;
class SearchGroups;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
namespace Search {
class SearchManager;
}
} // namespace Utils

namespace QML {

class ContactSortProxy;

class ContactHoverPopup;
class ListSelections;
class MainWindowContactList;
class ViewTimer;
class Window;

// The main window's search field and what it searches: the user's own
// contacts holding the text (the group "Own Contacts"), the directory
// search's groups, the whole directory of the Directory view (loaded once
// per sign-in) and the rooms list's filter. It tells the contact list which
// of them to show, and makes a dialable text the number the call buttons
// dial.
class ContactListCommands;

class MainWindowSearch : public QObject
{
    Q_OBJECT

public:
    // The view shown (the window's activeView()).
    using ActiveView = std::function<QString()>;

    // The own contacts' search over the list's whole list. The number typed
    // is acted on through `selections`; the hover pop-up goes at each edit.
    // The window is the parent, and tells of language changes.
    MainWindowSearch(MainWindowContactList* list, ListSelections* selections, ContactHoverPopup* hover,
                     Vyx::Sessions::SessionManagerBase* session, ActiveView activeView, Window* window);
    // The rest, once the window has its dial pad: `timer` (the window's,
    // made when null) waits for the last edit; `dialContact` (may be null)
    // is the number typed; the directory search and the Directory view's
    // whole directory (loaded once per sign-in: it starts when the session
    // tells that the directory can be searched).
    void makeDirectorySearch(ViewTimer* timer, Vyx::Contacts::IContact* dialContact);

    QString text() const { return m_Text; }
    Vyx::Models::SearchGroups* searchGroups() const { return m_Groups; }
    Utils::Search::SearchManager* searchManager() const { return m_Manager; }
    QAbstractItemModel* directoryModel() const { return m_DirectoryModel; }
    // The Directory view's list: the group row "Directory", then the whole
    // directory's people holding the search text (every one for none), then
    // each directory source's results under its heading.
    QAbstractItemModel* directoryList() const { return m_DirectoryList; }
    Vyx::Models::SearchFilter* directoryFilter() const { return m_DirectoryFilter; }
    // The own contacts found: the group row "Own Contacts", then the
    // contacts holding the text, sorted; the directory's groups below.
    QAbstractItemModel* ownSearchResults() const { return m_OwnGroup; }
    Vyx::Models::SearchFilter* ownSearchFilter() const { return m_OwnFilter; }
    // The rooms list's filter: the search typed in the rooms view filters
    // it by the literal text.
    void setChatRoomsFilter(QSortFilterProxyModel* filter);
    QSortFilterProxyModel* chatRoomsFilter() const { return m_ChatRoomsFilter.data(); }

    // An edit of the field (clearSelection: the contact list's selection
    // goes).
    void searchTextChanged(const QString& text, bool clearSelection);
    // The search 1 s after the last edit (at once for an empty text): the
    // number typed becomes the dialled number, the directories get the text.
    void searchTextChangedDelayed();
    // Enter in the field (setText: the field's text): a search still
    // waiting runs now.
    void runPending(const QString& text, bool setText);
    // Enter in the field: the search waiting runs now, then the contact
    // list's default action (the number typed first).
    void triggerDefaultAction(const QString& text, bool setText);
    // The own contacts found sort by first or by last name (the contact
    // list's field, Vyx::Models::ContactListModel::SortField).
    void setPrimarySortField(int field);
    int primarySortField() const;
    // The own contacts found sort as the contact list does: by the stored
    // field now, at each change of the list's commands, and as stored again
    // on entering the contacts view.
    void followSortOf(ContactListCommands* commands);
    // Another view is shown: it shows the current search.
    void viewChanged(const QString& view);
    // The group "Own Contacts" named in the language in force.
    void retitle();
    // The session's presence-on-demand handler follows the result rows of
    // every directory source (the search groups' and the Directory view's).
    void onPresenceOnDemandFeatureEnabled();

private:
    QPointer<ContactListCommands> m_SortSource;
    void makeOwnSearch();
    void makeDirectoryList();
    void filterDirectory();

    QPointer<MainWindowContactList> m_List;
    QPointer<ListSelections> m_Selections;
    Vyx::Contacts::IContact* m_DialContact = nullptr;
    QPointer<ContactHoverPopup> m_Hover;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    ViewTimer* m_Timer = nullptr;
    ActiveView m_ActiveView;
    Window* m_Window = nullptr;
    QString m_Text;
    Vyx::Models::SearchFilter* m_OwnFilter = nullptr;
    ContactSortProxy* m_OwnSorted = nullptr;
    QAbstractItemModel* m_OwnGroup = nullptr;
    QStandardItem* m_OwnTitle = nullptr;
    QPointer<QSortFilterProxyModel> m_ChatRoomsFilter;
    Vyx::Models::SearchGroups* m_Groups = nullptr;
    Utils::Search::SearchManager* m_Manager = nullptr;
    QAbstractItemModel* m_DirectoryModel = nullptr;
    Vyx::Models::SearchFilter* m_DirectoryFilter = nullptr;
    QAbstractItemModel* m_DirectoryList = nullptr;
};

} // namespace QML
