/*
 * Prunes a menu description in place, dropping each entry that the configuration or the session's
 * offered areas rule out. The static filter builds a short-lived MenuBarLayoutFilter over a config
 * and an optional session, then filterItems walks the item tree depth first, asking isEnabled
 * about each item. isEnabled sends menu bar actions to isActionEnabled and menus to isMenuEnabled,
 * while most other types stay. The decisions read flags and texts through the OfferedValues
 * member, and some of them reuse others, so EOpenContacts follows the directory, dial pad, web
 * links and history decisions.
 */
#include "Utils/Menu/menu_bar_layout_filter.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Helper.h>
#include <Vyx/Configuration/Config.h>

namespace Utils {

using MenuBar::ActionGroupId;
using MenuBar::ActionId;
using MenuBar::ItemType;
using MenuBar::MenuId;

namespace {
// The configuration values the menus depend on.
enum Value {
    DefaultCallProvider = 5,
    Presence = 6,
    ImportProfile = 23,
    MyRoom = 62,
    ConferenceControls = 70,
    TransferTo = 74,
    CallRecording = 77,
    CallSecurity = 78,
    ClientCalls = 85,
    DeskPhoneCalls = 100,
    VoiceMailNumber = 128,
    Chats = 129,
    VoiceMail = 126,
    EnterpriseDirectory = 157,
    TeamTelephony = 159,
    FileTransfer = 172,
    CallServices = 199,
    CallHistory = 212,
    Sharing = 305,
    ParticipantSharing = 306,
    ParticipantSharingControl = 311,
    PhoneCalls = 398,
    CallServicesElsewhere = 410,
    WebLinks = 421,
    ExecutiveAssistant = 437,
};

// The application menu action of the call-settings window.
constexpr int CallSettingsAction = 3;
} // namespace

// The config pointer is kept beside m_Values because the import-profile and conference decisions
// use it directly.
MenuBarLayoutFilter::MenuBarLayoutFilter(const Vyx::Configuration::Config* config,
                                         const Vyx::Sessions::SessionManagerBase* session)
    : m_Config(config)
    , m_Values(config, session)
{
    CHECK_STATEMENT(config);
}

void MenuBarLayoutFilter::filter(const Vyx::Configuration::Config* config, MenuBarLayout& layout,
                                 const Vyx::Sessions::SessionManagerBase* session)
{
    // A new filter for each call, so every filtering reads the values as they are at that moment.
    const MenuBarLayoutFilter filter(config, session);
    filter.filterItems(layout.getSubItems());
}

void MenuBarLayoutFilter::filterItems(QList<MenuBarLayoutItem>& items) const
{
    // erase hands back the next element, so the iterator only advances past kept items. A removed
    // menu is never looked into, and a kept menu is filtered recursively, which can leave it with
    // no sub-items.
    for (auto it = items.begin(); it != items.end();) {
        if (!isEnabled(*it)) {
            it = items.erase(it);
            continue;
        }
        if (it->getType() == ItemType::EMenu)
            filterItems(it->getSubItems());
        ++it;
    }
}

bool MenuBarLayoutFilter::flag(int valueId) const
{
    return m_Values.isSet(valueId);
}

QString MenuBarLayoutFilter::text(int valueId) const
{
    return m_Values.value(valueId).toString();
}

bool MenuBarLayoutFilter::atLeastTwo(int a, int b, int c) const
{
    // Each flag adds 0 or 1. For example, ClientCalls and Chats set with VoiceMail unset gives 1 +
    // 1 + 0 = 2, so the result is true.
    const int count = int(flag(a)) + int(flag(b)) + int(flag(c));
    return count >= 2;
}

bool MenuBarLayoutFilter::isEnabled(const MenuBarLayoutItem& item) const
{
    switch (item.getType()) {
    case ItemType::EProviderAction:
        // Only the provider action with this id is conditional. It stays when call services are on
        // and are not marked as elsewhere; every other provider action is kept.
        if (item.getId() == CallSettingsAction)
            return flag(CallServices) && !flag(CallServicesElsewhere);
        return true;
    case ItemType::EMenuBarAction: return isActionEnabled(item.getId());
    case ItemType::EActionGroup:
        if (item.getId() == ActionGroupId::ETransferToExecutive)
            return flag(ExecutiveAssistant);
        return true;
    case ItemType::EMenu: return isMenuEnabled(item.getId());
    case ItemType::EVyxAction:
    case ItemType::ECommsWindowAction:
    case ItemType::ELayout:
    case ItemType::EText:
    case ItemType::ESeparator: return true;
    default:
        // An unknown type is logged and checked, but the item is still kept rather than dropped.
        LOG_ERROR() << "invalid type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        return true;
    }
}

bool MenuBarLayoutFilter::isActionEnabled(int actionId) const
{
    switch (actionId) {
    case ActionId::EMuteMicrophone:
    case ActionId::EVolumeUp:
    case ActionId::EVolumeDown: return flag(ClientCalls);
    case ActionId::EShowHidePresence:
    case ActionId::EChangeProfilePhoto:
    case ActionId::EClearProfilePhoto: return flag(Presence);
    case ActionId::EOpenMyRoom:
    case ActionId::ECopyMyRoomInvitation:
    case ActionId::EEmailMyRoomInvitation: return flag(MyRoom);
    case ActionId::EOpenEnterpriseDirectory: return flag(EnterpriseDirectory);
    // Back to the contacts from another view of the main window: only where
    // there is another one (the room, the directory, the history, the dial
    // pad, the web links).
    case ActionId::EOpenContacts:
        // Reusing the other decisions keeps this entry in step with them. For example, with only
        // WebLinks set, EShowWebLinks passes and the contacts entry stays.
        return flag(MyRoom) || isActionEnabled(ActionId::EOpenEnterpriseDirectory)
               || isActionEnabled(ActionId::EShowDialpad) || isActionEnabled(ActionId::EShowWebLinks)
               || isMenuEnabled(MenuId::EShowOrMarkCalls) || isMenuEnabled(MenuId::EShowOrMarkChats)
               || isMenuEnabled(MenuId::EShowOrMarkVoiceMails);
    // What it marks is the history's.
    case ActionId::EMarkAllMessagesAsViewed:
        // Here the history is tested with offers rather than flag, and the entry also needs at
        // least two of calls, chats and voice mail.
        return m_Values.offers(CallHistory) && atLeastTwo(ClientCalls, Chats, VoiceMail);
    case ActionId::EShowDialpad:
    // Either client calls or phone calls is enough for a dial pad.
    case ActionId::EShowInCallDialpad: return flag(ClientCalls) || flag(PhoneCalls);
    case ActionId::EShowWebLinks: return flag(WebLinks);
    case ActionId::ETeamTelephony: return flag(TeamTelephony);
    case ActionId::EShowVoiceMails: return flag(VoiceMail);
    case ActionId::EShowCommsWindow:
    case ActionId::EHideCommsWindow: return flag(Chats) || flag(ClientCalls) || flag(PhoneCalls);
    case ActionId::EShowAllChatHistory:
    case ActionId::EPrivateChat:
    case ActionId::EPromoteToModerator:
    case ActionId::EDemoteFromModerator: return flag(Chats);
    case ActionId::ELockAudioConference:
    case ActionId::EUnlockAudioConference:
    case ActionId::EMuteAllParticipants:
    case ActionId::EUnmuteAllParticipants:
    case ActionId::EMuteParticipant:
    case ActionId::EUnmuteParticipant: return flag(ConferenceControls);
    case ActionId::EDismissAllParticipants:
    // Chats alone are enough; without them, phone calls also need the conference controls.
    case ActionId::EDismissParticipant: return flag(Chats) || (flag(PhoneCalls) && flag(ConferenceControls));
    case ActionId::EImportProfile: {
        // Without a configuration the import depends on a value it cannot read.
        if (!m_Config)
            return false;
        // The comparison ignores case, so "Automatic-LDAP" also removes the entry; any other
        // source text keeps it.
        const QString source = text(ImportProfile);
        return source.compare(QLatin1String("automatic"), Qt::CaseInsensitive) != 0
               && source.compare(QLatin1String("automatic-ldap"), Qt::CaseInsensitive) != 0;
    }
    case ActionId::ESendFile: return flag(FileTransfer);
    case ActionId::EStartShare:
    case ActionId::EPauseShare:
    case ActionId::EResumeShare:
    case ActionId::EStopShare: return flag(Sharing);
    case ActionId::EStopParticipantShare:
    case ActionId::EAllowParticipantShare: return flag(ParticipantSharing) && flag(ParticipantSharingControl);
    // This entry is always removed.
    case ActionId::EShowAppWhenSharing: return false;
    case ActionId::ETransferToExecutive: return flag(ExecutiveAssistant);
    default: return true;
    }
}

bool MenuBarLayoutFilter::isMenuEnabled(int menuId) const
{
    switch (menuId) {
    // Any one of client calls, phone calls or call services keeps the Calls menu.
    case MenuId::ECalls: return flag(ClientCalls) || flag(PhoneCalls) || flag(CallServices);
    case MenuId::EConversations: return flag(Chats) || flag(ClientCalls) || flag(PhoneCalls);
    case MenuId::EExecutiveAssistant: return flag(ExecutiveAssistant);
    case MenuId::EVoiceMail:
        // A number of blanks only is no number.
        return !text(VoiceMailNumber).trimmed().isEmpty() || flag(VoiceMail);
    case MenuId::ESharing: return flag(Sharing);
    case MenuId::ETransferTo: return flag(TransferTo);
    case MenuId::EConferenceWith: {
        // Conferences are calls.
        if (!m_Values.offers(ClientCalls))
            return false;
        // A helper is built from the configuration for each query. Either the Call group or the
        // DapiCall group being enabled keeps the menu.
        const Vyx::Actions::Helper helper(m_Config);
        return helper.isEnabledForGroup(Vyx::Actions::Action::Call, true, false)
               || helper.isEnabledForGroup(Vyx::Actions::Action::DapiCall, true, false);
    }
    case MenuId::EShowOrMarkCalls: return flag(CallHistory);
    // The chats' list is a view of the history.
    case MenuId::EShowOrMarkChats: return flag(Chats) && m_Values.offers(CallHistory);
    case MenuId::EShowOrMarkVoiceMails: return flag(VoiceMail);
    case MenuId::ECallSecurity: return flag(CallSecurity);
    case MenuId::ECallRecording: return flag(CallRecording);
    case MenuId::EInviteToMyRoom: return flag(MyRoom);
    case MenuId::EProfilePhoto:
    case MenuId::EAvailability: return flag(Presence);
    case MenuId::EDefaultCallType: {
        // The three are read before value 5.
        const bool twoWays = atLeastTwo(ClientCalls, DeskPhoneCalls, PhoneCalls);
        // For example, ClientCalls and PhoneCalls set, DeskPhoneCalls unset and
        // DefaultCallProvider set keep the menu. With only one call kind set, the menu goes
        // whatever DefaultCallProvider says.
        return twoWays && flag(DefaultCallProvider);
    }
    default: return true;
    }
}

} // namespace Utils
