#pragma once

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/ActionData.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QIdentityProxyModel;
class QItemSelectionModel;

namespace Providers {
class Factory;
}
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
class ContactSelectionHandler;
}

namespace QML {

class ListSelections;

// The main window's contact list ("contactModel"): it shows one of three
// sources (the whole list, the own contacts matching the search, or the
// directory search's groups), its selection, the communication buttons
// under it and its default action (a double click, Enter in the search
// field), and the options it is shown with (the offline contacts, the
// status texts).
class MainWindowContactList : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;
    // Runs a call action of the dial pad on its number (false when the pad
    // does not offer it now).
    using DialAction = std::function<bool(int)>;

    // The selection's handler is given to `selections`; the providers, made
    // only with the factory, are children of `parent` (the window).
    MainWindowContactList(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                          ListSelections* selections, DialAction dial, const Step& step, QObject* parent);

    // What the list shows (null without the session's contacts), and its
    // source now.
    QAbstractItemModel* listModel() const { return m_Model; }
    QAbstractItemModel* source() const;
    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* wholeContactList() const { return m_WholeList; }
    // Whether the list shows search results (not the whole list).
    bool isSearching() const;
    // The favourites on the roster ("favoriteModel": the contacts manager's
    // model 4099; null without a session).
    QAbstractItemModel* favoriteModel() const { return m_Favourites.data(); }
    Utils::ContactSelectionHandler* selectionHandler() const { return m_SelectionHandler; }
    // The buttons under the list; the selection's every action.
    Vyx::Actions::Provider* actionsProvider() const { return m_ActionsProvider; }
    Vyx::Actions::Provider* defaultActionsProvider() const { return m_DefaultActionsProvider; }

    bool showOfflineContacts() const { return m_ShowOfflineContacts; }
    void setShowOfflineContacts(bool show);
    // Kept in the setting "contactlist/showPresenceStatus".
    bool showStatus() const { return m_ShowStatus; }
    void setShowStatus(bool show);
    // "All Contacts" and the user's own groups, not counting the favourites:
    // more than one.
    bool hasGroups() const;
    // The roster contacts online now (rows of the contacts manager's model
    // 17; 0 without it).
    int onlineContactsCount() const { return m_Online ? m_Online->rowCount() : 0; }
    // The list's rows first..last are on screen: presence on demand follows
    // only those.
    void contactRowsShown(int first, int last);

    // The kind of call a double click, Enter in the search field or the dial
    // pad places (core action 4, 5 or 6; the user's "Default Call Type").
    // A kind the selection does not offer places a plain call.
    void setDefaultAction(Vyx::Actions::Action::Id defaultAction);
    Vyx::Actions::Action::Id defaultAction() const { return m_DefaultAction; }
    // The number typed is called (the default kind through the dial pad,
    // then a plain call); else the selection is called.
    void triggerDefaultAction();
    // The selection's communication action of that id, null when none.
    QObject* selectionAction(int id) const;
    // The contact card of the selected contact is asked for
    // (contactCardRequested, and the core's action 15 when offered).
    void requestContactCard(QObject* contact);

    // Passes the list's state changes and its contact card requests on to
    // the window's signals of the same names (the document reads the
    // window's properties).
    template <typename Window>
    void relayTo(Window* window)
    {
        CONNECT4(this, &MainWindowContactList::searchingChanged, window, &Window::searchingChanged);
        CONNECT4(this, &MainWindowContactList::showOfflineContactsChanged, window, &Window::showOfflineContactsChanged);
        CONNECT4(this, &MainWindowContactList::showStatusChanged, window, &Window::showStatusChanged);
        CONNECT4(this, &MainWindowContactList::onlineContactsCountChanged, window, &Window::onlineContactsCountChanged);
        CONNECT4(this, &MainWindowContactList::contactCardRequested, window, &Window::contactCardRequested);
    }

signals:
    void searchingChanged();
    void showOfflineContactsChanged();
    void showStatusChanged();
    void onlineContactsCountChanged();
    void contactCardRequested(QObject* contact);
    // An action of the buttons under the list or of the default action.
    void actionTriggered(Vyx::Actions::ActionData& data);

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    DialAction m_Dial;
    QAbstractItemModel* m_WholeList = nullptr;
    QPointer<QAbstractItemModel> m_Favourites;
    QPointer<QAbstractItemModel> m_Online;
    QIdentityProxyModel* m_ListModel = nullptr;
    QAbstractItemModel* m_Model = nullptr;
    QItemSelectionModel* m_SelectionModel = nullptr;
    Utils::ContactSelectionHandler* m_SelectionHandler = nullptr;
    Vyx::Actions::Provider* m_ActionsProvider = nullptr;
    // The selection's every action, for the default action (the bottom
    // bar's provider leaves the call out: the row's own buttons call).
    Vyx::Actions::Provider* m_DefaultActionsProvider = nullptr;
    Vyx::Actions::Action::Id m_DefaultAction = Vyx::Actions::Action::Call;
    bool m_ShowOfflineContacts = false;
    bool m_ShowStatus = false;
};

} // namespace QML
