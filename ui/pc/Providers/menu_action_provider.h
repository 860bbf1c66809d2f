#pragma once

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/Source.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>

#include <QMap>
#include <QPointer>
#include <QTimer>

class QAction;
class QMenu;
class QWidget;

namespace Vyx {
namespace Actions {
class Provider;
}
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
namespace Services {
namespace Xmpp {
class XmppGuestHandler;
}
} // namespace Services
} // namespace Vyx

namespace Providers {

class Factory;

// The application-wide menu actions, one QAction per id, owned by the
// provider. The application connects to their triggered() signals; menus,
// the tray and keyboard shortcuts show the same action objects, so an
// action's enabled, checked and text state is shared by every place.
//
// For the core library the provider is an action source (type 9): a
// session's factory makes a core provider over it, and the actions that
// stand for core actions (parked calls, Add Contact, Test Call, the guest
// join link, Call Center, Update Password) run those.
class MenuActionProvider : public Vyx::Actions::Source
{
    Q_OBJECT

public:
    enum ActionId {
        About = 0,
        Preferences = 1,
        CallCenter = 2,
        CallSettings = 3,
        OpenApplication = 4,
        AddContact = 5,
        RetrieveParkedCall = 6,
        RetrieveParkedCallFromPhone = 7,
        PullCall = 8,
        SortByFirstName = 9,
        SortByLastName = 10,
        ShowOfflineContacts = 11,
        ShowProfilePhotos = 12,
        ShowStatus = 13,
        SignOut = 14,
        Exit = 15,
        Help = 16,
        UpdateEmergencyAddress = 17,
        AlwaysOnTop = 18,
        UpdatePassword = 19,
        CopyGuestJoinLink = 20,
        ResetGuestJoinLink = 21,
        TestCall = 22,
    };
    Q_ENUM(ActionId)

    // How long "Copy Guest Join Link" waits for the link before it is
    // offered again.
    static constexpr int GuestLinkTimeoutMs = 3000;

    // A new provider of this platform, owned by `parent`.
    static MenuActionProvider* create(QObject* parent);

    ~MenuActionProvider() override;

    // The action of that id, or null when the provider has none.
    QAction* getAction(int id) const;
    // Every id the provider has an action for, ascending.
    QList<int> actionIds() const;
    // The text of an id in the current language; the two parked-call
    // actions read "With ..." while both show (they then stand in a
    // sub-menu). Empty, and logged, for an id outside the table.
    QString getActionText(int id) const;

    // The core actions the provider stands for (action source).
    QList<Vyx::Actions::Action::Id> getActions() const override;
    int getSourceType() const override { return MenuProvider; }

    // Re-applies every action's text in the current language (and with the
    // current application name).
    virtual void retranslate();
    // Called with true after a session opened and with false at sign-out.
    virtual void setSessionActive(bool active);
    // Sign Out has something to end only while a sign-in runs or a session
    // is open: the shell says so at each sign-in, failure and close (the
    // action is disabled until the first sign-in).
    void setSignOutAvailable(bool available);

    // Binds the core-linked actions to a new core provider of the session's
    // factory (the previous session's provider goes).
    void setProviderFactory(Providers::Factory* factory);
    // The same with a core provider already made (null unbinds).
    void setCoreProvider(Vyx::Actions::Provider* provider);
    Vyx::Actions::Provider* coreProvider() const { return m_CoreProvider; }

    // Which actions the session shows, from its configuration and services.
    void updateSessionActions(Vyx::Sessions::SessionManagerBase* session);
    void updateContactListActions(Vyx::Sessions::SessionManagerBase* session);

    // Pull Call, then Retrieve Parked Call (a sub-menu when both of its
    // actions show: `subMenu` when given, else a new "Retrieve Parked Call"
    // menu), then a separator.
    void fillRetrieveParkedCallMenu(QMenu* menu, QMenu* subMenu);
    // The sort order and the show switches, checked from the user's
    // settings; a new "Sort Contacts" menu when `menu` is null (deleted when
    // it hides if it has no parent).
    QMenu* fillSortContactsMenu(QMenu* menu, QWidget* parent);

public slots:
    // The guest join link was asked for: Copy waits for it (at most
    // GuestLinkTimeoutMs).
    void waitForInvitation(const QString& room);
    void invitationReady(const QString& room, const QString& invitation);
    // Offers Copy again when it still waits ("Server did not reply").
    void releaseCopyInvitation();
    // The guest join link actions (20 and 21), enabled or disabled together.
    void enableGuestActions(bool enabled);
    // The call-centre agent service was assigned: its action shows.
    void showCallCenterAction();

protected:
    explicit MenuActionProvider(QObject* parent);

    // Makes the action of an id (once) and gives it its text.
    QAction* addAction(int id);
    // The visibility rules of a session with this configuration (null: all
    // configuration values off) and guest handler (null: none).
    void applySessionActions(const Vyx::Configuration::Config* configuration,
                             Vyx::Services::Xmpp::XmppGuestHandler* guestHandler);
    void applyContactListActions(const Vyx::Configuration::Config* configuration);

private:
    void setVisible(int id, bool visible);

    QMap<int, QAction*> m_Actions;
    QPointer<Vyx::Actions::Provider> m_CoreProvider;
    QPointer<Vyx::Services::Xmpp::XmppGuestHandler> m_GuestHandler;
    QTimer m_GuestLinkTimer;
};

// The provider of this platform: the actions above with their texts,
// Always on Top and the contact list's show switches (11 to 13) checkable;
// Call Center, the parked-call actions, the guest join link and Test Call
// hidden until the session shows them; Preferences carrying the page to
// open as its dynamic property "tab" (an int, 0 for the first page).
class MenuActionProviderWin : public MenuActionProvider
{
    Q_OBJECT

public:
    explicit MenuActionProviderWin(QObject* parent);
};

} // namespace Providers
