/*
 * Builds and queries a tree of menu items for one context. A context can be a menu bar (main
 * window, communications window, contact card or login window) or a flat entry list for a contact
 * or communication pop-up. The context constructor runs createLayout, which either names the
 * top-level menus or appends flat items. createSubItems then fills each menu by its id and
 * recurses through menu() for nested menus. The small builders make leaf items and look keys up
 * only when the layout wants shortcuts. countItems and getActionItems walk the finished tree
 * recursively.
 */
#include "Utils/Menu/menu_bar_layout.h"

#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include <Hyl/Core/Logging/Log.h>

#include <functional>

namespace Utils {

using MenuBar::ActionGroupId;
using MenuBar::ActionId;
using MenuBar::Context;
using MenuBar::ItemType;
using MenuBar::MenuId;
using MenuBar::TextId;
using KS = KeyboardShortcuts;

// Application menu action ids and core action ids used by the description.
namespace {
// The values are not sequential, so each name carries its own number; pHelp = 16 sits after
// pTestCall. MenuBarHandler::setActionDetails switches on the same numbers (0, 1, 16, 17, 19) to
// set roles and keys, so a change here has to match there.
enum ProviderAction {
    pAbout = 0,
    pPreferences = 1,
    pCallCenter = 2,
    pCallSettings = 3,
    pCopyGuestJoinLink = 20,
    pResetGuestJoinLink = 21,
    pTestCall = 22,
    pHelp = 16,
    pUpdateEmergencyAddress = 17,
    pUpdatePassword = 19
};
// cCopyProperty and the favourite, subscription and delete ids appear both in the contact edit
// section and in the Profile menu.
enum CoreAction {
    cChat = 3,
    cCall = 4,
    cDapiCall = 5,
    cVideoCall = 6,
    cJoinRoom = 8,
    cEmail = 11,
    cCopyProperty = 12,
    cSetFavorite = 13,
    cRemoveFavorite = 14,
    cViewContactCard = 15,
    cEditContactCard = 16,
    cAddContact = 17,
    cSubscribe = 18,
    cUnsubscribe = 19,
    cDeleteContact = 20
};
// Communications-window action numbers, placed through comms().
enum CommsAction {
    aHoldCall = 2,
    aTransferCallNew = 4,
    aAddParticipantsNew = 6,
    aCallPark = 7,
    aCallRecordStart = 9,
    aCallRecordStop = 10,
    aShowOwnVideo = 11,
    aDeleteChatHistory = 12
};
} // namespace

// The key sequence is kept only when withShortcut is set. An item from a layout built without
// shortcuts therefore carries an empty sequence even if one is passed.
MenuBarLayoutItem::MenuBarLayoutItem(MenuBar::ItemType::Value type, int id, bool withShortcut,
                                     const QKeySequence& keySequence)
    : m_Type(type)
    , m_Id(id)
    , m_WithShortcut(withShortcut)
    , m_KeySequence(withShortcut ? keySequence : QKeySequence())
{}

// Fills m_Items at once, so the layout is complete after construction; an out-of-range context
// leaves it empty.
MenuBarLayout::MenuBarLayout(MenuBar::Context::Value context, bool withShortcuts)
    : m_Context(context)
    , m_WithShortcuts(withShortcuts)
{
    createLayout();
}

// A layout of a single menu with context ECustom, which none of createSubItems' context tests
// name. File, for example, then gets both update entries and Sign Out, and Communication gets Show
// Communications Window.
MenuBarLayout::MenuBarLayout(MenuBar::MenuId::Value menuId, bool withShortcuts)
    : m_Context(Context::ECustom)
    , m_WithShortcuts(withShortcuts)
{
    m_Items.append(createSubItems(MenuBarLayoutItem(ItemType::EMenu, menuId, true)));
}

// Counts items of the given type and id anywhere in the tree. A sub-menu is searched only when it
// is not itself a match, so a matching menu's own sub-items go uncounted, and sections (ELayout)
// are never expanded. Example: ECommsWindow's layout counts two EProviderAction pAbout items, one
// in File and one in Help.
int MenuBarLayout::countItems(MenuBar::ItemType::Value type, int id) const
{
    // A std::function rather than a plain lambda, so that the lambda can call itself.
    std::function<int(const QList<MenuBarLayoutItem>&)> count = [&](const QList<MenuBarLayoutItem>& items) {
        int n = 0;
        for (const MenuBarLayoutItem& i : items) {
            if (i.getType() == type && i.getId() == id)
                ++n;
            else if (i.getType() == ItemType::EMenu)
                n += count(i.getSubItems());
        }
        return n;
    };
    return count(m_Items);
}

// Flattens the tree into its leaves. The four action types are always kept; separators, groups and
// sections are always dropped. With keepEmptyMenus true, texts are dropped and menus without
// sub-items are returned as items; with false, texts are kept and empty menus yield nothing.
// Example: EContactsEditActions gives its six core actions plus Add To Group and Remove From Group
// (eight) when true, and only the six when false.
QList<MenuBarLayoutItem> MenuBarLayout::getActionItems(bool keepEmptyMenus) const
{
    std::function<void(const QList<MenuBarLayoutItem>&, QList<MenuBarLayoutItem>&)> walk
        = [&](const QList<MenuBarLayoutItem>& items, QList<MenuBarLayoutItem>& out) {
              for (const MenuBarLayoutItem& i : items) {
                  switch (i.getType()) {
                  case ItemType::EVyxAction:
                  case ItemType::EProviderAction:
                  case ItemType::EMenuBarAction:
                  case ItemType::ECommsWindowAction: out.append(i); break;
                  case ItemType::EText:
                      if (!keepEmptyMenus)
                          out.append(i);
                      break;
                  case ItemType::EMenu:
                      if (i.getSubItems().isEmpty() && keepEmptyMenus)
                          out.append(i);
                      else
                          walk(i.getSubItems(), out);
                      break;
                  default: break;
                  }
              }
          };
    QList<MenuBarLayoutItem> result;
    walk(m_Items, result);
    return result;
}

// Every builder ends here. The item's withShortcut flag follows the layout's, and a key is looked
// up in KeyboardShortcuts only when the layout wants shortcuts and a shortcut other than sNone is
// named.
MenuBarLayoutItem MenuBarLayout::item(MenuBar::ItemType::Value type, int id, int shortcut) const
{
    QKeySequence keys;
    if (m_WithShortcuts && shortcut != KS::sNone)
        keys = KS::getShortcut(static_cast<KS::Shortcut>(shortcut));
    return MenuBarLayoutItem(type, id, m_WithShortcuts, keys);
}

MenuBarLayoutItem MenuBarLayout::cmd(MenuBar::ActionId::Value id, int shortcut) const
{
    return item(ItemType::EMenuBarAction, id, shortcut);
}

MenuBarLayoutItem MenuBarLayout::app(int providerActionId, int shortcut) const
{
    return item(ItemType::EProviderAction, providerActionId, shortcut);
}

MenuBarLayoutItem MenuBarLayout::core(int vyxActionId, int shortcut) const
{
    return item(ItemType::EVyxAction, vyxActionId, shortcut);
}

MenuBarLayoutItem MenuBarLayout::comms(int actionType) const
{
    return item(ItemType::ECommsWindowAction, actionType);
}

MenuBarLayoutItem MenuBarLayout::group(MenuBar::ActionGroupId::Value id) const
{
    return item(ItemType::EActionGroup, id);
}

MenuBarLayoutItem MenuBarLayout::section(MenuBar::Context::Value id, int shortcut) const
{
    return item(ItemType::ELayout, id, shortcut);
}

MenuBarLayoutItem MenuBarLayout::text(MenuBar::TextId::Value id) const
{
    return item(ItemType::EText, id);
}

// A nested menu filled at once through createSubItems. Its id needs a case there, or the check in
// the default branch fires.
MenuBarLayoutItem MenuBarLayout::menu(MenuBar::MenuId::Value id) const
{
    return createSubItems(MenuBarLayoutItem(ItemType::EMenu, id, m_WithShortcuts));
}

// A menu left without sub-items, for menus filled at run time (availability, groups, parked calls,
// default call type). It bypasses createSubItems, whose default branch would fail its check for
// these ids.
MenuBarLayoutItem MenuBarLayout::emptyMenu(MenuBar::MenuId::Value id) const
{
    return MenuBarLayoutItem(ItemType::EMenu, id, m_WithShortcuts);
}

// All separators share one fixed id, so countItems cannot tell them apart.
MenuBarLayoutItem MenuBarLayout::separator()
{
    return MenuBarLayoutItem(ItemType::ESeparator, MenuBarLayoutItem::SeparatorId, true);
}

void MenuBarLayout::createLayout()
{
    // Relies on the order of the context enum: only values from EMainWindow through EProfile get a
    // layout. Anything else fails the check and leaves m_Items empty, and createMenuBar then
    // returns no bar.
    if (m_Context < Context::EMainWindow || m_Context > Context::EProfile) {
        CHECK_STATEMENT(false);
        return;
    }

    QList<MenuId::Value> menus;
    switch (m_Context) {
    case Context::EMainWindow:
        menus = {MenuId::EFileOrAppName, MenuId::EEdit,   MenuId::EContacts, MenuId::ECalls,
                 MenuId::EConversations, MenuId::EWindow, MenuId::EHelp};
        break;
    case Context::ECommsWindow:
        menus = {MenuId::EFileOrAppName, MenuId::EEdit,   MenuId::ECalls,
                 MenuId::ECommunication, MenuId::EWindow, MenuId::EHelp};
        break;
    case Context::EContactCard:
    case Context::EContactCardAdd:
        menus = {MenuId::EFileOrAppName, MenuId::EEdit, MenuId::EContact, MenuId::EWindow, MenuId::EHelp};
        break;
    case Context::ELoginWindow: menus = {MenuId::EFileOrAppName, MenuId::EEdit, MenuId::EWindow, MenuId::EHelp}; break;
    // Both contact pop-up contexts get the selected contact's name and six communication entries.
    // Only ESelectedContactsActions then appends a Profile sub-menu through the menus loop below.
    case Context::ESelectedContactsActions:
    case Context::EContactsCommsActions:
        m_Items.append(text(TextId::ESelectedContactName));
        m_Items.append(core(cChat, KS::sChat));
        m_Items.append(core(cCall, KS::sCall));
        m_Items.append(core(cDapiCall, KS::sDapiCall));
        m_Items.append(core(cVideoCall, KS::sVideoCall));
        m_Items.append(core(cJoinRoom, KS::sJoinRoom));
        m_Items.append(core(cEmail, KS::sEmail));
        if (m_Context == Context::ESelectedContactsActions)
            menus = {MenuId::EProfile};
        break;
    case Context::EContactsEditActions:
        // The same middle part as the Profile menu, but flat and without the view, edit and
        // add-contact entries.
        m_Items.append(core(cCopyProperty));
        m_Items.append(separator());
        m_Items.append(core(cSetFavorite, KS::sSetAsFavorite));
        m_Items.append(core(cRemoveFavorite));
        m_Items.append(emptyMenu(MenuId::EAddToGroup));
        m_Items.append(emptyMenu(MenuId::ERemoveFromGroup));
        m_Items.append(separator());
        m_Items.append(core(cSubscribe));
        m_Items.append(core(cUnsubscribe));
        m_Items.append(core(cDeleteContact, KS::sDeleteContact));
        break;
    case Context::ECommsActions:
        m_Items.append(core(cChat, KS::sChat));
        m_Items.append(core(cCall, KS::sCall));
        m_Items.append(core(cDapiCall, KS::sDapiCall));
        m_Items.append(core(cVideoCall, KS::sVideoCall));
        break;
    // Calls from the voice-mail pop-up use their own voice-mail keys, distinct from the contact
    // keys.
    case Context::EVoiceMailCommsActions:
        m_Items.append(cmd(ActionId::EShowVoiceMails));
        m_Items.append(separator());
        m_Items.append(core(cCall, KS::sCallVoiceMail));
        m_Items.append(core(cDapiCall, KS::sDapiCallVoiceMail));
        m_Items.append(core(cVideoCall, KS::sVideoCallVoiceMail));
        break;
    case Context::EProfile: menus = {MenuId::EProfile}; break;
    default: break;
    }

    // Top-level menus come after any flat items, and each gets its entries from createSubItems.
    for (MenuId::Value id : menus)
        m_Items.append(createSubItems(MenuBarLayoutItem(ItemType::EMenu, id, true)));
}

// The login window gets Sign In and Cancel Sign In without keys; every other context gets Sign Out
// with its key.
void MenuBarLayout::addSignInOutItems(MenuBarLayoutItem& fileMenu) const
{
    if (m_Context == Context::ELoginWindow) {
        fileMenu.appendSubItem(cmd(ActionId::ESignIn));
        fileMenu.appendSubItem(cmd(ActionId::ECancelSignIn));
    } else {
        fileMenu.appendSubItem(cmd(ActionId::ESignOut, KS::sSignOut));
    }
}

// Takes the menu item by value, fills that copy by its id and returns it. A non-menu item fails
// the check and comes back unchanged. Context tests choose entries per window, and nested menus
// recurse through menu().
MenuBarLayoutItem MenuBarLayout::createSubItems(MenuBarLayoutItem parent) const
{
    CHECK_RETURN_VALUE(parent.getType() == MenuBar::ItemType::EMenu, parent);

    const Context::Value ctx = m_Context;
    // Captures the local copy by reference, so every add lands in the item that is returned.
    auto add = [&parent](const MenuBarLayoutItem& i) { parent.appendSubItem(i); };

    switch (parent.getId()) {
    case MenuId::EFileOrAppName:
        add(app(pAbout));
        add(separator());
        // Example for the login window: About, separator, Preferences, separator, Sign In, Cancel
        // Sign In and Quit, seven items in all, with no update entries and no Close.
        if (ctx != Context::ELoginWindow) {
            add(app(pUpdateEmergencyAddress));
            add(app(pUpdatePassword));
        }
        add(app(pPreferences, KS::sPreferences));
        add(separator());
        // Close appears only in a communications window or a full contact card, not in
        // EContactCardAdd.
        if (ctx == Context::ECommsWindow || ctx == Context::EContactCard)
            add(cmd(ActionId::EClose, KS::sCloseWindow));
        addSignInOutItems(parent);
        add(cmd(ActionId::EQuit, KS::sQuit));
        break;
    case MenuId::EEdit:
        add(cmd(ActionId::ECut, KS::sCut));
        add(cmd(ActionId::ECopy, KS::sCopy));
        add(cmd(ActionId::EPaste, KS::sPaste));
        add(cmd(ActionId::ESelectAll, KS::sSelectAll));
        break;
    case MenuId::EContacts:
        add(cmd(ActionId::ENewContact, KS::sNewContact));
        add(cmd(ActionId::ENewGroup, KS::sNewGroup));
        add(menu(MenuId::EGroups));
        add(separator());
        add(cmd(ActionId::ESearchContacts));
        add(separator());
        add(group(ActionGroupId::EContactListStyle));
        add(separator());
        add(section(Context::ESelectedContactsActions));
        break;
    case MenuId::ECalls:
        add(cmd(ActionId::EMuteMicrophone, KS::sMute));
        add(cmd(ActionId::EVolumeUp, KS::sVolumeUp));
        add(cmd(ActionId::EVolumeDown, KS::sVolumeDown));
        add(separator());
        add(group(ActionGroupId::ECallSettings));
        add(separator());
        add(app(pCallSettings));
        add(emptyMenu(MenuId::EDefaultCallType));
        add(separator());
        add(emptyMenu(MenuId::ERetrieveParkedCall));
        add(group(ActionGroupId::ECallPullAndPark));
        add(separator());
        add(menu(MenuId::EExecutiveAssistant));
        add(separator());
        add(menu(MenuId::EVoiceMail));
        add(separator());
        add(app(pTestCall));
        break;
    case MenuId::EConversations:
        add(cmd(ActionId::EOpenMyRoom, KS::sMyRoom));
        add(menu(MenuId::EInviteToMyRoom));
        add(separator());
        add(text(TextId::EActiveCommunications));
        add(group(ActionGroupId::ECurrentCommunications));
        break;
    case MenuId::EWindow:
        // In the login window this menu ends up holding only two separators. A contact card gets
        // Show Main Window between two separators.
        if (ctx == Context::EMainWindow || ctx == Context::ECommsWindow)
            add(cmd(ActionId::EAlwaysOnTop, KS::sAlwaysOnTop));
        add(separator());
        if (ctx != Context::ELoginWindow && ctx != Context::EMainWindow)
            add(cmd(ActionId::EShowMainWindow, KS::sShowMainWindow));
        add(separator());
        // Only the main window's Window menu carries the presence, profile photo, history and view
        // entries; Availability is an empty menu filled at run time.
        if (ctx == Context::EMainWindow) {
            add(cmd(ActionId::EShowHidePresence));
            add(emptyMenu(MenuId::EAvailability));
            add(menu(MenuId::EProfilePhoto));
            add(separator());
            add(cmd(ActionId::EOpenContacts, KS::sContacts));
            add(cmd(ActionId::EOpenEnterpriseDirectory, KS::sEnterpriseDirectory));
            add(separator());
            add(menu(MenuId::EShowOrMarkCalls));
            add(menu(MenuId::EShowOrMarkChats));
            add(menu(MenuId::EShowOrMarkVoiceMails));
            add(cmd(ActionId::EMarkAllMessagesAsViewed));
            add(separator());
            add(cmd(ActionId::EShowDialpad, KS::sDialpad));
            add(cmd(ActionId::EShowWebLinks, KS::sWebLinks));
            add(separator());
            add(cmd(ActionId::ETeamTelephony));
            add(app(pCallCenter));
        }
        break;
    case MenuId::EHelp:
        add(app(pHelp, KS::sHelp));
        add(separator());
        add(app(pAbout));
        break;
    case MenuId::ECommunication:
        add(comms(aHoldCall));
        add(menu(MenuId::ETransferTo));
        add(menu(MenuId::EConferenceWith));
        add(comms(aCallPark));
        add(menu(MenuId::ECallSecurity));
        add(menu(MenuId::ECallRecording));
        add(cmd(ActionId::EShowInCallDialpad));
        add(separator());
        // Within createLayout this menu is built only for ECommsWindow, where this entry is left
        // out. It appears when Communication is built alone through the single-menu constructor,
        // whose context is ECustom.
        if (ctx != Context::ECommsWindow)
            add(cmd(ActionId::EShowCommsWindow));
        add(cmd(ActionId::EHideCommsWindow));
        add(comms(aShowOwnVideo));
        add(cmd(ActionId::EShowAllChatHistory));
        add(comms(aDeleteChatHistory));
        add(separator());
        add(cmd(ActionId::ESendFile));
        add(separator());
        // Sections are ELayout items naming another context and are not expanded here. The Profile
        // section carries the view-profile key.
        add(section(Context::ECommsActions));
        add(menu(MenuId::ESharing));
        add(section(Context::EProfile, KS::sViewProfile));
        add(separator());
        add(cmd(ActionId::ELockAudioConference));
        add(cmd(ActionId::EUnlockAudioConference));
        add(cmd(ActionId::EDismissAllParticipants));
        add(cmd(ActionId::EMuteAllParticipants));
        add(cmd(ActionId::EUnmuteAllParticipants));
        add(separator());
        add(text(TextId::EParticipants));
        add(group(ActionGroupId::ECommsParticipants));
        break;
    case MenuId::EContact:
        // A full contact card also gets the communication section and the profile edit commands.
        // EContactCardAdd gets only the edit section and Add Contact.
        if (ctx == Context::EContactCard) {
            add(section(Context::EContactsCommsActions));
            add(separator());
            add(cmd(ActionId::EEditProfile));
            add(cmd(ActionId::ESaveProfile, KS::sSaveProfile));
            add(cmd(ActionId::ECancelEdit));
            add(cmd(ActionId::EImportProfile));
        }
        add(section(Context::EContactsEditActions));
        add(cmd(ActionId::EAddContact));
        break;
    case MenuId::EGroups: add(group(ActionGroupId::EGroups)); break;
    case MenuId::EExecutiveAssistant:
        add(text(TextId::ECallAs));
        add(group(ActionGroupId::ECallAsExecutiveAssistant));
        break;
    case MenuId::EVoiceMail: add(group(ActionGroupId::EVoiceMailCommsActions)); break;
    case MenuId::ESharing:
        add(cmd(ActionId::EStartShare));
        add(cmd(ActionId::EPauseShare));
        add(cmd(ActionId::EResumeShare));
        add(cmd(ActionId::EStopShare));
        add(cmd(ActionId::EStopParticipantShare));
        add(separator());
        add(cmd(ActionId::EShowAppWhenSharing));
        add(cmd(ActionId::EAllowParticipantShare));
        break;
    case MenuId::ETransferTo:
        add(cmd(ActionId::ETransferToExecutive));
        add(separator());
        add(group(ActionGroupId::ETransferToExecutive));
        add(separator());
        add(group(ActionGroupId::ETransferToCommunications));
        add(separator());
        add(comms(aTransferCallNew));
        break;
    case MenuId::EConferenceWith:
        add(group(ActionGroupId::EConferenceWithCommunications));
        add(separator());
        add(comms(aAddParticipantsNew));
        break;
    case MenuId::ECallSecurity: add(group(ActionGroupId::ECallSecurityLevels)); break;
    case MenuId::ECallRecording:
        add(comms(aCallRecordStart));
        add(comms(aCallRecordStop));
        break;
    case MenuId::EShowOrMarkCalls:
        add(cmd(ActionId::EShowCalls, KS::sHistoryCalls));
        add(cmd(ActionId::EMarkCallAsViewed));
        break;
    case MenuId::EShowOrMarkChats:
        add(cmd(ActionId::EShowChats, KS::sHistoryChats));
        add(cmd(ActionId::EMarkChatAsViewed));
        break;
    case MenuId::EShowOrMarkVoiceMails:
        add(cmd(ActionId::EShowVoiceMails, KS::sHistoryVoicemails));
        add(cmd(ActionId::EMarkVoiceMailAsViewed));
        break;
    case MenuId::EProfilePhoto:
        add(cmd(ActionId::EChangeProfilePhoto));
        add(cmd(ActionId::EClearProfilePhoto));
        break;
    case MenuId::EInviteToMyRoom:
        add(cmd(ActionId::ECopyMyRoomInvitation));
        add(cmd(ActionId::EEmailMyRoomInvitation));
        add(app(pCopyGuestJoinLink));
        add(separator());
        add(app(pResetGuestJoinLink));
        break;
    case MenuId::EProfile:
        add(core(cViewContactCard, KS::sViewProfile));
        add(core(cEditContactCard));
        add(core(cCopyProperty));
        add(separator());
        add(core(cSetFavorite, KS::sSetAsFavorite));
        add(core(cRemoveFavorite));
        add(emptyMenu(MenuId::EAddToGroup));
        add(emptyMenu(MenuId::ERemoveFromGroup));
        add(separator());
        add(core(cSubscribe));
        add(core(cUnsubscribe));
        add(separator());
        add(core(cAddContact));
        add(core(cDeleteContact, KS::sDeleteContact));
        // Only the selected-contacts pop-up adds the multi-contact delete command.
        if (ctx == Context::ESelectedContactsActions)
            add(cmd(ActionId::EDeleteContacts, KS::sDeleteContact));
        break;
    case MenuId::ECommsParticipant:
        add(cmd(ActionId::EMuteParticipant));
        add(cmd(ActionId::EUnmuteParticipant));
        add(cmd(ActionId::EPrivateChat));
        add(cmd(ActionId::EDismissParticipant));
        add(cmd(ActionId::EPromoteToModerator));
        add(cmd(ActionId::EDemoteFromModerator));
        add(separator());
        // Each participant sub-menu nests a Profile menu, built in the same context.
        add(menu(MenuId::EProfile));
        break;
    default:
        // Menus filled at run time, EInvalid and unknown ids have no entries here.
        CHECK_STATEMENT(false);
        break;
    }
    return parent;
}

} // namespace Utils
