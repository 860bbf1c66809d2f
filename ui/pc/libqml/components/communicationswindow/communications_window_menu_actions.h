#pragma once

#include "Utils/offered_values.h"
#include "libqml/components/communicationswindow/chat_history_deletion.h"
#include "libqml/components/communicationswindow/communications_call_targets.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QMap>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace Vyx {
namespace Actions {
class Provider;
}
namespace Sessions {
class SessionManagerBase;
}
namespace Configuration {
class Config;
}
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vyx

namespace QML {
class CommunicationsWindow;
}

namespace Utils {
namespace Actions {

class CommunicationsContactActions;

// The actions of one communications window, one QAction per ActionType:
// the window's options menu, its menu bar's Communication menu and the main
// window's call menus use them. Each action acts on the window's session,
// its call or the window, and its text, enabled and checked states follow
// the session. Made by the window, its child.
class CommunicationsWindowMenuActions : public QObject
{
    Q_OBJECT

public:
    enum ActionType {
        ActionInvalid = -1,
        ActionEndCommunications = 0,
        ActionMuteMic = 1,
        ActionHoldCall = 2,
        ActionTransferCall = 3,
        ActionTransferCallNew = 4,
        ActionAddParticipants = 5,
        ActionAddParticipantsNew = 6,
        ActionCallPark = 7,
        ActionCallRecordSubmenu = 8,
        ActionCallRecordStart = 9,
        ActionCallRecordStop = 10,
        ActionShowOwnVideo = 11,
        ActionDeleteChatHistory = 12,
        ActionEditRoom = 13,
        ActionJoinRoom = 14,
        ActionJoinHangout = 15,
        ActionViewProfile = 16,
        ActionAddContact = 17,
        ActionEditProfile = 18,
        ActionOpenWindow = 19,
        ActionHideAudioOnlyWindow = 20,
        ActionAlwaysOnTop = 21
    };
    Q_ENUM(ActionType)

    // The server configuration values that decide which actions exist.
    enum ConfigValue {
        ConferenceAlwaysNewId = 61,
        TransferId = 74,
        RecordingId = 77,
        AudioId = 85,
        AudioAltId = 100,
        ChatHistoryId = 129,
        AudioThirdId = 398
    };

    // `configuration` may be null (then only End, Mute and the window's
    // own actions exist). `sessionManager` (may be null) tells the areas
    // its server carries: without calls there is no call action at all,
    // Mute among them.
    CommunicationsWindowMenuActions(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                    Vyx::Controllers::CommsSessionController* controller,
                                    const Vyx::Configuration::Config* configuration, QML::CommunicationsWindow* window,
                                    QObject* parent, const Vyx::Sessions::SessionManagerBase* sessionManager = nullptr);

    // The action, or null when it was not created.
    QAction* getAction(ActionType type) const { return m_Actions.value(type); }
    Q_INVOKABLE QObject* action(int type) const;
    QString getActionText(ActionType type) const;
    // "CommunicationsWindowMenuActions::<enumerator>" (empty name outside the enum).
    static QString actionTypeToString(int type);

    // The window got its call: the call's signals refresh the actions.
    void activateCall();
    // The window's options menu: new, parentless, the caller's.
    QMenu* createMenu();
    // The provider of the entries on the session's contact (see
    // CommunicationsContactActions); without it they are not offered.
    void setContactActionsProvider(Vyx::Actions::Provider* provider);
    // The "Transfer to" (3) and "Conference with" (5) targets; type -1 for
    // both, transfer first.
    QList<QAction*> getTransferConferenceActions(QWidget* parent, Vyx::Controllers::CommunicationSession* session,
                                                 int type, bool asSubmenus);
    // The chat-history question while it is open (null otherwise).
    Dialogs::MessageWindow* historyQuestion() const { return m_HistoryDeletion->question(); }

    // A menu entry's text as the menus show it: plain, one line, at most
    // 80 characters, "&" doubled.
    static QString menuText(const QString& text);

signals:
    void deleteChatHistory();

public slots:
    void sessionStateChanged(Vyx::Controllers::CommunicationSession* session, uint oldState, uint newState,
                             bool incoming);
    void refreshChatSpecificActions();
    void refreshCallSpecificActions();
    void refreshContactSpecificActions();
    void holdTriggered();
    void muteMicrophoneTriggered();
    void endCommunicationsTriggered();
    void deleteHistoryTriggered();
    void parkTriggered();

protected:
    bool event(QEvent* event) override;

private:
    QAction* create(ActionType type);
    void createActions();
    void retranslateActions();
    bool configured(int id) const;

    QPointer<QML::CommunicationsWindow> m_Window;
    QMap<int, QAction*> m_Actions;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    CommunicationsCallTargets m_Targets;
    const Vyx::Configuration::Config* m_Configuration;
    ::Utils::OfferedValues m_Values;
    CommunicationsContactActions* m_ContactActions;
    ChatHistoryDeletion* m_HistoryDeletion;
};

} // namespace Actions
} // namespace Utils
