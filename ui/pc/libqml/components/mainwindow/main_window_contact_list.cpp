/*
 * Keeps the main window's contact list. An identity proxy switches between the whole list and
 * search results. A selection model and handler are registered with ListSelections, and two
 * actions providers work over the selection's contact composite. triggerDefaultAction first tries
 * the dial callback and then the providers' enabled actions.
 */
#include "libqml/components/mainwindow/main_window_contact_list.h"

#include "Providers/Factory/factory.h"
#include "Utils/qml_helper.h"
#include "Utils/selection_handlers.h"
#include "libqml/components/mainwindow/list_selections.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QIdentityProxyModel>
#include <QItemSelectionModel>

namespace QML {

namespace {

// User setting, read in the constructor and written by setShowStatus.
const char* const ShowStatusKey = "contactlist/showPresenceStatus";

} // namespace

MainWindowContactList::MainWindowContactList(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                                             ListSelections* selections, DialAction dial, const Step& step,
                                             QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Dial(std::move(dial))
{
    // Defaults to false when the setting has never been written.
    m_ShowStatus = Vyx::Settings(Vyx::Settings::User).value(QLatin1String(ShowStatusKey), false).toBool();
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = session ? session->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();

    // The contact list shows the whole list, or the own contacts that hold
    // the search, or the directory's results; its selection rules.
    step("contact model");
    m_WholeList = contacts ? contacts->getModel(Vyx::Contacts::Contacts::ContactListModel) : nullptr;
    // The proxy always exists, so source() and setSource() need no null check even without
    // contacts.
    m_ListModel = new QIdentityProxyModel(this);
    m_ListModel->setSourceModel(m_WholeList);
    // Stays null without a contact list, which skips the selection model and handler below.
    m_Model = m_WholeList ? m_ListModel : nullptr;
    // The favourites, and the count of the contacts online.
    m_Favourites = contacts ? contacts->getModel(Vyx::Contacts::Contacts::FavouritesModel) : nullptr;
    m_Online = contacts ? contacts->getModel(Vyx::Contacts::Contacts::OnlineContactsModel) : nullptr;
    // Only the change is signalled; no count is kept here.
    if (m_Online) {
        CONNECT4(m_Online.data(), &QAbstractItemModel::rowsInserted, this,
                 &MainWindowContactList::onlineContactsCountChanged);
        CONNECT4(m_Online.data(), &QAbstractItemModel::rowsRemoved, this,
                 &MainWindowContactList::onlineContactsCountChanged);
    }
    if (m_Model) {
        step("contact selection handler");
        m_SelectionModel = new QItemSelectionModel(m_Model, this);
        m_SelectionHandler = new Utils::ContactSelectionHandler(m_Model, m_SelectionModel, contacts, this);
        selections->setContactHandler(m_SelectionHandler);
        CONNECT4(m_SelectionModel, &QItemSelectionModel::selectionChanged, selections,
                 &ListSelections::contactSelectionChanged);
    }

    // The communication buttons' provider.
    if (factory) {
        step("actions provider");
        // Owned by the constructor's parent, not by this object.
        m_ActionsProvider = factory->createActionsProvider(parent, true);
        // The buttons under the list start the selection's communications;
        // a contact's own commands (12 to 20) are its menu's.
        m_ActionsProvider->setAcceptedActions({Vyx::Actions::Action::Chat, Vyx::Actions::Action::Call,
                                               Vyx::Actions::Action::DapiCall, Vyx::Actions::Action::VideoCall},
                                              true);
        m_ActionsProvider->setActionSource(selections->contactComposite());
        CONNECT4(m_ActionsProvider, &Vyx::Actions::Provider::actionTriggered, this,
                 &MainWindowContactList::actionTriggered);
        // This provider has no accepted-action filter set. triggerDefaultAction, selectionAction
        // and requestContactCard look actions up here.
        m_DefaultActionsProvider = factory->createActionsProvider(parent, true);
        m_DefaultActionsProvider->setActionSource(selections->contactComposite());
        CONNECT4(m_DefaultActionsProvider, &Vyx::Actions::Provider::actionTriggered, this,
                 &MainWindowContactList::actionTriggered);
    }
}

QAbstractItemModel* MainWindowContactList::source() const
{
    return m_ListModel->sourceModel();
}

void MainWindowContactList::setSource(QAbstractItemModel* source)
{
    // Ignored without a contact list or for the current source, so searchingChanged fires only on
    // a real switch; setSource(whole list) ends a search.
    if (!m_WholeList || source == m_ListModel->sourceModel())
        return;
    m_ListModel->setSourceModel(source);
    emit searchingChanged();
}

bool MainWindowContactList::isSearching() const
{
    return m_WholeList && m_ListModel->sourceModel() != m_WholeList;
}

void MainWindowContactList::setShowOfflineContacts(bool show)
{
    // Signals even when the value is unchanged.
    m_ShowOfflineContacts = show;
    emit showOfflineContactsChanged();
}

void MainWindowContactList::setShowStatus(bool show)
{
    m_ShowStatus = show;
    Vyx::Settings(Vyx::Settings::User).setValue(QLatin1String(ShowStatusKey), show);
    emit showStatusChanged();
}

bool MainWindowContactList::hasGroups() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    if (!s || !s->contactsManager())
        return false;
    // The list of groups without the favourites: "All Contacts" and the
    // user's own groups.
    int count = 0;
    // Null groups and the favourites group are not counted. With {Favourites, All Contacts, Work}
    // the count is 2, giving true; with {Favourites, All Contacts} it is 1, giving false.
    for (const Vyx::Contacts::GroupPtr& group : s->contactsManager()->groups()) {
        if (group && group->getId() != QmlHelper::FavoritesGroupId)
            ++count;
    }
    return count > 1;
}

void MainWindowContactList::contactRowsShown(int first, int last)
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    // The rows are the proxy's, so they index whatever source is shown, whole list or results.
    if (Vyx::Presence::PresenceOnDemandHandler* handler = s ? s->presenceOnDemandHandler() : nullptr)
        handler->setVisibleRows(parent(), m_ListModel, first, last);
}

void MainWindowContactList::triggerDefaultAction()
{
    // The number typed is called (action 4) through the dial pad's
    // provider, whose source is the same dialled-number contact; else the
    // selection is called.
    if (m_DefaultAction != Vyx::Actions::Action::Call && m_Dial && m_Dial(m_DefaultAction))
        return;
    if (m_Dial && m_Dial(Vyx::Actions::Action::Call))
        return;
    // An action counts only when the provider has it and it is enabled.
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

QObject* MainWindowContactList::selectionAction(int id) const
{
    // Null for an id the provider does not offer, or when there is no factory.
    return m_DefaultActionsProvider ? m_DefaultActionsProvider->getActionById(id) : nullptr;
}

void MainWindowContactList::setDefaultAction(Vyx::Actions::Action::Id defaultAction)
{
    // Only the three kinds of call are kept; any other id, such as Chat, falls back to a plain
    // call.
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

void MainWindowContactList::requestContactCard(QObject* contact)
{
    if (!contact) {
        LOG_WARNING() << "A contact card was asked for without a contact";
        return;
    }
    // Emitted before, and whether or not, the profile action is available.
    emit contactCardRequested(contact);
    Vyx::Actions::Action* card = m_DefaultActionsProvider
                                     ? m_DefaultActionsProvider->getActionById(Vyx::Actions::Action::ViewProfile)
                                     : nullptr;
    if (card && card->isEnabled())
        card->trigger();
    else
        LOG_INFO() << "Contact card: not offered for this selection";
}

} // namespace QML
