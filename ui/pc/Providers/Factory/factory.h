#pragma once

#include "Utils/window_context.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Source.h>

#include <QHash>
#include <QPointer>

class QAction;

namespace Utils {
class AggregationEnabler;
class CommunicationsWindowManager;
class PresenceHelper;
} // namespace Utils

namespace QML {
class ContactCard;
}

namespace Dialogs {
class MessageWindow;
}

namespace Vyx::Controllers::Search {
class ContactSyncResult;
}

namespace Providers {

class ConfigXML;
class MediaVolumeHelper;
class ProfilePictureHelper;

// The action-provider factory of a session, owned by the application for
// as long as the session is open. Its providers run their actions here:
// a call, video call or chat on a contact goes to the session's
// communication-session controller. It also makes the session's
// configuration object for documents (ConfigXML).
class Factory : public Vyx::Actions::ActionsProviderFactory
{
    Q_OBJECT

public:
    Factory(Vyx::Sessions::SessionManagerBase* session, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
            Utils::CommunicationsWindowManager* windowManager, QObject* fileTransferController,
            const Utils::WindowContext& windows);
    ~Factory() override;

    // The context of the windows the factory makes (contact cards, the
    // group name and location dialogs).
    const Utils::WindowContext& windowContext() const { return m_Windows; }

    // True when the user keeps windows on top ("mainWindow/alwaysontop") or
    // any communications window is on top.
    bool isAlwaysOnTop() const;
    void setAlwaysOnTop(bool onTop);

    Vyx::Actions::Provider* createActionsProvider(QObject* parent, bool connectActions) override;

    ConfigXML* configXML() const { return m_ConfigXML; }
    // For the windows' context properties "profilePictureHelper" and
    // "mediaVolumeHelper"; the volume helper only when the account has call
    // audio (configuration value 85 or 100), else null.
    ProfilePictureHelper* profilePictureHelper() const { return m_ProfilePictureHelper; }
    MediaVolumeHelper* mediaVolumeHelper() const { return m_MediaVolumeHelper; }
    // The session's presence texts and availability menus: made when the
    // service offers presence (configuration value 6) and the own contact
    // has presence data, else null.
    Utils::PresenceHelper* getPresenceHelper() const { return m_PresenceHelper; }

    // The open contact card of a listed contact (null: none).
    QML::ContactCard* contactCard(int contactId) const;

    // Decides "Call Settings...": the factory votes once the account's call
    // services are known (all voters must agree).
    Utils::AggregationEnabler* getCallSettingsEnabler() const { return m_CallSettingsEnabler; }
    // Asked at the end of session opening: whether the desktop mail
    // integration may search contacts and watch the calendar. Asked only
    // while a setting it decides is missing; the answer stores both.
    void showOutlookFirstRunDialog();
    // Completes a contact from the corporate directory (a contact added to
    // the list); the result arrives at onContactSynchronized.
    void syncContact(Vyx::Contacts::IContact* contact);
    // The question of the mail integration while it is open (null: none).
    Dialogs::MessageWindow* outlookQuestion() const;

signals:
    void outlookFirstRunQueryAccepted();

public slots:
    // The contact card: of a new contact (null; a conference contact with
    // `conference`), of a directory result to add, or of a listed contact
    // (to edit with `edit`). One card per contact; asked again, it comes
    // to the front. Without arguments: the add-conference-contact form.
    void showContactCard(bool conference = true, Vyx::Contacts::IContact* contact = nullptr, bool edit = false);
    void contactCardClosed(QObject* card);
    // The service refused a group communication over the account's limit
    // `max` (existingSession: contacts added to a communication).
    void cbGroupCommunicationError(int max, bool existingSession);
    void showProfilePhotosTriggered(bool on);
    void onSupplementaryServicesReady();
    void onXmppConnectStateChanged();
    void onContactSynchronized();

    // The communications window manager the factory was given (may be null).
    Utils::CommunicationsWindowManager* windowManager() const;
    // The session whose providers this factory makes (null once it is gone).
    Vyx::Sessions::SessionManagerBase* session() const { return m_Session.data(); }

    // --- Contact actions, confirmations and group commands ---

    // The contacts a group command acts on: the action's "CONTACT_ID",
    // one id (an int) or a list of ids; empty for a null action.
    static QList<int> getContactIdsFromAction(QAction* action);
    // Delete Contact: asks "Confirm Deletion" first unless the user turned
    // "settings/confirmations/removeContact" off. The question does not
    // block; on Yes the contact is looked up again by its id and removed
    // only when it and the session still exist.
    void removeContact(Vyx::Contacts::IContact* contact);
    // A name as questions show it: at most 30 characters (a character made
    // of two UTF-16 units counts once and is never split), then "...";
    // control characters left out.
    static QString shownName(const QString& name);
    // The contact an action acts on: the one contact of its source (a
    // contact, a composite of contacts or history entries, the active
    // communications), else null.
    static Vyx::Contacts::IContact* singleContactOf(Vyx::Actions::Source& source);

public slots:
    // Run by a Qt action's triggered(): its data is the group id.
    void addToGroupTriggered();
    void removeFromGroupTriggered();
    void editGroupTriggered();
    void removeGroupTriggered();
    // Run by the delete-group question's messageAccepted(bool).
    void removeGroupAccepted();

private:
    void onActionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source);
    void onContactAction(const Vyx::Actions::ActionData& data, Vyx::Actions::Source& source);
    void onActionConfirmationRequired(Vyx::Actions::Action& action, Vyx::Actions::ActionData& data);
    void groupMembership(bool add);
    // The service refused a contact command: a group name is told.
    void onGroupNameRefused(const QString& verb, const QString& reason);
    Vyx::Contacts::Contacts* contactsManager() const;
    // The group a group command's action (the sender) names; null, and a
    // warning naming `command`, when it is gone.
    Vyx::Contacts::GroupPtr groupOfSender(const char* command) const;
    // The availability menus are enabled while presence can be published:
    // the XMPP connection is up, or the account has no XMPP at all.
    void updatePresenceMenus();
    // Whether the account's configuration lets the call services be set.
    bool callSettingsConfigured() const;

    QPointer<Utils::CommunicationsWindowManager> m_WindowManager;
    QPointer<QObject> m_FileTransferController;
    Utils::WindowContext m_Windows;
    ConfigXML* m_ConfigXML;
    ProfilePictureHelper* m_ProfilePictureHelper;
    MediaVolumeHelper* m_MediaVolumeHelper = nullptr;
    Utils::PresenceHelper* m_PresenceHelper = nullptr;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    // The open contact cards: of listed contacts by contact id, of new
    // contacts by a number below 0. A card removes its entry when destroyed.
    QHash<int, QObject*> m_Cards;
    int m_NewCards = 0;
    Utils::AggregationEnabler* m_CallSettingsEnabler;
    QPointer<Dialogs::MessageWindow> m_OutlookQuestion;
};

} // namespace Providers
