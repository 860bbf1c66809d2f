#include "libqml/components/mainwindow/main_window_search.h"

#include "Utils/Search/search.h"
#include "Utils/Search/search_manager.h"
#include "Utils/selection_handlers.h"
#include "libqml/components/mainwindow/contact_hover_popup.h"
#include "libqml/components/mainwindow/contact_list_commands.h"
#include "libqml/components/mainwindow/contact_sort_proxy.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_contact_list.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ChatRoomsFilter.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Models/SearchFilter.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/PhoneNumberParser.h>

#include <QCoreApplication>
#include <QAbstractListModel>
#include <QConcatenateTablesProxyModel>
#include <QIdentityProxyModel>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTimer>

// The texts shown keep the main window's translation context.

namespace QML {

namespace {

// The Directory view's group row (apart from the roster's and the search
// groups' ids).
const int DirectoryGroupId = 0x1FFFFFF;
// The search's "Own Contacts" group row.
const int OwnContactsGroupId = 0x1FFFFFE;

// The search's delay after the last edit.
constexpr int SearchDelayMs = 1000;

// The user's own contacts that hold the typed text: contact rows only (the
// group rows of the whole list stay out). While nothing is typed the whole
// list shows instead, and this holds no row: a sorted copy of the whole
// roster kept up to date there cost each slice of a large roster a long
// pass of the event loop.
class OwnContactsFilter : public Vyx::Models::SearchFilter
{
public:
    using Vyx::Models::SearchFilter::SearchFilter;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const QAbstractItemModel* model = sourceModel();
        if (searchText().isEmpty() || !model
            || model->index(sourceRow, 0, sourceParent).data(Vyx::Models::ContactListModel::ItemTypeRole).toInt()
                   != Vyx::Models::ContactListModel::ContactItem)
            return false;
        return Vyx::Models::SearchFilter::filterAcceptsRow(sourceRow, sourceParent);
    }
};

// The whole directory's people that hold the typed text; each row a contact
// row of the contact list (role 317), as the list's rules read them.
class DirectoryFilter : public Vyx::Models::SearchFilter
{
public:
    using Vyx::Models::SearchFilter::SearchFilter;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Vyx::Models::ContactListModel::ItemTypeRole && index.isValid())
            return int(Vyx::Models::ContactListModel::ContactItem);
        return Vyx::Models::SearchFilter::data(index, role);
    }
};

// A directory source's results as contact rows of the contact list.
class ResultRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Vyx::Models::ContactListModel::ItemTypeRole && index.isValid())
            return int(Vyx::Models::ContactListModel::ContactItem);
        return QIdentityProxyModel::data(index, role);
    }
};

// A search group's contacts as contact rows of the contact list that
// belong to that group (its header opens and closes them).
class GroupRows : public QIdentityProxyModel
{
public:
    GroupRows(QObject* group, QAbstractItemModel* rows, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_Group(group)
    {
        setSourceModel(rows);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Vyx::Models::ContactListModel::ItemTypeRole && index.isValid())
            return int(Vyx::Models::ContactListModel::ContactItem);
        if (role == Vyx::Models::ContactListModel::GroupRole && index.isValid())
            return QVariant::fromValue<QObject*>(m_Group.data());
        return QIdentityProxyModel::data(index, role);
    }

private:
    QPointer<QObject> m_Group;
};

// The header row of one search group, named as the group is.
class GroupHeading : public QAbstractListModel
{
public:
    GroupHeading(Vyx::Models::SearchGroup* group, const QHash<int, QByteArray>& roles, QObject* parent)
        : QAbstractListModel(parent)
        , m_Group(group)
        , m_Roles(roles)
    {
        CONNECT4(group, &Vyx::Contacts::IGroup::nameChanged, this,
                 [this] { emit dataChanged(index(0), index(0), {Qt::DisplayRole}); });
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_Group || !index.isValid())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole: return m_Group->getName();
        case Vyx::Models::ContactListModel::ItemTypeRole: return int(Vyx::Models::ContactListModel::GroupItem);
        case Vyx::Models::ContactListModel::GroupRole: return QVariant::fromValue<QObject*>(m_Group.data());
        default: return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    QHash<int, QByteArray> roleNames() const override { return m_Roles; }

private:
    QPointer<Vyx::Models::SearchGroup> m_Group;
    QHash<int, QByteArray> m_Roles;
};

// Below the own contacts found, each directory group the search shows:
// its header, then its results. Follows the groups as they are shown and
// hidden.
class DirectoryGroupsRows : public QObject
{
public:
    DirectoryGroupsRows(QConcatenateTablesProxyModel* list, Vyx::Models::SearchGroups* groups,
                        const QHash<int, QByteArray>& roles, QObject* parent)
        : QObject(parent)
        , m_List(list)
        , m_Groups(groups)
        , m_Roles(roles)
    {
        CONNECT4(groups, &QAbstractItemModel::rowsInserted, this, &DirectoryGroupsRows::rebuild);
        CONNECT4(groups, &QAbstractItemModel::rowsRemoved, this, &DirectoryGroupsRows::rebuild);
        CONNECT4(groups, &QAbstractItemModel::rowsMoved, this, &DirectoryGroupsRows::rebuild);
        CONNECT4(groups, &QAbstractItemModel::modelReset, this, &DirectoryGroupsRows::rebuild);
        rebuild();
    }

private:
    void rebuild()
    {
        if (!m_List)
            return;
        for (QAbstractItemModel* rows : qAsConst(m_Parts)) {
            m_List->removeSourceModel(rows);
            rows->deleteLater();
        }
        m_Parts.clear();
        const QList<Vyx::Models::SearchGroup*> shown
            = m_Groups ? m_Groups->shownGroups() : QList<Vyx::Models::SearchGroup*>();
        for (Vyx::Models::SearchGroup* group : shown) {
            if (!group || !group->model())
                continue;
            m_Parts.append(new GroupHeading(group, m_Roles, this));
            m_Parts.append(new GroupRows(group, group->model(), this));
        }
        for (QAbstractItemModel* rows : qAsConst(m_Parts))
            m_List->addSourceModel(rows);
    }

    QPointer<QConcatenateTablesProxyModel> m_List;
    QPointer<Vyx::Models::SearchGroups> m_Groups;
    QHash<int, QByteArray> m_Roles;
    QList<QAbstractItemModel*> m_Parts;
};

// The heading row of a directory source's group: one row while the source
// holds results (the group, as a search group's row), none otherwise.
class SourceHeading : public QAbstractListModel
{
public:
    SourceHeading(Utils::Search::Search* source, const QHash<int, QByteArray>& roles, QObject* parent)
        : QAbstractListModel(parent)
        , m_Source(source)
        , m_Roles(roles)
    {
        QAbstractItemModel* rows = source->contactStore()->getModel(Vyx::Contacts::ContactsImpl::ListModel);
        // Looked at once the list above has taken the change of the rows
        // (the rows' model reports its new count before the list is told).
        const auto later = [this] {
            if (!m_Pending) {
                m_Pending = true;
                QTimer::singleShot(0, this, [this] {
                    m_Pending = false;
                    refresh();
                });
            }
        };
        CONNECT4(rows, &QAbstractItemModel::rowsInserted, this, later);
        CONNECT4(rows, &QAbstractItemModel::rowsRemoved, this, later);
        CONNECT4(rows, &QAbstractItemModel::modelReset, this, later);
        refresh();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_Shown ? 0 : 1;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        Vyx::Contacts::IGroup* group = m_Shown && index.isValid() && m_Source ? m_Source->group().data() : nullptr;
        if (!group)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole: return group->getName();
        case Vyx::Models::ContactListModel::ItemTypeRole: return int(Vyx::Models::ContactListModel::GroupItem);
        case Vyx::Models::ContactListModel::GroupRole: return QVariant::fromValue<QObject*>(group);
        default: return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    QHash<int, QByteArray> roleNames() const override { return m_Roles; }

private:
    void refresh()
    {
        const bool shown = m_Source && m_Source->group().data() && m_Source->contactStore()->count() > 0;
        if (shown == m_Shown)
            return;
        if (shown) {
            beginInsertRows(QModelIndex(), 0, 0);
            m_Shown = true;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), 0, 0);
            m_Shown = false;
            endRemoveRows();
        }
    }

    QPointer<Utils::Search::Search> m_Source;
    QHash<int, QByteArray> m_Roles;
    bool m_Shown = false;
    bool m_Pending = false;
};

} // namespace

MainWindowSearch::MainWindowSearch(MainWindowContactList* list, ListSelections* selections, ContactHoverPopup* hover,
                                   Vyx::Sessions::SessionManagerBase* session, ActiveView activeView, Window* window)
    : QObject(window)
    , m_List(list)
    , m_Selections(selections)
    , m_Hover(hover)
    , m_Session(session)
    , m_ActiveView(std::move(activeView))
    , m_Window(window)
{
    makeOwnSearch();
}

void MainWindowSearch::makeDirectorySearch(ViewTimer* timer, Vyx::Contacts::IContact* dialContact)
{
    m_DialContact = dialContact;
    // The rooms list over the session's chat rooms, when it has chats.
    if (m_Session && m_Session->xmppChatController())
        setChatRoomsFilter(m_Session->xmppChatController()->getChatRoomsFilter());
    m_Timer = timer ? timer : new SingleShotViewTimer(m_Window);
    if (!m_Timer->parent())
        m_Timer->setParent(m_Window);
    CONNECT4(m_Timer, &ViewTimer::timeout, this, &MainWindowSearch::searchTextChangedDelayed);

    // The directory search behind the search field, and the whole directory
    // of the Directory view, loaded once per sign-in (it starts when the
    // session tells that the directory can be searched).
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    m_Groups = new Vyx::Models::SearchGroups(this);
    m_Manager = new Utils::Search::SearchManager(m_Groups, s ? s->searchController() : nullptr, this);
    m_DirectoryModel = m_Manager->createEnterpriseSearch();
    makeDirectoryList();
    // The search in the contacts view shows the directories' groups under
    // the own contacts found.
    QAbstractItemModel* whole = m_List ? m_List->wholeContactList() : nullptr;
    if (auto* list = qobject_cast<QConcatenateTablesProxyModel*>(m_OwnGroup))
        new DirectoryGroupsRows(list, m_Groups, whole ? whole->roleNames() : QHash<int, QByteArray>(), this);
    CONNECT4(m_Window, &Window::languageChanged, m_Manager, &Utils::Search::SearchManager::retranslate);
    // Presence of the directory people in the results, while they show.
    if (s) {
        CONNECT4(s, &Vyx::Sessions::SessionManagerBase::presenceOnDemandFeatureEnabled, this,
                 &MainWindowSearch::onPresenceOnDemandFeatureEnabled);
        if (s->presenceOnDemandHandler())
            onPresenceOnDemandFeatureEnabled();
    }
}

void MainWindowSearch::makeOwnSearch()
{
    QAbstractItemModel* whole = m_List ? m_List->wholeContactList() : nullptr;
    m_OwnFilter = new OwnContactsFilter(this);
    m_OwnFilter->setSourceModel(whole);
    m_OwnSorted = new ContactSortProxy(this);
    m_OwnSorted->setSourceModel(m_OwnFilter);
    m_OwnSorted->sort(0);
    // One group, titled "Own Contacts", over the contacts found.
    auto* heading = new QStandardItemModel(this);
    // The documents read the contact list's role names.
    if (whole)
        heading->setItemRoleNames(whole->roleNames());
    auto* title = new QStandardItem(QCoreApplication::translate("QML::MainWindow", "Own Contacts"));
    m_OwnTitle = title;
    // The header shows the group's name and counts the contacts found.
    auto* own = new Vyx::Models::SearchGroup(OwnContactsGroupId, m_OwnSorted, this);
    own->setName(title->text());
    title->setData(Vyx::Models::ContactListModel::GroupItem, Vyx::Models::ContactListModel::ItemTypeRole);
    title->setData(QVariant::fromValue<QObject*>(own), Vyx::Models::ContactListModel::GroupRole);
    title->setFlags(Qt::ItemIsEnabled);
    heading->appendRow(title);
    auto* group = new QConcatenateTablesProxyModel(this);
    group->addSourceModel(heading);
    group->addSourceModel(new GroupRows(own, m_OwnSorted, this));
    m_OwnGroup = group;
}

void MainWindowSearch::retitle()
{
    // The directory's groups follow through the search manager's
    // retranslate (languageChanged).
    if (!m_OwnTitle)
        return;
    m_OwnTitle->setText(QCoreApplication::translate("QML::MainWindow", "Own Contacts"));
    if (auto* own = qobject_cast<Vyx::Contacts::IGroup*>(
            m_OwnTitle->data(Vyx::Models::ContactListModel::GroupRole).value<QObject*>()))
        own->setName(m_OwnTitle->text());
}

void MainWindowSearch::setChatRoomsFilter(QSortFilterProxyModel* filter)
{
    m_ChatRoomsFilter = filter;
}

void MainWindowSearch::setPrimarySortField(int field)
{
    if (m_OwnSorted)
        m_OwnSorted->setPrimarySortField(field);
}

int MainWindowSearch::primarySortField() const
{
    return m_OwnSorted ? m_OwnSorted->primarySortField() : int(Vyx::Models::ContactListModel::ServiceOrder);
}

void MainWindowSearch::followSortOf(ContactListCommands* commands)
{
    m_SortSource = commands;
    setPrimarySortField(ContactListCommands::storedPrimarySortField());
    if (commands)
        CONNECT4(commands, &ContactListCommands::primarySortFieldChanged, this,
                 [this] { setPrimarySortField(ContactListCommands::storedPrimarySortField()); });
}

void MainWindowSearch::viewChanged(const QString& view)
{
    // The contact list sorts as the user last chose, wherever that was.
    if (view == QLatin1String("contactsView") && m_SortSource)
        setPrimarySortField(m_SortSource->refreshPrimarySortField());
    // The directory shows what the field holds at once.
    if (view == QLatin1String("directoryView"))
        filterDirectory();
    // The new view shows the current search (the dial pad and the history
    // have no contact list).
    if (view != QLatin1String("dialpadView") && view != QLatin1String("historyView"))
        searchTextChanged(m_Text, false);
}

void MainWindowSearch::searchTextChanged(const QString& text, bool clearSelection)
{
    m_Text = text;
    if (m_Hover)
        m_Hover->hide();
    // The rooms list is filtered by the text as it is typed, literally.
    if (m_ActiveView() == QLatin1String("roomsView")) {
        if (m_ChatRoomsFilter)
            m_ChatRoomsFilter->setFilterRegExp(QRegExp(QRegExp::escape(text), Qt::CaseInsensitive));
        return;
    }
    if (clearSelection && m_List && m_List->selectionHandler())
        m_List->selectionHandler()->clearSelection();
    // The search runs a second after the last edit; clearing the field
    // brings the whole list back at once.
    if (!text.isEmpty()) {
        m_Timer->start(SearchDelayMs);
    } else {
        m_Timer->stop();
        searchTextChangedDelayed();
    }
}

void MainWindowSearch::searchTextChangedDelayed()
{
    // A dialable text is the number the call buttons dial.
    const QString address = Vyx::Utils::PhoneNumberParser::getCallableAddress(m_Text);
    if (m_DialContact && m_Selections) {
        m_DialContact->setProperty(Vyx::Contacts::Properties::Address, address);
        if (Vyx::Actions::Source* dial = m_Selections->sourceOf(m_DialContact)) {
            if (address.isEmpty())
                m_Selections->contactComposite()->removeSource(dial);
            else
                m_Selections->contactComposite()->addSource(dial);
        }
    }
    m_OwnFilter->setFilterRegExp(m_Text);
    if (m_Manager)
        m_Manager->setSearchText(m_Text);

    // The contact list shows the whole list for an empty text, else the
    // own contacts found (contacts view) or the directory's (directory view).
    const QString activeView = m_ActiveView();
    const bool directory = activeView == QLatin1String("directoryView") && m_Groups;
    // The whole directory is filtered only while it shows: 10,000 people
    // filtered at each keystroke in the contacts view would be wasted.
    if (directory)
        filterDirectory();
    QAbstractItemModel* source = nullptr;
    if (m_Text.isEmpty() && !directory) {
        source = m_List ? m_List->wholeContactList() : nullptr;
    } else if (activeView == QLatin1String("contactsView")) {
        source = m_OwnGroup;
    } else if (directory) {
        source = m_DirectoryList ? m_DirectoryList : static_cast<QAbstractItemModel*>(m_Groups);
    } else {
        LOG_ERROR() << "Activeview error: " << activeView;
        source = m_OwnGroup;
    }
    if (m_List)
        m_List->setSource(source);
}

void MainWindowSearch::runPending(const QString& text, bool setText)
{
    if (setText)
        m_Text = text;
    // A number typed less than a second ago is dialled now.
    if (m_Timer->isActive()) {
        m_Timer->stop();
        searchTextChangedDelayed();
    }
}

void MainWindowSearch::triggerDefaultAction(const QString& text, bool setText)
{
    runPending(text, setText);
    if (m_List)
        m_List->triggerDefaultAction();
}

void MainWindowSearch::filterDirectory()
{
    if (m_DirectoryFilter && m_DirectoryFilter->searchText() != m_Text)
        m_DirectoryFilter->setFilterRegExp(m_Text);
}

void MainWindowSearch::makeDirectoryList()
{
    QAbstractItemModel* whole = m_List ? m_List->wholeContactList() : nullptr;
    if (!m_DirectoryModel || !whole)
        return;
    m_DirectoryFilter = new DirectoryFilter(this);
    m_DirectoryFilter->setSourceModel(m_DirectoryModel);
    // The group row counts the people shown, as a search group does.
    auto* group = new Vyx::Models::SearchGroup(DirectoryGroupId, m_DirectoryFilter, this);
    group->setName(QCoreApplication::translate("QML::MainWindow", "Directory"));
    CONNECT4(m_Window, &Window::languageChanged, group,
             ([this, group] { group->setName(QCoreApplication::translate("QML::MainWindow", "Directory")); }));
    auto* heading = new QStandardItemModel(this);
    // The documents read the contact list's role names.
    heading->setItemRoleNames(whole->roleNames());
    auto* title = new QStandardItem(group->getName());
    title->setData(Vyx::Models::ContactListModel::GroupItem, Vyx::Models::ContactListModel::ItemTypeRole);
    title->setData(QVariant::fromValue<QObject*>(group), Vyx::Models::ContactListModel::GroupRole);
    title->setFlags(Qt::ItemIsEnabled);
    heading->appendRow(title);
    auto* list = new QConcatenateTablesProxyModel(this);
    list->addSourceModel(heading);
    list->addSourceModel(m_DirectoryFilter);
    // Below, the people each directory source found for the text, under
    // its group's heading (none while it found nobody).
    const QList<Utils::Search::Search*> sources = m_Manager ? m_Manager->searches() : QList<Utils::Search::Search*>();
    for (Utils::Search::Search* source : sources) {
        if (!source || !source->contactStore())
            continue;
        list->addSourceModel(new SourceHeading(source, whole->roleNames(), this));
        auto* rows = new ResultRows(this);
        rows->setSourceModel(source->contactStore()->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        list->addSourceModel(rows);
    }
    m_DirectoryList = list;
}

void MainWindowSearch::onPresenceOnDemandFeatureEnabled()
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::Presence::PresenceOnDemandHandler* handler = s ? s->presenceOnDemandHandler() : nullptr;
    if (!handler || !m_Manager)
        return;
    QList<Utils::Search::Search*> sources = m_Manager->searches();
    if (Utils::Search::Search* directory = m_Manager->enterpriseSearch())
        sources.append(directory);
    for (Utils::Search::Search* source : sources)
        if (source && source->contactStore())
            handler->addModel(source->contactStore()->getModel(Vyx::Contacts::ContactsImpl::PresenceOnDemandModel));
}

} // namespace QML
