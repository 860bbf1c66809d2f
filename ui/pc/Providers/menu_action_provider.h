#pragma once

#include "Providers/guest_join_link.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/Source.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>

#include <QMap>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace QML {
class ViewTimer;
}

namespace Vyx {
namespace MyRoom {
class Controller;
}
namespace Controllers {
class CommsSessionController;
}
namespace Actions {
class CallServicesEnabler;
class Provider;
} // namespace Actions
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
class ProfilePictureHelper;

// The application-wide menu actions, one QAction per id, owned by the
// provider. The application connects to their triggered() signals; menus,
// the tray and keyboard shortcuts show the same action objects, so an
// action's enabled, checked and text state is shared by every place.
//
// For the core library the provider is an action source (type 9): a
// session's factory makes a core provider over it, and the actions that
// stand for core actions (parked calls, Add Contact, Test Call, the guest
// join link, Call Center, Update Password) run those.
//
// Always on Top and the contact list's show switches (11 to 13) are
// checkable;
// Call Center, the parked-call actions, the guest join link and Test Call
// stay hidden until a session shows them; Preferences carries the page to
// open as its dynamic property "tab" (an int, 0 for the first page).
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
    // offered again; a later answer is dropped.
    static constexpr int GuestLinkTimeoutMs = GuestJoinLink::TimeoutMs;
    // The longest guest join link put on the clipboard.
    static constexpr int MaxGuestLinkLength = GuestJoinLink::MaxLength;

    // A new provider, owned by `parent`.
    static MenuActionProvider* create(QObject* parent);

    // `guestLinkTimer` (taken over; null: a real single-shot timer) times
    // the wait for a guest join link.
    explicit MenuActionProvider(QObject* parent, QML::ViewTimer* guestLinkTimer = nullptr);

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
    // Called with true after a session opened and with false at sign-out
    // (a guest join link still awaited is then dropped).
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
    // The sort order and the show switches; a new "Sort Contacts" menu when
    // `menu` is null (deleted when it hides if it has no parent). Their
    // check states are read from the user's settings by the first fill of a
    // session (the settings file is the signed-in user's); from then on the
    // actions keep them: every writer of those settings changes the action
    // too (a click toggles it, the main window checks the sort order it
    // applies), so later fills open no file.
    QMenu* fillSortContactsMenu(QMenu* menu, QWidget* parent);

    // The session's call-service codes (null: none): Retrieve Parked Call
    // dials the retrieval code when there is one (else it picks up the call
    // parked first by its extension), Pull Call the call-pull code.
    void setCallServices(Vyx::Actions::CallServicesEnabler* enabler);

    // The session's picture switch, which Show Profile Photos turns on and
    // off (null: the entry only changes its check).
    void setProfilePictureHelper(ProfilePictureHelper* helper);

    // Why a guest join link from the service is not put on the clipboard
    // (empty, not http or https, longer than MaxGuestLinkLength), or an
    // empty text when it may be.
    static QString guestLinkProblem(const QString& link);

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
    // Makes the action of an id (once) and gives it its text.
    QAction* addAction(int id);
    // The visibility rules of a session with this configuration (null: all
    // configuration values off) and guest handler (null: none).
    void applySessionActions(const Vyx::Configuration::Config* configuration,
                             Vyx::Services::Xmpp::XmppGuestHandler* guestHandler);
    void applyContactListActions(const Vyx::Configuration::Config* configuration);

    // The session's my-room controller, which "Copy Guest Join Link" and
    // "Reset Guest Join Link" ask (null: none).
    void setMyRoomController(Vyx::MyRoom::Controller* controller);
    // The session's communication-session controller, whose parked calls
    // Retrieve Parked Call picks up (null: none).
    void setCallController(Vyx::Controllers::CommsSessionController* controller);

private:
    void setVisible(int id, bool visible);
    // The user chose Retrieve Parked Call: a call to the retrieval code, or
    // to the park extension of the call parked first, picks it up.
    void retrieveParkedCall();
    // The user chose Pull Call: a call to the call-pull code takes over the
    // user's call on another device.
    void pullCall();

    QMap<int, QAction*> m_Actions;
    QPointer<Vyx::Actions::Provider> m_CoreProvider;
    QPointer<Vyx::Controllers::CommsSessionController> m_Calls;
    QPointer<Vyx::Actions::CallServicesEnabler> m_CallServices;
    QML::ViewTimer* m_GuestLinkTimer;
    GuestJoinLink* m_GuestLink = nullptr;
    // The Sort Contacts checks were read from this session's settings.
    bool m_ContactListChecksRead = false;
    QMetaObject::Connection m_PictureSwitch;
};

} // namespace Providers
