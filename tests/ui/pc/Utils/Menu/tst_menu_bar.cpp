// The login window's menu description, the text-field command go-between and
// the vote aggregation behind menu entries.

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/text_field_actions_handler.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QMenu>
#include <QTranslator>
#include <QtTest>

#include "log_capture.h"

#include <functional>

using namespace Utils;
using namespace Utils::MenuBar;
using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;

// Qt Test runs each private slot below as a test function, in declaration order. A slot whose name
// ends in _data fills a table of rows, and the slot of the same name without the suffix then runs
// once per row.
class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void enumNames();
    void descriptionOfEveryContext_data();
    void descriptionOfEveryContext();
    void descriptionOfOneMenu_data();
    void descriptionOfOneMenu();
    void vocabulary_data();
    void vocabulary();
    void loginLayout();
    void loginLayoutWithoutShortcuts();
    void mainWindowFileMenu();
    void invalidContextIsEmpty();
    void actionItemsFlatten();

    // These slots drive a TextFieldActionsHandler with plain QQuickItem objects as the fields. The
    // handler gets them as context pointers and, in readOnlyField, reads their readOnly property.
    void focusMovesBetweenFields();
    void readOnlyField();
    void contextMenuActions_data();
    void contextMenuActions();
    void selectedTextWrittenOnce();
    void nullContextClearsSilently();

    void storeWithoutWidgetParentFollowsTheLanguage_data();
    void storeWithoutWidgetParentFollowsTheLanguage();

    // These slots pair an AggregationEnabler with a QAction or a plain QObject target. The second
    // constructor argument picks the rule: true means every voter must agree, false means one
    // voter in favour is enough.
    void requireAllVotes();
    void anyVoteForMenus();
    void destroyedVoterStopsCounting();
    void voterForQml();
    void chainedEnablers();
    void aggregatedVotes_data();
    void aggregatedVotes();
    void countItemsDoesNotLookIntoAMatchingMenu();
};

// Checks the enum-to-text helpers on known and unknown values. It also checks that the six id
// enums share one run of values with no gaps or overlaps.
void TestMenuBar::enumNames()
{
    QCOMPARE(enumToString(Context::ESelectedContactsActions), QStringLiteral("Context::ESelectedContactsActions"));
    // 36 is a Context value, not an ActionId, so the helper finds no key and returns only the
    // "ActionId::" prefix.
    QCOMPARE(enumToString(static_cast<ActionId::Value>(36)), QStringLiteral("ActionId::"));
    // MenuId covers 58 through 87 inclusive. 88 is already the first ActionId, EQuit, so the upper
    // bound is exact.
    QVERIFY(isValidValue<MenuId>(58));
    QVERIFY(isValidValue<MenuId>(87));
    QVERIFY(!isValidValue<MenuId>(88));
    QCOMPARE(int(ActionId::ESignIn), 90);
    QCOMPARE(int(ActionId::ECancelSignIn), 91);
    // Exactly one of the six enums knows each value of the run.
    for (int v = 35; v <= 173; ++v) {
        // If no enum knows a value from 35 to 173, or two enums know it, the sum is not 1.
        // Appearance is left out because its values start at 0.
        const int n = isValidValue<Context>(v) + isValidValue<ItemType>(v) + isValidValue<MenuId>(v)
                      + isValidValue<ActionId>(v) + isValidValue<ActionGroupId>(v) + isValidValue<TextId>(v);
        QCOMPARE(n, 1);
    }
    // idToString needs no enum type. It finds which enum owns a value in the shared run, so 90
    // resolves to ActionId, while 34 lies below the run and gives an empty string.
    QCOMPARE(idToString(90), QStringLiteral("ActionId::ESignIn"));
    QCOMPARE(idToString(34), QString());
}

// Every value of the vocabulary with its enum and key, as the menus name them.
void TestMenuBar::vocabulary_data()
{
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("key");
    // Each row names its enum, a numeric value and the expected key. The row title joins enum and
    // value, e.g. "ActionId 90".
    auto row = [](const char* enumName, int value, const char* key) {
        QTest::addRow("%s %d", enumName, value) << QString::fromLatin1(enumName) << value << QString::fromLatin1(key);
    };
    row("Context", 35, "EMainWindow");
    row("Context", 36, "ECommsWindow");
    row("Context", 37, "EContactCard");
    row("Context", 38, "EContactCardAdd");
    row("Context", 39, "ELoginWindow");
    row("Context", 40, "ESelectedContactsActions");
    row("Context", 41, "EContactsCommsActions");
    row("Context", 42, "EContactsEditActions");
    row("Context", 43, "ECommsActions");
    row("Context", 44, "EVoiceMailCommsActions");
    row("Context", 45, "EProfile");
    row("Context", 46, "ECustom");
    row("Context", 47, "EInvalid");
    row("ItemType", 48, "EVyxAction");
    row("ItemType", 49, "EProviderAction");
    row("ItemType", 50, "EMenuBarAction");
    row("ItemType", 51, "ECommsWindowAction");
    row("ItemType", 52, "EActionGroup");
    row("ItemType", 53, "EMenu");
    row("ItemType", 54, "ELayout");
    row("ItemType", 55, "EText");
    row("ItemType", 56, "ESeparator");
    row("ItemType", 57, "EInvalid");
    row("MenuId", 58, "EFileOrAppName");
    row("MenuId", 59, "EEdit");
    row("MenuId", 60, "EContacts");
    row("MenuId", 61, "ECalls");
    row("MenuId", 62, "EConversations");
    row("MenuId", 63, "EWindow");
    row("MenuId", 64, "EHelp");
    row("MenuId", 65, "ECommunication");
    row("MenuId", 66, "EContact");
    row("MenuId", 67, "EGroups");
    row("MenuId", 68, "EExecutiveAssistant");
    row("MenuId", 69, "EVoiceMail");
    row("MenuId", 70, "ESharing");
    row("MenuId", 71, "ETransferTo");
    row("MenuId", 72, "EConferenceWith");
    row("MenuId", 73, "EShowOrMarkCalls");
    row("MenuId", 74, "EShowOrMarkChats");
    row("MenuId", 75, "EShowOrMarkVoiceMails");
    row("MenuId", 76, "EProfile");
    row("MenuId", 77, "EAddToGroup");
    row("MenuId", 78, "ERemoveFromGroup");
    row("MenuId", 79, "ECallSecurity");
    row("MenuId", 80, "ECallRecording");
    row("MenuId", 81, "EInviteToMyRoom");
    row("MenuId", 82, "EProfilePhoto");
    row("MenuId", 83, "ECommsParticipant");
    row("MenuId", 84, "EDefaultCallType");
    row("MenuId", 85, "ERetrieveParkedCall");
    row("MenuId", 86, "EAvailability");
    row("MenuId", 87, "EInvalid");
    row("ActionId", 88, "EQuit");
    row("ActionId", 89, "ESignOut");
    row("ActionId", 90, "ESignIn");
    row("ActionId", 91, "ECancelSignIn");
    row("ActionId", 92, "ECut");
    row("ActionId", 93, "ECopy");
    row("ActionId", 94, "EPaste");
    row("ActionId", 95, "ESelectAll");
    row("ActionId", 96, "EDeleteContacts");
    row("ActionId", 97, "EMuteMicrophone");
    row("ActionId", 98, "EVolumeUp");
    row("ActionId", 99, "EVolumeDown");
    row("ActionId", 100, "EMinimize");
    row("ActionId", 101, "EZoom");
    row("ActionId", 102, "EClose");
    row("ActionId", 103, "EAlwaysOnTop");
    row("ActionId", 104, "EShowMainWindow");
    row("ActionId", 105, "EShowHidePresence");
    row("ActionId", 106, "EChangeProfilePhoto");
    row("ActionId", 107, "EClearProfilePhoto");
    row("ActionId", 108, "EOpenMyRoom");
    row("ActionId", 109, "EOpenContacts");
    row("ActionId", 110, "EOpenEnterpriseDirectory");
    row("ActionId", 111, "EMarkAllMessagesAsViewed");
    row("ActionId", 112, "EShowDialpad");
    row("ActionId", 113, "EShowWebLinks");
    row("ActionId", 114, "ETeamTelephony");
    row("ActionId", 115, "EShowCalls");
    row("ActionId", 116, "EMarkCallAsViewed");
    row("ActionId", 117, "EShowChats");
    row("ActionId", 118, "EMarkChatAsViewed");
    row("ActionId", 119, "EShowVoiceMails");
    row("ActionId", 120, "EMarkVoiceMailAsViewed");
    row("ActionId", 121, "ENewContact");
    row("ActionId", 122, "ENewGroup");
    row("ActionId", 123, "ESearchContacts");
    row("ActionId", 124, "ECopyMyRoomInvitation");
    row("ActionId", 125, "EEmailMyRoomInvitation");
    row("ActionId", 126, "EShowInCallDialpad");
    row("ActionId", 127, "EShowCommsWindow");
    row("ActionId", 128, "EHideCommsWindow");
    row("ActionId", 129, "EShowAllChatHistory");
    row("ActionId", 130, "ELockAudioConference");
    row("ActionId", 131, "EUnlockAudioConference");
    row("ActionId", 132, "EDismissAllParticipants");
    row("ActionId", 133, "EMuteAllParticipants");
    row("ActionId", 134, "EUnmuteAllParticipants");
    row("ActionId", 135, "EEditProfile");
    row("ActionId", 136, "ESaveProfile");
    row("ActionId", 137, "ECancelEdit");
    row("ActionId", 138, "EImportProfile");
    row("ActionId", 139, "EAddContact");
    row("ActionId", 140, "ESendFile");
    row("ActionId", 141, "EStartShare");
    row("ActionId", 142, "EPauseShare");
    row("ActionId", 143, "EResumeShare");
    row("ActionId", 144, "EStopShare");
    row("ActionId", 145, "EStopParticipantShare");
    row("ActionId", 146, "EShowAppWhenSharing");
    row("ActionId", 147, "EAllowParticipantShare");
    row("ActionId", 148, "ETransferToExecutive");
    row("ActionId", 149, "EMuteParticipant");
    row("ActionId", 150, "EUnmuteParticipant");
    row("ActionId", 151, "EPrivateChat");
    row("ActionId", 152, "EDismissParticipant");
    row("ActionId", 153, "EPromoteToModerator");
    row("ActionId", 154, "EDemoteFromModerator");
    row("ActionId", 155, "EInvalid");
    row("ActionGroupId", 156, "EGroups");
    row("ActionGroupId", 157, "ECallSettings");
    row("ActionGroupId", 158, "ECallPullAndPark");
    row("ActionGroupId", 159, "ECallAsExecutiveAssistant");
    row("ActionGroupId", 160, "EVoiceMailCommsActions");
    row("ActionGroupId", 161, "ECallSecurityLevels");
    row("ActionGroupId", 162, "EContactListStyle");
    row("ActionGroupId", 163, "ECurrentCommunications");
    row("ActionGroupId", 164, "ETransferToExecutive");
    row("ActionGroupId", 165, "ETransferToCommunications");
    row("ActionGroupId", 166, "EConferenceWithCommunications");
    row("ActionGroupId", 167, "ECommsParticipants");
    row("ActionGroupId", 168, "EInvalid");
    row("TextId", 169, "ESelectedContactName");
    row("TextId", 170, "EActiveCommunications");
    row("TextId", 171, "EParticipants");
    row("TextId", 172, "ECallAs");
    row("TextId", 173, "EInvalid");
    // Appearance starts again at 0 and so lies far below the 35-to-173 run the other six enums
    // share.
    row("Appearance", 0, "EUntouched");
    row("Appearance", 1, "EUndecided");
    row("Appearance", 2, "EEnabled");
    row("Appearance", 3, "EVisible");
}

void TestMenuBar::vocabulary()
{
    QFETCH(QString, enumName);
    QFETCH(int, value);
    QFETCH(QString, key);
    // For the row "Context 35" this gives "Context::EMainWindow".
    const QString expected = enumName + QStringLiteral("::") + key;
    const QMetaObject* meta = nullptr;
    QString name;
    // The enum name from the row picks both the static meta-object and the matching enumToString
    // overload. The final branch serves the Appearance rows.
    if (enumName == QLatin1String("Context")) {
        meta = &Context::staticMetaObject;
        name = enumToString(static_cast<Context::Value>(value));
    } else if (enumName == QLatin1String("ItemType")) {
        meta = &ItemType::staticMetaObject;
        name = enumToString(static_cast<ItemType::Value>(value));
    } else if (enumName == QLatin1String("MenuId")) {
        meta = &MenuId::staticMetaObject;
        name = enumToString(static_cast<MenuId::Value>(value));
    } else if (enumName == QLatin1String("ActionId")) {
        meta = &ActionId::staticMetaObject;
        name = enumToString(static_cast<ActionId::Value>(value));
    } else if (enumName == QLatin1String("ActionGroupId")) {
        meta = &ActionGroupId::staticMetaObject;
        name = enumToString(static_cast<ActionGroupId::Value>(value));
    } else if (enumName == QLatin1String("TextId")) {
        meta = &TextId::staticMetaObject;
        name = enumToString(static_cast<TextId::Value>(value));
    } else {
        meta = &Appearance::staticMetaObject;
        name = enumToString(static_cast<Appearance::Value>(value));
    }
    QCOMPARE(name, expected);
    // Each enum must be a Qt meta type in Utils::MenuBar with its values in an enumerator called
    // Value. Qt's own key lookup must then agree with enumToString.
    QCOMPARE(QString::fromLatin1(meta->className()), QStringLiteral("Utils::MenuBar::") + enumName);
    const int index = meta->indexOfEnumerator("Value");
    QVERIFY(index >= 0);
    QCOMPARE(QString::fromLatin1(meta->enumerator(index).valueToKey(value)), key);
    // idToString takes a bare int and resolves it within the shared run, so only the six enums of
    // that run are checked through it.
    if (enumName != QLatin1String("Appearance"))
        QCOMPARE(idToString(value), expected);
}

namespace {

// A description in a short notation: "c:" a command, "a:" an application
// action, "v:" a core action, "w:" a communications-window action, "g:" a
// group, "s:" a section, "t:" a label, "m:" a menu ("[...]" its entries),
// "-" a separator; "/keys" the item's key sequence.
QString notation(const QList<MenuBarLayoutItem>& items)
{
    // An id the enum lacks has no key, so it prints as the bare prefix, e.g. "c:" alone, and the
    // comparison fails visibly.
    auto key = [](const QMetaObject& meta, int value) {
        return QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator("Value")).valueToKey(value));
    };
    QStringList out;
    for (const MenuBarLayoutItem& item : items) {
        QString text;
        switch (item.getType()) {
        // Only types with an id enum print a key. Application, core and communications-window
        // actions print their raw number, as in "a:17".
        case ItemType::EMenuBarAction: text = "c:" + key(ActionId::staticMetaObject, item.getId()); break;
        case ItemType::EProviderAction: text = "a:" + QString::number(item.getId()); break;
        case ItemType::EVyxAction: text = "v:" + QString::number(item.getId()); break;
        case ItemType::ECommsWindowAction: text = "w:" + QString::number(item.getId()); break;
        case ItemType::EActionGroup: text = "g:" + key(ActionGroupId::staticMetaObject, item.getId()); break;
        case ItemType::ELayout: text = "s:" + key(Context::staticMetaObject, item.getId()); break;
        case ItemType::EText: text = "t:" + key(TextId::staticMetaObject, item.getId()); break;
        case ItemType::EMenu: text = "m:" + key(MenuId::staticMetaObject, item.getId()); break;
        // A separator whose id is not SeparatorId prints "-?", so it cannot pass for a proper
        // separator.
        case ItemType::ESeparator: text = item.getId() == MenuBarLayoutItem::SeparatorId ? "-" : "-?"; break;
        // Covers EInvalid and any type the switch does not name.
        default: text = "?"; break;
        }
        // PortableText gives the same text on every platform, e.g. "Ctrl+Q" for Quit, so each
        // expected string is written once.
        if (!item.getKeySequence().isEmpty())
            text += "/" + item.getKeySequence().toString(QKeySequence::PortableText);
        // Sub-items are rendered recursively in brackets. A Groups menu holding the Groups action
        // group prints as "m:EGroups[g:EGroups]", and an empty menu prints with no brackets.
        if (!item.getSubItems().isEmpty())
            text += "[" + notation(item.getSubItems()) + "]";
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// The expected notation with each "/sName" shortcut id replaced by its key
// sequence, or dropped where the layout carries no shortcuts or the table
// gives none.
QString withKeys(QString expected, bool withShortcuts)
{
    // The shortcut ids in the expected strings are keys of this enum, such as "sQuit".
    const QMetaEnum shortcuts = QMetaEnum::fromType<KeyboardShortcuts::Shortcut>();
    // Matches a slash, a lowercase s and word characters. The capture is the id without its slash.
    static const QRegularExpression id(QStringLiteral("/(s\\w+)"));
    QRegularExpressionMatch match;
    // Each pass matches from the start of the rewritten string and replaces the leftmost id still
    // there, until none is left.
    while ((match = id.match(expected)).hasMatch()) {
        const int value = shortcuts.keyToValue(match.captured(1).toLatin1().constData());
        const QKeySequence keys = KeyboardShortcuts::getShortcut(value);
        // Example: "c:EQuit/sQuit" becomes "c:EQuit/Ctrl+Q" with shortcuts and "c:EQuit" without.
        // An empty table entry also drops the suffix.
        const QString replacement
            = withShortcuts && !keys.isEmpty() ? "/" + keys.toString(QKeySequence::PortableText) : QString();
        expected.replace(match.capturedStart(), match.capturedLength(), replacement);
    }
    return expected;
}

// Builds the expected File menu. For ELoginWindow it has seven entries: application action 0, a
// separator, action 1 with the preferences key, a separator, sign in, cancel sign in, and quit.
// Other contexts add actions 17 and 19 and replace the sign-in pair by sign out, giving eight
// entries in the main window.
QString fileMenu(Context::Value c)
{
    QString s = "a:0 - ";
    if (c != Context::ELoginWindow)
        s += "a:17 a:19 ";
    s += "a:1/sPreferences - ";
    // Only the communications window and the contact card get Close; EContactCardAdd does not.
    if (c == Context::ECommsWindow || c == Context::EContactCard)
        s += "c:EClose/sCloseWindow ";
    // Sign in and cancel sign in have no shortcut id, so they never carry a key sequence.
    s += c == Context::ELoginWindow ? "c:ESignIn c:ECancelSignIn " : "c:ESignOut/sSignOut ";
    return s + "c:EQuit/sQuit";
}

// Four entries, the count loginLayout checks for the Edit menu.
const char* const editMenu = "c:ECut/sCut c:ECopy/sCopy c:EPaste/sPaste c:ESelectAll/sSelectAll";
// The trailing "s:ESelectedContactsActions" is a section naming another context's description by
// its id; its items are not spelled out here.
const char* const contactsMenu = "c:ENewContact/sNewContact c:ENewGroup/sNewGroup m:EGroups[g:EGroups] - "
                                 "c:ESearchContacts - g:EContactListStyle - s:ESelectedContactsActions";
// Menus written without brackets, such as m:EDefaultCallType, have no entries in the description.
// The flag check in descriptionOfEveryContext therefore treats them like ordinary items rather
// than like listed menus.
const char* const callsMenu
    = "c:EMuteMicrophone/sMute c:EVolumeUp/sVolumeUp c:EVolumeDown/sVolumeDown - g:ECallSettings - a:3 "
      "m:EDefaultCallType - m:ERetrieveParkedCall g:ECallPullAndPark - "
      "m:EExecutiveAssistant[t:ECallAs g:ECallAsExecutiveAssistant] - m:EVoiceMail[g:EVoiceMailCommsActions] - a:22";
const char* const conversationsMenu
    = "c:EOpenMyRoom/sMyRoom m:EInviteToMyRoom[c:ECopyMyRoomInvitation c:EEmailMyRoomInvitation a:20 - a:21] - "
      "t:EActiveCommunications g:ECurrentCommunications";
// Help: Help, and on this platform About as well (Linux programs keep About
// in their Help menu).
const char* const helpMenu = "a:16/sHelp - a:0";

// Builds the expected Window menu. Its two separators are always there, so the login window's menu
// is just "- -" and ECustom's is "- c:EShowMainWindow/sShowMainWindow -".
QString windowMenu(Context::Value c)
{
    QString s;
    // Only the main and communications windows get Always On Top.
    if (c == Context::EMainWindow || c == Context::ECommsWindow)
        s += "c:EAlwaysOnTop/sAlwaysOnTop ";
    s += "- ";
    // Show Main Window appears in every context except the login and main windows, ECustom
    // included.
    if (c != Context::ELoginWindow && c != Context::EMainWindow)
        s += "c:EShowMainWindow/sShowMainWindow ";
    s += "-";
    // The main window alone gets the long tail of presence, photo, history and dialpad entries.
    if (c == Context::EMainWindow)
        s += " c:EShowHidePresence m:EAvailability m:EProfilePhoto[c:EChangeProfilePhoto c:EClearProfilePhoto] - "
             "c:EOpenContacts/sContacts c:EOpenEnterpriseDirectory/sEnterpriseDirectory - "
             "m:EShowOrMarkCalls[c:EShowCalls/sHistoryCalls c:EMarkCallAsViewed] "
             "m:EShowOrMarkChats[c:EShowChats/sHistoryChats c:EMarkChatAsViewed] "
             "m:EShowOrMarkVoiceMails[c:EShowVoiceMails/sHistoryVoicemails c:EMarkVoiceMailAsViewed] "
             "c:EMarkAllMessagesAsViewed - c:EShowDialpad/sDialpad c:EShowWebLinks/sWebLinks - c:ETeamTelephony a:2";
    return s;
}

// Builds the expected Communication menu. Its w: entries are numbered communications-window
// actions, and the Transfer, Conference, Call Security and Call Recording submenus come with their
// entries.
QString communicationMenu(Context::Value c)
{
    QString s
        = "w:2 m:ETransferTo[c:ETransferToExecutive - g:ETransferToExecutive - g:ETransferToCommunications - w:4] "
          "m:EConferenceWith[g:EConferenceWithCommunications - w:6] w:7 m:ECallSecurity[g:ECallSecurityLevels] "
          "m:ECallRecording[w:9 w:10] c:EShowInCallDialpad - ";
    // The communications window leaves out Show Communications Window; every other context,
    // ECustom among them, keeps it.
    if (c != Context::ECommsWindow)
        s += "c:EShowCommsWindow ";
    return s
           + "c:EHideCommsWindow w:11 c:EShowAllChatHistory w:12 - c:ESendFile - s:ECommsActions "
             "m:ESharing[c:EStartShare c:EPauseShare c:EResumeShare c:EStopShare c:EStopParticipantShare - "
             "c:EShowAppWhenSharing c:EAllowParticipantShare] s:EProfile/sViewProfile - c:ELockAudioConference "
             "c:EUnlockAudioConference c:EDismissAllParticipants c:EMuteAllParticipants c:EUnmuteAllParticipants - "
             "t:EParticipants g:ECommsParticipants";
}

// EContactCard gets the communications section and the profile-editing entries before the edit
// section. EContactCardAdd gets only "s:EContactsEditActions c:EAddContact".
QString contactMenu(Context::Value c)
{
    QString s;
    if (c == Context::EContactCard)
        s += "s:EContactsCommsActions - c:EEditProfile c:ESaveProfile/sSaveProfile c:ECancelEdit c:EImportProfile ";
    return s + "s:EContactsEditActions c:EAddContact";
}

// Builds the expected Profile menu from numbered core actions. For ESelectedContactsActions it
// also ends with Delete Contacts, which shares the sDeleteContact id with v:20.
QString profileMenu(Context::Value c)
{
    QString s = "v:15/sViewProfile v:16 v:12 - v:13/sSetAsFavorite v:14 m:EAddToGroup m:ERemoveFromGroup - v:18 v:19 - "
                "v:17 v:20/sDeleteContact";
    if (c == Context::ESelectedContactsActions)
        s += " c:EDeleteContacts/sDeleteContact";
    return s;
}

// Wraps each pair of MenuId key and contents as "m:Key[contents]" and joins the results with
// spaces, in list order.
QString menus(const QList<QPair<const char*, QString>>& list)
{
    QStringList out;
    for (const auto& menu : list)
        out << QStringLiteral("m:%1[%2]").arg(QLatin1String(menu.first), menu.second);
    return out.join(QLatin1Char(' '));
}

const char* const contactsComms = "t:ESelectedContactName v:3/sChat v:4/sCall v:5/sDapiCall v:6/sVideoCall "
                                  "v:8/sJoinRoom v:11/sEmail";

// Returns a context's whole expected top level. ECustom and EInvalid have no description of their
// own and fall to the empty default.
QString expectedFor(Context::Value c)
{
    switch (c) {
    case Context::EMainWindow:
        return menus({{"EFileOrAppName", fileMenu(c)},
                      {"EEdit", editMenu},
                      {"EContacts", contactsMenu},
                      {"ECalls", callsMenu},
                      {"EConversations", conversationsMenu},
                      {"EWindow", windowMenu(c)},
                      {"EHelp", helpMenu}});
    // The communications window has Communication where the main window has Contacts and
    // Conversations.
    case Context::ECommsWindow:
        return menus({{"EFileOrAppName", fileMenu(c)},
                      {"EEdit", editMenu},
                      {"ECalls", callsMenu},
                      {"ECommunication", communicationMenu(c)},
                      {"EWindow", windowMenu(c)},
                      {"EHelp", helpMenu}});
    // Both contact-card contexts share this shape; only the helpers tell them apart.
    case Context::EContactCard:
    case Context::EContactCardAdd:
        return menus({{"EFileOrAppName", fileMenu(c)},
                      {"EEdit", editMenu},
                      {"EContact", contactMenu(c)},
                      {"EWindow", windowMenu(c)},
                      {"EHelp", helpMenu}});
    case Context::ELoginWindow:
        return menus(
            {{"EFileOrAppName", fileMenu(c)}, {"EEdit", editMenu}, {"EWindow", windowMenu(c)}, {"EHelp", helpMenu}});
    case Context::ESelectedContactsActions:
        // Selected contacts get the communications entries plus a Profile menu, while
        // EContactsCommsActions gets the entries alone.
        return QString::fromLatin1(contactsComms) + " m:EProfile[" + profileMenu(c) + "]";
    case Context::EContactsCommsActions: return QString::fromLatin1(contactsComms);
    case Context::EContactsEditActions:
        return "v:12 - v:13/sSetAsFavorite v:14 m:EAddToGroup m:ERemoveFromGroup - v:18 v:19 v:20/sDeleteContact";
    case Context::ECommsActions: return "v:3/sChat v:4/sCall v:5/sDapiCall v:6/sVideoCall";
    case Context::EVoiceMailCommsActions:
        return "c:EShowVoiceMails - v:4/sCallVoiceMail v:5/sDapiCallVoiceMail v:6/sVideoCallVoiceMail";
    case Context::EProfile: return "m:EProfile[" + profileMenu(c) + "]";
    default: return QString();
    }
}

} // namespace

// Every context's description, entry by entry, with and without shortcuts.
void TestMenuBar::descriptionOfEveryContext_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("withShortcuts");
    // Runs from EMainWindow to EProfile, that is 35 to 45, so ECustom and EInvalid are skipped.
    // Each context gives two rows, 22 in all.
    for (int c = Context::EMainWindow; c <= Context::EProfile; ++c) {
        const QByteArray name = enumToString(static_cast<Context::Value>(c)).toLatin1();
        QTest::addRow("%s", name.constData()) << c << true;
        QTest::addRow("%s without shortcuts", name.constData()) << c << false;
    }
}

void TestMenuBar::descriptionOfEveryContext()
{
    QFETCH(int, context);
    QFETCH(bool, withShortcuts);
    const auto c = static_cast<Context::Value>(context);
    // This constructor builds the whole description at once from the context and the shortcut
    // flag.
    const MenuBarLayout layout(c, withShortcuts);
    QCOMPARE(layout.getContext(), c);
    // Both sides pass through the same notation, so any change in entry order or count shows as a
    // string difference.
    QCOMPARE(notation(layout.getSubItems()), withKeys(expectedFor(c), withShortcuts));
    // Separators and the menus the context lists always carry the flag;
    // other items (the menus filled at run time too) the layout's.
    std::function<void(const QList<MenuBarLayoutItem>&, bool)> flags
        = [&](const QList<MenuBarLayoutItem>& items, bool top) {
              for (const MenuBarLayoutItem& item : items) {
                  // Only top-level menus with entries count as listed. An empty top-level menu,
                  // such as m:EAddToGroup in EContactsEditActions, follows the layout flag
                  // instead.
                  const bool listedMenu = top && item.getType() == ItemType::EMenu && !item.getSubItems().isEmpty();
                  const bool expected = item.getType() == ItemType::ESeparator || listedMenu || withShortcuts;
                  QCOMPARE(item.withShortcut(), expected);
                  // Nested levels pass false, so a filled menu inside another menu, such as
                  // EProfilePhoto, also follows the layout flag.
                  flags(item.getSubItems(), false);
              }
          };
    flags(layout.getSubItems(), true);
}

// The one-menu descriptions (the second constructor): context ECustom.
void TestMenuBar::descriptionOfOneMenu_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<bool>("withShortcuts");
    QTest::addColumn<QString>("expected");
    // Built with ECustom, this Communication menu keeps Show Communications Window.
    QTest::newRow("Communication without shortcuts")
        << int(MenuId::ECommunication) << false << "m:ECommunication[" + communicationMenu(Context::ECustom) + "]";
    // The participant menu nests a Profile menu; with ECustom that menu has no Delete Contacts
    // entry.
    QTest::newRow("participant") << int(MenuId::ECommsParticipant) << true
                                 << "m:ECommsParticipant[c:EMuteParticipant c:EUnmuteParticipant c:EPrivateChat "
                                    "c:EDismissParticipant c:EPromoteToModerator c:EDemoteFromModerator - m:EProfile["
                                        + profileMenu(Context::ECustom) + "]]";
    QTest::newRow("Window") << int(MenuId::EWindow) << true << "m:EWindow[" + windowMenu(Context::ECustom) + "]";
    QTest::newRow("Help") << int(MenuId::EHelp) << true << "m:EHelp[" + QString::fromLatin1(helpMenu) + "]";
}

void TestMenuBar::descriptionOfOneMenu()
{
    QFETCH(int, menu);
    QFETCH(bool, withShortcuts);
    QFETCH(QString, expected);
    // This constructor takes a MenuId, and the size check confirms that the one menu is the only
    // top-level item.
    const MenuBarLayout layout(static_cast<MenuId::Value>(menu), withShortcuts);
    QCOMPARE(layout.getContext(), Context::ECustom);
    QCOMPARE(layout.getSubItems().size(), 1);
    QCOMPARE(notation(layout.getSubItems()), withKeys(expected, withShortcuts));
}

void TestMenuBar::loginLayout()
{
    const MenuBarLayout layout(Context::ELoginWindow, true);
    const QList<MenuBarLayoutItem>& menus = layout.getSubItems();
    // The four menus match expectedFor(ELoginWindow): File, Edit, Window, Help.
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus.at(0).getId(), int(MenuId::EFileOrAppName));
    QCOMPARE(menus.at(1).getId(), int(MenuId::EEdit));
    QCOMPARE(menus.at(2).getId(), int(MenuId::EWindow));
    QCOMPARE(menus.at(3).getId(), int(MenuId::EHelp));

    const QList<MenuBarLayoutItem>& file = menus.at(0).getSubItems();
    // Seven File entries, as fileMenu(ELoginWindow) lists them.
    QCOMPARE(file.size(), 7);
    QCOMPARE(file.at(0).getType(), ItemType::EProviderAction);
    QCOMPARE(file.at(0).getId(), 0);
    QCOMPARE(file.at(1).getType(), ItemType::ESeparator);
    QCOMPARE(file.at(1).getId(), MenuBarLayoutItem::SeparatorId);
    QCOMPARE(file.at(2).getId(), 1);
    // The expected key comes from the same table that withKeys reads.
    QCOMPARE(file.at(2).getKeySequence(), KeyboardShortcuts::getShortcut(KeyboardShortcuts::sPreferences));
    QCOMPARE(file.at(3).getType(), ItemType::ESeparator);
    QCOMPARE(file.at(4).getType(), ItemType::EMenuBarAction);
    QCOMPARE(file.at(4).getId(), int(ActionId::ESignIn));
    QVERIFY(file.at(4).getKeySequence().isEmpty());
    QCOMPARE(file.at(5).getId(), int(ActionId::ECancelSignIn));
    QCOMPARE(file.at(6).getId(), int(ActionId::EQuit));
    // Quit's key is compared with a literal sequence rather than the table, which pins down its
    // actual value.
    QCOMPARE(file.at(6).getKeySequence(), QKeySequence(Qt::CTRL + Qt::Key_Q));

    QCOMPARE(menus.at(1).getSubItems().size(), 4);
    const QList<MenuBarLayoutItem>& window = menus.at(2).getSubItems();
    // The login Window menu holds only its two fixed separators.
    QCOMPARE(window.size(), 2);
    QCOMPARE(window.at(0).getType(), ItemType::ESeparator);
    QCOMPARE(window.at(1).getType(), ItemType::ESeparator);
    // Help, then About.
    QCOMPARE(menus.at(3).getSubItems().size(), 3);
    QCOMPARE(menus.at(3).getSubItems().at(0).getId(), 16);
    QCOMPARE(menus.at(3).getSubItems().at(1).getType(), ItemType::ESeparator);
    QCOMPARE(menus.at(3).getSubItems().at(2).getId(), 0);
}

void TestMenuBar::loginLayoutWithoutShortcuts()
{
    const MenuBarLayout layout(Context::ELoginWindow, false);
    // Index 6 of the File menu is Quit, the last of its seven entries.
    const MenuBarLayoutItem quit = layout.getSubItems().at(0).getSubItems().at(6);
    QCOMPARE(quit.getId(), int(ActionId::EQuit));
    // Without shortcuts Quit loses both the flag and its key sequence.
    QVERIFY(!quit.withShortcut());
    QVERIFY(quit.getKeySequence().isEmpty());
    // Top-level menus and separators keep the flag.
    QVERIFY(layout.getSubItems().at(0).withShortcut());
    QVERIFY(layout.getSubItems().at(0).getSubItems().at(1).withShortcut());
}

void TestMenuBar::mainWindowFileMenu()
{
    const MenuBarLayout layout(Context::EMainWindow, true);
    // Seven top-level menus, as expectedFor(EMainWindow) lists them.
    QCOMPARE(layout.getSubItems().size(), 7);
    const QList<MenuBarLayoutItem>& file = layout.getSubItems().at(0).getSubItems();
    QCOMPARE(file.size(), 8);
    // Index 6 is Sign Out: actions 17 and 19 push it two places past where Sign In sits in the
    // login menu.
    QCOMPARE(file.at(6).getId(), int(ActionId::ESignOut));
    // countItems searches the whole tree by type and id. The main window has Sign Out instead of
    // Sign In, so it finds none.
    QCOMPARE(layout.countItems(ItemType::EMenuBarAction, ActionId::ESignIn), 0);
    // The EProfile context's single Profile menu counts once, and EContactsCommsActions has no
    // Profile menu at all.
    QCOMPARE(MenuBarLayout(Context::EProfile, true).countItems(ItemType::EMenu, MenuId::EProfile), 1);
    QCOMPARE(MenuBarLayout(Context::EContactsCommsActions, true).countItems(ItemType::EMenu, MenuId::EProfile), 0);
}

void TestMenuBar::invalidContextIsEmpty()
{
    // LogCapture collects log records until stop(). Stopping right after the constructor limits
    // the count to what construction logged.
    TestSupport::LogCapture log;
    const MenuBarLayout layout(Context::ECustom, true);
    log.stop();
    QVERIFY(layout.getSubItems().isEmpty());
    // ECustom has no description of its own, so the constructor builds nothing and logs exactly
    // one error, "false failed".
    QCOMPARE(log.count([](const Record& r) {
        return r.level == ApacheLogger::EError && r.message == QLatin1String("false failed");
    }),
             1);
}

void TestMenuBar::actionItemsFlatten()
{
    // The items are appended by hand to an ECustom layout, which starts empty.
    MenuBarLayout layout(Context::ECustom, true);
    layout.appendItem(MenuBarLayoutItem(ItemType::EText, TextId::ESelectedContactName, true));
    layout.appendItem(MenuBarLayoutItem(ItemType::EMenu, MenuId::EAddToGroup, true));
    MenuBarLayoutItem photo(ItemType::EMenu, MenuId::EProfilePhoto, true);
    photo.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EChangeProfilePhoto, true));
    photo.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EClearProfilePhoto, true));
    layout.appendItem(photo);
    layout.appendItem(MenuBarLayoutItem(ItemType::ESeparator, MenuBarLayoutItem::SeparatorId, true));

    // With true the result has three items. The empty AddToGroup menu comes first, and the first
    // Profile Photo action follows in place of its filled menu.
    const QList<MenuBarLayoutItem> keep = layout.getActionItems(true);
    QCOMPARE(keep.size(), 3);
    QCOMPARE(keep.at(0).getId(), int(MenuId::EAddToGroup));
    QCOMPARE(keep.at(1).getId(), int(ActionId::EChangeProfilePhoto));
    // With false the result also has three items, but the text item now comes first.
    const QList<MenuBarLayoutItem> drop = layout.getActionItems(false);
    QCOMPARE(drop.size(), 3);
    QCOMPARE(drop.at(0).getType(), ItemType::EText);
}

void TestMenuBar::focusMovesBetweenFields()
{
    TextFieldActionsHandler handler(nullptr);
    QQuickItem a;
    QQuickItem b;
    QSignalSpy focus(&handler, &TextFieldActionsHandler::focusChanged);
    QSignalSpy selectAll(&handler, &TextFieldActionsHandler::selectAllEnabled);

    // setEnabled(true, field) makes that field the current context; checkContext answers whether a
    // given item is the current one.
    handler.setEnabled(true, &a);
    QVERIFY(handler.checkContext(&a));
    handler.setEnabled(true, &b);
    QVERIFY(handler.checkContext(&b));
    // Each switch to a new field emits focusChanged once.
    QCOMPARE(focus.count(), 2);
    // A leaves after B came: nothing happens.
    handler.setEnabled(false, &a);
    QVERIFY(handler.checkContext(&b));
    QCOMPARE(focus.count(), 2);
    // The last Select All state is still true, since B kept the focus.
    QCOMPARE(selectAll.last().at(0).toBool(), true);
    // When the current field leaves, the context is cleared and Select All is switched off.
    handler.setEnabled(false, &b);
    QVERIFY(!handler.checkContext(&b));
    QCOMPARE(selectAll.last().at(0).toBool(), false);
    // A null item never matches, even when no context is set.
    QVERIFY(!handler.checkContext(nullptr));
}

void TestMenuBar::readOnlyField()
{
    // A non-empty clipboard makes paste possible, so only readOnly can block it.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    field.setProperty("readOnly", true);
    handler.setEnabled(true, &field);
    handler.setSelectedText(QStringLiteral("abc"));
    // Copy needs only a selection, so a read-only field still allows it.
    QVERIFY(handler.canCopy());
    QVERIFY(!handler.canCut());
    QVERIFY(!handler.canPaste());
    // The handler picks up the changed property without another setEnabled call, so cut and paste
    // come back at once.
    field.setProperty("readOnly", false);
    QVERIFY(handler.canCut());
    QVERIFY(handler.canPaste());
}

void TestMenuBar::contextMenuActions_data()
{
    // Each row sets the clipboard and the selection, says whether the field holds a password, and
    // lists the expected action texts. An empty string marks the separator.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("cutCopyEnabled");

    // With an empty clipboard and no selection, only the separator and Select All remain.
    QTest::newRow("nothing") << QString() << QString() << false << QStringList{QString(), "Select All"} << false;
    QTest::newRow("selection") << QString() << "abc" << false << QStringList{"Cut", "Copy", QString(), "Select All"}
                               << true;
    // A password field still lists Cut and Copy but disables both. Paste stays, since the
    // clipboard holds "x".
    QTest::newRow("password") << "x"
                              << "abc" << true << QStringList{"Cut", "Copy", "Paste", QString(), "Select All"} << false;
    // With nothing selected there is no Cut or Copy, only Paste, because the clipboard has text.
    QTest::newRow("clipboard") << "x" << QString() << false << QStringList{"Paste", QString(), "Select All"} << false;
}

void TestMenuBar::contextMenuActions()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, selection);
    QFETCH(bool, password);
    QFETCH(QStringList, texts);
    QFETCH(bool, cutCopyEnabled);

    // The clipboard is set before the actions are made, so the set of actions reflects it. Rows
    // with no clipboard text set an empty one.
    QApplication::clipboard()->setText(clipboard);
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    handler.setEnabled(true, &field);
    handler.setSelectedText(selection);

    QObject owner;
    // Every action is parented to owner, which deletes them all when it goes out of scope.
    const QList<QAction*> actions = handler.createContextMenuActions(&owner, password);
    QStringList got;
    for (QAction* a : actions) {
        got << a->text();
        QCOMPARE(a->parent(), &owner);
        // Only Cut and Copy carry the enabled expectation; no other entry is checked for it.
        if (a->text() == "Cut" || a->text() == "Copy")
            QCOMPARE(a->isEnabled(), cutCopyEnabled);
    }
    QCOMPARE(got, texts);
    // The separator's position comes from the empty entry in texts.
    QVERIFY(actions.at(texts.indexOf(QString()))->isSeparator());

    QSignalSpy selectAll(&handler, &TextFieldActionsHandler::selectAll);
    // Select All is the last action in every row, and triggering it emits selectAll once.
    actions.last()->trigger();
    QCOMPARE(selectAll.count(), 1);
}

void TestMenuBar::selectedTextWrittenOnce()
{
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    handler.setEnabled(true, &field);
    QSignalSpy changed(&handler, &TextFieldActionsHandler::selectedTextChanged);
    QSignalSpy copy(&handler, &TextFieldActionsHandler::copyEnabled);
    handler.setSelectedText(QStringLiteral("abc"));
    // Setting the same text a second time emits neither selectedTextChanged nor copyEnabled again.
    handler.setSelectedText(QStringLiteral("abc"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(copy.count(), 1);
    // copyEnabled carries true because the selection is not empty.
    QCOMPARE(copy.first().at(0).toBool(), true);
    // A new context clears the selection.
    QQuickItem other;
    handler.setEnabled(true, &other);
    QCOMPARE(handler.selectedText(), QString());
}

void TestMenuBar::nullContextClearsSilently()
{
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    handler.setEnabled(true, &field);
    QSignalSpy focus(&handler, &TextFieldActionsHandler::focusChanged);
    // A null context drops the field without emitting focusChanged, unlike a switch between two
    // real fields.
    handler.setEnabled(true, nullptr);
    QVERIFY(!handler.checkContext(&field));
    // With no context, Select All is off.
    QVERIFY(!handler.canSelectAll());
    QCOMPARE(focus.count(), 0);
}

void TestMenuBar::requireAllVotes()
{
    QAction action(nullptr);
    // With the all-must-agree rule and no votes yet, the action starts enabled.
    AggregationEnabler enabler(&action, true);
    QVERIFY(action.isEnabled());
    QObject a;
    QObject b;
    enabler.setEnabled(true, &a);
    // One objection is enough to disable the action.
    enabler.setEnabled(false, &b);
    QVERIFY(!action.isEnabled());
    // Once B changes its vote everyone agrees, and the action is enabled again.
    enabler.setEnabled(true, &b);
    QVERIFY(action.isEnabled());
}

void TestMenuBar::anyVoteForMenus()
{
    QObject target;
    // A plain QObject serves as the target here, so the state is read from the enabler itself.
    AggregationEnabler enabler(&target, false);
    QObject a;
    QObject b;
    // With A as the only voter, and voting against, nobody is in favour.
    enabler.setEnabled(false, &a);
    QVERIFY(!enabler.isEnabled());
    enabler.setEnabled(true, &b);
    QVERIFY(enabler.isEnabled());
    // Visibility needs everyone, whatever the flag.
    enabler.setVisible(true, &a);
    enabler.setVisible(false, &b);
    QVERIFY(!enabler.isVisible());
}

void TestMenuBar::destroyedVoterStopsCounting()
{
    QObject target;
    AggregationEnabler enabler(&target, true);
    QObject a;
    // Each change of state emits both signals: enabled carries the new state and disabled its
    // negation.
    QSignalSpy enabled(&enabler, &AggregationEnabler::enabled);
    QSignalSpy disabled(&enabler, &AggregationEnabler::disabled);
    {
        QObject b;
        // A's vote in favour changes nothing, since the state already starts enabled.
        enabler.setEnabled(true, &a);
        enabler.setEnabled(false, &b);
        QVERIFY(!enabler.isEnabled());
        // The same vote again changes nothing.
        enabler.setEnabled(false, &b);
        QCOMPARE(disabled.count(), 1);
    }
    // Destroying B withdraws its vote, so with only A in favour the target is enabled again.
    QVERIFY(enabler.isEnabled());
    // There are two changes in all: enabled(false) with disabled(true) when B objected, then
    // enabled(true) with disabled(false) when B went.
    QCOMPARE(enabled.count(), 2);
    QCOMPARE(enabled.last().at(0).toBool(), true);
    QCOMPARE(disabled.last().at(0).toBool(), false);
}

void TestMenuBar::voterForQml()
{
    QAction action(nullptr);
    AggregationEnabler* enabler = new AggregationEnabler(&action, true);
    // Each AggregationVoter is made with the enabler as its parent and votes through its enabled
    // and visible properties.
    AggregationVoter* first = new AggregationVoter(enabler);
    AggregationVoter* second = new AggregationVoter(enabler);
    QCOMPARE(first->parent(), enabler);
    // setProperty returns true because enabled is a declared property, not a dynamic one.
    QVERIFY(first->setProperty("enabled", false));
    QVERIFY(!action.isEnabled());
    second->setProperty("enabled", false);
    first->setProperty("enabled", true);
    // First agrees again, but second still objects, so the action stays disabled.
    QVERIFY(!action.isEnabled());
    second->setProperty("enabled", true);
    QVERIFY(action.isEnabled());
    second->setProperty("visible", false);
    QVERIFY(!action.isVisible());
    // Deleting the voter that hid the action withdraws its visibility vote, so the action shows
    // again.
    delete second;
    QVERIFY(action.isVisible());
}

void TestMenuBar::chainedEnablers()
{
    QObject t1;
    QObject t2;
    AggregationEnabler e1(&t1, true);
    AggregationEnabler e2(&t2, true);
    // After this, e2 follows e1's result: it starts enabled and becomes disabled when e1 does.
    e1.aggregate(&e2);
    QVERIFY(e2.isEnabled());
    QObject voter;
    e1.setEnabled(false, &voter);
    QVERIFY(!e2.isEnabled());
    // Into itself: refused and logged.
    TestSupport::LogCapture log;
    // Aggregating an enabler into itself is refused, and the refusal logs one message starting
    // "this != ae && ae failed".
    e1.aggregate(&e1);
    log.stop();
    QCOMPARE(log.count([](const Record& r) { return r.message.startsWith(QLatin1String("this != ae && ae failed")); }),
             1);
}

namespace {

// Marks every text it translates.
class MarkingTranslator : public QTranslator
{
public:
    // Overriding isEmpty keeps the translator from counting as empty even though it loads no file.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        // Every source text gets a "~" prefix, so "&File" becomes "~&File" and each title shows
        // whether it went through translation.
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

// Collects the titles of the submenus under menu, skipping plain actions.
QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions())
        if (action->menu())
            out << action->menu()->title();
    return out;
}

} // namespace

// Qt hands the language change to widgets only; a store made for a plain
// object (or for none) hears of it all the same, and one inside a widget
// through that widget.
// Votes in order ("A-" voter A votes disabled, "B+" voter B enabled, "~A"
// voter A is destroyed) and the enabled state after each, for actions (all
// voters must agree) and menus (one voter is enough).
void TestMenuBar::aggregatedVotes_data()
{
    // Each row gives the rule, the votes in order, and one state character per vote.
    QTest::addColumn<bool>("requireAll");
    QTest::addColumn<QStringList>("votes");
    QTest::addColumn<QString>("states");

    // Under the all rule even the last objector must change its vote before the action is enabled,
    // so the row reads "----+".
    QTest::newRow("all: false twice, true once stays disabled")
        << true << QStringList{"A-", "B-", "C+", "A+", "B+"} << "----+";
    QTest::newRow("all: the same vote twice changes nothing") << true << QStringList{"A-", "A-", "B+"} << "---";
    QTest::newRow("all: enabled once every voter agrees") << true << QStringList{"A-", "B+", "A+"} << "--+";
    // B objects and then goes. A alone is left, and in favour, so the states read "+-+".
    QTest::newRow("all: the objecting voter goes") << true << QStringList{"A+", "B-", "~B"} << "+-+";
    QTest::newRow("any: one is enough") << false << QStringList{"A-", "B+", "A+", "B-"} << "-+++";
    // With one voter enough, removing B, the only voter in favour, disables the action again:
    // "-+-".
    QTest::newRow("any: the agreeing voter goes") << false << QStringList{"A-", "B+", "~B"} << "-+-";
    // An any-rule enabler with no voters left is enabled, as it was before any vote.
    QTest::newRow("any: the last voter goes") << false << QStringList{"A-", "~A"} << "-+";
}

void TestMenuBar::aggregatedVotes()
{
    QFETCH(bool, requireAll);
    QFETCH(QStringList, votes);
    QFETCH(QString, states);
    QAction action(QStringLiteral("entry"), nullptr);
    // Both rules drive the same QAction, whose enabled state is read after every step.
    auto* enabler = new AggregationEnabler(&action, requireAll);
    QSignalSpy enabledSpy(enabler, &AggregationEnabler::enabled);
    QSignalSpy disabledSpy(enabler, &AggregationEnabler::disabled);
    // Voters are keyed by their letter and created on first use, with the test object as their
    // parent.
    QHash<QChar, QObject*> voters;
    QString seen;
    // The action starts enabled, so the first transition is measured from true.
    bool last = true;
    int changes = 0;
    for (const QString& vote : votes) {
        if (vote.startsWith(QLatin1Char('~'))) {
            // take removes the voter from the hash before deleting it, so qDeleteAll later cannot
            // reach it a second time.
            delete voters.take(vote.at(1));
        } else {
            QObject*& voter = voters[vote.at(0)];
            if (!voter)
                voter = new QObject(this);
            enabler->setEnabled(vote.at(1) == QLatin1Char('+'), voter);
        }
        seen += action.isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
        // Counts real transitions only; "+-+" has two.
        changes += action.isEnabled() != last ? 1 : 0;
        last = action.isEnabled();
    }
    // The signal counts are read before qDeleteAll, because deleting the remaining voters can
    // change the state and emit more signals.
    const int emitted = enabledSpy.count();
    const int emittedDisabled = disabledSpy.count();
    qDeleteAll(voters);
    // The state after each step, and one signal of each kind per change only.
    QCOMPARE(seen, states);
    QCOMPARE(emitted, changes);
    // Each signal fires once per change and never on a repeated vote.
    QCOMPARE(emittedDisabled, changes);
}

void TestMenuBar::countItemsDoesNotLookIntoAMatchingMenu()
{
    TestSupport::LogCapture log; // the custom context has no description of its own
    MenuBarLayout layout(Context::ECustom, true);
    log.stop();
    // The Window menu holds a Profile menu, which holds another Profile menu with Edit Profile
    // inside.
    MenuBarLayoutItem outer(ItemType::EMenu, MenuId::EProfile, true);
    MenuBarLayoutItem inner(ItemType::EMenu, MenuId::EProfile, true);
    inner.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EEditProfile, true));
    outer.appendSubItem(inner);
    MenuBarLayoutItem window(ItemType::EMenu, MenuId::EWindow, true);
    window.appendSubItem(outer);
    layout.appendItem(window);
    // Counting stops at a matching menu: the outer Profile menu counts once, and the inner one is
    // not counted.
    QCOMPARE(layout.countItems(ItemType::EMenu, MenuId::EProfile), 1);
    // Searches for other items still go down through both Profile menus and find Edit Profile.
    QCOMPARE(layout.countItems(ItemType::EMenuBarAction, ActionId::EEditProfile), 1);
    QCOMPARE(layout.countItems(ItemType::EMenu, MenuId::EWindow), 1);
}

void TestMenuBar::storeWithoutWidgetParentFollowsTheLanguage_data()
{
    QTest::addColumn<bool>("widgetParent");
    // One row per kind of parent: a plain QObject and a widget.
    QTest::newRow("plain object") << false;
    QTest::newRow("widget") << true;
}

void TestMenuBar::storeWithoutWidgetParentFollowsTheLanguage()
{
    QFETCH(bool, widgetParent);
    QObject plain;
    QWidget widget;
    // The handler's parent is either the plain object or the widget, as the row says.
    QObject* parent = widgetParent ? static_cast<QObject*>(&widget) : &plain;
    // Built from the login layout, so the menu bar gets File, Edit, Window and Help.
    auto* handler = new MenuBarHandler(MenuBarLayout(Context::ELoginWindow, true), nullptr, nullptr, parent);
    QMenu menu;
    // createActions adds the submenus to the given QMenu; their titles carry the & mnemonic
    // marker.
    handler->createActions(&menu);
    QCOMPARE(titles(menu), (QStringList{"&File", "&Edit", "&Window", "&Help"}));

    MarkingTranslator translator;
    // Installing a translator triggers a language change. QTRY_COMPARE keeps processing events
    // until the titles show the "~" mark or a timeout passes.
    QCoreApplication::installTranslator(&translator);
    QTRY_COMPARE(titles(menu), (QStringList{"~&File", "~&Edit", "~&Window", "~&Help"}));
    // Removing the translator triggers another language change, and the titles return to the
    // untranslated text.
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(titles(menu), (QStringList{"&File", "&Edit", "&Window", "&Help"}));
    delete handler;
}

// QTEST_MAIN creates the application object that the clipboard, widgets and menus here need, then
// runs every slot.
QTEST_MAIN(TestMenuBar)
#include "tst_menu_bar.moc"
