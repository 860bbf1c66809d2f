/*
 * Checks LocationPublish, the dialog that offers either an automatic location received through
 * locationsReceived or a manual place with a time offset, and that answers through
 * locationChanged. The static helpers parseTimeZones, adjustForDaylightSaving and placeText are
 * tested directly through data rows. The dialog tests build the dialog, usually feed it locations
 * and stored settings, show it and press its widgets. They then read the locationChanged spy and
 * the user settings under presence/location_publish, which init clears before each test. One test
 * injects a DrivenViewTimer and a clock function so the shown time can be stepped without waiting.
 */
#include "Dialogs/location_publish.h"

#include "log_capture.h"
#include "Utils/string_helper.h"

#include "../libqml/components/mainwindow/driven_view_timer.h"

#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::LocationPublish;
using Vyx::Utils::Location::Info;

namespace {

// Returns null without a log when the name is absent; takes the dialog by reference since these
// tests keep it on the stack.
template <typename T>
T* child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// An automatic record built fresh on each call, so a published record can be compared against an
// equal value; its "+02:00" offset gives the "(UTC+02:00) (Automatic time)" entry and the two-hour
// lead in the timer test.
Info automaticHelsinki()
{
    Info info;
    info.source = 1;
    info.ipAddress = QStringLiteral("192.0.2.7");
    info.timeZone = QStringLiteral("+02:00");
    info.city = QStringLiteral("HELSINKI");
    info.country = QStringLiteral("FINLAND");
    return info;
}

} // namespace

class TestLocationPublish : public QObject
{
    Q_OBJECT

private slots:
    // Registers Info so QSignalSpy can hold locationChanged arguments in QVariant and
    // value<Info>() can read them back.
    void initTestCase() { qRegisterMetaType<Info>(); }
    void init();

    void parseTimeZones_data();
    void parseTimeZones();
    void daylightSaving_data();
    void daylightSaving();
    void placeText_data();
    void placeText();

    void formFromTheTheme();
    void reopensTheLastManualChoice();
    void choosingAZoneSwitchesToManual();
    void publishNeedsSomethingToPublish();
    void publishAutomatic();
    void publishManualWithDaylightSaving();
    void noLocation();
    void closeButtonSendsNoAnswer();
    void hostileManualText_data();
    void hostileManualText();
    void badLinesCounted_data();
    void badLinesCounted();
    void missingFileLeavesTheSuggestions();
    void timesAdvanceEveryMinute();
    void computerTimeFiveHoursBehind();
    void noTimeDisablesDaylightSaving();
    void hostileServiceTexts_data();
    void hostileServiceTexts();
};

// Clears the whole presence/location_publish group before every test and syncs it, so each dialog
// starts with no stored choice; tests that need one write it themselves.
void TestLocationPublish::init()
{
    Vyx::Settings settings(Vyx::Settings::User);
    settings.remove(QStringLiteral("presence/location_publish"));
    settings.sync();
}

void TestLocationPublish::parseTimeZones_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("entries");
    // Entries are sorted by offset, most negative first, whatever the file order: -08:00, -05:00,
    // +01:00, +09:00; each is shown as "(UTC", the offset, ") " and the name with its quotes
    // removed.
    QTest::newRow("order: western first, reversed")
        << QByteArray("\"A\",X,-05:00\n\"B\",Y,+01:00\n\"C\",Z,-08:00\n\"D\",W,+09:00")
        << QStringList{"(UTC-08:00) C", "(UTC-05:00) A", "(UTC+01:00) B", "(UTC+09:00) D"};
    QTest::newRow("line ends are not kept")
        << QByteArray("\"Helsinki\",EET,+02:00\r\n") << QStringList{"(UTC+02:00) Helsinki"};
    QTest::newRow("\\r\\n lines, offset in the last field")
        << QByteArray("\"Lima\",PET,-05:00\r\n\"Oslo\",CET,+01:00\r\n\"Perth\",AWST,+08:00\r\n")
        << QStringList{"(UTC-05:00) Lima", "(UTC+01:00) Oslo", "(UTC+08:00) Perth"};
    // +14:00 is kept, while +25:00, -15:00 and a minute field of 60 are each dropped.
    QTest::newRow("offsets out of range")
        << QByteArray("\"A\",X,+25:00\n\"B\",X,-15:00\n\"C\",X,+05:60\n\"D\",X,+14:00\n")
        << QStringList{"(UTC+14:00) D"};
    QTest::newRow("text for an offset") << QByteArray("\"A\",X,Helsinki\n\"B\",X,+0a:00\n") << QStringList{};
    // The name is the quoted first field, so its commas stay in it, and a fourth field after the
    // offset is tolerated.
    QTest::newRow("commas inside the name")
        << QByteArray("\"London, Dublin\",GMT,+00:00,extra\n") << QStringList{"(UTC+00:00) London, Dublin"};
    // Lines with only two fields, or with an unquoted or unclosed name, give no entry at all.
    QTest::newRow("too few fields") << QByteArray("\"Nowhere\",+02:00\n") << QStringList{};
    QTest::newRow("no quotes") << QByteArray("Nowhere,EET,+02:00\n") << QStringList{};
    QTest::newRow("unclosed quote") << QByteArray("\"Nowhere,EET,+02:00\n") << QStringList{};
    // The offset must be a sign, two digits, a colon and two digits with nothing after: a single
    // hour digit, a missing sign, trailing text and an empty field are all rejected.
    QTest::newRow("bad offsets") << QByteArray("\"A\",X,+2\n\"B\",X,02:00\n\"C\",X,+02:00<script>\n\"D\",X,\n")
                                 << QStringList{};
    // Control characters are removed, not replaced by a space: "Hel\x01sin\x1bki" gives
    // "Helsinki".
    QTest::newRow("control characters in the name")
        << QByteArray("\"Hel\x01sin\x1bki\",EET,+02:00\n") << QStringList{"(UTC+02:00) Helsinki"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // A 100000-character line is dropped while the next line, which has no line end, is still
    // read.
    QTest::newRow("huge line") << QByteArray("\"") + QByteArray(100000, 'x') + QByteArray("\",X,+01:00\n\"B\",Y,+01:00")
                               << QStringList{"(UTC+01:00) B"};
    // The explicit length keeps the embedded NUL bytes, which would otherwise end the array at its
    // first byte.
    QTest::newRow("binary") << QByteArray("\0\xff\xfe\"\0\",\0,+01:00", 16) << QStringList{};
}

void TestLocationPublish::parseTimeZones()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, entries);
    QCOMPARE(LocationPublish::parseTimeZones(data), entries);
}

// The adjustment adds one hour and keeps the sign and minutes, so "-01:00" becomes "-00:00"; input
// of any other form comes back unchanged and produces a log message.
void TestLocationPublish::daylightSaving_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("adjusted");
    QTest::addColumn<bool>("logged");
    QTest::newRow("east") << "+02:00"
                          << "+03:00" << false;
    QTest::newRow("west") << "-05:00"
                          << "-04:00" << false;
    QTest::newRow("half hour") << "+05:30"
                               << "+06:30" << false;
    QTest::newRow("minus one") << "-01:00"
                               << "-00:00" << false;
    QTest::newRow("malformed") << "+2:00"
                               << "+2:00" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
}

void TestLocationPublish::daylightSaving()
{
    QFETCH(QString, offset);
    QFETCH(QString, adjusted);
    QFETCH(bool, logged);
    TestSupport::LogCapture log;
    QCOMPARE(LocationPublish::adjustForDaylightSaving(offset), adjusted);
    // Only the malformed and empty rows expect a captured message containing the failed check's
    // text.
    QCOMPARE(log.countAtLeast(0, QStringLiteral("hours.exactMatch( timeZone )")) > 0, logged);
}

// The manual text wins; otherwise the result is "city, country", except that a United States
// country, matched here in either case, gives "city, state", or the city alone when the state is
// empty.
void TestLocationPublish::placeText_data()
{
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("place");
    QTest::newRow("manual wins") << "Office 3"
                                 << "HELSINKI"
                                 << "FINLAND"
                                 << ""
                                 << "Office 3";
    QTest::newRow("country") << ""
                             << "HELSINKI"
                             << "FINLAND"
                             << "UUSIMAA"
                             << "HELSINKI, FINLAND";
    QTest::newRow("united states: state") << ""
                                          << "AUSTIN"
                                          << "United States"
                                          << "TX"
                                          << "AUSTIN, TX";
    QTest::newRow("united states without state") << ""
                                                 << "AUSTIN"
                                                 << "UNITED STATES"
                                                 << ""
                                                 << "AUSTIN";
    // All-empty fields give an empty string with no stray comma.
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << "";
}

void TestLocationPublish::placeText()
{
    QFETCH(QString, manual);
    QFETCH(QString, city);
    QFETCH(QString, country);
    QFETCH(QString, state);
    QFETCH(QString, place);
    Info info;
    info.manualLocation = manual;
    info.city = city;
    info.country = country;
    info.state = state;
    QCOMPARE(LocationPublish::placeText(info), place);
}

// Built without loadSettings, so this is the default form: "No Time" at index 0, the "Suggested
// times" heading at 2 and the computer's own offset at 3, with DST disabled because no time is
// chosen.
void TestLocationPublish::formFromTheTheme()
{
    LocationPublish dialog{Utils::WindowContext()};
    QCOMPARE(dialog.windowTitle(), QStringLiteral("My Location"));
    auto* zones = child<QComboBox>(dialog, "timeComboBox");
    QVERIFY(zones);
    QCOMPARE(zones->currentText(), QStringLiteral("No Time"));
    QCOMPARE(zones->itemText(2), QStringLiteral("Suggested times"));
    QVERIFY(zones->itemText(3).endsWith(QStringLiteral(" (Computer time)")));
    // The computer's own offset, as "(UTC+hh:mm)".
    QVERIFY(QRegularExpression(QStringLiteral("^\\(UTC[+-]\\d\\d:\\d\\d\\) \\(Computer time\\)$"))
                .match(zones->itemText(3))
                .hasMatch());
    QVERIFY(child<QCheckBox>(dialog, "alwaysAskCheckbox")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "dstCheckBox")->isEnabled());
    QCOMPARE(child<QLineEdit>(dialog, "regionEdit")->maxLength(), 100);
}

// Stored values are written in an inner scope so that settings object is destroyed before the
// dialog reads them; a stored dontAskAgain of true shows as an unchecked always-ask box.
void TestLocationPublish::reopensTheLastManualChoice()
{
    {
        Vyx::Settings settings(Vyx::Settings::User);
        settings.setValue(QStringLiteral("presence/location_publish/manually_published"), true);
        settings.setValue(QStringLiteral("presence/location_publish/last_published_manual_location"),
                          QStringLiteral("Office 3"));
        settings.setValue(QStringLiteral("presence/location_publish/last_published_timezone"),
                          QStringLiteral("+02:00"));
        settings.setValue(QStringLiteral("presence/location_publish/dontAskAgain"), true);
    }
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    QVERIFY(child<QRadioButton>(dialog, "manualLocation")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "regionEdit")->text(), QStringLiteral("Office 3"));
    // The stored offset comes back as its own entry marked "(Last used)" and is selected.
    QCOMPARE(child<QComboBox>(dialog, "timeComboBox")->currentText(), QStringLiteral("(UTC+02:00) (Last used)"));
    QVERIFY(!child<QCheckBox>(dialog, "alwaysAskCheckbox")->isChecked());
    // The place is followed by two spaces; what comes after depends on the clock.
    QVERIFY(child<QLabel>(dialog, "locationToPublish")
                ->text()
                .startsWith(QStringLiteral("Location to be published: Office 3  ")));
}

// From "No Time", one Down key lands on the computer-time entry; choosing a zone checks the manual
// radio button and enables DST, and going Home to "No Time" disables DST again.
void TestLocationPublish::choosingAZoneSwitchesToManual()
{
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* zones = child<QComboBox>(dialog, "timeComboBox");
    auto* manual = child<QRadioButton>(dialog, "manualLocation");
    auto* dst = child<QCheckBox>(dialog, "dstCheckBox");
    QVERIFY(!manual->isChecked());
    zones->setFocus();
    // Down from "No Time" skips the separator and the heading.
    QTest::keyClick(zones, Qt::Key_Down);
    QVERIFY(zones->currentText().contains(QStringLiteral("(Computer time)")));
    QVERIFY(manual->isChecked());
    QVERIFY(dst->isEnabled());
    QTest::keyClick(zones, Qt::Key_Home);
    QCOMPARE(zones->currentText(), QStringLiteral("No Time"));
    QVERIFY(!dst->isEnabled());
}

// Publishing starts enabled with the automatic choice even though no location was received; with
// the manual choice it needs text that is not only blanks, so "   " keeps it disabled and the
// appended "Lab" enables it.
void TestLocationPublish::publishNeedsSomethingToPublish()
{
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* publish = child<QPushButton>(dialog, "setLocationButton");
    QVERIFY(publish->isEnabled());
    auto* manual = child<QRadioButton>(dialog, "manualLocation");
    // On the indicator: a radio button takes clicks on its indicator and text only.
    QTest::mouseClick(manual, Qt::LeftButton, Qt::NoModifier, QPoint(8, manual->height() / 2));
    QVERIFY(manual->isChecked());
    QVERIFY(!publish->isEnabled());
    QTest::keyClicks(child<QLineEdit>(dialog, "regionEdit"), QStringLiteral("   "));
    QVERIFY(!publish->isEnabled()); // blanks are no place
    QTest::keyClicks(child<QLineEdit>(dialog, "regionEdit"), QStringLiteral("Lab"));
    QVERIFY(publish->isEnabled());
}

void TestLocationPublish::publishAutomatic()
{
    LocationPublish dialog{Utils::WindowContext()};
    // As the presence helper does it: the locations, then the settings.
    dialog.locationsReceived(automaticHelsinki(), Info());
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(child<QRadioButton>(dialog, "autoLocation")
                ->text()
                .startsWith(QStringLiteral("Use automatic location: HELSINKI, FINLAND  ")));
    QVERIFY(child<QComboBox>(dialog, "timeComboBox")->findText(QStringLiteral("(UTC+02:00) (Automatic time)")) > 0);
    QSignalSpy answers(&dialog, &LocationPublish::locationChanged);
    QTest::mouseClick(child<QPushButton>(dialog, "setLocationButton"), Qt::LeftButton);
    // One answer: argument 0 is the automatic record unchanged; argument 1 is false here and true
    // in the manual test, matching manually_published; argument 2 is true here and false when the
    // location is cleared.
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).value<Info>(), automaticHelsinki());
    QCOMPARE(answers.at(0).at(1).toBool(), false);
    QCOMPARE(answers.at(0).at(2).toBool(), true);
    // Publishing hides the dialog and stores the automatic record's IP address.
    QVERIFY(!dialog.isVisible());
    const Vyx::Settings settings(Vyx::Settings::User);
    QCOMPARE(settings.value(QStringLiteral("presence/location_publish/last_received_ip_address")).toString(),
             QStringLiteral("192.0.2.7"));
    QCOMPARE(settings.value(QStringLiteral("presence/location_publish/manually_published")).toBool(), false);
}

void TestLocationPublish::publishManualWithDaylightSaving()
{
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The typed text is published trimmed, with inner runs of spaces collapsed: "  Lab   two "
    // becomes "Lab two".
    QTest::keyClicks(child<QLineEdit>(dialog, "regionEdit"), QStringLiteral("  Lab   two "));
    auto* zones = child<QComboBox>(dialog, "timeComboBox");
    zones->setCurrentIndex(zones->findText(QStringLiteral("(UTC+02:00) Helsinki, Kyiv, Athens")));
    // findText gives -1 when the theme lacks the entry, so this check stops the test before the
    // clicks act on "No Time".
    QVERIFY(zones->currentIndex() > 0);
    // The zone is chosen before these clicks because DST is disabled while "No Time" is selected;
    // one click checks DST and the other unchecks always-ask, which starts checked.
    for (const char* name : {"dstCheckBox", "alwaysAskCheckbox"}) {
        auto* box = child<QCheckBox>(dialog, name);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }
    QVERIFY(child<QCheckBox>(dialog, "dstCheckBox")->isChecked());
    QSignalSpy answers(&dialog, &LocationPublish::locationChanged);
    QTest::mouseClick(child<QPushButton>(dialog, "setLocationButton"), Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    const Info published = answers.at(0).at(0).value<Info>();
    QCOMPARE(published.manualLocation, QStringLiteral("Lab two"));
    // With DST checked, the published offset is one hour ahead of the chosen "+02:00".
    QCOMPARE(published.timeZone, QStringLiteral("+03:00"));
    QCOMPARE(answers.at(0).at(1).toBool(), true);
    const Vyx::Settings settings(Vyx::Settings::User);
    // The offset is kept without the adjustment.
    QCOMPARE(settings.value(QStringLiteral("presence/location_publish/last_published_timezone")).toString(),
             QStringLiteral("+02:00"));
    QCOMPARE(settings.value(QStringLiteral("presence/location_publish/manually_published")).toBool(), true);
    // Reset for the next showing.
    QVERIFY(child<QRadioButton>(dialog, "autoLocation")->isChecked());
    QVERIFY(child<QLineEdit>(dialog, "regionEdit")->text().isEmpty());
    QCOMPARE(zones->currentIndex(), 0);
}

// Clearing sends one answer with an empty record and argument 2 false, even though an automatic
// location was received.
void TestLocationPublish::noLocation()
{
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    dialog.locationsReceived(automaticHelsinki(), Info());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy answers(&dialog, &LocationPublish::locationChanged);
    QTest::mouseClick(child<QPushButton>(dialog, "clearLocationButton"), Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    QVERIFY(answers.at(0).at(0).value<Info>().isEmpty());
    QCOMPARE(answers.at(0).at(2).toBool(), false);
    QVERIFY(!dialog.isVisible());
}

void TestLocationPublish::closeButtonSendsNoAnswer()
{
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(child<QLineEdit>(dialog, "regionEdit"), QStringLiteral("Somewhere"));
    QSignalSpy answers(&dialog, &LocationPublish::locationChanged);
    // close() returns false, so the close event was ignored, yet the window is hidden: the dialog
    // hides itself, sends no answer and resets the typed text and the radio choice.
    QVERIFY(dialog.close() == false);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(answers.count(), 0);
    QVERIFY(child<QLineEdit>(dialog, "regionEdit")->text().isEmpty());
    QVERIFY(child<QRadioButton>(dialog, "autoLocation")->isChecked());
}

void TestLocationPublish::badLinesCounted_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("bad");
    QTest::newRow("good \\r\\n lines") << QByteArray("\"A\",X,+01:00\r\n\"B\",Y,-01:00\r\n") << 2 << 0;
    // One good line; the unquoted name, +25:00 and "+5" make three bad lines, while the blank line
    // is not counted.
    QTest::newRow("mixed") << QByteArray("\"A\",X,+01:00\nA,X,+01:00\n\"B\",X,+25:00\n\"C\",X,+5\n\n") << 1 << 3;
    // Builds 100000 good lines, of which only the first 2000 are kept and the other 98000 counted.
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "\"Zone " + QByteArray::number(i) + "\",X,+01:00\n";
    // A theme's list is short: what is beyond its first lines is left out
    // and counted.
    QTest::newRow("100000 lines") << many << 2000 << 98000;
}

void TestLocationPublish::badLinesCounted()
{
    QFETCH(QByteArray, data);
    QFETCH(int, entries);
    QFETCH(int, bad);
    TestSupport::LogCapture log;
    // Starting at -1 shows that the count is written even when nothing is bad.
    int counted = -1;
    QCOMPARE(LocationPublish::parseTimeZones(data, &counted).size(), entries);
    QCOMPARE(counted, bad);
    const int lines = log.count(
        [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QLatin1String("lines left out")); });
    // One summary message whenever lines were dropped, however many, and none otherwise.
    QCOMPARE(lines, bad > 0 ? 1 : 0);
}

void TestLocationPublish::missingFileLeavesTheSuggestions()
{
    TestSupport::LogCapture log;
    // The fourth argument names the time-zone file; the second and third, a timer and a clock, are
    // left empty.
    LocationPublish dialog(Utils::WindowContext(), nullptr, {}, QStringLiteral("/nonexistent/timezone.csv"));
    dialog.locationsReceived(automaticHelsinki(), Info());
    dialog.loadSettings();
    auto* zones = child<QComboBox>(dialog, "timeComboBox");
    // "No Time", separator, heading, computer, automatic, separator.
    QCOMPARE(zones->count(), 6);
    QVERIFY(zones->itemText(4).endsWith(QStringLiteral(" (Automatic time)")));
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message.contains(QLatin1String("No time-zone list"));
    }),
             1);
    // The automatic location is still offered and published.
    QSignalSpy answers(&dialog, &LocationPublish::locationChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(child<QPushButton>(dialog, "setLocationButton"), Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).value<Info>(), automaticHelsinki());
}

// The injected timer and the clock lambda, which reads now by reference, let the test move time by
// hand; the label shows the time at the automatic offset, 10:15:30 UTC plus two hours, so 12:15.
void TestLocationPublish::timesAdvanceEveryMinute()
{
    auto* timer = new DrivenViewTimer;
    QDateTime now(QDate(2026, 3, 1), QTime(10, 15, 30), Qt::UTC);
    LocationPublish dialog(Utils::WindowContext(), timer, [&now] { return now; });
    dialog.locationsReceived(automaticHelsinki(), Info());
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* label = child<QLabel>(dialog, "locationToPublish");
    const auto shown = [](int hour, int minute) {
        return QStringLiteral("Location to be published: HELSINKI, FINLAND  ")
               + Utils::StringHelper::formatTime(QTime(hour, minute));
    };
    // Helsinki is two hours ahead of UTC.
    QCOMPARE(label->text(), shown(12, 15));
    QVERIFY(timer->isActive());
    // Nothing changes before the minute is over.
    now = now.addSecs(59);
    // After 59 s the clock already reads 10:16:29 UTC, yet the label keeps 12:15 because 59999 ms
    // is one short of a full 60000 ms tick; the next millisecond fires it and the label is
    // recomputed as 12:16.
    timer->advanceBy(59999);
    QCOMPARE(label->text(), shown(12, 15));
    now = now.addSecs(1);
    timer->advanceBy(1);
    QCOMPARE(label->text(), shown(12, 16));
    now = now.addSecs(60);
    // Each further 60000 ms tick recomputes the time again, here as 12:17.
    timer->advanceBy(60000);
    QCOMPARE(label->text(), shown(12, 17));
    // A hidden dialog stops counting.
    dialog.close();
    QVERIFY(!timer->isActive());
}

void TestLocationPublish::computerTimeFiveHoursBehind()
{
    // The POSIX TZ value EST5 sets a zone five hours behind UTC with no daylight-saving rule, and
    // tzset makes the C library reread it; the dialog lives in an inner scope so it is destroyed
    // before TZ is put back.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "EST5");
    ::tzset();
    {
        LocationPublish dialog{Utils::WindowContext()};
        auto* zones = child<QComboBox>(dialog, "timeComboBox");
        QCOMPARE(zones->itemText(3), QStringLiteral("(UTC-05:00) (Computer time)"));
    }
    // A null saved value means TZ was not set, so it is removed instead of being set to an empty
    // string.
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    ::tzset();
}

// The DST box follows the zone choice: enabled on the computer time, disabled again on "No Time".
void TestLocationPublish::noTimeDisablesDaylightSaving()
{
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* zones = child<QComboBox>(dialog, "timeComboBox");
    auto* dst = child<QCheckBox>(dialog, "dstCheckBox");
    zones->setFocus();
    // The person picks the computer's time from the list with the keys.
    QTest::keyClick(zones, Qt::Key_Down);
    QVERIFY(zones->currentText().endsWith(QStringLiteral("(Computer time)")));
    QVERIFY(dst->isEnabled());
    QVERIFY(child<QRadioButton>(dialog, "manualLocation")->isChecked());
    QTest::keyClick(zones, Qt::Key_Home);
    QCOMPARE(zones->currentText(), QStringLiteral("No Time"));
    QVERIFY(!dst->isEnabled());
}

// Service texts are shown as plain text, with markup kept as characters.
void TestLocationPublish::hostileServiceTexts_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("place");
    QTest::newRow("markup") << "<b>Leeds</b>"
                            << "<i>UK</i>"
                            << ""
                            << "<b>Leeds</b>, <i>UK</i>";
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, so
    // "\x01eds" would swallow the e and d; each control character, \x01, \n and \t, is shown as a
    // space.
    QTest::newRow("control characters") << "Le\x01"
                                           "eds\n"
                                        << "UNITED\tKINGDOM"
                                        << ""
                                        << "Le eds , UNITED KINGDOM";
    // For a United States record, the 10000-character city and state give "city, state", which is
    // cut to its first 100 characters followed by an ellipsis, so the state never shows.
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('c')) << "UNITED STATES"
                                      << QString(10000, QLatin1Char('s'))
                                      << QString(100, QLatin1Char('c')) + QChar(0x2026);
}

void TestLocationPublish::hostileServiceTexts()
{
    QFETCH(QString, city);
    QFETCH(QString, country);
    QFETCH(QString, state);
    QFETCH(QString, place);
    LocationPublish dialog{Utils::WindowContext()};
    Info automatic;
    automatic.city = city;
    automatic.country = country;
    automatic.state = state;
    dialog.locationsReceived(automatic, Info());
    dialog.loadSettings();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The size is read after showing and checked again after the label; together with the width of
    // at most 800, this shows long texts must not widen the window.
    const QSize size = dialog.size();
    auto* label = child<QLabel>(dialog, "locationToPublish");
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("Location to be published: %1  ").arg(place));
    QCOMPARE(dialog.size(), size);
    QVERIFY(dialog.width() <= 800);
    // What is published is the record as it came.
    QSignalSpy answers(&dialog, &LocationPublish::locationChanged);
    QTest::mouseClick(child<QPushButton>(dialog, "setLocationButton"), Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    // The city is published as received, neither cut nor cleaned.
    QCOMPARE(answers.at(0).at(0).value<Info>().city, city);
}

void TestLocationPublish::hostileManualText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup") << "<b>x</b><script>alert(1)</script>"
                            << "<b>x</b><script>alert(1)</script>";
    // The edit keeps at most 100 characters, so 100000 stored characters come back as the first
    // 100; markup and control characters are kept as stored.
    QTest::newRow("huge") << QString(100000, QLatin1Char('a')) << QString(100, QLatin1Char('a'));
    QTest::newRow("controls") << QStringLiteral("a\nb\tc") << QStringLiteral("a\nb\tc");
}

void TestLocationPublish::hostileManualText()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    {
        Vyx::Settings settings(Vyx::Settings::User);
        settings.setValue(QStringLiteral("presence/location_publish/manually_published"), true);
        settings.setValue(QStringLiteral("presence/location_publish/last_published_manual_location"), stored);
        settings.setValue(QStringLiteral("presence/location_publish/last_published_timezone"),
                          QStringLiteral("+02:00</b>"));
    }
    LocationPublish dialog{Utils::WindowContext()};
    dialog.loadSettings();
    auto* edit = child<QLineEdit>(dialog, "regionEdit");
    // Comparing only the first 100 characters and bounding the size covers every row with one
    // check.
    QCOMPARE(edit->text().left(100), shown.left(100));
    QVERIFY(edit->text().size() <= 100);
    // A stored offset of the wrong form is no suggestion.
    QCOMPARE(child<QComboBox>(dialog, "timeComboBox")->currentText(), QStringLiteral("No Time"));
    // The label shows plain text.
    QCOMPARE(child<QLabel>(dialog, "locationToPublish")->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestLocationPublish)
#include "tst_location_publish.moc"
