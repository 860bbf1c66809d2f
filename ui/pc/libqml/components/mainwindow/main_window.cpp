#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include "Models/error_info_model.h"

#include "Dialogs/call_center_agent_dialog.h"
#include "Dialogs/message_window.h"
#include "Models/active_comms_model.h"
#include "Models/dialpad_buttons_model.h"
#include "Models/left_pane_buttons_model.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/Menu/call_settings_entry_hints.h"
#include "Utils/Menu/history_mark_entries.h"
#include "Utils/Menu/keyboard_shortcuts.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/chat_room_actions.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/Search/search.h"
#include "Utils/Search/search_manager.h"
#include "Utils/active_comms_drag_drop_handler.h"
#include "Utils/badge_handler.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/guest_helper.h"
#include "Utils/communications_window_manager.h"
#include "Utils/demo_web_pages.h"
#include "Utils/menu_handler.h"
#include "Utils/my_room_helper.h"
#include "Utils/presence_helper.h"
#include "Utils/qml_helper.h"
#include "Models/timeline_tabs_model.h"
#include "Utils/selection_handlers.h"
#include "Utils/timeline_ui_helper.h"
#include "Utils/web_button_ui_helper.h"
#include "Utils/window_geometry.h"
#include "Utils/window_manager_chat_helper.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/presencerules/presence_rules_window.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/items/webview/webview_types.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/XmppDebugStream.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/MediaEngine/LoadedMedia.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Models/ChatRoomsFilter.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Models/SearchFilter.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Services/PresenceRulesHandler.h>
#include <Vyx/Services/WebButtonHandler.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/PhoneNumberParser.h>

#include <QAction>
#include <Hyl/Io/RegularFile.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QShortcut>
#include <QSystemTrayIcon>

#include <cstdlib>
#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QShowEvent>
#include <QCursor>
#include <QConcatenateTablesProxyModel>
#include <QAbstractListModel>
#include <QIdentityProxyModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegExp>
#include <QScreen>
#include <QItemSelectionModel>
#include <QMenu>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTimer>

namespace QML {

namespace {

// The Directory view's group row (apart from the roster's and the search
// groups' ids).
const int DirectoryGroupId = 0x1FFFFFF;
// The search's "Own Contacts" group row.
const int OwnContactsGroupId = 0x1FFFFFE;

// Configuration value 372: the account has XMPP (chat and presence).

const char* const kOwnPresenceExpanded = "mainWindow/ownPresenceExpanded";

QQuickItem* activeViewItem(QQuickItem* root)
{
    return root ? root->findChild<QQuickItem*>(QStringLiteral("activeView")) : nullptr;
}

// The search's delay after the last edit.
constexpr int SearchDelayMs = 1000;

// What a list's selected rows offer together: the contacts (type 5) or
// the communications (type 6) selected.
class SelectionComposite : public Vyx::Actions::SourceComposite
{
public:
    SelectionComposite(int type, QObject* parent)
        : Vyx::Actions::SourceComposite(parent)
        , m_Type(type)
    {}
    int getSourceType() const override { return m_Type; }

private:
    int m_Type;
};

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

MainWindow::MainWindow(Vyx::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                       Vyx::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* commsManager,
                       bool alwaysOnTop, Utils::WindowOwner parent, ViewTimer* searchTimer)
    : Window(alwaysOnTop, parent)
    , m_ProvidersFactory(factory)
    , m_CommsWindowManager(commsManager)
    , m_Client(client)
    , m_MenuActions(menuActions)
{
    Q_UNUSED(commsDatabase)
    step("base window");
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_PinnedTaskBarFolder
        = QDir::homePath()
          + QStringLiteral("/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/User Pinned/TaskBar");
    m_TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    m_Session = client ? client->currentSession() : nullptr;
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = s ? s->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();

    // Settings of the contact list and the own presence block.
    step("settings");
    {
        const Vyx::Settings user(Vyx::Settings::User);
        m_ShowStatus = user.value(QStringLiteral("contactlist/showPresenceStatus"), false).toBool();
        // The own presence block and Window > Show Availability Panel follow
        // one setting, shown at first, whatever the account offers.
        m_OwnPresenceExpanded = user.value(QLatin1String(kOwnPresenceExpanded), true).toBool();
    }
    setWindowTitle(QCoreApplication::applicationName());

    // Relays from the client and to the communications windows.
    step("relays");
    if (commsManager) {
        CONNECT4(this, &MainWindow::checkVoiceMails, commsManager,
                 &Utils::CommunicationsWindowManager::checkVoiceMails);
        // A project room made in a chat shows in the rooms list.
        if (commsManager->chatHelper())
            connect(commsManager->chatHelper(), &Utils::WindowManagerChatHelper::projectRoomCreated, this,
                    &MainWindow::showRoomsList, Qt::UniqueConnection);
    }
    // The client reports the XMPP connection through its sub-session, and
    // the roster through the contacts manager.
    if (Vyx::Sessions::SubSession* xmpp = s ? s->xmppSession() : nullptr)
        CONNECT4(xmpp, &Vyx::Sessions::SubSession::stateValueChanged, this,
                 qOverload<>(&MainWindow::onXmppConnectStateChanged));
    if (contacts)
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::rosterComplete, this,
                 &MainWindow::xmppRosterReceivedChanged);

    // The contact list shows the whole list, or the own contacts that hold
    // the search, or the directory's results; its selection rules.
    step("contact model");
    m_ContactsSortProxy = contacts ? contacts->getModel(Vyx::Contacts::Contacts::ContactListModel) : nullptr;
    m_SearchFilter = new OwnContactsFilter(this);
    m_SearchFilter->setSourceModel(m_ContactsSortProxy);
    m_OwnSearchSortProxy = new QSortFilterProxyModel(this);
    m_OwnSearchSortProxy->setSourceModel(m_SearchFilter);
    m_OwnSearchSortProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_OwnSearchSortProxy->sort(0);
    {
        // One group, titled "Own Contacts", over the contacts found.
        auto* heading = new QStandardItemModel(this);
        // The documents read the contact list's role names.
        if (m_ContactsSortProxy)
            heading->setItemRoleNames(m_ContactsSortProxy->roleNames());
        auto* title = new QStandardItem(tr("Own Contacts"));
        m_OwnContactsTitle = title;
        // The header shows the group's name and counts the contacts found.
        auto* own = new Vyx::Models::SearchGroup(OwnContactsGroupId, m_OwnSearchSortProxy, this);
        own->setName(title->text());
        title->setData(Vyx::Models::ContactListModel::GroupItem, Vyx::Models::ContactListModel::ItemTypeRole);
        title->setData(QVariant::fromValue<QObject*>(own), Vyx::Models::ContactListModel::GroupRole);
        title->setFlags(Qt::ItemIsEnabled);
        heading->appendRow(title);
        auto* group = new QConcatenateTablesProxyModel(this);
        group->addSourceModel(heading);
        group->addSourceModel(new GroupRows(own, m_OwnSearchSortProxy, this));
        m_OwnSearchGroup = group;
    }
    m_ContactListModel = new QIdentityProxyModel(this);
    m_ContactListModel->setSourceModel(m_ContactsSortProxy);
    m_ContactSourceComposite = new SelectionComposite(Vyx::Actions::Source::ContactComposite, this);
    m_ActiveCommsSourceComposite = new SelectionComposite(Vyx::Actions::Source::ActiveCommsComposite, this);
    m_ContactModel = m_ContactsSortProxy ? m_ContactListModel : nullptr;
    if (m_ContactModel) {
        step("contact selection handler");
        m_ContactSelectionModel = new QItemSelectionModel(m_ContactModel, this);
        m_ContactSelectionHandler
            = new Utils::ContactSelectionHandler(m_ContactModel, m_ContactSelectionModel, contacts, this);
        CONNECT4(m_ContactSelectionModel, &QItemSelectionModel::selectionChanged, this,
                 &MainWindow::contactSelectionChanged);
    }

    // The communication buttons' provider.
    if (factory) {
        step("actions provider");
        m_ActionsProvider = factory->createActionsProvider(this, true);
        // The buttons under the list start the selection's communications;
        // a contact's own commands (12 to 20) are its menu's.
        m_ActionsProvider->setAcceptedActions({Vyx::Actions::Action::Chat, Vyx::Actions::Action::Call,
                                               Vyx::Actions::Action::DapiCall, Vyx::Actions::Action::VideoCall},
                                              true);
        m_ActionsProvider->setActionSource(m_ContactSourceComposite);
        CONNECT4(m_ActionsProvider, &Vyx::Actions::Provider::actionTriggered, this, &MainWindow::commActionTriggered);
        m_DefaultActionsProvider = factory->createActionsProvider(this, true);
        m_DefaultActionsProvider->setActionSource(m_ContactSourceComposite);
        CONNECT4(m_DefaultActionsProvider, &Vyx::Actions::Provider::actionTriggered, this,
                 &MainWindow::commActionTriggered);
    }

    // History: the timeline, its tabs and filter, and the badge of its button.
    step("timeline");
    m_TimelineModel = s ? s->timeline() : nullptr;
    {
        const Vyx::Configuration::Config* config = client ? client->getConfig() : nullptr;
        m_TimelineTabsModel = new Models::TimeLineTabsModel(config, this);
        auto* sorted = new QSortFilterProxyModel(this);
        sorted->setSourceModel(m_TimelineTabsModel);
        sorted->setSortRole(Models::TimeLineTabsModel::PositionRole);
        sorted->sort(0);
        m_TimelineTabsSorted = sorted;
        if (m_TimelineModel) {
            // Voice and video messages play through the media library, loaded with the first.
            m_TimelineModel->setMediaPlayerFactory(Vyx::MediaEngine::LoadedMedia::playerFactory());
            CONNECT4(this, &MainWindow::fetchCallLogs, m_TimelineModel.data(), &Vyx::Models::Timeline::fetchCallLogs);
            // Voice mail's failures (value 126: the account has voice mail).
            if (config && config->isSet(MainWindowConfig::VisualVoiceMail)) {
                m_TimelineUiHelper = new Utils::TimelineUiHelper(windowContext(), this);
                CONNECT4(m_TimelineModel.data(), &Vyx::Models::Timeline::voicemailDeleteFailed, this,
                         &MainWindow::deleteVoicemailsFailed);
                CONNECT4(m_TimelineModel.data(), &Vyx::Models::Timeline::voicemailSetReadStatusFailed, this,
                         &MainWindow::settingVoicemailsReadStatusFailed);
            }
        }
        setTimelineFilter(m_TimelineTabsModel->initialFilterType());
        if (m_TimelineModel) {
            step("timeline selection handler");
            auto* timelineSelection = new QItemSelectionModel(m_TimelineFilter, this);
            m_TimelineSelectionHandler = new Utils::TimelineSelectionHandler(m_TimelineFilter, timelineSelection, this);
            CONNECT4(timelineSelection, &QItemSelectionModel::selectionChanged, this,
                     &MainWindow::timelineSelectionChanged);
        }
    }
    step("badge handler");
    m_BadgeHandler = new Utils::BadgeHandler(theme(), m_TimelineModel.data(), s ? s->messageWaiting() : nullptr,
                                             QQuickImageProvider::Pixmap, this);

    // The pop-up menus of the buttons and lists.
    step("menu handler");
    auto* textHandler = new Utils::TextFieldActionsHandler(this);
    // The rooms' menu, when the session has chat rooms at all.
    Utils::ChatRoomActions* roomActions = nullptr;
    if (s && s->xmppChatController())
        roomActions = new Utils::ChatRoomActions(s->commsSessionController(), s->xmppChatController(),
                                                 commsManager ? commsManager->chatHelper() : nullptr, this);
    m_MenuHandler = new Utils::MenuHandler(s, factory, menuActions, nullptr, m_ActiveCommsSourceComposite,
                                           m_ContactSourceComposite, roomActions, commsManager, this);
    connectMenuHandler();
    m_MenuHandler->setTextfieldActionsHandler(textHandler);
    if (m_TimelineSelectionHandler)
        m_MenuHandler->setHistorySelection(m_TimelineSelectionHandler->selectionModel());
    setTextFieldActionsHandler(textHandler);

    // The menu bar of the session (through the menu handler), with the
    // session's availability menu in its Window menu.
    step("menu bar");
    // Cut by the server configuration once, when the window is built.
    Utils::MenuBarLayout layout(Utils::MenuBar::Context::EMainWindow, true);
    Utils::MenuBarLayoutFilter::filter(m_Client ? m_Client->getConfig() : nullptr, layout);
    m_MenuBarHandler = new Utils::MenuBarHandler(layout, m_MenuHandler, this);
    setMenuBar(m_MenuBarHandler->createMenuBar());
    m_MenuHandler->setMenuActionStore(m_MenuBarHandler);
    new Utils::HistoryMarkEntries(m_MenuBarHandler, m_TimelineModel.data());
    // The menu bar's My Room and my-room invitations do something once the
    // session has a room.
    if (s && s->myroomController()) {
        CONNECT4(s->myroomController(), &Vyx::MyRoom::Controller::myRoomReady, this, &MainWindow::myRoomReady);
        if (s->myroomController()->isReady())
            myRoomReady();
        const QList<QPair<int, void (MainWindow::*)()>> invitations{
            {Utils::MenuBar::ActionId::ECopyMyRoomInvitation, &MainWindow::copyInvitation},
            {Utils::MenuBar::ActionId::EEmailMyRoomInvitation, &MainWindow::sendInvitation},
            {Utils::MenuBar::ActionId::EOpenMyRoom, qOverload<>(&MainWindow::startMyRoom)}};
        for (const auto& entry : invitations) {
            if (QAction* action = m_MenuBarHandler->getAction(entry.first)) {
                action->setEnabled(true);
                action->setVisible(true);
                connect(action, &QAction::triggered, this, entry.second, Qt::UniqueConnection);
            }
        }
    }

    // The rooms list over the session's chat rooms, when it has chats.
    if (s && s->xmppChatController())
        setChatRoomsFilter(s->xmppChatController()->getChatRoomsFilter());

    // The dial pad's calls act on the number typed there: a contact of its
    // own, with a provider of the call actions alone.
    if (factory && s) {
        step("dialpad buttons model");
        m_DialContact = new Vyx::Contacts::IContact(-1, this);
        m_DialContact->setTemporary(true);
        m_DialpadActionsProvider = factory->createActionsProvider(this, true);
        m_DialpadActionsProvider->setAcceptedActions(
            {Vyx::Actions::Action::Call, Vyx::Actions::Action::DapiCall, Vyx::Actions::Action::VideoCall}, true);
        m_DialpadActionsProvider->setActionSource(m_DialContact);
        CONNECT4(m_DialpadActionsProvider, &Vyx::Actions::Provider::actionTriggered, this,
                 &MainWindow::commActionTriggered);
        m_DialpadButtonsModel = new Models::DialpadButtonsModel(this);
        m_DialpadButtonsModel->setSourceModel(m_DialpadActionsProvider);
        m_DialpadButtonsModel->sort(0, Qt::AscendingOrder);

        // The test call: its number, taken when it is asked for.
        m_TestCallContact = new Vyx::Contacts::IContact(-1, this);
        m_TestCallContact->setTemporary(true);
        m_TestCallProvider = factory->createActionsProvider(this, true);
        m_TestCallProvider->setAcceptedActions({Vyx::Actions::Action::Call, Vyx::Actions::Action::VideoCall}, true);
        m_TestCallProvider->setActionSource(m_TestCallContact);
        if (QAction* testCall
            = m_MenuActions ? m_MenuActions->getAction(Providers::MenuActionProvider::TestCall) : nullptr)
            CONNECT4(testCall, &QAction::triggered, this, &MainWindow::testCallTriggered);
    }
    // Window > Call Center and Calls > Call Settings.
    if (m_MenuActions) {
        if (QAction* callCenter = m_MenuActions->getAction(Providers::MenuActionProvider::CallCenter))
            CONNECT4(callCenter, &QAction::triggered, this, &MainWindow::showCallCenterAgentDialog);
        if (QAction* callSettings = m_MenuActions->getAction(Providers::MenuActionProvider::CallSettings))
            CONNECT4(callSettings, &QAction::triggered, this, qOverload<>(&MainWindow::openCallSettings));
    }
    // The call-settings button of the left pane and its menu.
    m_CallSettingsToolbarHelper = new Utils::CallSettingsToolbarHelper(s && s->isSignedIn() ? s : nullptr, this);
    CONNECT4(m_CallSettingsToolbarHelper,
             qOverload<Utils::CallSettingsPage>(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
             qOverload<Utils::CallSettingsPage>(&MainWindow::openCallSettings));
    CONNECT4(m_CallSettingsToolbarHelper, qOverload<>(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
             qOverload<>(&MainWindow::openCallSettings));
    new Utils::CallSettingsEntryHints(m_CallSettingsToolbarHelper);

    // The left pane's buttons, from the service's configuration.
    step("left pane buttons model");
    // A session without the history area (an XMPP server) has no history
    // view to offer.
    QList<int> absentViews;
    if (s && !s->timeline())
        absentViews << Models::LeftPaneButtonsModel::HistoryButton;
    m_LeftPaneButtonsModel
        = new Models::LeftPaneButtonsModel(client ? client->getConfig() : nullptr, this, absentViews);
    m_LeftPaneButtonsSorted = new Models::LeftPaneButtonsSortModel(this);
    m_LeftPaneButtonsSorted->setSourceModel(m_LeftPaneButtonsModel);
    m_LeftPaneButtonsSorted->sort(0, Qt::AscendingOrder);

    // The web button (value 421): its links come from the session's
    // handler; room links go to the application.
    const Vyx::Configuration::Config* webConfig = client ? client->getConfig() : nullptr;
    if (s && s->webButtonHandler() && webConfig && webConfig->isSet(MainWindowConfig::WebButton)) {
        step("web button");
        m_WebButtonUiHelper = new Utils::WebButtonUiHelper(s->webButtonHandler(), this);
        s->webButtonHandler()->setActiveLanguage(activeLanguage());
        CONNECT4(m_WebButtonUiHelper, &Utils::WebButtonUiHelper::tavoLinkClicked, this, &MainWindow::tavoLinkClicked);
    }

    // The call in progress, for the dial pad's tones.
    if (Vyx::Controllers::CommsSessionController* comms = s ? s->commsSessionController() : nullptr) {
        for (Vyx::Controllers::CommunicationSession* session : comms->getSessions())
            watchSession(session);
        CONNECT4(comms, &Vyx::Controllers::CommsSessionController::sessionCreated, this,
                 [this](Vyx::Controllers::CommunicationSession* session) {
                     watchSession(session);
                     updateActiveCall();
                 });
        CONNECT4(comms, &Vyx::Controllers::CommsSessionController::sessionModified, this,
                 &MainWindow::updateActiveCall);
        CONNECT5(comms, &Vyx::Controllers::CommsSessionController::sessionRemoved, this, &MainWindow::updateActiveCall,
                 Qt::QueuedConnection);
    }

    // The active communications: the session's list, what the list shows
    // and its selection; the texts of a session, the drops on a row and the
    // guests waiting at the user's rooms.
    step("active communications");
    if (Vyx::Controllers::CommsSessionController* comms = s ? s->commsSessionController() : nullptr) {
        m_ActiveCommsSessions = new Models::ActiveCommsModel(comms, this);
        m_ActiveCommsFilter = new Models::ActiveCommsFilter(this);
        m_ActiveCommsFilter->setSourceModel(m_ActiveCommsSessions);
        m_ActiveCommsFilter->setOpen(false);
        setActiveCommsModel(m_ActiveCommsFilter);
    }
    // Whom calls go out as: the user first, then the executives.
    if (Vyx::Controllers::ExecutiveHandler* executive = s ? s->getExecutiveHandler() : nullptr) {
        QAbstractItemModel* executives
            = contacts ? contacts->getModel(Vyx::Contacts::Contacts::ExecutivesModel) : nullptr;
        if (executives) {
            auto* own = new QStandardItemModel(this);
            own->setItemRoleNames(executives->roleNames());
            const Vyx::Contacts::ContactPtr self = contacts->ownContact();
            auto* item = new QStandardItem(self ? self->getDisplayName() : QString());
            item->setData(QVariant::fromValue<QObject*>(self.data()), 327);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            own->appendRow(item);
            // The user's name arrives with the own contact's data.
            if (self) {
                QPointer<Vyx::Contacts::IContact> contact(self.data());
                CONNECT4(self.data(), &Vyx::Contacts::IContact::nameChanged, own, ([own, contact] {
                             if (contact && own->item(0))
                                 own->item(0)->setText(contact->getDisplayName());
                         }));
            }
            auto* all = new QConcatenateTablesProxyModel(this);
            all->addSourceModel(own);
            all->addSourceModel(executives);
            m_ExecutivesModel = all;
        }
        CONNECT4(executive, &Vyx::Controllers::ExecutiveHandler::executiveCallContactChanged, this,
                 &MainWindow::executiveCallContactChanged);
    }
    m_CommsSessionUiHelper = new Utils::CommunicationSessionUiHelper(contacts, this);
    {
        // Drops offer a transfer when the server's configuration value 74 is set.
        const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
        m_ActiveCommsDragDrop = new Utils::ActiveCommsDragDropHandler(
            s ? s->commsSessionController() : nullptr, contacts,
            config && config->isSet(MainWindowConfig::ActiveCommsDragDrop), windowContext(), this);
    }
    m_GuestHelper = new Utils::GuestHelper(s ? s->myroomController() : nullptr, this);

    m_SearchTimer = searchTimer ? searchTimer : new SingleShotViewTimer(this);
    if (!m_SearchTimer->parent())
        m_SearchTimer->setParent(this);
    CONNECT4(m_SearchTimer, &ViewTimer::timeout, this, &MainWindow::searchTextChangedDelayed);

    // The directory search behind the search field, and the whole directory
    // of the Directory view, loaded once per sign-in (it starts when the
    // session tells that the directory can be searched).
    step("search");
    m_SearchGroups = new Vyx::Models::SearchGroups(this);
    m_SearchManager = new Utils::Search::SearchManager(m_SearchGroups, s ? s->searchController() : nullptr, this);
    m_DirectoryModel = m_SearchManager->createEnterpriseSearch();
    makeDirectoryList();
    // The search in the contacts view shows the directories' groups under
    // the own contacts found.
    if (auto* list = qobject_cast<QConcatenateTablesProxyModel*>(m_OwnSearchGroup))
        new DirectoryGroupsRows(list, m_SearchGroups,
                                m_ContactsSortProxy ? m_ContactsSortProxy->roleNames() : QHash<int, QByteArray>(),
                                this);
    CONNECT4(this, &Window::languageChanged, m_SearchManager, &Utils::Search::SearchManager::retranslate);
    // Presence of the directory people in the results, while they show.
    if (s) {
        CONNECT4(s, &Vyx::Sessions::SessionManagerBase::presenceOnDemandFeatureEnabled, this,
                 &MainWindow::onPresenceOnDemandFeatureEnabled);
        if (s->presenceOnDemandHandler())
            onPresenceOnDemandFeatureEnabled();
    }

    // The banners of service problems; the session tells it of the problems
    // that have no signal of their own.
    if (s) {
        step("error info model");
        m_ErrorInfoModel
            = new Models::ErrorInfoModel(s, factory ? factory->getWebcollabEnabler() : nullptr, windowContext(), this);
        s->setErrorInfoHandler(m_ErrorInfoModel);
        if (factory && factory->getCommsSessionWatcherEnabler())
            CONNECT4(factory->getCommsSessionWatcherEnabler(),
                     &Vyx::Actions::CommsSessionWatcherEnabler::enabledChanged, m_ErrorInfoModel,
                     &Models::ErrorInfoModel::allowedToStartNewCommsSessionChanged);
        m_ErrorInfoModel->updateSessionStatuses();
    }

    // The crash reporter's trial: only where the installation allows it.
    const QString crashing = Vyx::Settings(Vyx::Settings::Application)
                                 .value(QStringLiteral("settings/crashing_enabled"), false)
                                 .toString()
                                 .trimmed()
                                 .toLower();
    if (crashing == QLatin1String("true") || crashing == QLatin1String("1")) {
        step("crash shortcut");
        auto* crashKey
            = new QShortcut(Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sCrashClient), this);
        crashKey->setObjectName(QStringLiteral("crashShortcut"));
        CONNECT4(crashKey, &QShortcut::activated, this, &MainWindow::crash);
    }

    step("xmpp console shortcut");
    auto* consoleKey
        = new QShortcut(Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowXmppDebugConsole), this);
    consoleKey->setObjectName(QStringLiteral("xmppConsoleShortcut"));
    CONNECT4(consoleKey, &QShortcut::activated, this, &MainWindow::showXmppDebugConsole);
    // The session debug window: the application opens it.
    auto* sessionDebugKey
        = new QShortcut(Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowSessionDebugWindow), this);
    sessionDebugKey->setObjectName(QStringLiteral("sessionDebugShortcut"));
    CONNECT4(sessionDebugKey, &QShortcut::activated, this, &MainWindow::showSessionDebugWindow);

    // Join My Room (menus, the rooms button, a drop on it): the room starts.
    CONNECT4(this, qOverload<>(&MainWindow::startMyRoom), this, [this] { startRoom(QString()); });
    CONNECT4(this, QOverload<QString>::of(&MainWindow::startMyRoom), this, &MainWindow::startRoom);

    // Presence rules, when the session has them.
    if (s && client && client->getConfig() && client->getConfig()->isSet(MainWindowConfig::XmppEnabled)
        && client->getConfig()->isSet(MainWindowConfig::PresenceRules))
        presenceRulesEnabled();

    step("contact commands");
    connectContactCommands();
}

MainWindow::~MainWindow()
{
    // Where the window was, for the next sign-in.
    Vyx::Settings app(Vyx::Settings::Application);
    app.setValue(QStringLiteral("mainwindowpos/x"), pos().x());
    app.setValue(QStringLiteral("mainwindowpos/y"), pos().y());
    app.setValue(QStringLiteral("mainwindowsize/w"), geometry().width());
    app.setValue(QStringLiteral("mainwindowsize/h"), geometry().height());
    // The document binds to this object: let it go while the object is whole.
    if (view())
        view()->setSource(QUrl());
    delete m_BlfWindow.data();
    delete m_CallCenterAgentDialog.data();
    delete m_PresenceRulesWindow.data();
    delete m_ContactMouseOver.data();
    for (const QPointer<QMenu>& menu : qAsConst(m_ExecutiveMenus))
        delete menu.data();
}

void MainWindow::connectMenuHandler()
{
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::openMenu, this, &MainWindow::openMenu);
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::startMyRoom, this, qOverload<>(&MainWindow::startMyRoom));
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::copyMyRoomInvitation, this, &MainWindow::copyInvitation);
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::emailMyRoomInvitation, this, &MainWindow::sendInvitation);
    CONNECT4(m_MenuHandler, &Utils::MenuHandler::changeAvatarTriggered, this, &MainWindow::changeAvatar);
    // The history menu's clear entries.
    if (Vyx::Models::Timeline* timeline = m_TimelineModel.data()) {
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::clearMissedHistory, timeline,
                 &Vyx::Models::Timeline::clearMissedHistory);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::clearMissedChats, timeline,
                 &Vyx::Models::Timeline::clearMissedChats);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::clearMissedCalls, timeline,
                 &Vyx::Models::Timeline::clearMissedCalls);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::clearUnreadVoiceMails, timeline,
                 &Vyx::Models::Timeline::clearUnreadVoiceMails);
        CONNECT4(m_MenuHandler, &Utils::MenuHandler::deleteVoiceMails, this, &MainWindow::deleteVoiceMails);
    }
}

void MainWindow::step(const char* name)
{
    m_ConstructionSteps.append(QString::fromLatin1(name));
}

QStringList MainWindow::contextPropertyNames()
{
    return {QStringLiteral("activeModel"),
            QStringLiteral("activeSelectionHandler"),
            QStringLiteral("contactModel"),
            QStringLiteral("selectionHandler"),
            QStringLiteral("actionsProvider"),
            QStringLiteral("timelineSelectionHandler"),
            QStringLiteral("timelineModel"),
            QStringLiteral("proxyTimelineModel"),
            QStringLiteral("badgeHandler"),
            QStringLiteral("errorInfoModel"),
            QStringLiteral("chatRoomsFilter"),
            QStringLiteral("menuHandler"),
            QStringLiteral("favoriteModel"),
            QStringLiteral("profilePictureHelper"),
            QStringLiteral("mediaVolumeHelper"),
            QStringLiteral("guestHelper"),
            QStringLiteral("activeCommsDragDropHandler"),
            QStringLiteral("presenceHelper"),
            QStringLiteral("focusHelper")};
}

bool MainWindow::activate()
{
    CHECK_RETURN_VALUE(!m_Activated, false);
    m_Activated = true;
    QQmlContext* context = view()->rootContext();
    // Every name the document reads is set before it loads; those whose
    // objects this build does not make yet are null, and the document
    // leaves out what needs them.
    const QList<QObject*> objects{m_ActiveCommsModel.data(),
                                  m_ActiveSelectionHandler,
                                  m_ContactModel,
                                  m_ContactSelectionHandler,
                                  m_ActionsProvider,
                                  m_TimelineSelectionHandler,
                                  m_TimelineModel.data(),
                                  m_TimelineFilter,
                                  m_BadgeHandler.data(),
                                  m_ErrorInfoModel,
                                  m_ChatRoomsFilter.data(),
                                  m_MenuHandler,
                                  m_FavoriteModel,
                                  m_ProvidersFactory ? m_ProvidersFactory->profilePictureHelper() : nullptr,
                                  m_ProvidersFactory ? m_ProvidersFactory->mediaVolumeHelper() : nullptr,
                                  m_GuestHelper,
                                  m_ActiveCommsDragDrop,
                                  m_ProvidersFactory ? m_ProvidersFactory->getPresenceHelper() : nullptr,
                                  new FocusHelper(this)};
    const QStringList names = contextPropertyNames();
    for (int i = 0; i < names.size(); ++i) {
        m_ConstructionSteps.append(QStringLiteral("context ") + names.at(i));
        context->setContextProperty(names.at(i), objects.at(i));
    }
    if (m_BadgeHandler) {
        step("badge image provider");
        // The engine owns its image providers and deletes them with itself.
        m_BadgeHandler->setParent(nullptr);
        view()->engine()->addImageProvider(QStringLiteral("badge"), m_BadgeHandler.data());
    }

    // The web views of the window reach the demo service's web host in the
    // program.
    if (!m_WebPages) {
        m_WebPages = std::make_unique<Utils::DemoWebPagesFactory>();
        view()->engine()->setNetworkAccessManagerFactory(m_WebPages.get());
    }

    // The document's objects are made over several passes of the event
    // loop; the window is finished (and shown by its owner) once they are.
    step("document");
    CONNECT4(this, &Window::documentReady, this, &MainWindow::finishActivation);
    if (loadQMLInPasses(QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml")))
        return true;
    finishActivation(false);
    return false;
}

void MainWindow::finishActivation(bool loaded)
{
    QQuickItem* activeView = activeViewItem(view()->rootObject());
    bool connected = false;
    if (activeView) {
        m_ActiveView = activeView->state();
        connected = connect(activeView, &QQuickItem::stateChanged, this, &MainWindow::activeViewChanged);
    }

    step("geometry");
    const Vyx::Settings app(Vyx::Settings::Application);
    const int x = app.value(QStringLiteral("mainwindowpos/x"), 0).toInt();
    const int y = app.value(QStringLiteral("mainwindowpos/y"), 0).toInt();
    const int w = app.value(QStringLiteral("mainwindowsize/w"), 0).toInt();
    const int h = app.value(QStringLiteral("mainwindowsize/h"), 0).toInt();
    LOG_INFO() << "x:" << x << ", y:" << y << ", w:" << w << ", h:" << h;
    Utils::WindowGeometry::restoreGeometry(this, QRect(x, y, w, h));
    m_ActivationDone = true;
    emit activated(activeView ? connected : loaded);
}

void MainWindow::prepareFirstFrame()
{
    View* content = view();
    if (isVisible() || !content || !content->rootObject())
        return;
    // Only the software scene graph draws into a plain image that a hidden
    // view can fill ahead of its show; with OpenGL the view's framebuffer
    // belongs to the context of the shown window, and a frame drawn before
    // would leave the window black.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software"))
        return;
    // The layout gives the view its size now; the view's own resize event
    // would otherwise wait for the show.
    if (QLayout* widgets = layout())
        widgets->activate();
    const QSize size = content->size();
    if (size.isEmpty())
        return;
    // The view sizes its document, lays it out and draws it on its resize
    // event; the one the show sends later finds all of it done.
    QResizeEvent resized(size, QSize(-1, -1));
    QCoreApplication::sendEvent(content, &resized);
}

QObject* MainWindow::timelineTabsModel() const
{
    return m_TimelineTabsModel;
}

QObject* MainWindow::timelineTabsSorted() const
{
    return m_TimelineTabsSorted;
}

void MainWindow::setFilterForTimelineTab(int index)
{
    setTimelineFilter(m_TimelineTabsModel->filterTypeAt(index));
}

void MainWindow::setTimelineFilter(int type)
{
    // Leaving the calls: the missed calls until now have been seen.
    if (type == Vyx::Models::TimelineFilter::Call) {
        emit fetchCallLogs();
    } else if (m_TimelineFilterFlag == Vyx::Models::TimelineFilter::Call && m_TimelineModel) {
        m_TimelineModel->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
        m_TimelineModel->clearMissedCalls();
    }
    m_TimelineFilterFlag = type;
    emit timelineFilterFlagChanged();
    if (!m_TimelineFilter)
        m_TimelineFilter = new Vyx::Models::TimelineFilter(this);
    m_TimelineFilter->resetFilter(Vyx::Models::TimelineFilter::Type(type));
    if (m_TimelineFilter->sourceModel() != m_TimelineModel.data())
        m_TimelineFilter->setSourceModel(m_TimelineModel.data());
    Vyx::Settings(Vyx::Settings::User)
        .setValue(QStringLiteral("timeline/filterFlag"), m_TimelineTabsModel->tabName(type));
}

void MainWindow::handleVoicemailDeleteKeyAction(int key)
{
    if (key == Qt::Key_Delete)
        deleteVoiceMails();
}

void MainWindow::deleteVoiceMails()
{
    const QList<QObject*> selected
        = m_TimelineSelectionHandler ? m_TimelineSelectionHandler->selection() : QList<QObject*>();
    QStringList ids;
    for (QObject* object : selected)
        if (auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object))
            ids << entry->identifier();
    if (ids.isEmpty())
        return;
    const QString text = selected.size() > 1 ? tr("Are you sure you want to delete these messages?")
                                             : tr("Are you sure you want to delete this message?");
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        windowContext(), tr("Confirm Deletion"), text, m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop());
    box->setObjectName(QStringLiteral("confirmDeletion"));
    box->setProperty("entryIds", ids);
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &MainWindow::deleteVoicemailsConfirmed);
}

void MainWindow::deleteVoicemailsConfirmed()
{
    auto* box = qobject_cast<Dialogs::MessageWindow*>(sender());
    if (!box || !m_TimelineModel)
        return;
    for (const QString& id : box->property("entryIds").toStringList())
        m_TimelineModel->deleteVoiceMail(id);
}

void MainWindow::deleteVoicemailsFailed()
{
    if (m_TimelineUiHelper)
        m_TimelineUiHelper->showDeleteFailed(m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop());
}

void MainWindow::settingVoicemailsReadStatusFailed()
{
    if (m_TimelineUiHelper)
        m_TimelineUiHelper->showReadStatusFailed(m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop());
}

Vyx::Sessions::SessionManagerBase* MainWindow::session() const
{
    return m_Session.data();
}

Utils::CommunicationsWindowManager* MainWindow::commsWindowManager() const
{
    return m_CommsWindowManager.data();
}

QObject* MainWindow::configXml() const
{
    return m_ProvidersFactory ? m_ProvidersFactory->configXML() : nullptr;
}

QObject* MainWindow::ownContact() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    if (!s || !s->contactsManager())
        return nullptr;
    return s->contactsManager()->ownContact().data();
}

bool MainWindow::hasMyRoom() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    return s && s->myroomController();
}

bool MainWindow::isXmppConnected() const
{
    return m_Client && m_Client->isXmppConnected();
}

bool MainWindow::isXmppError() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    if (!s || !s->isXmppEnabled())
        return false;
    const Vyx::Sessions::SubSession* xmpp = s->xmppSession();
    return (xmpp && xmpp->getState() == Vyx::Sessions::SubSession::Failed) || !s->isSignedIn();
}

bool MainWindow::isRosterReceived() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    if (!s)
        return false;
    if (!s->isXmppEnabled() || m_OfflineMode)
        return true;
    return isXmppConnected() && s->contactsManager() && s->contactsManager()->rosterReceived();
}

bool MainWindow::hasGroups() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    if (!s || !s->contactsManager())
        return false;
    // The list of groups without the favourites: "All Contacts" and the
    // user's own groups.
    int count = 0;
    for (const Vyx::Contacts::GroupPtr& group : s->contactsManager()->groups()) {
        if (group && group->getId() != QmlHelper::FavoritesGroupId)
            ++count;
    }
    return count > 1;
}

int MainWindow::onlineContactsCount() const
{
    return 0;
}

void MainWindow::setOwnPresenceExpanded(bool expanded)
{
    if (expanded == m_OwnPresenceExpanded)
        return;
    m_OwnPresenceExpanded = expanded;
    Vyx::Settings user(Vyx::Settings::User);
    user.setValue(QLatin1String(kOwnPresenceExpanded), expanded);
    emit ownPresenceExpandedChanged();
}

void MainWindow::onXmppConnectStateChanged()
{
    onXmppConnectStateChanged(isXmppConnected());
    emit xmppRosterReceivedChanged();
}

void MainWindow::showView(const QString& name, int leftPaneButton)
{
    QQuickItem* activeView = activeViewItem(view()->rootObject());
    if (!activeView)
        return;
    activeView->setState(name);
    // The view a menu or shortcut chose is the one the next sign-in shows.
    if (m_LeftPaneButtonsModel)
        m_LeftPaneButtonsModel->setLastActiveView(leftPaneButton);
}

void MainWindow::showContactList()
{
    showView(QStringLiteral("contactsView"), 0);
}

void MainWindow::showRoomsList()
{
    LOG_INFO() << "Rooms list";
    showView(QStringLiteral("roomsView"), 1);
}

void MainWindow::showHistory()
{
    showView(QStringLiteral("historyView"), 2);
    // History > Show Calls, Show Chats, Show Voicemails name their tab by
    // its filter type (chats 0, calls 1, voice mail 2) when the tab exists.
    const QVariant shown = sender() ? sender()->property("timelineFilterType") : QVariant();
    bool known = false;
    const int filter = shown.toInt(&known);
    if (!shown.isValid() || !known)
        return;
    if ((filter == Vyx::Models::TimelineFilter::Chat || filter == Vyx::Models::TimelineFilter::Call
         || filter == Vyx::Models::TimelineFilter::VoiceMail)
        && !m_TimelineTabsModel->tabName(filter).isEmpty())
        setTimelineFilter(filter);
}

void MainWindow::clearMissedCalls()
{
    if (m_TimelineModel)
        m_TimelineModel->clearMissedCalls();
}

void MainWindow::clearMissedChats()
{
    if (m_TimelineModel)
        m_TimelineModel->clearMissedChats();
}

void MainWindow::clearUnreadVoiceMails()
{
    if (m_TimelineModel)
        m_TimelineModel->clearUnreadVoiceMails();
}

void MainWindow::clearMissedHistory()
{
    if (m_TimelineModel)
        m_TimelineModel->clearMissedHistory();
}

void MainWindow::showDialpad()
{
    showView(QStringLiteral("dialpadView"), 3);
}

void MainWindow::showEnterpriseDirectory()
{
    showView(QStringLiteral("directoryView"), 4);
}

void MainWindow::showWebLinks()
{
    showView(QStringLiteral("webButtonView"), 5);
}

QObject* MainWindow::webButtonHandler() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    return m_WebButtonUiHelper && s ? s->webButtonHandler() : nullptr;
}

bool MainWindow::ensureWebView() const
{
    if (QML::ensureWebViewTypes())
        return true;
    LOG_ERROR() << "No web view for the web links: they open in the desktop's browser";
    return false;
}

void MainWindow::activeViewChanged(const QString& view)
{
    // A new view starts without a selection.
    if (m_ContactSelectionHandler)
        m_ContactSelectionHandler->clearSelection();
    if (m_TimelineSelectionHandler)
        m_TimelineSelectionHandler->clearSelection();
    m_ContactSourceComposite->clear();
    m_ActiveView = view;
    // The directory shows what the field holds at once.
    if (view == QLatin1String("directoryView"))
        filterDirectory();
    // The new view shows the current search (the dial pad and the history
    // have no contact list).
    if (view != QLatin1String("dialpadView") && view != QLatin1String("historyView"))
        searchTextChanged(m_SearchText, false);
    // Leaving the history while its calls show: the missed calls until now
    // have been seen.
    if (view != QLatin1String("historyView") && m_TimelineFilterFlag == Vyx::Models::TimelineFilter::Call
        && m_TimelineModel) {
        m_TimelineModel->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
        m_TimelineModel->clearMissedCalls();
    }
    emit selectActiveSession();
}

void MainWindow::setSearchFieldFocused()
{
    showContactList();
    if (!QMetaObject::invokeMethod(view()->rootObject(), "setSearchFieldFocused"))
        LOG_ERROR() << "QMetaObject::invokeMethod( m_DeclarativeView->rootObject(), \"setSearchFieldFocused\" )"
                    << " failed";
}

void MainWindow::clearSearchField()
{
    if (!QMetaObject::invokeMethod(view()->rootObject(), "clearSearchField"))
        LOG_ERROR() << "QMetaObject::invokeMethod( m_DeclarativeView->rootObject(), \"clearSearchField\" )"
                    << " failed";
}

void MainWindow::searchTextChanged(QString text, bool clearSelection)
{
    m_SearchText = text;
    hideContactMouseOver();
    // The rooms list is filtered by the text as it is typed, literally.
    if (m_ActiveView == QLatin1String("roomsView")) {
        if (m_ChatRoomsFilter)
            m_ChatRoomsFilter->setFilterRegExp(QRegExp(QRegExp::escape(text), Qt::CaseInsensitive));
        return;
    }
    if (clearSelection && m_ContactSelectionHandler)
        m_ContactSelectionHandler->clearSelection();
    // The search runs a second after the last edit; clearing the field
    // brings the whole list back at once.
    if (!text.isEmpty()) {
        m_SearchTimer->start(SearchDelayMs);
    } else {
        m_SearchTimer->stop();
        searchTextChangedDelayed();
    }
}

void MainWindow::searchTextChangedDelayed()
{
    // A dialable text is the number the call buttons dial.
    const QString address = Vyx::Utils::PhoneNumberParser::getCallableAddress(m_SearchText);
    if (m_DialContact) {
        m_DialContact->setProperty(Vyx::Contacts::Properties::Address, address);
        if (Vyx::Actions::Source* dial = sourceOf(m_DialContact)) {
            if (address.isEmpty())
                m_ContactSourceComposite->removeSource(dial);
            else
                m_ContactSourceComposite->addSource(dial);
        }
    }
    m_SearchFilter->setFilterRegExp(m_SearchText);
    if (m_SearchManager)
        m_SearchManager->setSearchText(m_SearchText);

    // The contact list shows the whole list for an empty text, else the
    // own contacts found (contacts view) or the directory's (directory view).
    const bool directory = m_ActiveView == QLatin1String("directoryView") && m_SearchGroups;
    // The whole directory is filtered only while it shows: 10,000 people
    // filtered at each keystroke in the contacts view would be wasted.
    if (directory)
        filterDirectory();
    QAbstractItemModel* source = nullptr;
    if (m_SearchText.isEmpty() && !directory) {
        source = m_ContactsSortProxy;
    } else if (m_ActiveView == QLatin1String("contactsView")) {
        source = m_OwnSearchGroup;
    } else if (directory) {
        source = m_DirectoryList ? m_DirectoryList : static_cast<QAbstractItemModel*>(m_SearchGroups);
    } else {
        LOG_ERROR() << "Activeview error: " << m_ActiveView;
        source = m_OwnSearchGroup;
    }
    setContactListSource(source);
}

void MainWindow::filterDirectory()
{
    if (m_DirectoryFilter && m_DirectoryFilter->searchText() != m_SearchText)
        m_DirectoryFilter->setFilterRegExp(m_SearchText);
}

void MainWindow::makeDirectoryList()
{
    if (!m_DirectoryModel || !m_ContactsSortProxy)
        return;
    m_DirectoryFilter = new DirectoryFilter(this);
    m_DirectoryFilter->setSourceModel(m_DirectoryModel);
    // The group row counts the people shown, as a search group does.
    auto* group = new Vyx::Models::SearchGroup(DirectoryGroupId, m_DirectoryFilter, this);
    group->setName(tr("Directory"));
    CONNECT4(this, &Window::languageChanged, group, ([this, group] { group->setName(tr("Directory")); }));
    auto* heading = new QStandardItemModel(this);
    // The documents read the contact list's role names.
    heading->setItemRoleNames(m_ContactsSortProxy->roleNames());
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
    const QList<Utils::Search::Search*> sources
        = m_SearchManager ? m_SearchManager->searches() : QList<Utils::Search::Search*>();
    for (Utils::Search::Search* source : sources) {
        if (!source || !source->contactStore())
            continue;
        list->addSourceModel(new SourceHeading(source, m_ContactsSortProxy->roleNames(), this));
        auto* rows = new ResultRows(this);
        rows->setSourceModel(source->contactStore()->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        list->addSourceModel(rows);
    }
    m_DirectoryList = list;
}

void MainWindow::setContactListSource(QAbstractItemModel* source)
{
    if (!m_ContactsSortProxy || source == m_ContactListModel->sourceModel())
        return;
    m_ContactListModel->setSourceModel(source);
    emit searchingChanged();
}

bool MainWindow::isSearching() const
{
    return m_ContactsSortProxy && m_ContactListModel->sourceModel() != m_ContactsSortProxy;
}

QAbstractItemModel* MainWindow::contactListModel() const
{
    return m_ContactModel;
}

QAbstractItemModel* MainWindow::contactListSource() const
{
    return m_ContactListModel->sourceModel();
}

QAbstractItemModel* MainWindow::ownSearchResults() const
{
    return m_OwnSearchGroup;
}

void MainWindow::triggerDefaultAction(QString text, bool setText)
{
    if (setText)
        m_SearchText = text;
    // A number typed less than a second ago is dialled now.
    if (m_SearchTimer->isActive()) {
        m_SearchTimer->stop();
        searchTextChangedDelayed();
    }
    // The number typed is called (action 4) through the dial pad's
    // provider, whose source is the same dialled-number contact; else the
    // selection is called.
    if (m_DefaultAction != Vyx::Actions::Action::Call && triggerDialpadAction(m_DefaultAction))
        return;
    if (triggerDialpadAction(Vyx::Actions::Action::Call))
        return;
    auto offered = [this](Vyx::Actions::Action::Id id) -> Vyx::Actions::Action* {
        Vyx::Actions::Action* action = m_DefaultActionsProvider ? m_DefaultActionsProvider->getActionById(id) : nullptr;
        return action && action->isEnabled() ? action : nullptr;
    };
    // The user's default kind of call, else a plain call.
    Vyx::Actions::Action* call = offered(m_DefaultAction);
    if (!call)
        call = offered(Vyx::Actions::Action::Call);
    if (call)
        call->trigger();
    else
        LOG_INFO() << "Search field: nothing to call";
}

QObject* MainWindow::selectionAction(int id) const
{
    return m_DefaultActionsProvider ? m_DefaultActionsProvider->getActionById(id) : nullptr;
}

void MainWindow::setDefaultAction(Vyx::Actions::Action::Id defaultAction)
{
    switch (defaultAction) {
    case Vyx::Actions::Action::Call:
    case Vyx::Actions::Action::DapiCall:
    case Vyx::Actions::Action::VideoCall: m_DefaultAction = defaultAction; break;
    default:
        LOG_INFO() << "Default call: " << int(defaultAction) << " is no kind of call; a plain call it is";
        m_DefaultAction = Vyx::Actions::Action::Call;
        break;
    }
}

void MainWindow::commActionTriggered(Vyx::Actions::ActionData& data)
{
    // Queued: the action's receivers first read the selection the text decides.
    if (Vyx::Actions::Action::isCommunicationAction(data.getId())
        && data.getConfirmState() != Vyx::Actions::ActionData::ConfirmationRequired)
        QMetaObject::invokeMethod(this, &MainWindow::clearSearchField, Qt::QueuedConnection);
}

void MainWindow::moveSelection(bool up, bool contact, bool timeline)
{
    Utils::SelectionHandlerBase* handler
        = contact    ? static_cast<Utils::SelectionHandlerBase*>(m_ContactSelectionHandler)
          : timeline ? static_cast<Utils::SelectionHandlerBase*>(m_TimelineSelectionHandler)
                     : static_cast<Utils::SelectionHandlerBase*>(m_ActiveSelectionHandler);
    if (handler)
        handler->moveSelection(up);
}

void MainWindow::moveSelection(bool up, bool contact)
{
    moveSelection(up, contact, false);
}

void MainWindow::moveSelection(bool up)
{
    moveSelection(up, true, false);
}

Vyx::Actions::Source* MainWindow::sourceOf(QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* source = qobject_cast<Vyx::Actions::Source*>(object))
        return source;
    // An active communication acts on its party.
    if (auto* communication = qobject_cast<Vyx::Controllers::CommunicationSession*>(object)) {
        object = communication->contactObject();
        if (!object)
            return nullptr;
    }
    // A history row acts on its party, a contact row on its contact.
    if (auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object)) {
        Vyx::Sessions::SessionManagerBase* s = session();
        const Vyx::Contacts::ContactPtr contact
            = s && s->contactsManager() ? s->contactsManager()->getContactByAddress(entry->contact(), true, false)
                                        : Vyx::Contacts::ContactPtr();
        object = contact.data();
        if (!object)
            return nullptr;
    }
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object);
    if (!contact)
        return nullptr;
    QPointer<Vyx::Actions::Source>& source = m_ContactSources[contact];
    if (!source)
        source = new Vyx::Actions::ContactActionSource(contact, this);
    return source.data();
}

QList<Vyx::Actions::Source*> MainWindow::sourcesOf(const QItemSelection& selection, int role)
{
    QList<Vyx::Actions::Source*> sources;
    for (const QModelIndex& index : selection.indexes())
        if (Vyx::Actions::Source* source = sourceOf(index.data(role).value<QObject*>()))
            if (!sources.contains(source))
                sources << source;
    return sources;
}

void MainWindow::updateComposite(Vyx::Actions::SourceComposite* composite, const QItemSelection& selected,
                                 const QItemSelection& deselected, int role)
{
    for (Vyx::Actions::Source* source : sourcesOf(deselected, role))
        composite->removeSource(source);
    for (Vyx::Actions::Source* source : sourcesOf(selected, role))
        composite->addSource(source);
}

void MainWindow::activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_ActiveSelectionHandler || m_ActiveSelectionHandler->selection().isEmpty()) {
        m_ActiveCommsSourceComposite->clear();
        return;
    }
    if (!(m_ActiveSelectionHandler->getModifiers() & Qt::ControlModifier)) {
        if (m_ContactSelectionHandler)
            m_ContactSelectionHandler->clearSelection();
        m_ContactSourceComposite->clear();
    }
    if (m_TimelineSelectionHandler)
        m_TimelineSelectionHandler->clearSelection();
    updateComposite(m_ActiveCommsSourceComposite, selected, deselected, 349);
}

void MainWindow::contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_ContactSelectionHandler || m_ContactSelectionHandler->selection().isEmpty()) {
        m_ContactSourceComposite->clear();
        return;
    }
    if (!(m_ContactSelectionHandler->getModifiers() & Qt::ControlModifier)) {
        if (m_ActiveSelectionHandler)
            m_ActiveSelectionHandler->clearSelection();
        m_ActiveCommsSourceComposite->clear();
    }
    if (Vyx::Actions::Source* dial = m_DialContact ? sourceOf(m_DialContact) : nullptr)
        m_ContactSourceComposite->removeSource(dial);
    updateComposite(m_ContactSourceComposite, selected, deselected, 327);
}

void MainWindow::timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_TimelineSelectionHandler || m_TimelineSelectionHandler->selection().isEmpty()) {
        m_ContactSourceComposite->clear();
        return;
    }
    if (m_ActiveSelectionHandler)
        m_ActiveSelectionHandler->clearSelection();
    m_ActiveCommsSourceComposite->clear();
    updateComposite(m_ContactSourceComposite, selected, deselected, 351);
}

void MainWindow::roomsSelectionChanged(int selectedIndex)
{
    Q_UNUSED(selectedIndex)
    if (m_ActiveSelectionHandler)
        m_ActiveSelectionHandler->clearSelection();
}

void MainWindow::setActiveCommsModel(QAbstractItemModel* model)
{
    if (!model || model == m_ActiveCommsModel || m_Activated)
        return;
    // Another list in place of the session's own (before the document
    // reads it): the old selection goes with it.
    if (m_ActiveSelectionHandler) {
        QItemSelectionModel* old = m_ActiveSelectionHandler->selectionModel();
        delete m_ActiveSelectionHandler;
        m_ActiveSelectionHandler = nullptr;
        delete old;
        m_ActiveCommsSourceComposite->clear();
    }
    m_ActiveCommsModel = model;
    auto* selection = new QItemSelectionModel(model, this);
    m_ActiveSelectionHandler = new Utils::ActiveSelectionHandler(model, selection, this);
    CONNECT4(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::activeSelectionChanged);
}

QObject* MainWindow::activeCommsModelObject() const
{
    return m_ActiveCommsSessions;
}

QObject* MainWindow::activeCommsFilterObject() const
{
    return m_ActiveCommsFilter;
}

QObject* MainWindow::commsSessionUiHelperObject() const
{
    return m_CommsSessionUiHelper;
}

void MainWindow::setActiveCommExpanded(bool state)
{
    m_ActiveCommsOpen = state;
}

QObject* MainWindow::executiveCallContact() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    Vyx::Controllers::ExecutiveHandler* executive = s ? s->getExecutiveHandler() : nullptr;
    if (!executive)
        return nullptr;
    if (QObject* chosen = executive->getExecutiveCallContact())
        return chosen;
    return ownContact();
}

QMenu* MainWindow::callAsExecutiveMenu()
{
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("callAsExecutiveMenu"));
    // Kept by the window (deleted with it), not by the document's engine.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    m_ExecutiveMenus.append(menu);
    CONNECT4(menu, &QMenu::triggered, this, &MainWindow::callAsExecutiveMenuTriggered);
    return menu;
}

void MainWindow::callAsExecutiveMenuTriggered(QAction* action)
{
    CHECK_RETURN(m_Session);
    CHECK_RETURN(m_Session->getExecutiveHandler());
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::Controllers::ExecutiveHandler* executive = s->getExecutiveHandler();
    bool isNumber = false;
    const int id = action ? action->data().toInt(&isNumber) : 0;
    if (!isNumber)
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = s->contactsManager();
    Vyx::Contacts::IContact* contact = nullptr;
    if (contacts) {
        if (id == 0)
            contact = contacts->ownContact().data();
        else if (QAbstractItemModel* executives = contacts->getModel(Vyx::Contacts::Contacts::ExecutivesModel))
            for (int row = 0; row < executives->rowCount() && !contact; ++row) {
                auto* candidate
                    = qobject_cast<Vyx::Contacts::IContact*>(executives->index(row, 0).data(327).value<QObject*>());
                if (candidate && candidate->getId() == id)
                    contact = candidate;
            }
    }
    if (!contact) {
        LOG_WARNING() << "no contact found with id: " << id;
        return;
    }
    // The own contact places calls as the user.
    executive->setExecutiveCallContact(id == 0 ? nullptr : contact);
    emit executiveCallContactChanged();
}

void MainWindow::setChatRoomsFilter(QSortFilterProxyModel* filter)
{
    m_ChatRoomsFilter = filter;
}

QPoint MainWindow::contactMouseOverPosition(const QPoint& cursor, const QRect& available, const QSize& size)
{
    // The pointer measured from the available area's top left corner.
    int x = cursor.x();
    int y = cursor.y();
    if (x > available.left())
        x -= available.left();
    if (y > available.top())
        y -= available.top();
    const int w = size.width();
    const int h = size.height();
    // Right of the pointer, else left of it, else pinned 5 px from the
    // left edge and 5 px lower; below the pointer, else above it.
    int dx = 5;
    int base = 0;
    if (x + w + 5 > available.width()) {
        dx = -(w + 5);
        if (x + dx < 5) {
            dx = 5 - x;
            base = 5;
        }
    }
    int dy = base;
    if (y + h + base > available.height())
        dy = -(h + base);
    return cursor + QPoint(dx, dy);
}

ContactMouseOver* MainWindow::contactMouseOver()
{
    // The hover pop-up of the lists, kept hidden until a row asks for it.
    if (!m_ContactMouseOver && m_ProvidersFactory) {
        m_ContactMouseOver = new ContactMouseOver(m_ProvidersFactory.data(), theme(), nullptr);
        m_ContactMouseOver->activate();
        m_ContactMouseOver->hide();
    }
    return m_ContactMouseOver.data();
}

void MainWindow::showContactMouseOver(QVariant contact)
{
    if (QApplication::activeWindow() != this)
        return;
    QObject* object = contact.value<QObject*>();
    if (!object || !contactMouseOver())
        return;
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object)) {
        m_ContactMouseOver->setTimelineEntry(entry);
        Vyx::Sessions::SessionManagerBase* s = session();
        const Vyx::Contacts::ContactPtr party
            = s && s->contactsManager() ? s->contactsManager()->getContactByAddress(entry->contact(), true, false)
                                        : Vyx::Contacts::ContactPtr();
        m_ContactMouseOver->setContact(party.data());
    } else {
        m_ContactMouseOver->setTimelineEntry(nullptr);
        m_ContactMouseOver->setContact(object);
    }
    m_ContactMouseOver->setExtended(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    m_ContactMouseOver->resize(m_ContactMouseOver->sizeHint());
    m_ContactMouseOver->move(contactMouseOverPosition(cursor, available, m_ContactMouseOver->size()));
    m_ContactMouseOver->show();
}

void MainWindow::changeEvent(QEvent* event)
{
    // The directory's groups follow through the search manager's
    // retranslate (languageChanged).
    if (event->type() == QEvent::LanguageChange && m_OwnContactsTitle) {
        m_OwnContactsTitle->setText(tr("Own Contacts"));
        if (auto* own = qobject_cast<Vyx::Contacts::IGroup*>(
                m_OwnContactsTitle->data(Vyx::Models::ContactListModel::GroupRole).value<QObject*>()))
            own->setName(m_OwnContactsTitle->text());
    }
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        hideContactMouseOver();
    // The menu bar's contact entries follow the window in use.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_MenuBarHandler)
        m_MenuBarHandler->setWindow(this);
    Window::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    // The pass after the first show: what waits for it comes then.
    if (!m_FirstShowSettled)
        QTimer::singleShot(0, this, [this] {
            m_FirstShowSettled = true;
            if (m_BlfShowPending)
                showNewBlfWindow();
        });
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        QMetaObject::invokeMethod(root, "windowResized");
    Window::resizeEvent(event);
}

QString MainWindow::helpContext() const
{
    return m_ActiveView;
}

QStringList MainWindow::callButtonImages()
{
    return {QStringLiteral(":/windows/MainWindow/ActiveCommunications/activecommunication_transfer_normal.png"),
            QStringLiteral(":/windows/MainWindow/ActiveCommunications/activecommunication_conference_normal.png"),
            QStringLiteral(":/windows/MainWindow/ActiveCommunications/activecommunication_park_normal.png")};
}

QSize MainWindow::minimumSizeFor(const Vyx::Configuration::Config* config, int baseHeight, const QStringList& images)
{
    int height = qMax(0, baseHeight) + 425;
    if (config && config->isSet(MainWindowConfig::Banner))
        height += config->getInt(MainWindowConfig::BannerHeight, 0);
    int width = 245;
    const int values[] = {162, 163, 164};
    for (int i = 0; i < 3; ++i) {
        if (!config || !config->isSet(values[i]))
            continue;
        const QImage image(images.value(i));
        if (!image.isNull())
            width += image.width();
    }
    return QSize(width, height);
}

// Never narrower than the menu bar: this build's menu bar is wider than 245
// pixels, and a narrower window would fold its menus out of reach.
QSize MainWindow::minimumWindowSize() const
{
    const Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    const QSize base = Window::minimumWindowSize();
    const QSize size = minimumSizeFor(s ? s->getConfig() : nullptr, base.height());
    return QSize(qMax(size.width(), base.width()), size.height());
}

// At most the desktop's height. The width is left open: the menu bar of
// this build needs more than 400 pixels before it folds its menus away.
QSize MainWindow::maximumWindowSize() const
{
    const QDesktopWidget* desktop = QApplication::desktop();
    return QSize(QWIDGETSIZE_MAX, desktop ? desktop->height() : QWIDGETSIZE_MAX);
}

bool MainWindow::isPinnedToTaskBar(const QString& folder, const QString& programPath)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    QByteArray path = programPath.toLatin1();
    if (!path.isEmpty())
        path[0] = char(QChar::fromLatin1(path.at(0)).toUpper().toLatin1());
    if (path.isEmpty())
        return false;
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo& each : files) {
        // A shortcut that cannot be read holds nothing.
        QFile file;
        if (!Hyl::Io::RegularFile::open(file, each.absoluteFilePath()))
            continue;
        if (file.readAll().contains(path))
            return true;
    }
    return false;
}

bool MainWindow::canClose()
{
    const QString program = QCoreApplication::arguments().value(0);
    // Without a tray to bring it back, the task bar does.
    if (isPinnedToTaskBar(m_PinnedTaskBarFolder, program) || !m_TrayAvailable || !m_TrayAvailable()) {
        LOG_INFO() << "Closing the main window minimises it";
        showMinimized();
    } else {
        LOG_INFO() << "Closing the main window hides it";
        hide();
    }
    return false;
}

void MainWindow::handleBackgroundActivation()
{
    LOG_DEBUG() << "handleBackgroundActivation";
    showAndActivate();
}

void MainWindow::onXmppConnectStateChanged(bool connected)
{
    Q_UNUSED(connected)
    Vyx::Sessions::SessionManagerBase* s = session();
    if (!s)
        return;
    // Offline mode: the presence is the session's own, without XMPP.
    const bool offline = s->presenceController() && !s->isXmppEnabled();
    if (offline != m_OfflineMode) {
        m_OfflineMode = offline;
        emit offlineModeChanged();
    }
    emit xmppConnectStateChanged();
}

void MainWindow::crash()
{
    LOG_FATAL() << "Crashing on request";
    std::abort();
}

void MainWindow::hideContactMouseOver()
{
    if (m_ContactMouseOver)
        m_ContactMouseOver->hide();
}

void MainWindow::triggerDefaultAction(QString text)
{
    triggerDefaultAction(text, false);
}

void MainWindow::triggerDefaultAction()
{
    triggerDefaultAction(QString(), false);
}

void MainWindow::searchTextChanged(QString text)
{
    searchTextChanged(text, true);
}

XmppDebugConsole* MainWindow::xmppDebugConsole() const
{
    return m_XmppDebugConsole.data();
}

Dialogs::CallCenterAgentDialog* MainWindow::callCenterAgentDialog() const
{
    return m_CallCenterAgentDialog.data();
}

CallSettings* MainWindow::callSettingsWindow() const
{
    return m_CallSettings.data();
}

PresenceRulesWindow* MainWindow::presenceRulesWindow() const
{
    return m_PresenceRulesWindow.data();
}

Vyx::Services::PresenceRulesHandler* MainWindow::presenceRulesHandler() const
{
    return m_PresenceRulesHandler.data();
}

void MainWindow::onPresenceOnDemandFeatureEnabled()
{
    Vyx::Sessions::SessionManagerBase* s = session();
    Vyx::Presence::PresenceOnDemandHandler* handler = s ? s->presenceOnDemandHandler() : nullptr;
    if (!handler || !m_SearchManager)
        return;
    QList<Utils::Search::Search*> sources = m_SearchManager->searches();
    if (Utils::Search::Search* directory = m_SearchManager->enterpriseSearch())
        sources.append(directory);
    for (Utils::Search::Search* source : sources)
        if (source && source->contactStore())
            handler->addModel(source->contactStore()->getModel(Vyx::Contacts::ContactsImpl::PresenceOnDemandModel));
}

void MainWindow::contactRowsShown(int first, int last)
{
    Vyx::Sessions::SessionManagerBase* s = session();
    if (Vyx::Presence::PresenceOnDemandHandler* handler = s ? s->presenceOnDemandHandler() : nullptr)
        handler->setVisibleRows(this, m_ContactListModel, first, last);
}

void MainWindow::presenceRulesEnabled()
{
    // The handler follows the XMPP connection itself (xmppConnected).
    m_PresenceRulesHandler = new Vyx::Services::PresenceRulesHandler(session(), this);
    Utils::PresenceHelper* helper = m_ProvidersFactory ? m_ProvidersFactory->getPresenceHelper() : nullptr;
    if (!helper)
        return;
    helper->createConfigureAction();
    connect(helper, &Utils::PresenceHelper::configureActionTriggered, this, &MainWindow::showPresenceRulesWindow,
            Qt::UniqueConnection);
}

void MainWindow::showPresenceRulesWindow()
{
    if (!m_PresenceRulesWindow)
        m_PresenceRulesWindow
            = new PresenceRulesWindow(m_PresenceRulesHandler.data(), m_ProvidersFactory.data(), windowContext());
    if (!m_PresenceRulesWindow->isVisible() && m_PresenceRulesHandler)
        m_PresenceRulesHandler->requestPresenceRules();
    m_PresenceRulesWindow->showAndActivate();
}

void MainWindow::showXmppDebugConsole()
{
    Vyx::Sessions::SessionManagerBase* s = session();
    Vyx::Controllers::XmppDebugStream* stream = s && s->xmppSession() ? s->xmppDebugStream() : nullptr;
    if (!stream) {
        LOG_ERROR() << "No XMPP available.";
        return;
    }
    if (!m_XmppDebugConsole) {
        m_XmppDebugConsole = new XmppDebugConsole(stream, windowContext());
        // The console goes when the session starts signing out.
        XmppDebugConsole* console = m_XmppDebugConsole.data();
        CONNECT4(s, &Vyx::Sessions::SessionManagerBase::stateChange, console,
                 [console](Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State state) {
                     if (state >= Vyx::Sessions::SessionManagerBase::SigningOut)
                         console->closeOnSignOut();
                 });
    }
    m_XmppDebugConsole->connectAndShow();
}

void MainWindow::showCallCenterAgentDialog()
{
    // A fresh dialog each time: the one still open goes first.
    delete m_CallCenterAgentDialog.data();
    m_CallCenterAgentDialog = new Dialogs::CallCenterAgentDialog(
        session(), m_ProvidersFactory ? m_ProvidersFactory->isAlwaysOnTop() : false, windowContext());
    // It shows itself when the agent's queues have arrived, or could not.
    m_CallCenterAgentDialog->initWidget();
}

void MainWindow::openCallSettings()
{
    openCallSettings(0);
}

void MainWindow::openCallSettings(Utils::CallSettingsPage page)
{
    openCallSettings(int(page));
}

void MainWindow::openCallSettings(int page)
{
    if (!m_CallSettings) {
        // Without a valid session the window opens without its controllers.
        Vyx::Sessions::SessionManagerBase* s = session();
        m_CallSettings
            = new CallSettings(s && s->isSignedIn() ? s : nullptr,
                               m_ProvidersFactory ? m_ProvidersFactory->isAlwaysOnTop() : false, windowContext());
    }
    m_CallSettings->showAndActivate();
    m_CallSettings->showPage(page);
}

void MainWindow::startRoom(const QString& roomId)
{
    Vyx::Sessions::SessionManagerBase* s = session();
    Vyx::MyRoom::Controller* rooms = s ? s->myroomController() : nullptr;
    if (!rooms) {
        LOG_WARNING() << "My room: no room service in this session";
        return;
    }
    rooms->startMyRoom(roomId);
}

void MainWindow::preferencesChanged()
{
    // The language may have changed: so may the test call's number.
    if (m_TestCallContact) {
        const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
        m_TestCallContact->setProperty(
            Vyx::Contacts::Properties::Address,
            testCallNumber(config ? config->getValue(MainWindowConfig::TestCallNumbers) : QVariant(),
                           activeLanguage()));
    }
    // The language may have changed: the web links' group names follow.
    if (Vyx::Sessions::SessionManagerBase* s = m_WebButtonUiHelper ? session() : nullptr)
        if (s->webButtonHandler())
            s->webButtonHandler()->setActiveLanguage(activeLanguage());
    placeBlfWindow();
}

QString MainWindow::activeLanguage()
{
    return Vyx::Settings(Vyx::Settings::Application)
        .value(QStringLiteral("settings/language/active"), QStringLiteral("en"))
        .toString();
}

QString MainWindow::testCallNumber(const QVariant& pairs, const QString& language)
{
    // The pairs as a list, or as the configuration document's JSON text.
    QVariantList list = pairs.toList();
    if (pairs.type() == QVariant::String) {
        const QJsonDocument document = QJsonDocument::fromJson(pairs.toString().toUtf8());
        list = document.isArray() ? document.array().toVariantList() : QVariantList();
    }
    QString first;
    for (const QVariant& value : qAsConst(list)) {
        const QVariantList pair = value.toList();
        if (pair.size() != 2)
            continue;
        const QString number = pair.at(1).toString().trimmed();
        if (pair.at(0).toString() == language && !number.isEmpty())
            return number;
        if (first.isEmpty())
            first = number;
    }
    return first;
}

void MainWindow::testCallTriggered()
{
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    const QString number
        = testCallNumber(config ? config->getValue(MainWindowConfig::TestCallNumbers) : QVariant(), activeLanguage());
    if (!m_TestCallProvider || !m_TestCallContact || number.isEmpty()) {
        LOG_WARNING() << "Test call: no test-call number configured";
        return;
    }
    m_TestCallContact->setProperty(Vyx::Contacts::Properties::Address, number);
    Vyx::Actions::Action* call = m_TestCallProvider->getActionById(Vyx::Actions::Action::VideoCall);
    if (!call || !call->isEnabled())
        call = m_TestCallProvider->getActionById(Vyx::Actions::Action::Call);
    if (!call || !call->isEnabled()) {
        LOG_WARNING() << "Test call: calls are not possible now";
        return;
    }
    call->trigger();
}

void MainWindow::cbSessionClosed()
{
    LOG_INFO() << "cbSessionClosed";
    // The session's signal may come from inside the document's handlers.
    deleteLater();
}

void MainWindow::myRoomReady()
{
    if (m_MyRoomReady)
        return;
    m_MyRoomReady = true;
    emit myRoomReadyChanged();
}

void MainWindow::copyInvitation()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(session(), this);
    m_MyRoomHelper->copyInvitation();
}

void MainWindow::sendInvitation()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(session(), this);
    m_MyRoomHelper->sendInvitation();
}

QString MainWindow::getMyRoomToolTip()
{
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    return Utils::MyRoomHelper::roomToolTip(qobject_cast<Vyx::Contacts::IContact*>(ownContact()),
                                            config && config->isSet(MainWindowConfig::ProjectRooms),
                                            config && config->isSet(MainWindowConfig::RoomHideModeratorPin), false);
}

void MainWindow::createBlfWindow(bool available)
{
    LOG_INFO() << "blfAvailable: " << available;
    Vyx::Sessions::SessionManagerBase* s = session();
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    if (!available || m_BlfWindow || !s || !config || !config->isSet(MainWindowConfig::TeamTelephony))
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = s->contactsManager();
    CHECK_RETURN(contacts);
    const bool onTop = Vyx::Settings(Vyx::Settings::User)
                           .value(QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop"), true)
                           .toBool();
    m_BlfWindow = new BlfWindow(contacts->getModel(Vyx::Contacts::Contacts::BlfContactsModel), s, m_MenuHandler,
                                m_ProvidersFactory.data(), m_CommsWindowManager.data(), onTop,
                                config->isSet(MainWindowConfig::ActiveCommsDragDrop), windowContext());
    // Window > Team Telephony shows it again once the user hid it.
    if (QAction* action
        = m_MenuBarHandler ? m_MenuBarHandler->getAction(Utils::MenuBar::ActionId::ETeamTelephony) : nullptr) {
        action->setEnabled(true);
        action->setVisible(true);
        connect(action, &QAction::triggered, this, &MainWindow::showBlfWindow, Qt::UniqueConnection);
    }
    // Its document is made over the next passes; it is placed and shown in
    // the pass after that, not in the one that finished the document.
    if (m_BlfWindow->isReady()) {
        showNewBlfWindow();
        return;
    }
    CONNECT4(m_BlfWindow.data(), &BlfWindow::ready, this,
             [this] { QTimer::singleShot(0, this, &MainWindow::showNewBlfWindow); });
}

void MainWindow::showNewBlfWindow()
{
    if (!m_BlfWindow)
        return;
    // It stands beside this window once this one is shown, and not in the
    // pass that shows this one.
    if (!m_FirstShowSettled) {
        m_BlfShowPending = true;
        return;
    }
    // A menu the user opened meanwhile stays open: the window comes once
    // it closed (a new window's activation would close it).
    if (QWidget* popup = QApplication::activePopupWidget()) {
        m_BlfShowPending = true;
        if (m_PopupBeforeBlf != popup) {
            if (m_PopupBeforeBlf)
                m_PopupBeforeBlf->removeEventFilter(this);
            m_PopupBeforeBlf = popup;
            popup->installEventFilter(this);
            CONNECT4(popup, &QObject::destroyed, this,
                     [this] { QTimer::singleShot(0, this, &MainWindow::retryBlfShow); });
        }
        return;
    }
    m_BlfShowPending = false;
    // The window the user works in (this one, or one that came over it
    // meanwhile, a presence request) keeps the focus: the new one beside
    // it is shown without activation, which window managers honour, and
    // where the platform activates it all the same the focus goes back.
    const QPointer<QWidget> working = QApplication::activeWindow();
    m_BlfWindow->setAttribute(Qt::WA_ShowWithoutActivating, true);
    placeBlfWindow();
    m_BlfWindow->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Later shows (Window > Team Telephony, a ringing line) activate it.
    if (QWindow* handle = m_BlfWindow->windowHandle())
        handle->setProperty("_q_showWithoutActivating", QVariant());
    if (working && working != m_BlfWindow.data() && working->isVisible() && m_BlfWindow->isVisible())
        working->activateWindow();
    m_BlfPlaced = true;
}

void MainWindow::retryBlfShow()
{
    if (m_BlfShowPending)
        showNewBlfWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The menu that held back the team-telephony window closed: the
    // window comes in the next pass (or waits for the menu under it).
    if (watched == m_PopupBeforeBlf && event->type() == QEvent::Hide) {
        m_PopupBeforeBlf->removeEventFilter(this);
        m_PopupBeforeBlf = nullptr;
        QTimer::singleShot(0, this, &MainWindow::retryBlfShow);
    }
    return Window::eventFilter(watched, event);
}

void MainWindow::placeBlfWindow()
{
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    if (!m_BlfWindow || (config && config->isSet(Vyx::ConfigurationId::StartMinimised)))
        return;
    const QRect frame = frameGeometry();
    m_BlfWindow->placeBeside(frame.left(), frame.top(), frame.right(), frame.bottom());
    m_BlfWindow->applySettings();
}

void MainWindow::showBlfWindow()
{
    CHECK_RETURN(m_BlfWindow);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/showTeamTelephonyWindow"), true);
    m_BlfWindow->showAndActivate();
    placeBlfWindow();
}

QObject* MainWindow::leftpaneButtonsModel() const
{
    return m_LeftPaneButtonsModel;
}

QAbstractItemModel* MainWindow::leftpaneButtonsSorted() const
{
    return m_LeftPaneButtonsSorted;
}

QAbstractItemModel* MainWindow::dialpadButtonsModel() const
{
    return m_DialpadButtonsModel;
}

void MainWindow::requestContactCard(QObject* contact)
{
    if (!contact) {
        LOG_WARNING() << "A contact card was asked for without a contact";
        return;
    }
    emit contactCardRequested(contact);
    Vyx::Actions::Action* card = m_DefaultActionsProvider
                                     ? m_DefaultActionsProvider->getActionById(Vyx::Actions::Action::ViewProfile)
                                     : nullptr;
    if (card && card->isEnabled())
        card->trigger();
    else
        LOG_INFO() << "Contact card: not offered for this selection";
}

QAbstractItemModel* MainWindow::actionsProvider() const
{
    return m_ActionsProvider;
}

QAbstractItemModel* MainWindow::dialpadActionsProvider() const
{
    return m_DialpadActionsProvider;
}

QString MainWindow::getLastDialedNumber() const
{
    LOG_TRACE() << "Get number from dialed history item.";
    const QString number = property("dialpadText").toString();
    LOG_TRACE() << "Last dialed: " << number;
    return number;
}

void MainWindow::setDialpadLastDialedNumber(const QString& number)
{
    LOG_TRACE() << "Dialpad text: " << number;
    setProperty("dialpadText", number);
    if (!m_DialContact)
        return;
    const QString normalized = Vyx::Utils::PhoneNumberParser::normalizePhoneNumber(number);
    m_DialContact->setProperty(Vyx::Contacts::Properties::Address,
                               Vyx::Utils::PhoneNumberParser::isValidPhoneNumber(normalized) ? normalized : QString());
    // The buttons act on the number typed (an empty one leaves the
    // composite as it is).
    if (!number.isEmpty())
        if (Vyx::Actions::Source* dial = sourceOf(m_DialContact))
            m_ContactSourceComposite->addSource(dial);
}

bool MainWindow::triggerDialpadAction(int actionId)
{
    Vyx::Actions::Action* action
        = m_DialpadActionsProvider ? m_DialpadActionsProvider->getActionById(actionId) : nullptr;
    if (!action || !action->isEnabled() || !m_DialContact
        || m_DialContact->getProperty(Vyx::Contacts::Properties::Address).toString().isEmpty()) {
        LOG_INFO() << "Dialpad: nothing to call with action " << actionId;
        return false;
    }
    action->trigger();
    return true;
}

void MainWindow::watchSession(QObject* object)
{
    auto* session = qobject_cast<Vyx::Controllers::CommunicationSession*>(object);
    if (!session)
        return;
    CONNECT4(session, &Vyx::Controllers::CommunicationSession::callStateChanged, this, &MainWindow::updateActiveCall);
    CONNECT4(session, &Vyx::Controllers::CommunicationSession::stateChanged, this, &MainWindow::updateActiveCall);
}

void MainWindow::updateActiveCall()
{
    using Vyx::MediaEngine::CallBasePtr;
    Vyx::Sessions::SessionManagerBase* s = session();
    Vyx::Controllers::CommsSessionController* comms = s ? s->commsSessionController() : nullptr;
    QObject* active = nullptr;
    for (Vyx::Controllers::CommunicationSession* communication :
         comms ? comms->getSessions() : QList<Vyx::Controllers::CommunicationSession*>()) {
        CallBasePtr* call = communication ? communication->getCall().get() : nullptr;
        if (!call)
            continue;
        switch (call->getCallStateValue()) {
        case CallBasePtr::InACall:
        case CallBasePtr::UpdatingVideo:
        case CallBasePtr::InConference:
        case CallBasePtr::OnHold:
        case CallBasePtr::OnHoldByPeer:
        case CallBasePtr::OnHoldBoth: active = call; break;
        default: break;
        }
        if (active)
            break;
    }
    if (active == m_ActiveCall.data())
        return;
    m_ActiveCall = active;
    emit activeCallChanged();
}

} // namespace QML
