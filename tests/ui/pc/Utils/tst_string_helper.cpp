/*
 * Tests for the static text helpers of Utils::StringHelper. Each QtTest data function fills a
 * table of input rows with expected strings, and its paired slot fetches one row per run and
 * compares the helper's result. initTestCase points the application and defaults settings stores
 * at fresh folders inside a temporary directory, and init clears both before every row, so
 * settings written for one forgotPasswordUrl row cannot reach another row. The time tests feed a
 * fixed UTC instant where the helper accepts one and compare only date and time fields, so the
 * expected values do not depend on the machine's zone.
 */
#include "Utils/string_helper.h"

#include <Vyx/Settings.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using Utils::StringHelper;

// QtTest runs each *_data slot before the test slot of the same name, then runs that test slot
// once per row of the table.
class TestStringHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void formatSize_data();
    void formatSize();
    void passwordExpiryText_data();
    void passwordExpiryText();
    void timeFormatWithoutSeconds_data();
    void timeFormatWithoutSeconds();
    void formatTimeUsesSystemShortFormat();
    void timeAtUtcOffset_data();
    void timeAtUtcOffset();
    void currentTimeAtUtcOffset();
    void credentialsTypeName_data();
    void credentialsTypeName();
    void videoSizeName_data();
    void videoSizeName();
    void serviceName_data();
    void serviceName();
    void shareErrorTexts();
    void conferenceErrorText_data();
    void conferenceErrorText();
    void messageFailureText_data();
    void messageFailureText();
    void callFailureText_data();
    void callFailureText();
    void loginFailureText_data();
    void loginFailureText();
    void phoneTypeNames();
    void forgotPasswordUrl_data();
    void forgotPasswordUrl();
    void modifyStyle_data();
    void modifyStyle();
    void stripWhiteSpaceChars_data();
    void stripWhiteSpaceChars();
    void isolate_data();
    void isolate();

private:
    // Holds the settings folders for the whole run; the directory lives as long as the test
    // object, so the paths given to the settings class stay valid for every test.
    QTemporaryDir m_Folder;
};

// Runs once before all tests. The settings paths are set first and the folders are then created
// with mkpath, so later clears and writes have a place to go; a failing QVERIFY here stops the
// whole test case.
void TestStringHelper::initTestCase()
{
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::Application, m_Folder.filePath("application"));
    Vyx::Settings::setPath(Vyx::Settings::Defaults, m_Folder.filePath("defaults"));
    QVERIFY(QDir().mkpath(m_Folder.filePath("application")));
    QVERIFY(QDir().mkpath(m_Folder.filePath("defaults")));
}

// QtTest calls init before every row of every data-driven test, so each forgotPasswordUrl row
// starts with both stores empty and writes only the values that row asks for.
void TestStringHelper::init()
{
    Vyx::Settings(Vyx::Settings::Application).clear();
    Vyx::Settings(Vyx::Settings::Defaults).clear();
}

// Sizes step by 1024 and show one decimal from KB up, while values below 1024, including
// negatives, are printed as a plain byte count. 1048575 bytes is 1023.999 KB, which rounds to
// 1024.0 KB rather than moving to MB, so the unit is picked from the raw byte count and not from
// the rounded value. GB is the largest unit: 5 × 2^40 bytes prints as 5120.0 GB.
void TestStringHelper::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("negative") << qint64(-5) << "-5 B";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB";
    QTest::newRow("just below a MB") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
    // 2621440 is 2.5 × 1048576, so the value falls in the MB range with one decimal.
    QTest::newRow("2.5 MB") << qint64(2621440) << "2.5 MB";
    // The leading qint64(1) makes every product 64-bit; 2^30 still fits in an int, but the next
    // row's 5 × 2^40 would overflow one.
    QTest::newRow("2^30") << qint64(1) * 1024 * 1024 * 1024 << "1.0 GB";
    QTest::newRow("5 TB in GB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << "5120.0 GB";
}

void TestStringHelper::formatSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::formatSize(bytes), text);
}

// With neutral set, the day count is ignored, even INT_MIN. Without it, INT_MIN selects the
// must-change text. Negative counts report the days since expiry as their absolute value, so -365
// gives 365. Zero reads as today, and a positive count gives the days left.
void TestStringHelper::passwordExpiryText_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("neutral");
    QTest::addColumn<QString>("text");
    const QString neutral = "Enter the information below to update your password.";
    QTest::newRow("neutral, expired") << -1 << true << neutral;
    QTest::newRow("neutral, lowest") << std::numeric_limits<int>::min() << true << neutral;
    QTest::newRow("neutral, future") << 10 << true << neutral;
    QTest::newRow("must change") << std::numeric_limits<int>::min() << false
                                 << "You must change your password before logging in.";
    QTest::newRow("one day ago") << -1 << false << "Your password expired 1 day(s) ago. Please update your password.";
    QTest::newRow("long ago") << -365 << false << "Your password expired 365 day(s) ago. Please update your password.";
    QTest::newRow("today") << 0 << false << "Your password expires today. Please update your password.";
    QTest::newRow("in 3 days") << 3 << false << "Your password expires in 3 day(s). Please update your password.";
}

void TestStringHelper::passwordExpiryText()
{
    QFETCH(int, days);
    QFETCH(bool, neutral);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::passwordExpiryText(days, neutral), text);
}

// Rows cover a seconds field after ':' or '.', a format with no seconds (left unchanged), and
// seconds at the very start, where only the field goes. They also cover a format with two seconds
// fields, whose expected text keeps the '.' between them.
void TestStringHelper::timeFormatWithoutSeconds_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("12 hour") << "h:mm:ss AP"
                             << "h:mm AP";
    QTest::newRow("24 hour") << "HH:mm:ss"
                             << "HH:mm";
    QTest::newRow("two seconds fields") << "HH:mm:ss.ss"
                                        << "HH:mm.";
    QTest::newRow("no seconds") << "HH:mm"
                                << "HH:mm";
    QTest::newRow("seconds first") << "ss:mm"
                                   << ":mm";
    QTest::newRow("single s") << "h.mm.s"
                              << "h.mm";
}

void TestStringHelper::timeFormatWithoutSeconds()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(StringHelper::timeFormatWithoutSeconds(format), expected);
}

// The expected string is built from the same system short format, so the comparison does not
// depend on the locale. 14:05:37 is chosen so that '37' can come only from the seconds and '05'
// from the zero-padded minutes, which the 'mm' field prints in both 12- and 24-hour forms.
void TestStringHelper::formatTimeUsesSystemShortFormat()
{
    const QTime time(14, 5, 37);
    const QString format = StringHelper::timeFormatWithoutSeconds(QLocale::system().timeFormat(QLocale::ShortFormat));
    QVERIFY(!format.contains(QLatin1Char('s')));
    QCOMPARE(StringHelper::formatTime(time), time.toString(format));
    QVERIFY(!StringHelper::formatTime(time).contains(QStringLiteral("37")));
    QVERIFY(StringHelper::formatTime(time).contains(QStringLiteral("05")));
}

// Offsets are read as an optional sign and hh:mm, then added to 12:00 UTC on the test day. A
// missing sign counts as plus, so 01:15 gives 13:15. Crossing midnight moves the date: +13:00
// gives 01:00 the next day and -12:30 gives 23:30 the day before. Unreadable and empty offsets
// count as zero and leave 12:00.
void TestStringHelper::timeAtUtcOffset_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QDateTime>("expected");
    const QDate day(2021, 3, 14);
    QTest::newRow("+02:00") << "+02:00" << QDateTime(day, QTime(14, 0), Qt::LocalTime);
    QTest::newRow("-05:30") << "-05:30" << QDateTime(day, QTime(6, 30), Qt::LocalTime);
    QTest::newRow("unsigned") << "01:15" << QDateTime(day, QTime(13, 15), Qt::LocalTime);
    QTest::newRow("zero") << "+00:00" << QDateTime(day, QTime(12, 0), Qt::LocalTime);
    QTest::newRow("next day") << "+13:00" << QDateTime(day.addDays(1), QTime(1, 0), Qt::LocalTime);
    QTest::newRow("previous day") << "-12:30" << QDateTime(day.addDays(-1), QTime(23, 30), Qt::LocalTime);
    QTest::newRow("unreadable") << "+2h" << QDateTime(day, QTime(12, 0), Qt::LocalTime);
    QTest::newRow("empty") << "" << QDateTime(day, QTime(12, 0), Qt::LocalTime);
}

// Only the date and time fields are compared. The result is labelled LocalTime while holding the
// wall clock at the offset, so comparing whole QDateTime values would convert through the
// machine's zone.
void TestStringHelper::timeAtUtcOffset()
{
    QFETCH(QString, offset);
    QFETCH(QDateTime, expected);
    const QDateTime utcNoon(QDate(2021, 3, 14), QTime(12, 0), Qt::UTC);
    const QDateTime result = StringHelper::timeAtUtcOffset(offset, utcNoon);
    QCOMPARE(result.timeSpec(), Qt::LocalTime);
    QCOMPARE(result.date(), expected.date());
    QCOMPARE(result.time(), expected.time());
}

// The call is bracketed by two UTC readings. The result must fall in that window shifted by one
// hour, with one millisecond of slack on each side for rounding.
void TestStringHelper::currentTimeAtUtcOffset()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime result = StringHelper::currentTimeAtUtcOffset(QStringLiteral("+01:00"));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(result.timeSpec(), Qt::LocalTime);
    // The wall clock one hour ahead of UTC, read as plain date and time.
    const QDateTime asUtc(result.date(), result.time(), Qt::UTC);
    QVERIFY(asUtc >= before.addSecs(3600).addMSecs(-1));
    QVERIFY(asUtc <= after.addSecs(3600).addMSecs(1));
}

// Types 0 to 2 have names; any other value, including a negative one, falls back to the
// unknown-type text.
void TestStringHelper::credentialsTypeName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "SIP";
    QTest::newRow("1") << 1 << "XMPP";
    QTest::newRow("2") << 2 << "Halcyra (Dapi)";
    QTest::newRow("3") << 3 << "Unknown credentials type";
    QTest::newRow("-1") << -1 << "Unknown credentials type";
}

void TestStringHelper::credentialsTypeName()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::credentialsTypeName(type), text);
}

// Only the four listed codes have names. Neighbouring values such as 13 and 0 give an empty
// string, not a fallback text.
void TestStringHelper::videoSizeName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("12") << 12 << "Small";
    QTest::newRow("20") << 20 << "Medium";
    QTest::newRow("30") << 30 << "Large";
    QTest::newRow("31") << 31 << "HD";
    QTest::newRow("13") << 13 << "";
    QTest::newRow("0") << 0 << "";
}

void TestStringHelper::videoSizeName()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::videoSizeName(code), text);
}

// Codes 0 to 8 and 12 to 19 are named. 9 to 11, 20 and -1 all give the unknown text, so the table
// has a gap in the middle as well as bounds at both ends.
void TestStringHelper::serviceName_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Communication Forwarding Unconditional";
    QTest::newRow("1") << 1 << "Communication Forwarding on not Logged in";
    QTest::newRow("2") << 2 << "Communication Forwarding on Busy";
    QTest::newRow("3") << 3 << "Communication Forwarding on not Reachable";
    QTest::newRow("4") << 4 << "Communication Forwarding on No Reply";
    QTest::newRow("5") << 5 << "Originating Identification Presentation";
    QTest::newRow("6") << 6 << "Originating Identification Restriction";
    QTest::newRow("7") << 7 << "Terminating Identification Presentation";
    QTest::newRow("8") << 8 << "Terminating Identification Restriction";
    QTest::newRow("9") << 9 << "Unknown service";
    QTest::newRow("10") << 10 << "Unknown service";
    QTest::newRow("11") << 11 << "Unknown service";
    QTest::newRow("12") << 12 << "Barring of All Incoming Calls";
    QTest::newRow("13") << 13 << "Barring of Incoming Calls - When Roaming";
    QTest::newRow("14") << 14 << "Barring of All Outgoing Calls";
    QTest::newRow("15") << 15 << "Barring of Outgoing International Calls";
    // fromUtf8 keeps the non-ASCII dash in this expected text; the other rows are plain ASCII
    // literals.
    QTest::newRow("16") << 16
                        << QString::fromUtf8("Barring of Outgoing International Calls \xe2\x80\x93 ex Home Country");
    QTest::newRow("17") << 17 << "Communication Waiting";
    QTest::newRow("18") << 18 << "Do Not Disturb";
    QTest::newRow("19") << 19 << "Orvanta Remote Office";
    QTest::newRow("20") << 20 << "Unknown service";
    QTest::newRow("-1") << -1 << "Unknown service";
}

void TestStringHelper::serviceName()
{
    QFETCH(int, service);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::serviceName(service), text);
}

// Each share text puts the code in parentheses after the message, and 409 is the only connect code
// with its own wording here. A negative code prints as a 32-bit unsigned value: -1 becomes 2^32 -
// 1 = 4294967295, -2 becomes 4294967294 and -3 becomes 4294967293.
void TestStringHelper::shareErrorTexts()
{
    QCOMPARE(StringHelper::shareInitiateErrorText(12), QStringLiteral("Error initiating share. (12)"));
    QCOMPARE(StringHelper::shareStartErrorText(500), QStringLiteral("Error starting share. (500)"));
    QCOMPARE(StringHelper::shareConnectErrorText(409),
             QStringLiteral("You are already in the share. Please log out from your other clients. (409)"));
    QCOMPARE(StringHelper::shareConnectErrorText(404), QStringLiteral("Unable to connect to share session. (404)"));
    // Codes are shown unsigned.
    QCOMPARE(StringHelper::shareInitiateErrorText(-1), QStringLiteral("Error initiating share. (4294967295)"));
    QCOMPARE(StringHelper::shareConnectErrorText(-2),
             QStringLiteral("Unable to connect to share session. (4294967294)"));
    QCOMPARE(StringHelper::shareStartErrorText(-3), QStringLiteral("Error starting share. (4294967293)"));
}

// Codes 1 to 3 and three large server codes have texts; other codes such as 0 and 5 give an empty
// string.
void TestStringHelper::conferenceErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "Please set your credentials";
    QTest::newRow("2") << 2 << "Authentication failed";
    QTest::newRow("3") << 3 << "Network error";
    QTest::newRow("100019")
        << 100019 << "Client encountered an error when trying to add participant. Maximum active call count reached.";
    QTest::newRow("101002")
        << 101002 << "Client encountered an error when trying locate participant. Call/Participant not found.";
    QTest::newRow("110649")
        << 110649 << "Client encountered an error when trying to add participant. Maximum participant count reached.";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("5") << 5 << "";
}

void TestStringHelper::conferenceErrorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::conferenceErrorText(code), text);
}

// The reason follows the given message text, here 'hi', in parentheses. Several codes share one
// reason, so the loops add one row per code, named by its number through qPrintable. Code 500 gets
// the general retry reason.
void TestStringHelper::messageFailureText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    for (int code : {400, 404, 484, 604})
        QTest::newRow(qPrintable(QString::number(code)))
            << code << "Failed to send message: hi (Contact doesn't exist)";
    QTest::newRow("408") << 408 << "Failed to send message: hi (Time out. Please try again later)";
    QTest::newRow("480") << 480 << "Failed to send message: hi (Contact temporarily unavailable)";
    for (int code : {486, 600, 603})
        QTest::newRow(qPrintable(QString::number(code))) << code << "Failed to send message: hi (Contact is busy)";
    QTest::newRow("500") << 500 << "Failed to send message: hi (Please try again later)";
}

void TestStringHelper::messageFailureText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::messageFailureText(code, QStringLiteral("hi")), text);
}

// Groups of codes share one sentence and each code gets its own row. 499 belongs to no group and
// gets the general could-not-complete text.
void TestStringHelper::callFailureText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    for (int code : {400, 404, 484, 604})
        QTest::newRow(qPrintable(QString::number(code))) << code << "Please check the number and try again.";
    for (int code : {406, 488, 501})
        QTest::newRow(qPrintable(QString::number(code))) << code << "Request not acceptable.";
    QTest::newRow("408") << 408 << "Time out. Please try again later.";
    QTest::newRow("433") << 433 << "Anonymous calls are barred.";
    for (int code : {480, 503})
        QTest::newRow(qPrintable(QString::number(code))) << code << "Contact unavailable.";
    for (int code : {486, 600, 603})
        QTest::newRow(qPrintable(QString::number(code))) << code << "Contact is busy.";
    QTest::newRow("487") << 487 << "The user you are calling is unavailable, please try again later.";
    QTest::newRow("504") << 504 << "Dialing failed.";
    QTest::newRow("499") << 499 << "Request could not be completed. Please try again later.";
}

void TestStringHelper::callFailureText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::callFailureText(code), text);
}

// The texts follow ranges, not single codes. 400 to 499 give the register text and 500 to 599 the
// service text, while codes outside both (399, 600 and 0) give the plain failure text. Rows sit on
// each boundary to pin both ends of each range.
void TestStringHelper::loginFailureText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const QString registerFailed
        = "Register Failed. Please check your authentication information and try again. If the "
          "problem still exists, please contact the service provider";
    const QString serviceProblem = "Service is temporary having problems. Please try again later.";
    QTest::newRow("399") << 399 << "Login failed";
    QTest::newRow("400") << 400 << registerFailed;
    QTest::newRow("499") << 499 << registerFailed;
    QTest::newRow("500") << 500 << serviceProblem;
    QTest::newRow("599") << 599 << serviceProblem;
    QTest::newRow("600") << 600 << "Login failed";
    QTest::newRow("0") << 0 << "Login failed";
}

void TestStringHelper::loginFailureText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::loginFailureText(code), text);
}

// The whole map is compared, so an added or missing phone type fails the test as well as a changed
// name.
void TestStringHelper::phoneTypeNames()
{
    QMap<int, QString> expected;
    expected.insert(279, QStringLiteral("Work"));
    expected.insert(281, QStringLiteral("Mobile"));
    expected.insert(282, QStringLiteral("Personal"));
    QCOMPARE(StringHelper::phoneTypeNames(), expected);
}

// An invalid QVariant means the setting is not written at all, unlike an empty string that is
// written. The address comes from the defaults store and is trimmed, and a blank address gives an
// empty URL. The active language from the application store is added as a lang query item only
// when it is not empty, after any query already in the address.
void TestStringHelper::forgotPasswordUrl_data()
{
    QTest::addColumn<QVariant>("address");  // invalid: not set
    QTest::addColumn<QVariant>("language"); // invalid: not set
    QTest::addColumn<QString>("expected");

    QTest::newRow("not set") << QVariant() << QVariant("de") << "";
    QTest::newRow("blank") << QVariant("   ") << QVariant("de") << "";
    QTest::newRow("no language") << QVariant("https://example.com/reset") << QVariant() << "https://example.com/reset";
    QTest::newRow("empty language") << QVariant("https://example.com/reset") << QVariant("")
                                    << "https://example.com/reset";
    QTest::newRow("language") << QVariant(" https://example.com/reset ") << QVariant("de")
                              << "https://example.com/reset?lang=de";
    QTest::newRow("existing query kept") << QVariant("https://example.com/reset?user=anna&x=1") << QVariant("de")
                                         << "https://example.com/reset?user=anna&x=1&lang=de";
}

// The settings objects live in an inner block, so they are out of scope before the helper reads
// the stores through its own objects.
void TestStringHelper::forgotPasswordUrl()
{
    QFETCH(QVariant, address);
    QFETCH(QVariant, language);
    QFETCH(QString, expected);
    {
        Vyx::Settings defaults(Vyx::Settings::Defaults);
        if (address.isValid())
            defaults.setValue(QStringLiteral("defaults/forgot_password_url"), address);
        Vyx::Settings application(Vyx::Settings::Application);
        if (language.isValid())
            application.setValue(QStringLiteral("settings/language/active"), language);
    }
    const QUrl url = StringHelper::forgotPasswordUrl();
    QCOMPARE(url.toString(), expected);
    // Checked apart from the string, so an empty expected text also requires an empty QUrl, not
    // just one that prints as empty.
    QCOMPARE(url.isEmpty(), expected.isEmpty());
}

// Matching ignores case, and each match is wrapped in a span that keeps the text's own case.
// Matches are found left to right without overlap, so 'aaaa' with 'aa' gives two spans, and the
// inserted style text is not searched again ('red' inside color:red;). An empty or absent search
// returns the text unchanged except for escaping: markup becomes entities, while a lone ampersand
// stays as written.
void TestStringHelper::modifyStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    // Builds the expected wrapper with the same style string the test slot passes to modifyStyle.
    auto span = [&](const QString& inner) { return QStringLiteral("<span style=\"color:red;\">%1</span>").arg(inner); };

    QTest::newRow("both occurrences keep their case") << "Anna Annabel"
                                                      << "ann" << span("Ann") + "a " + span("Ann") + "abel";
    QTest::newRow("each occurrence in its own case (was: first match's case)")
        << "anna Annabel"
        << "ann" << span("ann") + "a " + span("Ann") + "abel";
    QTest::newRow("upper-case search") << "Maria MARIA maria"
                                       << "MARIA" << span("Maria") + " " + span("MARIA") + " " + span("maria");
    QTest::newRow("not found") << "Anna Annabel"
                               << "bob"
                               << "Anna Annabel";
    QTest::newRow("empty search") << "Anna"
                                  << ""
                                  << "Anna";
    QTest::newRow("whole text") << "Bob"
                                << "bob" << span("Bob");
    QTest::newRow("adjacent matches") << "aaaa"
                                      << "aa" << span("aa") + span("aa");
    QTest::newRow("search text inside the style is not matched again") << "color red"
                                                                       << "red"
                                                                       << "color " + span("red");
    QTest::newRow("rich text is escaped") << "<b>Anna</b>"
                                          << "ann"
                                          << "&lt;b&gt;" + span("Ann") + "a&lt;/b&gt;";
    QTest::newRow("rich text, not found, escaped") << "<b>Anna</b>"
                                                   << "zed"
                                                   << "&lt;b&gt;Anna&lt;/b&gt;";
    QTest::newRow("plain ampersand untouched") << "Tom & Amy"
                                               << "amy"
                                               << "Tom & " + span("Amy");
}

void TestStringHelper::modifyStyle()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    // The style string must match the one in the span lambda above, or every matching row would
    // fail.
    QCOMPARE(StringHelper::modifyStyle(text, search, QStringLiteral("color:red;")), expected);
}

// Each control character (form feed, newline, carriage return, tab, vertical tab) becomes one
// blank, and then both ends are trimmed. A CRLF pair inside the text therefore leaves two blanks,
// text made only of controls ends up empty, and the bar character is kept.
void TestStringHelper::stripWhiteSpaceChars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Anna Smith"
                           << "Anna Smith";
    QTest::newRow("tab inside") << "Anna\tSmith"
                                << "Anna Smith";
    QTest::newRow("bar is kept (was: turned into a blank)") << "Sales|Support"
                                                            << "Sales|Support";
    QTest::newRow("tab and bar") << "Team\tA|B"
                                 << "Team A|B";
    QTest::newRow("all control characters") << "a\fb\nc\rd\te\vf"
                                            << "a b c d e f";
    QTest::newRow("ends trimmed") << "\t\nRoom\r\n"
                                  << "Room";
    QTest::newRow("crlf gives two blanks") << "a\r\nb"
                                           << "a  b";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only control characters") << "\t\n"
                                             << "";
}

void TestStringHelper::stripWhiteSpaceChars()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StringHelper::stripWhiteSpaceChars(name), expected);
}

// The expected results wrap the text in a first-strong isolate (U+2068) and its pop (U+2069).
// Before that outer pop, every embedding, override or isolate the text leaves open is closed,
// innermost first, so the text cannot change the direction of what follows it. An isolate pop with
// nothing open is dropped, while a stray embedding pop (U+202C) stays. Empty text stays empty and
// gets no wrapper.
void TestStringHelper::isolate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("Ann") << QStringLiteral("\u2068Ann\u2069");
    QTest::newRow("empty") << QString() << QString();
    // The override stays in the text and gets its own closing U+202C ahead of the outer U+2069.
    QTest::newRow("right-to-left override")
        << QStringLiteral("evil\u202Egnp.exe") << QStringLiteral("\u2068evil\u202Egnp.exe\u202C\u2069");
    // A pop of an isolate the text did not open would close the one around it.
    QTest::newRow("stray pop") << QStringLiteral("\u2069x") << QStringLiteral("\u2068x\u2069");
    QTest::newRow("stray pops after a closed isolate")
        << QStringLiteral("\u2067a\u2069\u2069\u2069b") << QStringLiteral("\u2068\u2067a\u2069b\u2069");
    // Three isolates opened and never closed get three pops, innermost first, and the outer pop
    // follows, so four U+2069 end the text.
    QTest::newRow("open isolates closed") << QStringLiteral("\u2066a\u2067b\u2068c")
                                          << QStringLiteral("\u2068\u2066a\u2067b\u2068c\u2069\u2069\u2069\u2069");
    // Four embeddings or overrides left open give four U+202C, then the outer U+2069.
    QTest::newRow("embeddings and overrides closed")
        << QStringLiteral("\u202Aa\u202Bb\u202Dc\u202Ed")
        << QStringLiteral("\u2068\u202Aa\u202Bb\u202Dc\u202Ed\u202C\u202C\u202C\u202C\u2069");
    // A pair the text already closes gets no extra pop; only the outer isolate is added.
    QTest::newRow("closed ones stay as written")
        << QStringLiteral("\u202Ea\u202C \u2067b\u2069") << QStringLiteral("\u2068\u202Ea\u202C \u2067b\u2069\u2069");
    QTest::newRow("override inside an open isolate")
        << QStringLiteral("\u2067a\u202Eb") << QStringLiteral("\u2068\u2067a\u202Eb\u202C\u2069\u2069");
    // A pop of an isolate closes the embeddings opened inside it.
    QTest::newRow("isolate pop closes its overrides")
        << QStringLiteral("\u2067a\u202Eb\u2069\u202Ec")
        << QStringLiteral("\u2068\u2067a\u202Eb\u2069\u202Ec\u202C\u2069");
    // A pop of an embedding cannot reach outside its isolate.
    QTest::newRow("stray embedding pops") << QStringLiteral("\u202Ca\u202Eb\u2067\u202Cc")
                                          << QStringLiteral("\u2068\u202Ca\u202Eb\u2067\u202Cc\u2069\u202C\u2069");
    QTest::newRow("marks stay") << QStringLiteral("a\u200Fb\u200E\u061Cc")
                                << QStringLiteral("\u2068a\u200Fb\u200E\u061Cc\u2069");
    QTest::newRow("right-to-left letters")
        << QStringLiteral("\u05D0\u05D1 1") << QStringLiteral("\u2068\u05D0\u05D1 1\u2069");
    // Each paragraph is closed at its end and set apart on its own.
    QTest::newRow("paragraphs") << QStringLiteral("\u202Ea\u2029b\u2066c\nd")
                                << QStringLiteral("\u2068\u202Ea\u202C\u2069\u2029\u2068b\u2066c\u2069\u2069\n"
                                                  "\u2068d\u2069");
    // The U+2069 comes before any isolate is open, so it is dropped. The U+2066 that follows is
    // then closed before the override, innermost first.
    QTest::newRow("only controls") << QStringLiteral("\u202E\u2069\u2066")
                                   << QStringLiteral("\u2068\u202E\u2066\u2069\u202C\u2069");
}

void TestStringHelper::isolate()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StringHelper::isolate(name), expected);
}

QTEST_MAIN(TestStringHelper)
#include "tst_string_helper.moc"
