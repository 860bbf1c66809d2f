/*
 * Unit tests for the QML helper that turns numeric states, times, sizes, colours, XML and core
 * objects into icon paths, text and colours for the UI. Data-driven tests fill tables in a _data
 * slot, and the paired slot fetches one row per run, builds a fresh helper and compares its
 * result. Resources are registered once in initTestCase, before any test checks a resource path.
 * Wrong-type objects are stood in by a small QObject carrying an id and a name, to check that the
 * helper looks at the real class and not at matching data.
 */
#include "Utils/qml_helper.h"
#include "Utils/string_helper.h"
#include "application/ApplicationInfo.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Models/TimelineEntry.h>
#include <QColor>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

namespace {

// A history entry as the history model makes it from the service's map.
std::unique_ptr<Vyx::Models::TimelineEntry> historyEntry(const QString& type, const QString& direction)
{
    // The entry has the id "h1" and no parent, so the returned unique_ptr alone owns it and frees
    // it when the test ends.
    auto entry = std::make_unique<Vyx::Models::TimelineEntry>(QStringLiteral("h1"), nullptr);
    // The fields go in through update() with a plain map, so type and direction reach the entry
    // the same way a service map would reach it.
    entry->update({{QStringLiteral("type"), type},
                   {QStringLiteral("direction"), direction},
                   {QStringLiteral("party"), QStringLiteral("sip:bob@demo.tavo")}});
    return entry;
}

// A bare QObject that holds the same id and name as a real group, so tests can pass an object that
// looks alike but is of the wrong class.
class FakeGroup : public QObject
{
    Q_OBJECT

public:
    FakeGroup(int id, const QString& name)
        : id(id)
        , name(name)
    {}
    // Set once in the constructor and never changed; FakeGroup has no logic beyond holding it and
    // name.
    int id;
    QString name;
};

} // namespace

// The test class; QtTest calls each private slot as a test, and runs a slot with a matching _data
// slot once per table row.
class TestQmlHelper : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other test slot.
    void initTestCase();

    // Rows map contact presence states to an icon name; the test derives both the small and the
    // large path from that name.
    void contactPresenceIcons_data();
    void contactPresenceIcons();
    void ownPresenceIcons_data();
    void ownPresenceIcons();
    void blfIcons_data();
    void blfIcons();
    void durations_data();
    void durations();
    void durationInMsecs_data();
    void durationInMsecs();
    void dateTimes();
    void historyEntryTime();
    void sizes();
    void modifyStyle_data();
    void modifyStyle();
    void stripWhiteSpaceChars_data();
    void stripWhiteSpaceChars();
    void checkResource();
    void saturatedColor_data();
    void saturatedColor();
    void xmlTree();
    void timelineImages_data();
    void timelineImages();
    void historySubTypeNames();
    void groupNames();
    void tooltip_data();
    void tooltip();
    void presenceRulesIcon();
    void focusHelper();
    void invokableFromMetaObject();
};

void TestQmlHelper::initTestCase()
{
    // Registers the application's compiled resources; without this, checkResource and the qrc
    // lookups would find no built-in files.
    ApplicationInfo::initResources();
}

void TestQmlHelper::contactPresenceIcons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");

    // States 0, 20 and -1 lie outside the mapped range and expect no icon; several states share
    // one name, e.g. 4, 5 and 6 all map to "away".
    const QList<QPair<int, QString>> rows = {
        {0, QString()},    {1, "pending"},    {2, "inactive"}, {3, "inactive"}, {4, "away"},     {5, "away"},
        {6, "away"},       {7, "present"},    {8, "ondesk"},   {9, "onmobile"}, {10, "present"}, {11, "busy"},
        {12, "inmeeting"}, {13, "inmeeting"}, {14, "incall"},  {15, "incall"},  {16, "busy"},    {17, "busy"},
        {18, "busy"},      {19, "dnd"},       {20, QString()}, {-1, QString()},
    };
    for (const auto& row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void TestQmlHelper::contactPresenceIcons()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QML::QmlHelper helper;
    // An empty name means the helper must return an empty string, not a path with an empty middle
    // part.
    const QString small = name.isEmpty() ? QString() : "qrc:/presence/presence_" + name + "_small.png";
    const QString large = name.isEmpty() ? QString() : "qrc:/presence/presence_" + name + "_large.png";
    QCOMPARE(helper.getPresenceIcon(state, false), small);
    QCOMPARE(helper.getPresenceIcon(state, true), large);
    // The explicit false third argument must give the same result as the two-argument call, so the
    // default for that argument behaves as false.
    QCOMPARE(helper.getPresenceIcon(state, false, false), small);
}

void TestQmlHelper::ownPresenceIcons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    // Own presence uses its own names: state 1 expects no icon, and 19 maps to "busy" here while
    // contacts get "dnd" for it.
    const QList<QPair<int, QString>> rows = {
        {0, "offline"},     {1, QString()}, {2, "offline"},        {3, "offline"},        {4, "away"},
        {5, "away"},        {6, "away"},    {7, "online"},         {8, "onlineondesk"},   {9, "onlineonmobile"},
        {10, "online"},     {11, "busy"},   {12, "busyinmeeting"}, {13, "busyinmeeting"}, {14, "busyincall"},
        {15, "busyincall"}, {16, "busy"},   {17, "busy"},          {18, "busy"},          {19, "busy"},
        {20, QString()},
    };
    for (const auto& row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void TestQmlHelper::ownPresenceIcons()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QML::QmlHelper helper;
    // Own icons have no size suffix, so one path serves both size flags.
    const QString path = name.isEmpty() ? QString() : "qrc:/presence/ownpresence_" + name + ".png";
    // The size does not matter for the own presence.
    QCOMPARE(helper.getPresenceIcon(state, false, true), path);
    QCOMPARE(helper.getPresenceIcon(state, true, true), path);
}

void TestQmlHelper::blfIcons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("path");
    // States 0 and 6 fall outside the table and expect an empty path; 3 and 4 share the ringing
    // icon.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "qrc:/windows/TeamTelephony/blf_offline.png";
    QTest::newRow("2") << 2 << "qrc:/windows/TeamTelephony/blf_available.png";
    QTest::newRow("3") << 3 << "qrc:/windows/TeamTelephony/blf_ringing.png";
    QTest::newRow("4") << 4 << "qrc:/windows/TeamTelephony/blf_ringing.png";
    QTest::newRow("5") << 5 << "qrc:/windows/TeamTelephony/blf_incall.png";
    QTest::newRow("6") << 6 << QString();
}

void TestQmlHelper::blfIcons()
{
    QFETCH(int, state);
    QFETCH(QString, path);
    QML::QmlHelper helper;
    QCOMPARE(helper.getBlfIcon(state), path);
}

void TestQmlHelper::durations_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // Under an hour shows mm:ss; an hour or more adds the hours field, as in 01:05:07.
    QTest::newRow("5 min 7 s") << QTime(0, 5, 7) << "05:07";
    QTest::newRow("1 h 5 min 7 s") << QTime(1, 5, 7) << "01:05:07";
    QTest::newRow("zero") << QTime(0, 0) << "00:00";
    QTest::newRow("just under an hour") << QTime(0, 59, 59) << "59:59";
    QTest::newRow("23 h") << QTime(23, 0, 1) << "23:00:01";
    // A null QTime is invalid and must produce an empty string, not "00:00".
    QTest::newRow("invalid") << QTime() << QString();
}

void TestQmlHelper::durations()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QML::QmlHelper helper;
    QCOMPARE(helper.formatActiveCommsEntryTime(time), text);
    // Both formatters are held to the same table, so their output must stay identical.
    QCOMPARE(helper.formatHistoryEntryDuration(time), text);
}

void TestQmlHelper::durationInMsecs_data()
{
    QTest::addColumn<qlonglong>("msecs");
    QTest::addColumn<QString>("text");
    // 61000 ms is 61 s, shown as one minute and one second.
    QTest::newRow("61 s") << 61000LL << "01:01";
    QTest::newRow("zero") << 0LL << "00:00";
    // 999 ms is truncated to whole seconds, giving 00:00 rather than rounding up.
    QTest::newRow("under a second") << 999LL << "00:00";
    // 3907000 ms is 3907 s, that is 1 h, 5 min and 7 s.
    QTest::newRow("1 h 5 min 7 s") << 3907000LL << "01:05:07";
    // 86461000 ms is a day plus 61 s; the day is dropped and the rest reads 01:01.
    QTest::newRow("a day and 61 s wraps") << (86400000LL + 61000) << "01:01";
    // A negative duration has no text.
    QTest::newRow("negative") << -1000LL << QString();
}

void TestQmlHelper::durationInMsecs()
{
    QFETCH(qlonglong, msecs);
    QFETCH(QString, text);
    QML::QmlHelper helper;
    QCOMPARE(helper.formatHistoryEntryDurationinMsecs(msecs), text);
}

void TestQmlHelper::dateTimes()
{
    QML::QmlHelper helper;
    const QDateTime value(QDate(2021, 3, 4), QTime(15, 7, 9));
    // Expected strings come from the same string helper and the system locale, so the test passes
    // under any locale or time format.
    QCOMPARE(helper.formatTime(value), Utils::StringHelper::formatTime(QTime(15, 7, 9)));
    QCOMPARE(helper.formatDateTime(value), QLocale::system().toString(QDate(2021, 3, 4), QLocale::NarrowFormat) + " "
                                               + Utils::StringHelper::formatTime(QTime(15, 7, 9)));
    QCOMPARE(helper.formatTime(QDateTime()), QString());
    QCOMPARE(helper.formatDateTime(QDateTime()), QString());
}

void TestQmlHelper::historyEntryTime()
{
    QML::QmlHelper helper;
    const QDateTime today(QDate::currentDate(), QTime(8, 30));
    // A time on the current date gets the "Today, " prefix before the plain time.
    QCOMPARE(helper.formatHistoryEntryTime(today), "Today, " + Utils::StringHelper::formatTime(QTime(8, 30)));

    const QDateTime earlier(QDate::currentDate().addDays(-3), QTime(8, 30));
    // Three days back the helper must fall back to the locale's narrow date-time format.
    QCOMPARE(helper.formatHistoryEntryTime(earlier), QLocale::system().toString(earlier, QLocale::NarrowFormat));
    // Guards the fallback case against a locale whose narrow format could itself begin with the
    // same word.
    QVERIFY(!helper.formatHistoryEntryTime(earlier).startsWith(QLatin1String("Today")));
    QCOMPARE(helper.formatHistoryEntryTime(QDateTime()), QString());
}

void TestQmlHelper::sizes()
{
    QML::QmlHelper helper;
    // 1023 is below 1024, so it stays in bytes with no decimals.
    QCOMPARE(helper.formatSize(1023), QStringLiteral("1023 B"));
    // 1536 / 1024 = 1.5, shown with one decimal in KB.
    QCOMPARE(helper.formatSize(1536), QStringLiteral("1.5 KB"));
    // 1048576 is 1024 * 1024, so it moves up to MB as 1.0.
    QCOMPARE(helper.formatSize(1048576), QStringLiteral("1.0 MB"));
}

void TestQmlHelper::modifyStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    const QString open = QStringLiteral("<span style=\"color:red\">");
    const QString close = QStringLiteral("</span>");
    // The search is case-insensitive, and each match is wrapped in a span while keeping the case
    // it had in the text.
    QTest::newRow("both occurrences") << "Anna Annabel"
                                      << "ann" << open + "Ann" + close + "a " + open + "Ann" + close + "abel";
    QTest::newRow("each keeps its case") << "anna Annabel"
                                         << "ann" << open + "ann" + close + "a " + open + "Ann" + close + "abel";
    QTest::newRow("no match") << "Bob"
                              << "ann"
                              << "Bob";
    // A null search string must leave the text untouched rather than wrapping empty matches.
    QTest::newRow("empty search") << "Anna" << QString() << "Anna";
}

void TestQmlHelper::modifyStyle()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    QML::QmlHelper helper;
    QCOMPARE(helper.modifyStyle(text, search, QStringLiteral("color:red")), expected);
}

void TestQmlHelper::stripWhiteSpaceChars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Inner tabs become single spaces, while leading and trailing whitespace is removed.
    QTest::newRow("tab inside") << "Ann\tBerg"
                                << "Ann Berg";
    QTest::newRow("ends trimmed") << "\n\fAnn\r\v"
                                  << "Ann";
    // Only whitespace characters are touched; other separators such as the bar pass through.
    QTest::newRow("bar stays") << "Sales | North"
                               << "Sales | North";
    QTest::newRow("plain") << "Ann"
                           << "Ann";
}

void TestQmlHelper::stripWhiteSpaceChars()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QML::QmlHelper helper;
    QCOMPARE(helper.stripWhiteSpaceChars(name), expected);
}

void TestQmlHelper::checkResource()
{
    QML::QmlHelper helper;
    // A built-in document, by URL and by resource path.
    QVERIFY(helper.checkResource(QStringLiteral("qrc:/js/logging.js")));
    // The same file must be found both as a qrc: URL and as a :/ resource path.
    QVERIFY(helper.checkResource(QStringLiteral(":/js/logging.js")));
    QVERIFY(!helper.checkResource(QStringLiteral("qrc:/windows/NoSuchWindow/NoSuchWindow.qml")));
    // "QRC:/" is no resource URL.
    QVERIFY(!helper.checkResource(QStringLiteral("QRC:/js/logging.js")));

    QTemporaryFile file;
    // Opening the temporary file creates it on disk, which checkResource needs to find it by name.
    QVERIFY(file.open());
    QVERIFY(helper.checkResource(file.fileName()));
    QVERIFY(!helper.checkResource(file.fileName() + QStringLiteral(".missing")));
    // An empty path must be reported as missing.
    QVERIFY(!helper.checkResource(QString()));
}

void TestQmlHelper::saturatedColor_data()
{
    QTest::addColumn<int>("saturation");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("expected");
    // 200 * 2.0 = 400 exceeds the HSV maximum and is clamped to 255.
    QTest::newRow("doubled past the top") << 200 << 2.0 << 255;
    QTest::newRow("halved") << 200 << 0.5 << 100;
    // 101 * 0.5 = 50.5 is truncated to 50, not rounded.
    QTest::newRow("truncated") << 101 << 0.5 << 50;
    QTest::newRow("unchanged") << 120 << 1.0 << 120;
    // A negative product is clamped to 0, leaving a grey colour.
    QTest::newRow("negative factor") << 120 << -1.0 << 0;
}

void TestQmlHelper::saturatedColor()
{
    QFETCH(int, saturation);
    QFETCH(double, factor);
    QFETCH(int, expected);
    QML::QmlHelper helper;
    // Hue, value and alpha are fixed so the test can check that only saturation changes.
    const QColor color = QColor::fromHsv(100, saturation, 180, 90);
    const QColor result = helper.getSaturatedColor(color, factor);
    QCOMPARE(result.hsvSaturation(), expected);
    QCOMPARE(result.value(), 180);
    QCOMPARE(result.alpha(), 90);
    // Qt reports hue -1 for a colour with zero saturation, so the hue is only compared when some
    // saturation remains.
    if (expected > 0)
        QCOMPARE(result.hsvHue(), 100);
}

void TestQmlHelper::xmlTree()
{
    QML::QmlHelper helper;
    // Each nesting level indents by four spaces, and every element line ends with a newline.
    QCOMPARE(helper.formatXmlToTree(
                 QStringLiteral("<iq type=\"get\"><query xmlns=\"jabber:iq:roster\"><item/></query></iq>")),
             QStringLiteral("<iq type=\"get\">\n"
                            "    <query xmlns=\"jabber:iq:roster\">\n"
                            "        <item/>\n"
                            "    </query>\n"
                            "</iq>\n"));
    // The declaration stays with its encoding.
    QCOMPARE(helper.formatXmlToTree(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>x</b></a>")),
             QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<a>\n    <b>x</b>\n</a>\n"));
    // Not XML at all: nothing to show, and no crash.
    QCOMPARE(helper.formatXmlToTree(QStringLiteral("not xml")), QString());
    // Broken off: what was read before the error.
    const QString partial = helper.formatXmlToTree(QStringLiteral("<a><b>x</b><c>"));
    // The partial output is also printed on failure to show what the helper produced.
    QVERIFY2(partial.contains(QStringLiteral("<b>x</b>")), qPrintable(partial));
}

void TestQmlHelper::timelineImages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("voicemail");
    // Call rows expect a base path with no extension; voicemail rows expect a full image path.
    const QString history = QStringLiteral("qrc:/windows/MainWindow/History/");
    // Call status depends on direction; voicemail types share one status image and differ in the
    // indicator; chat has neither.
    QTest::newRow("incoming call") << "call"
                                   << "incoming" << history + "history_incoming" << QString();
    QTest::newRow("missed call") << "call"
                                 << "missed" << history + "history_missed" << QString();
    QTest::newRow("outgoing call") << "call"
                                   << "outgoing" << history + "history_outgoing" << QString();
    QTest::newRow("audio message") << "voice"
                                   << "incoming"
                                   << "qrc:/windows/options_dotted" << history + "vm_audio.png";
    QTest::newRow("video message") << "video"
                                   << "incoming"
                                   << "qrc:/windows/options_dotted" << history + "vm_video.png";
    QTest::newRow("fax") << "fax"
                         << "incoming"
                         << "qrc:/windows/options_dotted" << history + "vm_fax.png";
    QTest::newRow("chat") << "chat"
                          << "incoming" << QString() << QString();
}

void TestQmlHelper::timelineImages()
{
    QFETCH(QString, type);
    QFETCH(QString, direction);
    QFETCH(QString, status);
    QFETCH(QString, voicemail);
    // The real history entries, whatever core access the helper has.
    QML::QmlHelper helper;
    const auto entry = historyEntry(type, direction);
    // Both lookups run on one entry built by historyEntry, so the type and direction columns are
    // the only inputs.
    QCOMPARE(helper.getTimelineStatusImageBase(entry.get()), status);
    QCOMPARE(helper.getVoicemailTypeIndicatorImage(entry.get()), voicemail);

    // Objects of another class and null answer empty.
    FakeGroup notAnEntry(1, QStringLiteral("x"));
    // A QObject of another class, even a live one, must give an empty result, as must a null
    // pointer.
    QCOMPARE(helper.getTimelineStatusImageBase(&notAnEntry), QString());
    QCOMPARE(helper.getVoicemailTypeIndicatorImage(nullptr), QString());
}

void TestQmlHelper::historySubTypeNames()
{
    QML::QmlHelper helper;
    // Sub-types 0 to 2 have names; 5 and -1 fall outside and give an empty string.
    QCOMPARE(helper.getHistoryEntrySubTypeString(0), QStringLiteral("Audio"));
    QCOMPARE(helper.getHistoryEntrySubTypeString(1), QStringLiteral("Video"));
    QCOMPARE(helper.getHistoryEntrySubTypeString(2), QStringLiteral("Fax"));
    QCOMPARE(helper.getHistoryEntrySubTypeString(5), QString());
    QCOMPARE(helper.getHistoryEntrySubTypeString(-1), QString());
}

void TestQmlHelper::groupNames()
{
    QML::QmlHelper helper;
    // The real groups of the contacts manager; a look-alike is no group.
    Vyx::Contacts::IGroup all(16777203, QStringLiteral("internal all"));
    Vyx::Contacts::IGroup favourites(16777204, QStringLiteral("internal favs"));
    Vyx::Contacts::IGroup own(42, QStringLiteral("Project Blue"));
    FakeGroup notAGroup(42, QStringLiteral("Project Blue"));
    QCOMPARE(helper.getGroupName(QVariant::fromValue<QObject*>(&all)), QStringLiteral("All Contacts"));
    QCOMPARE(helper.getGroupName(QVariant::fromValue<QObject*>(&favourites)), QStringLiteral("Favorites"));
    QCOMPARE(helper.getGroupName(QVariant::fromValue<QObject*>(&own)), QStringLiteral("Project Blue"));
    // The look-alike has the same id and name as the real group yet gets no name, so the helper
    // checks the object's class.
    QCOMPARE(helper.getGroupName(QVariant::fromValue<QObject*>(&notAGroup)), QString());
    QCOMPARE(helper.getGroupName(QVariant()), QString());
    // A variant holding a plain int instead of an object pointer gives an empty name, as does an
    // empty variant.
    QCOMPARE(helper.getGroupName(QVariant(42)), QString());
}

void TestQmlHelper::tooltip_data()
{
    QTest::addColumn<int>("actionId");
    QTest::addColumn<QString>("text");
    // Ids with display text expect it; ids 0, 10 and 25 expect none, as do ids outside the table.
    QTest::newRow("chat") << 3 << QStringLiteral("Chat");
    QTest::newRow("call") << 4 << QStringLiteral("Call");
    QTest::newRow("video call") << 6 << QStringLiteral("Video Call");
    QTest::newRow("share") << 7 << QStringLiteral("Start Sharing");
    QTest::newRow("add contact") << 17 << QStringLiteral("Add Contact");
    QTest::newRow("transfer") << 29 << QStringLiteral("Transfer");
    QTest::newRow("no text: none") << 0 << QString();
    QTest::newRow("no text: file transfer") << 10 << QString();
    QTest::newRow("no text: test call") << 25 << QString();
    QTest::newRow("unknown") << 999 << QString();
    QTest::newRow("negative") << -1 << QString();
}

// The tool tip of a core action is its display text; an object that is no
// actions provider, or none, reads as no provider.
void TestQmlHelper::tooltip()
{
    QFETCH(int, actionId);
    QFETCH(QString, text);
    QML::QmlHelper helper;
    Vyx::Actions::Provider provider;
    FakeGroup notAProvider(1, QString());
    // All three calls share one expected text, so the result depends only on the action id and not
    // on what is passed as provider.
    QCOMPARE(helper.getTooltip(actionId, &provider), text);
    QCOMPARE(helper.getTooltip(actionId, &notAProvider), text);
    QCOMPARE(helper.getTooltip(actionId, nullptr), text);
}

void TestQmlHelper::presenceRulesIcon()
{
    QML::QmlHelper helper;
    // The rules' states: available, busy, away, offline; no others.
    QCOMPARE(helper.getIconForPresenceRules(0), helper.getPresenceIcon(10, false));
    QCOMPARE(helper.getIconForPresenceRules(2), QStringLiteral("qrc:/presence/presence_busy_small.png"));
    QCOMPARE(helper.getIconForPresenceRules(4), helper.getPresenceIcon(5, false));
    QCOMPARE(helper.getIconForPresenceRules(5), helper.getPresenceIcon(2, false));
    // These make sure the equalities above do not pass just because both sides are empty.
    QVERIFY(!helper.getIconForPresenceRules(0).isEmpty());
    QVERIFY(!helper.getIconForPresenceRules(4).isEmpty());
    // States 1 and 9 are not rule states and expect no icon.
    QCOMPARE(helper.getIconForPresenceRules(1), QString());
    QCOMPARE(helper.getIconForPresenceRules(9), QString());
}

void TestQmlHelper::focusHelper()
{
    QML::FocusHelper focus;
    // The spy counts every focusItemChanged emission from this helper.
    QSignalSpy changed(&focus, &QML::FocusHelper::focusItemChanged);
    // Each selection must emit once, with no deduplication of repeated calls.
    focus.activeCommsItemSelected();
    QCOMPARE(changed.count(), 1);
    // Calling by name needs the method to be a slot or invokable, as QML calls it.
    QVERIFY(QMetaObject::invokeMethod(&focus, "activeCommsItemSelected"));
    QCOMPARE(changed.count(), 2);
}

void TestQmlHelper::invokableFromMetaObject()
{
    // QML calls the helper through its meta-object.
    QML::QmlHelper helper;
    QString icon;
    // The two-argument call reaches the contact icon, so state 19 yields the small dnd icon.
    QVERIFY(QMetaObject::invokeMethod(&helper, "getPresenceIcon", Q_RETURN_ARG(QString, icon), Q_ARG(int, 19),
                                      Q_ARG(bool, false)));
    QCOMPARE(icon, QStringLiteral("qrc:/presence/presence_dnd_small.png"));
    // With the own-presence flag set, state 1 has no icon, matching the own presence table.
    QVERIFY(QMetaObject::invokeMethod(&helper, "getPresenceIcon", Q_RETURN_ARG(QString, icon), Q_ARG(int, 1),
                                      Q_ARG(bool, false), Q_ARG(bool, true)));
    QCOMPARE(icon, QString());
}

// Generates main(), which builds the application object and runs every test slot.
QTEST_MAIN(TestQmlHelper)
#include "tst_qml_helper.moc"
