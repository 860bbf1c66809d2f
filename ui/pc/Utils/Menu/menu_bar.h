#pragma once

// The vocabulary of the menu descriptions: six enums that share one run of
// values (35 to 173), so that a bare integer tells which enum it belongs to,
// and the appearance rule of a sub-menu. Each enum lives in its own
// meta-object class under the enumerator name "Value", so QML and the log
// lines can read the key names.

#include <QMetaEnum>
#include <QObject>
#include <QString>

namespace Utils {
namespace MenuBar {

class Context : public QObject
{
    Q_OBJECT
public:
    enum Value {
        EMainWindow = 35,
        ECommsWindow,
        EContactCard,
        EContactCardAdd,
        ELoginWindow,
        ESelectedContactsActions,
        EContactsCommsActions,
        EContactsEditActions,
        ECommsActions,
        EVoiceMailCommsActions,
        EProfile,
        ECustom,
        EInvalid
    };
    Q_ENUM(Value)
};

class ItemType : public QObject
{
    Q_OBJECT
public:
    enum Value {
        EVyxAction = 48,
        EProviderAction,
        EMenuBarAction,
        ECommsWindowAction,
        EActionGroup,
        EMenu,
        ELayout,
        EText,
        ESeparator,
        EInvalid
    };
    Q_ENUM(Value)
};

class MenuId : public QObject
{
    Q_OBJECT
public:
    enum Value {
        EFileOrAppName = 58,
        EEdit,
        EContacts,
        ECalls,
        EConversations,
        EWindow,
        EHelp,
        ECommunication,
        EContact,
        EGroups,
        EExecutiveAssistant,
        EVoiceMail,
        ESharing,
        ETransferTo,
        EConferenceWith,
        EShowOrMarkCalls,
        EShowOrMarkChats,
        EShowOrMarkVoiceMails,
        EProfile,
        EAddToGroup,
        ERemoveFromGroup,
        ECallSecurity,
        ECallRecording,
        EInviteToMyRoom,
        EProfilePhoto,
        ECommsParticipant,
        EDefaultCallType,
        ERetrieveParkedCall,
        EAvailability,
        EInvalid
    };
    Q_ENUM(Value)
};

class ActionId : public QObject
{
    Q_OBJECT
public:
    enum Value {
        EQuit = 88,
        ESignOut,
        ESignIn,
        ECancelSignIn,
        ECut,
        ECopy,
        EPaste,
        ESelectAll,
        EDeleteContacts,
        EMuteMicrophone,
        EVolumeUp,
        EVolumeDown,
        EMinimize,
        EZoom,
        EClose,
        EAlwaysOnTop,
        EShowMainWindow,
        EShowHidePresence,
        EChangeProfilePhoto,
        EClearProfilePhoto,
        EOpenMyRoom,
        EOpenContacts,
        EOpenEnterpriseDirectory,
        EMarkAllMessagesAsViewed,
        EShowDialpad,
        EShowWebLinks,
        ETeamTelephony,
        EShowCalls,
        EMarkCallAsViewed,
        EShowChats,
        EMarkChatAsViewed,
        EShowVoiceMails,
        EMarkVoiceMailAsViewed,
        ENewContact,
        ENewGroup,
        ESearchContacts,
        ECopyMyRoomInvitation,
        EEmailMyRoomInvitation,
        EShowInCallDialpad,
        EShowCommsWindow,
        EHideCommsWindow,
        EShowAllChatHistory,
        ELockAudioConference,
        EUnlockAudioConference,
        EDismissAllParticipants,
        EMuteAllParticipants,
        EUnmuteAllParticipants,
        EEditProfile,
        ESaveProfile,
        ECancelEdit,
        EImportProfile,
        EAddContact,
        ESendFile,
        EStartShare,
        EPauseShare,
        EResumeShare,
        EStopShare,
        EStopParticipantShare,
        EShowAppWhenSharing,
        EAllowParticipantShare,
        ETransferToExecutive,
        EMuteParticipant,
        EUnmuteParticipant,
        EPrivateChat,
        EDismissParticipant,
        EPromoteToModerator,
        EDemoteFromModerator,
        EInvalid
    };
    Q_ENUM(Value)
};

class ActionGroupId : public QObject
{
    Q_OBJECT
public:
    enum Value {
        EGroups = 156,
        ECallSettings,
        ECallPullAndPark,
        ECallAsExecutiveAssistant,
        EVoiceMailCommsActions,
        ECallSecurityLevels,
        EContactListStyle,
        ECurrentCommunications,
        ETransferToExecutive,
        ETransferToCommunications,
        EConferenceWithCommunications,
        ECommsParticipants,
        EInvalid
    };
    Q_ENUM(Value)
};

class TextId : public QObject
{
    Q_OBJECT
public:
    enum Value { ESelectedContactName = 169, EActiveCommunications, EParticipants, ECallAs, EInvalid };
    Q_ENUM(Value)
};

class Appearance : public QObject
{
    Q_OBJECT
public:
    enum Value { EUntouched = 0, EUndecided, EEnabled, EVisible };
    Q_ENUM(Value)
};

// "<Enum>::<key>" for log lines; a value the enum lacks leaves the key empty.
QString enumToString(Context::Value value);
QString enumToString(ItemType::Value value);
QString enumToString(MenuId::Value value);
QString enumToString(ActionId::Value value);
QString enumToString(ActionGroupId::Value value);
QString enumToString(TextId::Value value);
QString enumToString(Appearance::Value value);

// Whether the enum's meta-enum has a key for the integer.
// Used as isValidValue<MenuId>(id).
template <typename E>
bool isValidValue(int value)
{
    const QMetaObject& mo = E::staticMetaObject;
    const int index = mo.indexOfEnumerator("Value");
    return index >= 0 && mo.enumerator(index).valueToKey(value) != nullptr;
}

// The name of any id of the six enums of the run, tried in the order
// Context, ItemType, MenuId, ActionId, ActionGroupId, TextId; empty when none
// knows it.
QString idToString(int id);

} // namespace MenuBar
} // namespace Utils
