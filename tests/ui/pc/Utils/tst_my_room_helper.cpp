// The my-room invitations: the room link (read back by the link handler),
// the plain and HTML invitations, the e-mail address, the clipboard and the
// room's tool tip, with hostile room data and guest links.

#include "Utils/my_room_helper.h"
#include "Utils/Windows/tavo_url_handler.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

using Utils::MyRoomData;
using Utils::MyRoomHelper;
using Utils::MyRoomOptions;

using RoomKeys = QMap<int, QString>;

// Checks MyRoomHelper's invitation texts against fixed expected strings: the tavo: room link and
// its call value built from numbered room keys, the plain and HTML invitations, the mailto URL,
// the clipboard and the room tool tip. Helpers in the anonymous namespace build room data, turn on
// every link option, and strip the invitation's own HTML tags so that any angle bracket left over
// is an unescaped value. Each name_data slot feeds QTest rows into the slot of the same name.
// initTestCase must run first, because it sets the application name the expected texts contain and
// sends mailto URLs into m_Mails.
Q_DECLARE_METATYPE(MyRoomData)
Q_DECLARE_METATYPE(MyRoomOptions)

namespace {

// Application name set in initTestCase; every expected text that names the app, such as the join
// line and the mail subject, spells it this way.
const QString App = QStringLiteral("Tavo");

// Expected room link for a payload: the tavo: scheme followed by the Base64 of the bytes as given,
// so rows with non-Latin-1 text pass UTF-8 bytes. An empty payload gives the bare "tavo:", as the
// "none" row expects.
QString linkOf(const QByteArray& text)
{
    return QStringLiteral("tavo:") + QString::fromLatin1(text.toBase64());
}

// Call, chat and web collaboration are all on; dialInFallback keeps its default, and callValue
// sets it for each row.
MyRoomOptions allOptions()
{
    MyRoomOptions options;
    options.call = true;
    options.chat = true;
    options.webCollab = true;
    return options;
}

// Marks the data as an existing room; composeInvitation on a default-built MyRoomData gives an
// empty invitation in noRoomContactGivesEmptyInvitation.
MyRoomData room(const QString& name, const QMap<int, QString>& keys, const QString& jid = QString(),
                const QString& title = QString())
{
    MyRoomData data;
    data.exists = true;
    data.name = name;
    data.keys = keys;
    data.jid = jid;
    data.title = title;
    return data;
}

// The HTML form without the marks the invitation itself writes: what is
// left must hold no markup.
QString withoutOwnMarks(const QString& html)
{
    // Only these exact tags are removed: bold, line break in either spelling, closing anchor, and
    // an anchor whose href has no quote or angle bracket. An href carrying &quot; still matches.
    // An href with a raw quote does not match, so its brackets stay and fail the check.
    static const QRegularExpression marks(QStringLiteral("<(b|/b|br/|br /|/a|a href=\"[^\"<>]*\")>"));
    return QString(html).remove(marks);
}

} // namespace

// QTest runs the private slots in the order they are declared, and it runs each test slot once for
// every row of its _data slot.
class TestMyRoomHelper : public QObject
{
    Q_OBJECT

public slots:
    // Gets each mailto URL passed to QDesktopServices::openUrl once initTestCase has registered
    // this object, so sendInvitation can be checked without a mail client.
    void mailOpened(const QUrl& url) { m_Mails << url; }

private slots:
    void initTestCase();

    void roomLink_data();
    void roomLink();
    void callValue_data();
    void callValue();
    void audioSection_data();
    void audioSection();
    void joinSectionOnlyWithALinkAttribute();
    void plainFormHasNoRoomLinkHtmlHasItOnce();
    void htmlEscapesTheValues_data();
    void htmlEscapesTheValues();
    void hostileDataAndGuestLinks_data();
    void hostileDataAndGuestLinks();
    void madeRoomLinkRoundTrips_data();
    void madeRoomLinkRoundTrips();
    void toolTip_data();
    void toolTip();
    void clipboardGetsBothForms();
    void withoutSessionTheInvitationIsEmpty();
    void noRoomContactGivesEmptyInvitation();
    void ownNumbersInTheInvitation_data();
    void ownNumbersInTheInvitation();
    void hostPinInTheOwnRoomsToolTip_data();
    void hostPinInTheOwnRoomsToolTip();

private:
    // Mail URLs in arrival order; a test clears the list before sending, so its size counts that
    // one send.
    QList<QUrl> m_Mails;
};

void TestMyRoomHelper::initTestCase()
{
    QCoreApplication::setApplicationName(App);
    // The handler is looked up by slot name, which is why mailOpened is a public slot.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "mailOpened");
}

void TestMyRoomHelper::roomLink_data()
{
    // Values follow roomLink's argument order: call, chat, webcollab, jid. The rows show that
    // empty values are left out, attributes are joined by ";" in that fixed order, and a ";"
    // inside a quoted value stays part of the value.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("link");
    QTest::newRow("only a jid") << QStringList{"", "", "", "alice@demo.tavo"} << linkOf("jid=\"alice@demo.tavo\"");
    QTest::newRow("call and webcollab: one ;") << QStringList{"+15550199;4711#", "", "https://c/x", ""}
                                               << linkOf("call=\"+15550199;4711#\";webcollab=\"https://c/x\"");
    QTest::newRow("all four in order") << QStringList{"1", "c@r", "w", "j@d"}
                                       << linkOf("call=\"1\";chat=\"c@r\";webcollab=\"w\";jid=\"j@d\"");
    QTest::newRow("none") << QStringList{"", "", "", ""} << QStringLiteral("tavo:");
    QTest::newRow("non-Latin-1 as UTF-8")
        << QStringList{"", "Zürich@例え.jp", "", ""} << linkOf(QString::fromUtf8("chat=\"Zürich@例え.jp\"").toUtf8());
    // Double quotes are dropped from the value, so the injected jid= stays as text inside a single
    // quoted attribute.
    QTest::newRow("quote left out") << QStringList{"", "", "", "a\"b\" jid=\"evil"} << linkOf("jid=\"ab jid=evil\"");
}

void TestMyRoomHelper::roomLink()
{
    QFETCH(QStringList, values);
    QFETCH(QString, link);
    QCOMPARE(MyRoomHelper::roomLink(values.at(0), values.at(1), values.at(2), values.at(3)), link);
}

void TestMyRoomHelper::callValue_data()
{
    QTest::addColumn<RoomKeys>("keys");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("call");
    // Worked case: the number "+1 555 0199" loses its blanks, then come ";", the id 4711 with "#",
    // and the PIN 2468 with "#", giving "+15550199;4711#2468#".
    QTest::newRow("number id pin") << QMap<int, QString>{{53, "+1 555 0199"}, {54, "4711"}, {55, "2468"}} << false
                                   << "+15550199;4711#2468#";
    // Unlike the audio section, the call value appends "#" even when the id already ends in one.
    QTest::newRow("id ending in #") << QMap<int, QString>{{53, "+1 555 0199"}, {54, "8080#"}} << false
                                    << "+15550199;8080##";
    // Without an id, the PIN follows the ";" directly.
    QTest::newRow("pin without id") << QMap<int, QString>{{53, "+1 555 0199"}, {55, "2468"}} << false
                                    << "+15550199;2468#";
    QTest::newRow("no number") << QMap<int, QString>{{54, "4711"}, {55, "2468"}} << false << "";
    // Key 52 is used only when dialInFallback is set, and only when key 53 is absent, as the next
    // two rows show.
    QTest::newRow("52 stands in") << QMap<int, QString>{{52, "+1 555 0100"}} << true << "+15550100";
    QTest::newRow("52 not asked for") << QMap<int, QString>{{52, "+1 555 0100"}} << false << "";
    QTest::newRow("53 before 52") << QMap<int, QString>{{52, "+1 555 0100"}, {53, "+1 555 0199"}} << true
                                  << "+15550199";
}

void TestMyRoomHelper::callValue()
{
    QFETCH(RoomKeys, keys);
    QFETCH(bool, fallback);
    QFETCH(QString, call);
    MyRoomOptions options = allOptions();
    options.dialInFallback = fallback;
    // Element 0 of linkAttributes is the call value; with options.call off it must be empty even
    // though the keys would give one.
    QCOMPARE(MyRoomHelper::linkAttributes(room("A", keys), options).at(0), call);
    options.call = false;
    QCOMPARE(MyRoomHelper::linkAttributes(room("A", keys), options).at(0), QString());
}

void TestMyRoomHelper::audioSection_data()
{
    QTest::addColumn<RoomKeys>("keys");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("html");
    // The plain form separates number, id and PIN with commas; the HTML form also turns every
    // blank into &nbsp;.
    QTest::newRow("number id pin") << QMap<int, QString>{{53, "+1 555 0199"}, {54, "4711"}, {55, "2468"}}
                                   << "Audio Only: +1 555 0199,4711#,2468#"
                                   << "Audio&nbsp;Only:&nbsp;+1&nbsp;555&nbsp;0199,4711#,2468#";
    QTest::newRow("id ending in #: no second")
        << QMap<int, QString>{{53, "555"}, {54, "8080#"}} << "Audio Only: 555,8080#"
        << "Audio&nbsp;Only:&nbsp;555,8080#";
    QTest::newRow("id ending in *") << QMap<int, QString>{{53, "555"}, {54, "12*"}} << "Audio Only: 555,12*"
                                    << "Audio&nbsp;Only:&nbsp;555,12*";
    QTest::newRow("pin without id") << QMap<int, QString>{{53, "555"}, {55, "2468"}} << "Audio Only: 555,2468#"
                                    << "Audio&nbsp;Only:&nbsp;555,2468#";
    // Without key 53 there is no audio section at all, even when an id is present.
    QTest::newRow("no number") << QMap<int, QString>{{54, "4711"}} << ""
                               << "";
}

void TestMyRoomHelper::audioSection()
{
    QFETCH(RoomKeys, keys);
    QFETCH(QString, plain);
    QFETCH(QString, html);
    // No link attribute: the audio section alone.
    const MyRoomOptions none;
    QCOMPARE(MyRoomHelper::composeInvitation(room("A", keys), none, false, QString()), plain);
    QCOMPARE(MyRoomHelper::composeInvitation(room("A", keys), none, true, QString()), html);
}

void TestMyRoomHelper::joinSectionOnlyWithALinkAttribute()
{
    const MyRoomData data = room("Alice", {{53, "+1 555 0199"}}, "alice@demo.tavo");
    MyRoomOptions options;
    // With no option set, only the audio line appears, even though the room has a name and a jid.
    QCOMPARE(MyRoomHelper::composeInvitation(data, options, false, QString()),
             QStringLiteral("Audio Only: +1 555 0199"));
    options.call = true;
    // Turning call on brings in the join section. Its lines are joined with \r\n, and blank lines
    // set off the guest link and the audio section.
    QCOMPARE(MyRoomHelper::composeInvitation(data, options, false, QStringLiteral("https://g/j")),
             QStringLiteral("You have been invited to join Alice's Session.\r\nTavo Users:\r\nJoin Alice's room in "
                            "Tavo.\r\n\r\nGuest Participants: https://g/j\r\n\r\nAudio Only: +1 555 0199"));
}

void TestMyRoomHelper::plainFormHasNoRoomLinkHtmlHasItOnce()
{
    // Keys 57 and 58 supply the collaboration URL and the chat address, as the link built below
    // from the same values shows.
    const MyRoomData data
        = room("Alice", {{53, "+1 555 0199"}, {54, "4711"}, {57, "https://c/a"}, {58, "r@d"}}, "alice@demo.tavo");
    // The link is built from the values the helper should derive from the keys, so comparing
    // against it also checks that derivation.
    const QString link = MyRoomHelper::roomLink("+15550199;4711#", "r@d", "https://c/a", "alice@demo.tavo");
    const QString plain = MyRoomHelper::composeInvitation(data, allOptions(), false, QString());
    const QString html = MyRoomHelper::composeInvitation(data, allOptions(), true, QString());
    // The plain form names the room only in text; the tavo: link appears only as the HTML anchor's
    // target.
    QVERIFY(!plain.contains(QLatin1String("tavo:")));
    QCOMPARE(html.count(link), 1);
    // The room link is the target of the join line, so clicking that text opens the room.
    QVERIFY(html.contains(QStringLiteral("<a href=\"%1\">Join Alice's room in Tavo.</a>").arg(link)));
    QVERIFY(plain.contains(QLatin1String("Collaboration Session: https://c/a")));
    QVERIFY(html.contains(QLatin1String("<a href=\"https://c/a\">Collaboration Session</a>")));
}

void TestMyRoomHelper::htmlEscapesTheValues_data()
{
    QTest::addColumn<MyRoomData>("data");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("escaped");
    // Each row puts markup or special characters into one value; the escaped form must appear in
    // the HTML output.
    QTest::newRow("name markup") << room("<i>A</i>", {{53, "+1 555 0199"}}) << QString() << "&lt;i&gt;A&lt;/i&gt;";
    QTest::newRow("guest amp") << room("A", {}) << "https://g/?a=1&b=2"
                               << "https://g/?a=1&amp;b=2";
    QTest::newRow("guest quote") << room("A", {}) << "https://g/\"><script>"
                                 << "https://g/&quot;&gt;&lt;script&gt;";
    QTest::newRow("collab amp") << room("A", {{57, "https://c/?x=1&y=<2>"}}) << QString()
                                << "https://c/?x=1&amp;y=&lt;2&gt;";
    QTest::newRow("pin markup and break")
        << room("A", {{53, "1"}, {55, "<b>\r\n&"}}) << QString() << "&lt;b&gt;<br />&amp;";
}

void TestMyRoomHelper::htmlEscapesTheValues()
{
    QFETCH(MyRoomData, data);
    QFETCH(QString, guest);
    QFETCH(QString, escaped);
    const QString html = MyRoomHelper::composeInvitation(data, allOptions(), true, guest);
    QVERIFY2(html.contains(escaped), qPrintable(html));
    // qPrintable(html) prints the whole invitation on failure. No bracket may survive outside the
    // helper's own tags.
    QVERIFY2(!withoutOwnMarks(html).contains(QLatin1Char('<')), qPrintable(html));
    QVERIFY2(!withoutOwnMarks(html).contains(QLatin1Char('>')), qPrintable(html));
}

void TestMyRoomHelper::hostileDataAndGuestLinks_data()
{
    QTest::addColumn<QString>("value");
    // Every row is a single value that lands in every field at once, so one row covers each place
    // where encoding or escaping is needed.
    QTest::newRow("hash") << "4711#";
    QTest::newRow("ampersand") << "a&b=c";
    QTest::newRow("question") << "x?y=1";
    QTest::newRow("double quotes") << "say \"hi\"";
    QTest::newRow("single quotes") << "O'Brien";
    QTest::newRow("semicolon") << "a;b;c";
    QTest::newRow("markup") << "<script>alert(1)</script>";
    QTest::newRow("line breaks") << "one\r\ntwo\nthree";
    QTest::newRow("non-Latin-1") << QString::fromUtf8("Zürich 東京 🙂");
    QTest::newRow("percent") << "100%25 %zz";
    QTest::newRow("plus and blanks") << "a + b  c";
    QTest::newRow("all at once") << QString::fromUtf8("#&?\"';<b>\r\n東 %+");
}

void TestMyRoomHelper::hostileDataAndGuestLinks()
{
    QFETCH(QString, value);
    // The same value fills the name, keys 53, 54, 55, 57 and 58, the jid and the guest link.
    const MyRoomData data = room(value, {{53, value}, {54, value}, {55, value}, {57, value}, {58, value}}, value);
    const QString plain = MyRoomHelper::composeInvitation(data, allOptions(), false, value);
    const QString html = MyRoomHelper::composeInvitation(data, allOptions(), true, value);
    // The plain form carries every value whole.
    QVERIFY(plain.contains(QStringLiteral("Guest Participants: ") + value));
    QVERIFY(plain.contains(QStringLiteral("Collaboration Session: ") + value));
    QVERIFY(plain.contains(QStringLiteral("You have been invited to join %1's Session.").arg(value)));
    // The HTML form shows them as text.
    QVERIFY2(!withoutOwnMarks(html).contains(QLatin1Char('<')), qPrintable(html));
    QVERIFY2(!withoutOwnMarks(html).contains(QLatin1Char('>')), qPrintable(html));
    // The e-mail brings body and subject whole.
    const QString subject = QStringLiteral("Tavo: Join My Room ") + value;
    const QUrl url = MyRoomHelper::mailtoUrl(subject, plain);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    // An empty fragment shows that a "#" in a value was percent-encoded instead of ending the
    // query.
    QVERIFY(url.fragment().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), plain);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    // Also after the text form the desktop receives.
    const QUrlQuery reread(QUrl(url.toString(QUrl::FullyEncoded), QUrl::TolerantMode));
    QCOMPARE(reread.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), plain);
}

void TestMyRoomHelper::madeRoomLinkRoundTrips_data()
{
    QTest::addColumn<QStringList>("values");
    // No row holds a double quote: roomLink drops those, so such a value could not come back
    // unchanged.
    QTest::newRow("demo room") << QStringList{"+15550199;4711#2468#", "myroom-alice@rooms.demo.tavo",
                                              "https://collab.demo.tavo/alice?room=4711&lang=en", "alice@demo.tavo"};
    QTest::newRow("only a jid") << QStringList{"", "", "", "a@d"};
    QTest::newRow("only chat") << QStringList{"", "c@r", "", ""};
    QTest::newRow("hash amp question semicolon") << QStringList{"1;2#", "c#&?;@r", "https://w/?a=1&b=2#x;y", "j;@d"};
    QTest::newRow("markup") << QStringList{"<b>", "<i>c</i>@r", "<script>", "j@d"};
    QTest::newRow("line breaks") << QStringList{"1\r\n2", "c\n@r", "w\r", "j@d"};
    QTest::newRow("non-Latin-1") << QStringList{"", QString::fromUtf8("Zürich@例え.jp"), QString::fromUtf8("ü"),
                                                QString::fromUtf8("ø@東京")};
    QTest::newRow("single quotes") << QStringList{"'", "'c'@r", "", ""};
}

void TestMyRoomHelper::madeRoomLinkRoundTrips()
{
    QFETCH(QStringList, values);
    const QString link = MyRoomHelper::roomLink(values.at(0), values.at(1), values.at(2), values.at(3));
    QVERIFY(link.startsWith(QLatin1String("tavo:")));
    Utils::TavoLink read;
    // decode gets the text after the five-character "tavo:" prefix and fills read; each field must
    // match its input exactly.
    QCOMPARE(Utils::TavoUrlHandler::decode(link.mid(5), &read), Utils::TavoUrlHandler::NoDecodeError);
    QCOMPARE(read.call, values.at(0));
    QCOMPARE(read.chat, values.at(1));
    QCOMPARE(read.webCollab, values.at(2));
    QCOMPARE(read.jid, values.at(3));
}

void TestMyRoomHelper::toolTip_data()
{
    QTest::addColumn<MyRoomData>("data");
    QTest::addColumn<bool>("skipHeading");
    QTest::addColumn<bool>("hideModeratorPin");
    QTest::addColumn<bool>("notMyRoom");
    QTest::addColumn<QString>("tip");
    // In the expected tips, key 54 gives the conference ID line, 55 the security PIN line and 56
    // the moderator PIN line.
    const MyRoomData full = room("A", {{54, "4711"}, {55, "2468"}, {56, "1357"}}, QString(), "Alice's Room");
    const MyRoomData untitled = room("A", {{54, "4711"}});
    // Every line ends in \n except the moderator line, so hiding that line leaves the security PIN
    // line's trailing newline.
    QTest::newRow("full") << full << false << false << false
                          << "My Room\nAlice's Room\nConference ID: 4711\nSecurity PIN: 2468\nModerator PIN: 1357";
    QTest::newRow("moderator pin hidden")
        << full << false << true << false << "My Room\nAlice's Room\nConference ID: 4711\nSecurity PIN: 2468\n";
    // notMyRoom drops only the "My Room" heading line.
    QTest::newRow("not my room") << full << false << false << true
                                 << "Alice's Room\nConference ID: 4711\nSecurity PIN: 2468\nModerator PIN: 1357";
    // With a title present, skipHeading has no effect and the heading stays.
    QTest::newRow("skip heading keeps the title")
        << full << true << true << false << "My Room\nAlice's Room\nConference ID: 4711\nSecurity PIN: 2468\n";
    QTest::newRow("title only") << room("A", {}, QString(), "T") << false << false << false << "My Room\nT\n";
    QTest::newRow("pin only") << room("A", {{55, "9"}}, QString(), "T") << false << false << true
                              << "T\nSecurity PIN: 9\n";
    // Without a title the conference ID is left out even though key 54 is set; only the heading
    // remains, and skipHeading or notMyRoom removes that as well.
    QTest::newRow("untitled") << untitled << false << false << false << "My Room\n";
    QTest::newRow("untitled skip heading") << untitled << true << false << false << "";
    QTest::newRow("untitled not my room") << untitled << false << false << true << "";
    // The tool tip is plain text and keeps the title raw, markup and line break included.
    QTest::newRow("hostile title whole") << room("A", {}, QString(), "<b>&#\r\n") << false << false << true
                                         << "<b>&#\r\n\n";
}

void TestMyRoomHelper::toolTip()
{
    QFETCH(MyRoomData, data);
    QFETCH(bool, skipHeading);
    QFETCH(bool, hideModeratorPin);
    QFETCH(bool, notMyRoom);
    QFETCH(QString, tip);
    QCOMPARE(MyRoomHelper::roomToolTip(data, skipHeading, hideModeratorPin, notMyRoom), tip);
}

void TestMyRoomHelper::clipboardGetsBothForms()
{
    MyRoomHelper::copyToClipboard(QStringLiteral("plain & text"), QStringLiteral("<b>html</b>"));
    // Both forms must sit in one mime data object on the main clipboard, so a paste target can
    // pick either.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("plain & text"));
    QCOMPARE(data->html(), QStringLiteral("<b>html</b>"));
}

void TestMyRoomHelper::withoutSessionTheInvitationIsEmpty()
{
    // With both constructor arguments null, copyInvitation must still replace the "old" text put
    // there first with an empty one.
    MyRoomHelper helper(nullptr, nullptr);
    MyRoomHelper::copyToClipboard(QStringLiteral("old"), QStringLiteral("old"));
    helper.copyInvitation();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    m_Mails.clear();
    // sendInvitation still opens exactly one mail, with the bare subject and an empty body.
    helper.sendInvitation();
    QCOMPARE(m_Mails.size(), 1);
    const QUrlQuery query(m_Mails.first());
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Tavo: Join My Room"));
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QString());
}

void TestMyRoomHelper::noRoomContactGivesEmptyInvitation()
{
    // A default MyRoomData gives no invitation in either form, even with every option on and a
    // guest link.
    QCOMPARE(MyRoomHelper::composeInvitation(MyRoomData(), allOptions(), false, QStringLiteral("https://g")),
             QString());
    QCOMPARE(MyRoomHelper::composeInvitation(MyRoomData(), allOptions(), true, QStringLiteral("https://g")), QString());
    // The cast selects the roomToolTip overload that takes a contact pointer; given null, it
    // returns only the heading.
    QCOMPARE(MyRoomHelper::roomToolTip(static_cast<const Vyx::Contacts::IContact*>(nullptr), false, false, false),
             QStringLiteral("My Room\n"));
}

void TestMyRoomHelper::ownNumbersInTheInvitation_data()
{
    QTest::addColumn<QString>("dialIn");
    QTest::addColumn<QString>("pin1");
    QTest::addColumn<QString>("pin2");
    QTest::addColumn<QString>("plain");
    // Expected text when no own number is set or one is rejected: the room's own dial-in and PIN.
    const QString room = QStringLiteral("Audio Only: +1 555 0199,4711#,2468#");
    const auto row = [](const char* name, const QString& dialIn, const QString& pin1, const QString& pin2,
                        const QString& plain) { QTest::newRow(name) << dialIn << pin1 << pin2 << plain; };
    row("none set: the room's", "", "", "", room);
    // A valid own dial-in replaces key 53's number; the room's id and PIN stay.
    row("dial-in", "+49 30 1234", "", "", "Audio Only: +49 30 1234,4711#,2468#");
    row("PIN 1", "", "13579", "", "Audio Only: +1 555 0199,4711#,13579#");
    // PIN 1 wins when both are valid; PIN 2 is used when PIN 1 is empty or rejected, as the
    // bad-PIN-1 row shows.
    row("PIN 1 before PIN 2", "", "13579", "8642", "Audio Only: +1 555 0199,4711#,13579#");
    row("PIN 2 without PIN 1", "", "", "8642", "Audio Only: +1 555 0199,4711#,8642#");
    row("all", "(030) 55-12", "1", "2", "Audio Only: (030) 55-12,4711#,1#");
    // Blanks around the dial-in are trimmed before use.
    row("blanks round the dial-in", "  555 12  ", "", "", "Audio Only: 555 12,4711#,2468#");
    // Hand-edited settings: the room's value stays.
    row("PIN with letters", "", "12ab", "", room);
    row("PIN with #", "", "12#", "", room);
    // The PIN limit lies between these rows: 16 digits are accepted, 17 fall back to the room's
    // PIN.
    row("PIN of 17 digits", "", QString(17, QLatin1Char('7')), "", room);
    row("PIN of 16 digits", "", QString(16, QLatin1Char('7')), "",
        "Audio Only: +1 555 0199,4711#," + QString(16, QLatin1Char('7')) + "#");
    row("bad PIN 1, good PIN 2", "", "x", "8642", "Audio Only: +1 555 0199,4711#,8642#");
    row("PIN with control character", "", QStringLiteral("12\n3"), "", room);
    row("PIN of 200 digits", "", QString(200, QLatin1Char('9')), "", room);
    row("dial-in with letters", "555 CALL", "", "", room);
    row("dial-in with markup", "<b>5</b>", "", "", room);
    row("dial-in with + inside", "555+1", "", "", room);
    // A dial-in of 33 digits is rejected even though every character in it is allowed.
    row("dial-in of 33 characters", QString(33, QLatin1Char('5')), "", "", room);
    // Digits outside ASCII are rejected in both the dial-in and the PIN.
    row("non-ASCII digits", QStringLiteral("\u0665\u0665"), QStringLiteral("\u0661\u0662"), "", room);
}

void TestMyRoomHelper::ownNumbersInTheInvitation()
{
    QFETCH(QString, dialIn);
    QFETCH(QString, pin1);
    QFETCH(QString, pin2);
    QFETCH(QString, plain);
    // Key 56 holds a value that must never reach the invitation, whichever own numbers are
    // applied.
    MyRoomData data = room("A", {{53, "+1 555 0199"}, {54, "4711"}, {55, "2468"}, {56, "9999"}});
    data.applyOwnNumbers(dialIn, pin1, pin2);
    const QString invitation = MyRoomHelper::composeInvitation(data, MyRoomOptions(), false, QString());
    QCOMPARE(invitation, plain);
    QVERIFY(!invitation.contains(QLatin1String("9999")));
    // Without a room there is still no invitation.
    MyRoomData none;
    // Applying own numbers to data that is not a room must not make composeInvitation produce any
    // text.
    none.applyOwnNumbers(dialIn, pin1, pin2);
    QCOMPARE(MyRoomHelper::composeInvitation(none, MyRoomOptions(), false, QString()), QString());
}

void TestMyRoomHelper::hostPinInTheOwnRoomsToolTip_data()
{
    QTest::addColumn<QString>("hostPin");
    QTest::addColumn<bool>("hideModeratorPin");
    QTest::addColumn<QString>("moderator"); // empty: no moderator line
    // The host PIN replaces key 56 only in the tool tip's moderator line, and only if it passes
    // the same checks as the own PIN.
    QTest::newRow("none set: the room's") << "" << false << "9999";
    QTest::newRow("host PIN") << "2580" << false << "2580";
    QTest::newRow("host PIN hidden") << "2580" << true << "";
    QTest::newRow("16 digits") << QString(16, QLatin1Char('4')) << false << QString(16, QLatin1Char('4'));
    // Hand-edited settings: the room's value stays.
    QTest::newRow("17 digits") << QString(17, QLatin1Char('4')) << false << "9999";
    QTest::newRow("letters") << "25ab" << false << "9999";
    QTest::newRow("markup") << "<b>1</b>" << false << "9999";
    QTest::newRow("control character") << QStringLiteral("12\n3") << false << "9999";
    // A lone blank is rejected, and the room's moderator PIN stays.
    QTest::newRow("blank") << " " << false << "9999";
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << false << "9999";
}

void TestMyRoomHelper::hostPinInTheOwnRoomsToolTip()
{
    QFETCH(QString, hostPin);
    QFETCH(bool, hideModeratorPin);
    QFETCH(QString, moderator);
    MyRoomData data = room("A", {{53, "+1 555 0199"}, {54, "4711"}, {55, "2468"}, {56, "9999"}}, QString(),
                           QStringLiteral("A's Room"));
    data.applyHostPin(hostPin);
    const QString tip = MyRoomHelper::roomToolTip(data, false, hideModeratorPin, false);
    QString expected = QStringLiteral("My Room\nA's Room\nConference ID: 4711\nSecurity PIN: 2468\n");
    if (!moderator.isEmpty())
        expected += QStringLiteral("Moderator PIN: ") + moderator;
    QCOMPARE(tip, expected);
    // The host's own PIN never goes into an invitation.
    const QString invitation = MyRoomHelper::composeInvitation(data, MyRoomOptions(), false, QString());
    // Neither key 56 nor the host PIN appears; the audio line ends with key 55's security PIN.
    QCOMPARE(invitation, QStringLiteral("Audio Only: +1 555 0199,4711#,2468#"));
    // Without a room nothing is laid over.
    MyRoomData none;
    none.applyHostPin(hostPin);
    // An empty key map shows that applyHostPin adds no key to default-built data.
    QVERIFY(none.keys.isEmpty());
}

// QTEST_MAIN supplies main, which creates the application object the clipboard tests need and runs
// every private slot in order.
QTEST_MAIN(TestMyRoomHelper)
#include "tst_my_room_helper.moc"
