// The menu layout filter: every rule of the server configuration, read by
// the configuration's one rule for flags, with hostile values and without a
// configuration at all.

#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Actions/Helper.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "demo_credentials.h"
#include "fake_back_end.h"
#include "log_capture.h"

using namespace Utils;
using namespace Utils::MenuBar;
using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;

namespace {

// A configuration from "85, 129=text, 23=automatic": a bare number is "true".
std::unique_ptr<Vyx::Configuration::Config> configOf(const QString& values)
{
    // The XML is built by hand, one value element per comma-separated entry; for example "85,
    // 129=text" becomes a value 85 holding "true" and a value 129 holding "text".
    QByteArray xml = "<configuration name=\"Test\">";
    // SkipEmptyParts drops empty entries, so an empty string or stray commas add no value
    // elements. configOf(QString()) therefore yields a configuration with no values at all, which
    // is still expected to be valid.
    for (const QString& part : values.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        // Only the first '=' splits id from value. In "128=" the '=' is found and mid() returns an
        // empty text, so the value is present but empty, which is not the same as leaving it out.
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString id = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QStringLiteral("true") : entry.mid(eq + 1);
        // The value goes through toHtmlEscaped, so markup such as "<b>" reaches the configuration
        // as plain text rather than as child elements.
        xml += "<value id=\"" + id.toUtf8() + "\">" + value.toHtmlEscaped().toUtf8() + "</value>";
    }
    xml += "</configuration>";
    // Q_ASSERT only checks in debug builds; the unique_ptr hands ownership to the caller. Tests
    // pass config.get() and keep the returned object alive while the filter is used.
    auto config = std::make_unique<Vyx::Configuration::Config>(xml, QString());
    Q_ASSERT(config->isValid());
    return config;
}

// The ids of a list of items, menus as "id[sub ids]".
QString describe(const QList<MenuBarLayoutItem>& items)
{
    // Walks the items recursively into one line. A separator prints as "-" whatever its id; a menu
    // prints its sub ids in brackets, e.g. "3[- 12]". An emptied menu prints only its id, so "3"
    // alone can mean either an empty menu or an action with id 3.
    QStringList out;
    for (const MenuBarLayoutItem& item : items) {
        QString text = item.getType() == ItemType::ESeparator ? QStringLiteral("-") : QString::number(item.getId());
        if (item.getType() == ItemType::EMenu && !item.getSubItems().isEmpty())
            text += QLatin1Char('[') + describe(item.getSubItems()) + QLatin1Char(']');
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// Depth-first search that only descends into items of type EMenu and returns the first menu with
// the id. The pointer points into the given list, so it is only valid while that list is
// unchanged.
const MenuBarLayoutItem* findMenu(const QList<MenuBarLayoutItem>& items, int menuId)
{
    for (const MenuBarLayoutItem& item : items) {
        if (item.getType() != ItemType::EMenu)
            continue;
        if (item.getId() == menuId)
            return &item;
        if (const MenuBarLayoutItem* found = findMenu(item.getSubItems(), menuId))
            return found;
    }
    return nullptr;
}

// Predicate for LogCapture::count: it matches error-level records whose message is exactly "config
// failed".
bool configFailedLine(const Record& r)
{
    return r.level == ApacheLogger::EError && r.message == QLatin1String("config failed");
}

} // namespace

// Each slot with a _data partner is data-driven: QtTest calls the slot once per row added in the
// _data function, and QFETCH reads that row's columns.
class TestMenuBarLayoutFilter : public QObject
{
    Q_OBJECT

private slots:
    void actionRules_data();
    void actionRules();
    void menuRules_data();
    void menuRules();
    void otherItemRules_data();
    void otherItemRules();
    void flagTextsFollowTheOneRule_data();
    void flagTextsFollowTheOneRule();
    void voiceMailNumber_data();
    void voiceMailNumber();
    void importProfile_data();
    void importProfile();
    void withoutConfiguration_data();
    void withoutConfiguration();
    void allFalseMainWindow();
    void emptiedMenuIsKept();
    void showAppWhenSharingNeverSurvives();
    void invalidItemTypeStaysAndIsLogged_data();
    void invalidItemTypeStaysAndIsLogged();
    void builtLayoutKeepsItsCut();
    void helperForGroups_data();
    void helperForGroups();
    void areasTheSessionLacksAreCut_data();
    void areasTheSessionLacksAreCut();
};

// Every command rule, with the values that keep it and one short of them.
void TestMenuBarLayoutFilter::actionRules_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("kept");

    // keeps is a configuration under which the command must stay, removes one under which it must
    // go. Both are configOf strings, and an empty removes string means an empty configuration.
    struct Rule
    {
        ActionId::Value id;
        const char* keeps;
        const char* removes;
    };
    // One command may have several rows, so each row's pair checks one way the rule can be met or
    // missed. For example, EMarkAllMessagesAsViewed stays with "85,129" but goes with "85" alone.
    const Rule rules[] = {
        {ActionId::EMuteMicrophone, "85", "398,129"},
        {ActionId::EVolumeUp, "85", ""},
        {ActionId::EVolumeDown, "85", "100"},
        {ActionId::EShowHidePresence, "6", "85"},
        {ActionId::EChangeProfilePhoto, "6", ""},
        {ActionId::EClearProfilePhoto, "6", ""},
        {ActionId::EOpenMyRoom, "62", "6"},
        {ActionId::ECopyMyRoomInvitation, "62", ""},
        {ActionId::EEmailMyRoomInvitation, "62", ""},
        {ActionId::EOpenEnterpriseDirectory, "157", "159"},
        // Contacts, with another view to come back from.
        {ActionId::EOpenContacts, "157", "6,159"},
        {ActionId::EOpenContacts, "62", ""},
        {ActionId::EOpenContacts, "398", "6"},
        {ActionId::EOpenContacts, "421", ""},
        {ActionId::EOpenContacts, "126", ""},
        {ActionId::EMarkAllMessagesAsViewed, "85,129", "85"},
        {ActionId::EMarkAllMessagesAsViewed, "85,126", "129"},
        {ActionId::EMarkAllMessagesAsViewed, "129,126", "126"},
        {ActionId::EShowDialpad, "398", "100"},
        {ActionId::EShowInCallDialpad, "85", ""},
        {ActionId::EShowWebLinks, "421", "420"},
        {ActionId::ETeamTelephony, "159", "157"},
        {ActionId::EShowVoiceMails, "126", "128=*86"},
        {ActionId::EShowCommsWindow, "129", "100"},
        {ActionId::EHideCommsWindow, "398", ""},
        {ActionId::EHideCommsWindow, "85", ""},
        {ActionId::EShowAllChatHistory, "129", "85"},
        {ActionId::EPrivateChat, "129", ""},
        {ActionId::EPromoteToModerator, "129", "70"},
        {ActionId::EDemoteFromModerator, "129", ""},
        {ActionId::ELockAudioConference, "70", "129"},
        {ActionId::EUnlockAudioConference, "70", ""},
        {ActionId::EMuteAllParticipants, "70", ""},
        {ActionId::EUnmuteAllParticipants, "70", ""},
        {ActionId::EMuteParticipant, "70", ""},
        {ActionId::EUnmuteParticipant, "70", "398"},
        {ActionId::EDismissParticipant, "129", "398"},
        {ActionId::EDismissParticipant, "398,70", "70"},
        {ActionId::EDismissAllParticipants, "129,398=false,70=false", "85,70"},
        {ActionId::ESendFile, "172", "129"},
        {ActionId::EStartShare, "305", "306"},
        {ActionId::EPauseShare, "305", ""},
        {ActionId::EResumeShare, "305", ""},
        {ActionId::EStopShare, "305", ""},
        {ActionId::EStopParticipantShare, "306,311", "306"},
        {ActionId::EAllowParticipantShare, "306,311", "311"},
        {ActionId::ETransferToExecutive, "437", "436"},
    };
    // Each rule adds two rows: one expecting the command kept, one expecting it removed. The row
    // name includes the values, so a failure shows which configuration broke.
    for (const Rule& rule : rules) {
        // The QByteArray is kept in a local so its constData stays valid while addRow formats the
        // name.
        const QByteArray name = enumToString(rule.id).toLatin1();
        QTest::addRow("%s keeps with %s", name.constData(), rule.keeps) << int(rule.id) << rule.keeps << true;
        QTest::addRow("%s removed with {%s}", name.constData(), rule.removes) << int(rule.id) << rule.removes << false;
    }
    // The commands that depend on nothing stay with an empty configuration.
    const ActionId::Value always[] = {
        ActionId::EQuit,
        ActionId::ESignOut,
        ActionId::ESignIn,
        ActionId::ECancelSignIn,
        ActionId::ECut,
        ActionId::ECopy,
        ActionId::EPaste,
        ActionId::ESelectAll,
        ActionId::EDeleteContacts,
        ActionId::EMinimize,
        ActionId::EZoom,
        ActionId::EClose,
        ActionId::EAlwaysOnTop,
        ActionId::EShowMainWindow,
        ActionId::EShowCalls,
        ActionId::EMarkCallAsViewed,
        ActionId::EShowChats,
        ActionId::EMarkChatAsViewed,
        ActionId::EMarkVoiceMailAsViewed,
        ActionId::ENewContact,
        ActionId::ENewGroup,
        ActionId::ESearchContacts,
        ActionId::EEditProfile,
        ActionId::ESaveProfile,
        ActionId::ECancelEdit,
        ActionId::EAddContact,
    };
    // These rows pass QString(), i.e. a configuration with no values, and expect the command kept.
    for (ActionId::Value id : always)
        QTest::addRow("%s always", enumToString(id).toLatin1().constData()) << int(id) << QString() << true;
    // Ids outside the enum, including negative ones, are expected to stay rather than be removed.
    QTest::newRow("a value outside the run") << 999 << QString() << true;
    QTest::newRow("a negative value") << -5 << QString() << true;
}

void TestMenuBarLayoutFilter::actionRules()
{
    QFETCH(int, action);
    QFETCH(QString, values);
    QFETCH(bool, kept);
    // config is declared before filter, so it is destroyed after it and outlives every use the
    // filter makes of the pointer.
    const auto config = configOf(values);
    const MenuBarLayoutFilter filter(config.get());
    // Both the direct query and the generic isEnabled on an item of type EMenuBarAction must agree
    // with the row.
    QCOMPARE(filter.isActionEnabled(action), kept);
    QCOMPARE(filter.isEnabled(MenuBarLayoutItem(ItemType::EMenuBarAction, action, false)), kept);
}

void TestMenuBarLayoutFilter::menuRules_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("kept");

    struct Rule
    {
        MenuId::Value id;
        const char* keeps;
        const char* removes;
    };
    // EDefaultCallType's rows show that value 5 alone with one of 85, 100 or 398 removes the menu.
    // Without 5, even all three of them remove it.
    const Rule rules[] = {
        {MenuId::ECalls, "85", "129"},
        {MenuId::ECalls, "398", "100"},
        {MenuId::ECalls, "199", ""},
        {MenuId::EConversations, "129", "199"},
        {MenuId::EConversations, "85", ""},
        {MenuId::EConversations, "398", ""},
        {MenuId::EExecutiveAssistant, "437", "85"},
        {MenuId::EVoiceMail, "126", "129"},
        {MenuId::EVoiceMail, "128=sip:voicemail@demo.tavo", "128="},
        {MenuId::ESharing, "305", "306"},
        {MenuId::ETransferTo, "74", "75"},
        {MenuId::EConferenceWith, "85", "129"},
        {MenuId::EConferenceWith, "398", "100"},
        {MenuId::EShowOrMarkCalls, "212", "85"},
        {MenuId::EShowOrMarkChats, "129", "85"},
        {MenuId::EShowOrMarkVoiceMails, "126", "128=*86"},
        {MenuId::ECallSecurity, "78", "77"},
        {MenuId::ECallRecording, "77", "78"},
        {MenuId::EInviteToMyRoom, "62", ""},
        {MenuId::EProfilePhoto, "6", "85"},
        {MenuId::EAvailability, "6", ""},
        {MenuId::EDefaultCallType, "5,85,100", "85,100,398"},
        {MenuId::EDefaultCallType, "5,85,398", "5,85"},
        {MenuId::EDefaultCallType, "5,100,398", "5,398"},
    };
    // As for commands, each menu rule gives one kept row and one removed row.
    for (const Rule& rule : rules) {
        const QByteArray name = enumToString(rule.id).toLatin1();
        QTest::addRow("%s keeps with %s", name.constData(), rule.keeps) << int(rule.id) << rule.keeps << true;
        QTest::addRow("%s removed with {%s}", name.constData(), rule.removes) << int(rule.id) << rule.removes << false;
    }
    // Menus expected to stay with an empty configuration.
    const MenuId::Value always[] = {MenuId::EFileOrAppName,
                                    MenuId::EEdit,
                                    MenuId::EContacts,
                                    MenuId::EWindow,
                                    MenuId::EHelp,
                                    MenuId::ECommunication,
                                    MenuId::EContact,
                                    MenuId::EGroups,
                                    MenuId::EProfile,
                                    MenuId::EAddToGroup,
                                    MenuId::ERemoveFromGroup,
                                    MenuId::ECommsParticipant,
                                    MenuId::ERetrieveParkedCall};
    for (MenuId::Value id : always)
        QTest::addRow("%s always", enumToString(id).toLatin1().constData()) << int(id) << QString() << true;
    QTest::newRow("a value outside the run") << 12345 << QString() << true;
}

void TestMenuBarLayoutFilter::menuRules()
{
    QFETCH(int, menu);
    QFETCH(QString, values);
    QFETCH(bool, kept);
    const auto config = configOf(values);
    const MenuBarLayoutFilter filter(config.get());
    // isMenuEnabled and isEnabled on an EMenu item must give the same answer.
    QCOMPARE(filter.isMenuEnabled(menu), kept);
    QCOMPARE(filter.isEnabled(MenuBarLayoutItem(ItemType::EMenu, menu, false)), kept);
}

void TestMenuBarLayoutFilter::otherItemRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("kept");

    // Provider action 3 stays with 199 set, but goes once 410 is also set. Provider action 2 stays
    // even with no values.
    QTest::newRow("Call Settings with 199") << int(ItemType::EProviderAction) << 3 << "199" << true;
    QTest::newRow("Call Settings with 199 and 410") << int(ItemType::EProviderAction) << 3 << "199,410" << false;
    QTest::newRow("Call Settings without 199") << int(ItemType::EProviderAction) << 3 << "85" << false;
    QTest::newRow("another application action") << int(ItemType::EProviderAction) << 2 << "" << true;
    // An action group is judged by its group id: ETransferToExecutive follows value 437, and
    // ECallSettings stays with no values.
    QTest::newRow("transfer to executive group with 437")
        << int(ItemType::EActionGroup) << int(ActionGroupId::ETransferToExecutive) << "437" << true;
    QTest::newRow("transfer to executive group without 437")
        << int(ItemType::EActionGroup) << int(ActionGroupId::ETransferToExecutive) << "85" << false;
    QTest::newRow("another group") << int(ItemType::EActionGroup) << int(ActionGroupId::ECallSettings) << "" << true;
    // Core actions, window actions, sections, labels and separators are expected to stay with an
    // empty configuration.
    QTest::newRow("core call") << int(ItemType::EVyxAction) << 4 << "" << true;
    QTest::newRow("window action") << int(ItemType::ECommsWindowAction) << 7 << "" << true;
    QTest::newRow("section") << int(ItemType::ELayout) << int(Context::ECommsActions) << "" << true;
    QTest::newRow("label") << int(ItemType::EText) << int(TextId::ECallAs) << "" << true;
    QTest::newRow("separator") << int(ItemType::ESeparator) << MenuBarLayoutItem::SeparatorId << "" << true;
}

void TestMenuBarLayoutFilter::otherItemRules()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, values);
    QFETCH(bool, kept);
    const auto config = configOf(values);
    const MenuBarLayoutFilter filter(config.get());
    // The int column is cast back to ItemType::Value so that one column can hold every type.
    QCOMPARE(filter.isEnabled(MenuBarLayoutItem(static_cast<ItemType::Value>(type), id, false)), kept);
}

// Value 421 (web links) read from hostile texts: the configuration's rule
// for flags ("true", "1", "yes", "on", in any case, blanks around ignored).
void TestMenuBarLayoutFilter::flagTextsFollowTheOneRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");

    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("leading blank") << " true" << true;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("on") << "On" << true;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("tru") << "tru" << false;
    QTest::newRow("markup") << "<b>true</b>" << false;
    QTest::newRow("script") << "<script>alert(1)</script>" << false;
    // The control character is escaped by nothing, so it reaches the XML as is.
    QTest::newRow("control characters") << "true\x01" << false;
    // A text made of 10,000 't' characters is not one of the flag words, so it counts as unset.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('t')) << false;
}

void TestMenuBarLayoutFilter::flagTextsFollowTheOneRule()
{
    QFETCH(QString, text);
    QFETCH(bool, kept);
    // The XML is written directly instead of through configOf, so the text arrives exactly as
    // given, blanks included, with only HTML escaping applied.
    QByteArray xml = "<configuration name=\"Test\"><value id=\"421\">" + text.toHtmlEscaped().toUtf8()
                     + "</value></configuration>";
    // A control character is not XML 1.0: the document is refused whole, so
    // the value is missing.
    const Vyx::Configuration::Config config(xml, QString());
    // The flag is checked in the configuration and in the filter against the same expectation, so
    // the filter must read value 421 exactly as Config::isSet does for every row.
    QCOMPARE(config.isSet(421), kept);
    const MenuBarLayoutFilter filter(&config);
    QCOMPARE(filter.isActionEnabled(ActionId::EShowWebLinks), kept);
}

void TestMenuBarLayoutFilter::voiceMailNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("kept");

    // For the number, any text with a non-blank character counts, even "false" or markup. Texts
    // made only of blanks, tabs or new lines count as missing.
    QTest::newRow("a number") << "*86" << true;
    QTest::newRow("an address") << "sip:voicemail@demo.tavo" << true;
    QTest::newRow("false as text") << "false" << true;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("tabs and new lines") << "\t\n " << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('9')) << true;
    QTest::newRow("markup") << "<i>86</i>" << true;
}

// Value 126 is false: the voice-mail menu rests on the number alone.
void TestMenuBarLayoutFilter::voiceMailNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, kept);
    // Value 126 is written explicitly as false so that only value 128 can decide the outcome.
    const QByteArray xml = "<configuration name=\"Test\"><value id=\"126\">false</value><value id=\"128\">"
                           + number.toHtmlEscaped().toUtf8() + "</value></configuration>";
    const Vyx::Configuration::Config config(xml, QString());
    // Validity is asserted here because the document is built by hand; the tab and new-line row
    // still has to parse.
    QVERIFY(config.isValid());
    QCOMPARE(MenuBarLayoutFilter(&config).isMenuEnabled(MenuId::EVoiceMail), kept);
}

void TestMenuBarLayoutFilter::importProfile_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("kept");

    // Value 23 equal to "automatic" or "automatic-ldap", in any letter case, removes the import.
    // The match is on the whole text: "automatic-ldap2" keeps it, as do "manual", an empty value,
    // a missing value and the bare-number "true".
    QTest::newRow("automatic") << "23=automatic" << false;
    QTest::newRow("Automatic") << "23=Automatic" << false;
    QTest::newRow("automatic-ldap") << "23=automatic-ldap" << false;
    QTest::newRow("AUTOMATIC-LDAP") << "23=AUTOMATIC-LDAP" << false;
    QTest::newRow("aUtOmAtIc-LdAp") << "23=aUtOmAtIc-LdAp" << false;
    QTest::newRow("manual") << "23=manual" << true;
    QTest::newRow("empty") << "23=" << true;
    QTest::newRow("missing") << "" << true;
    QTest::newRow("automatic-ldap2") << "23=automatic-ldap2" << true;
    QTest::newRow("true") << "23" << true;
}

void TestMenuBarLayoutFilter::importProfile()
{
    QFETCH(QString, values);
    QFETCH(bool, kept);
    const auto config = configOf(values);
    // The filter is a temporary here; it is only used within this one expression, while config is
    // still alive.
    QCOMPARE(MenuBarLayoutFilter(config.get()).isActionEnabled(ActionId::EImportProfile), kept);
}

// Without a configuration, every entry that rests on a value goes (as with
// an empty configuration, and the profile import too), nothing is read from
// the missing object, and the missing configuration is logged once.
void TestMenuBarLayoutFilter::withoutConfiguration_data()
{
    QTest::addColumn<int>("context");
    // Every int from EMainWindow to EProfile inclusive becomes a row, so every context value in
    // that range is covered.
    for (int context = Context::EMainWindow; context <= Context::EProfile; ++context)
        QTest::addRow("%s", enumToString(static_cast<Context::Value>(context)).toLatin1().constData()) << context;
}

void TestMenuBarLayoutFilter::withoutConfiguration()
{
    QFETCH(int, context);
    // The empty-configuration cut runs before the log capture starts, so its log lines are not
    // counted below.
    const auto empty = configOf(QString());
    MenuBarLayout withEmpty(static_cast<Context::Value>(context), true);
    MenuBarLayoutFilter::filter(empty.get(), withEmpty);

    TestSupport::LogCapture log;
    MenuBarLayout withNone(static_cast<Context::Value>(context), true);
    // Passing nullptr is the case under test; the capture around it must see exactly one "config
    // failed" error.
    MenuBarLayoutFilter::filter(nullptr, withNone);
    log.stop();

    QCOMPARE(log.count(configFailedLine), 1);
    QCOMPARE(withNone.countItems(ItemType::EMenuBarAction, ActionId::EImportProfile), 0);
    // With an empty configuration the import is expected once in EContactCard and nowhere else.
    // Without a configuration it is expected nowhere.
    QCOMPARE(withEmpty.countItems(ItemType::EMenuBarAction, ActionId::EImportProfile),
             context == Context::EContactCard ? 1 : 0);
    // Apart from the import, the two cuts are the same.
    QList<MenuBarLayoutItem> stack = withEmpty.getSubItems();
    // The lambda is held in a std::function so it can call itself for sub items.
    std::function<void(QList<MenuBarLayoutItem>&)> dropImport = [&](QList<MenuBarLayoutItem>& items) {
        // erase returns the next iterator, so the loop continues without incrementing. Otherwise
        // it recurses into the item's sub items before moving on, so imports nested at any depth
        // are removed.
        for (auto it = items.begin(); it != items.end();) {
            if (it->getType() == ItemType::EMenuBarAction && it->getId() == ActionId::EImportProfile) {
                it = items.erase(it);
                continue;
            }
            dropImport(it->getSubItems());
            ++it;
        }
    };
    dropImport(stack);
    // Comparing the describe strings checks the order of the entries, not just how many there are.
    QCOMPARE(describe(withNone.getSubItems()), describe(stack));
    // Entries that rest on a value are gone.
    QCOMPARE(withNone.countItems(ItemType::EMenu, MenuId::ECalls), 0);
    QCOMPARE(withNone.countItems(ItemType::EMenuBarAction, ActionId::EShowWebLinks), 0);
    QCOMPARE(withNone.countItems(ItemType::EProviderAction, 3), 0);
}

void TestMenuBarLayoutFilter::allFalseMainWindow()
{
    // Every value of the rules present and false (helper answers false too).
    const auto config = configOf(QStringLiteral(
        "5=false,6=false,23=automatic,62=false,70=false,74=false,77=false,78=false,85=false,100=false,126=false,"
        "128=,129=false,157=false,159=false,172=false,199=false,212=false,305=false,306=false,311=false,"
        "398=false,410=false,421=false,437=false"));
    // The helper must also answer false for both call actions, so no group entry depending on it
    // survives.
    QVERIFY(!Vyx::Actions::Helper(config.get()).isEnabledForGroup(Vyx::Actions::Action::Call, true, false));
    QVERIFY(!Vyx::Actions::Helper(config.get()).isEnabledForGroup(Vyx::Actions::Action::DapiCall, true, false));
    // An untouched layout of the same context, kept to compare the menus that should not change.
    const MenuBarLayout unfiltered(Context::EMainWindow, true);
    MenuBarLayout layout(Context::EMainWindow, true);
    MenuBarLayoutFilter::filter(config.get(), layout);

    QList<int> menus;
    for (const MenuBarLayoutItem& item : layout.getSubItems())
        menus << item.getId();
    // Only these five top-level menus remain, in this order.
    QCOMPARE(menus,
             (QList<int>{MenuId::EFileOrAppName, MenuId::EEdit, MenuId::EContacts, MenuId::EWindow, MenuId::EHelp}));

    // Window: Always on Top, application action 2 (call centre) and its six
    // separators (Contacts goes: there is no other view to come back from).
    const MenuBarLayoutItem* window = findMenu(layout.getSubItems(), MenuId::EWindow);
    QVERIFY(window);
    const QString sep = QStringLiteral("-");
    // Expected Window content: EAlwaysOnTop, six separators, then provider action 2. Separators
    // left next to each other are not merged or dropped.
    const QString expected
        = QStringList{QString::number(ActionId::EAlwaysOnTop), sep, sep, sep, sep, sep, sep, QStringLiteral("2")}.join(
            QLatin1Char(' '));
    QCOMPARE(describe(window->getSubItems()), expected);
    int separators = 0;
    for (const MenuBarLayoutItem& item : window->getSubItems())
        separators += item.getType() == ItemType::ESeparator ? 1 : 0;
    QCOMPARE(separators, 6);

    // These four menus contain nothing that depends on a value, so they must match the unfiltered
    // layout entry for entry.
    for (MenuId::Value id : {MenuId::EFileOrAppName, MenuId::EEdit, MenuId::EContacts, MenuId::EHelp})
        QCOMPARE(describe(findMenu(layout.getSubItems(), id)->getSubItems()),
                 describe(findMenu(unfiltered.getSubItems(), id)->getSubItems()));
}

void TestMenuBarLayoutFilter::emptiedMenuIsKept()
{
    TestSupport::LogCapture log; // the custom context logs its missing description
    MenuBarLayout layout(Context::ECustom, true);
    // The capture stops before filtering, so only the layout's construction is captured here.
    log.stop();
    // Both Window children depend on values that "85" lacks (421 and 159 in the command rules), so
    // the menu is emptied.
    MenuBarLayoutItem window(ItemType::EMenu, MenuId::EWindow, true);
    window.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EShowWebLinks, true));
    window.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::ETeamTelephony, true));
    layout.appendItem(window);
    // Help keeps its separator but loses EShowVoiceMails, which needs 126.
    MenuBarLayoutItem withSeparator(ItemType::EMenu, MenuId::EHelp, true);
    withSeparator.appendSubItem(MenuBarLayoutItem(ItemType::ESeparator, MenuBarLayoutItem::SeparatorId, true));
    withSeparator.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EShowVoiceMails, true));
    layout.appendItem(withSeparator);

    const auto config = configOf(QStringLiteral("85"));
    MenuBarLayoutFilter::filter(config.get(), layout);
    // Expected "W H[-]": the emptied Window is kept as a bare id, and Help keeps only its
    // separator.
    QCOMPARE(describe(layout.getSubItems()), QStringLiteral("%1 %2[-]").arg(MenuId::EWindow).arg(MenuId::EHelp));
}

void TestMenuBarLayoutFilter::showAppWhenSharingNeverSurvives()
{
    QStringList every;
    // Ids 0 to 499 are all set to "true", so no value rule can remove anything.
    for (int id = 0; id < 500; ++id)
        every << QString::number(id);
    const auto config = configOf(every.join(QLatin1Char(',')));
    MenuBarLayout layout(Context::ECommsWindow, true);
    MenuBarLayoutItem sharing(ItemType::EMenu, MenuId::ESharing, true);
    sharing.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EShowAppWhenSharing, true));
    sharing.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EStartShare, true));
    // The extra Sharing menu is added under the first top-level item, so the layout must not be
    // empty.
    layout.getSubItems().first().appendSubItem(sharing);
    // Counted before filtering, because the layout may already contain EStartShare elsewhere.
    const int shares = layout.countItems(ItemType::EMenuBarAction, ActionId::EStartShare);
    QVERIFY(shares >= 1);
    QVERIFY(layout.countItems(ItemType::EMenuBarAction, ActionId::EShowAppWhenSharing) >= 1);
    MenuBarLayoutFilter::filter(config.get(), layout);
    // Even with every value on, EShowAppWhenSharing is removed everywhere while every EStartShare
    // stays.
    QCOMPARE(layout.countItems(ItemType::EMenuBarAction, ActionId::EShowAppWhenSharing), 0);
    QCOMPARE(layout.countItems(ItemType::EMenuBarAction, ActionId::EStartShare), shares);
    QVERIFY(!MenuBarLayoutFilter(config.get()).isActionEnabled(ActionId::EShowAppWhenSharing));
}

void TestMenuBarLayoutFilter::invalidItemTypeStaysAndIsLogged_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("EInvalid") << int(ItemType::EInvalid) << "ItemType::EInvalid";
    // For ids that are not enum values the expected name is just "ItemType::" with nothing after
    // it.
    QTest::newRow("below the run") << 47 << "ItemType::";
    QTest::newRow("far outside") << -1 << "ItemType::";
}

void TestMenuBarLayoutFilter::invalidItemTypeStaysAndIsLogged()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    const auto config = configOf(QString());
    MenuBarLayout layout(Context::ELoginWindow, true);
    // The odd item is appended at the end of the layout with id 7.
    layout.appendItem(MenuBarLayoutItem(static_cast<ItemType::Value>(type), 7, true));
    TestSupport::LogCapture log;
    MenuBarLayoutFilter::filter(config.get(), layout);
    log.stop();
    // The item is not removed: it stays in last place with its type unchanged.
    QCOMPARE(layout.getSubItems().last().getType(), static_cast<ItemType::Value>(type));
    // Exactly two messages are logged, in this order, and both at error level.
    QCOMPARE(log.messages(), (QStringList{QStringLiteral("invalid type: ") + name, QStringLiteral("false failed")}));
    QCOMPARE(log.atLevel(ApacheLogger::EError).size(), 2);
}

// A window filters once when it is built: a layout already cut keeps its
// cut when another configuration comes, and a new cut sees the new values.
void TestMenuBarLayoutFilter::builtLayoutKeepsItsCut()
{
    // With only 85, ECalls stays, as in menuRules.
    const auto before = configOf(QStringLiteral("85"));
    MenuBarLayout built(Context::EMainWindow, true);
    MenuBarLayoutFilter::filter(before.get(), built);
    const QString cut = describe(built.getSubItems());
    QCOMPARE(built.countItems(ItemType::EMenu, MenuId::ECalls), 1);

    // With only 129, ECalls goes and EConversations stays, as in menuRules.
    const auto after = configOf(QStringLiteral("129"));
    MenuBarLayout fresh(Context::EMainWindow, true);
    MenuBarLayoutFilter::filter(after.get(), fresh);
    // Filtering a new layout with another configuration leaves the layout already cut unchanged.
    QCOMPARE(describe(built.getSubItems()), cut);
    QCOMPARE(fresh.countItems(ItemType::EMenu, MenuId::ECalls), 0);
    QCOMPARE(fresh.countItems(ItemType::EMenu, MenuId::EConversations), 1);
}

void TestMenuBarLayoutFilter::helperForGroups_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<bool>("sessions");
    QTest::addColumn<bool>("enabled");

    // Rows for isEnabledForGroup(action, contacts, sessions): Call follows 85, DapiCall follows
    // 398, and Chat follows 129 for sessions. With both flags false, or for Email, the answer is
    // false.
    QTest::newRow("call with 85") << "85" << int(Vyx::Actions::Action::Call) << true << false << true;
    QTest::newRow("call without 85") << "398" << int(Vyx::Actions::Action::Call) << true << false << false;
    QTest::newRow("phone call with 398") << "398" << int(Vyx::Actions::Action::DapiCall) << true << false << true;
    QTest::newRow("chat with 129") << "129" << int(Vyx::Actions::Action::Chat) << false << true << true;
    QTest::newRow("neither contacts nor sessions")
        << "85" << int(Vyx::Actions::Action::Call) << false << false << false;
    QTest::newRow("e-mail is no group action")
        << "85,129,398" << int(Vyx::Actions::Action::Email) << true << true << false;
}

void TestMenuBarLayoutFilter::helperForGroups()
{
    QFETCH(QString, values);
    QFETCH(int, action);
    QFETCH(bool, contacts);
    QFETCH(bool, sessions);
    QFETCH(bool, enabled);
    const auto config = configOf(values);
    const Vyx::Actions::Helper helper(config.get());
    QCOMPARE(helper.isEnabledForGroup(static_cast<Vyx::Actions::Action::Id>(action), contacts, sessions), enabled);
    // A helper without a configuration answers false for every row's action, even with both flags
    // true.
    QVERIFY(
        !Vyx::Actions::Helper(nullptr).isEnabledForGroup(static_cast<Vyx::Actions::Action::Id>(action), true, true));
}

// A session whose server does not carry an area (calls, voice mail,
// sharing, the history view... over XMPP) reads that area's values as off,
// whatever its configuration says: the main window's and the
// communications window's menus keep nothing of it.
void TestMenuBarLayoutFilter::areasTheSessionLacksAreCut_data()
{
    // carried is the list of areas the fake server reports. The other columns list commands and
    // menus that must be found, or must be missing, in either window.
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<QList<int>>("keptActions");
    QTest::addColumn<QList<int>>("cutActions");
    QTest::addColumn<QList<int>>("keptMenus");
    QTest::addColumn<QList<int>>("cutMenus");
    const QList<int> chatActions{ActionId::EShowHidePresence, ActionId::EChangeProfilePhoto,
                                 ActionId::EShowAllChatHistory, ActionId::EHideCommsWindow};
    const QList<int> callActions{ActionId::EMuteMicrophone,      ActionId::EVolumeUp,
                                 ActionId::EShowDialpad,         ActionId::EShowInCallDialpad,
                                 ActionId::ELockAudioConference, ActionId::EMuteAllParticipants,
                                 ActionId::ETransferToExecutive};
    const QList<int> otherAreas{
        ActionId::EOpenMyRoom,   ActionId::ECopyMyRoomInvitation,   ActionId::EOpenEnterpriseDirectory,
        ActionId::EShowWebLinks, ActionId::ETeamTelephony,          ActionId::EShowVoiceMails,
        ActionId::EStartShare,   ActionId::EMarkAllMessagesAsViewed};
    const QList<int> chatMenus{MenuId::EConversations, MenuId::EProfilePhoto, MenuId::EAvailability};
    const QList<int> callMenus{MenuId::ECalls,           MenuId::EExecutiveAssistant, MenuId::ETransferTo,
                               MenuId::EConferenceWith,  MenuId::ECallSecurity,       MenuId::ECallRecording,
                               MenuId::EDefaultCallType, MenuId::EVoiceMail};
    const QList<int> historyMenus{MenuId::EShowOrMarkCalls, MenuId::EShowOrMarkChats, MenuId::EShowOrMarkVoiceMails};
    const QStringList xmpp{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};

    // The row with an empty carried list expects nothing cut.
    QTest::newRow("every area") << QStringList()
                                << (chatActions + callActions + otherAreas + QList<int>{ActionId::ESendFile})
                                << QList<int>() << (chatMenus + callMenus + historyMenus + QList<int>{MenuId::ESharing})
                                << QList<int>();
    QTest::newRow("contacts, presence and chats")
        << xmpp << chatActions << (callActions + otherAreas + QList<int>{ActionId::ESendFile}) << chatMenus
        << (callMenus + historyMenus + QList<int>{MenuId::ESharing});
    QTest::newRow("and files") << (xmpp + QStringList{QStringLiteral("files")})
                               << (chatActions + QList<int>{ActionId::ESendFile}) << (callActions + otherAreas)
                               << chatMenus << (callMenus + historyMenus + QList<int>{MenuId::ESharing});
    // Calls and media are carried here, but the history menus, sharing and the other areas are
    // still cut.
    QTest::newRow("calls without a history")
        << (xmpp + QStringList{QStringLiteral("calls"), QStringLiteral("media")}) << (chatActions + callActions)
        << otherAreas << (chatMenus + callMenus) << (historyMenus + QList<int>{MenuId::ESharing});
}

void TestMenuBarLayoutFilter::areasTheSessionLacksAreCut()
{
    QFETCH(QStringList, carried);
    QFETCH(QList<int>, keptActions);
    QFETCH(QList<int>, cutActions);
    QFETCH(QList<int>, keptMenus);
    QFETCH(QList<int>, cutMenus);
    TestSupport::FakeBackEnd backEnd;
    // Set before the client is built, so the opened session sees these areas.
    backEnd.carried = carried;
    Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
    const Vyx::Sessions::SessionManagerBase* session = TestSupport::openFakeSession(client);
    // Without a session the checks below would test nothing, so the test stops here.
    QVERIFY(session);
    // Everything the filter reads is switched on.
    QStringList every;
    for (int id = 0; id < 500; ++id)
        every << QString::number(id);
    // With every value on, only the session can remove an entry.
    const auto config = configOf(every.join(QLatin1Char(',')));

    MenuBarLayout mainLayout(Context::EMainWindow, true);
    // The three-argument filter is the one that takes the session into account.
    MenuBarLayoutFilter::filter(config.get(), mainLayout, session);
    MenuBarLayout comms(Context::ECommsWindow, true);
    MenuBarLayoutFilter::filter(config.get(), comms, session);
    // Sums the counts of both layouts, so a kept action only needs to appear in one window.
    const auto count = [&mainLayout, &comms](ItemType::Value type, int id) {
        return mainLayout.countItems(type, id) + comms.countItems(type, id);
    };
    for (int id : keptActions)
        QVERIFY2(count(ItemType::EMenuBarAction, id) > 0, qPrintable(QString::number(id)));
    for (int id : cutActions)
        QVERIFY2(count(ItemType::EMenuBarAction, id) == 0, qPrintable(QString::number(id)));
    // A menu counts as kept if it is found in either window, and as cut only if it is missing from
    // both.
    for (int id : keptMenus)
        QVERIFY2(findMenu(mainLayout.getSubItems(), id) || findMenu(comms.getSubItems(), id),
                 qPrintable(QString::number(id)));
    for (int id : cutMenus)
        QVERIFY2(!findMenu(mainLayout.getSubItems(), id) && !findMenu(comms.getSubItems(), id),
                 qPrintable(QString::number(id)));

    // Without the session the same configuration keeps them all.
    MenuBarLayout unfiltered(Context::EMainWindow, true);
    // The same configuration without a session must keep the call menu and the dialpad, which
    // shows that the cut above comes from the session.
    MenuBarLayoutFilter::filter(config.get(), unfiltered);
    QVERIFY(findMenu(unfiltered.getSubItems(), MenuId::ECalls));
    QVERIFY(unfiltered.countItems(ItemType::EMenuBarAction, ActionId::EShowDialpad) > 0);
}

// QTEST_MAIN supplies main() and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMenuBarLayoutFilter)
#include "tst_menu_bar_layout_filter.moc"
