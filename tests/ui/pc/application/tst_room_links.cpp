// The room links the program is asked to open: readable ones replace the
// handler of the last link, refused ones change nothing and are shown in
// one message box for all, links clicked in a window need the session's
// rooms, and the links of a command line.
#include "application/room_links.h"

#include "Dialogs/message_window.h"
#include "Utils/Windows/tavo_url_handler.h"

#include "log_capture.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include <memory>

using TestSupport::LogCapture;

namespace {

// Encodes raw bytes as Base64 in Latin-1 text, the form a readable room link takes in these tests;
// bytes such as 0xff survive because they are encoded before any text conversion.
QString payload(const QByteArray& text)
{
    return QString::fromLatin1(text.toBase64());
}

// The error text given for input that is not Base64; the rows that feed "%%%", control characters
// with markup, or a megabyte of '#' all expect exactly this text.
const QString kRefusedText = Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NotBase64);

// Collects every top-level MessageWindow, visible or not, so a test can check that no box was made
// at all and cleanup can delete the ones that were.
QList<Dialogs::MessageWindow*> boxes()
{
    QList<Dialogs::MessageWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
            found << box;
    return found;
}

// Only visible boxes count, so a box that exists but is not yet shown gives an empty list and
// QTRY_COMPARE keeps polling.
QStringList shownTexts()
{
    QStringList texts;
    for (Dialogs::MessageWindow* box : boxes())
        if (box->isVisible())
            texts << box->text();
    return texts;
}

} // namespace

class TestRoomLinks : public QObject
{
    Q_OBJECT

private slots:
    // Deleting the boxes after each function keeps a row that expects no box from failing on one
    // left by an earlier row.
    void cleanup() { qDeleteAll(boxes()); }

    void fromArguments_data();
    void fromArguments();
    void open_data();
    void open();
    void refusedLinksAreLoggedOnOneLine_data();
    void refusedLinksAreLoggedOnOneLine();
    void clickedLinkNeedsTheSessionsRooms_data();
    void clickedLinkNeedsTheSessionsRooms();
    void handlerGoesWhenDropped();
};

void TestRoomLinks::fromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("links");
    // Only arguments that begin with exactly "--tavo:" give a link, in their order and trimmed,
    // e.g. "--tavo:  b  " gives "b"; the program name and other prefixes are skipped.
    QTest::newRow("none") << QStringList{QStringLiteral("tavo")} << QStringList();
    QTest::newRow("two, trimmed, in order")
        << QStringList{QStringLiteral("tavo"), QStringLiteral("--tavo:  b  "), QStringLiteral("--tavo:a")}
        << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    QTest::newRow("callto gives nothing")
        << QStringList{QStringLiteral("--callto:555"), QStringLiteral("--tavo:x")} << QStringList{QStringLiteral("x")};
    QTest::newRow("case matters") << QStringList{QStringLiteral("--TAVO:x"), QStringLiteral("-tavo:y")}
                                  << QStringList();
    // A bare prefix still yields one entry, a null string, rather than being dropped.
    QTest::newRow("empty link") << QStringList{QStringLiteral("--tavo:")} << QStringList{QString()};
}

void TestRoomLinks::fromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, links);
    QCOMPARE(RoomLinks::fromArguments(arguments), links);
}

void TestRoomLinks::open_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("kept");    // the payload kept afterwards ("" for none)
    QTest::addColumn<QString>("boxText"); // the one box shown ("" for none)
    const QString first = payload("chat=\"first@rooms.demo.tavo\"");
    const QString second = payload("jid=\"bob@demo.tavo\"");
    // These bytes are valid Base64 once encoded but are not valid UTF-8 after decoding, so this
    // link passes the first check and fails the next.
    const QString notUtf8 = payload("chat=\"\xff\xfe\"");
    const QString callOnly = payload("call=\"sip:room@demo.tavo\"");
    const QString notUtf8Text = Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NotUtf8);
    const QString callOnlyText = Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NoRoomAddress);
    QTest::newRow("one") << QStringList{first} << 1 << first << QString();
    QTest::newRow("the last replaces the first") << QStringList{first, second} << 2 << second << QString();
    QTest::newRow("a refused one changes nothing")
        << QStringList{first, QStringLiteral("%%%")} << 1 << first << kRefusedText;
    // Four links are refused, yet each distinct text appears once, in first-seen order, before the
    // count; the empty link's refusal adds no line of its own.
    QTest::newRow("refusals each once, with the count")
        << QStringList{QStringLiteral("%%%"), notUtf8, QString(), callOnly} << 0 << QString()
        << kRefusedText + QLatin1Char('\n') + notUtf8Text + QLatin1Char('\n') + callOnlyText
               + QStringLiteral("\nRoom links refused: 4");
    QTest::newRow("control characters and markup")
        << QStringList{QStringLiteral("a\nb\x01<b>c</b>")} << 0 << QString() << kRefusedText;
    // 1 << 20 is 1,048,576 '#' characters, and a link of that size still gets the ordinary
    // not-Base64 text.
    QTest::newRow("huge") << QStringList{QString(1 << 20, QLatin1Char('#'))} << 0 << QString() << kRefusedText;
    QTest::newRow("nothing") << QStringList() << 0 << QString() << QString();
}

void TestRoomLinks::open()
{
    QFETCH(QStringList, links);
    QFETCH(int, opened);
    QFETCH(QString, kept);
    QFETCH(QString, boxText);
    // The factory returns a default WindowContext; these checks need no real window.
    RoomLinks rooms([] { return Utils::WindowContext(); });
    QCOMPARE(rooms.open(links), opened);
    QCOMPARE(rooms.pendingPayload(), kept);
    // A handler exists exactly when a payload is kept, so a run of refusals alone leaves none.
    QCOMPARE(rooms.handler() != nullptr, !kept.isEmpty());
    if (boxText.isEmpty()) {
        QVERIFY(boxes().isEmpty());
        return;
    }
    // The box may appear only after the event loop runs, hence the polling comparison.
    QTRY_COMPARE(shownTexts(), QStringList{boxText});
}

void TestRoomLinks::refusedLinksAreLoggedOnOneLine_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("line feed") << QStringLiteral("a\nb");
    QTest::newRow("carriage return and escape") << QStringLiteral("a\r\x1b[2Jb");
    QTest::newRow("empty") << QString();
}

void TestRoomLinks::refusedLinksAreLoggedOnOneLine()
{
    QFETCH(QString, link);
    RoomLinks rooms([] { return Utils::WindowContext(); });
    const QString good = payload("chat=\"kept@rooms.demo.tavo\"");
    QCOMPARE(rooms.open({good}), 1);
    // The QPointer would turn null if the refused link deleted the handler, and the later
    // comparison would catch a replacement.
    QPointer<Utils::TavoUrlHandler> handler = rooms.handler();
    LogCapture log;
    QCOMPARE(rooms.open({link}), 0);
    log.stop();
    // The records read as the application's own.
    const QStringList lines = log.messages("Application::openTavoLink");
    // Each refused link gives exactly one record, and it holds no line feed even when the link
    // does.
    QCOMPARE(lines.size(), 1);
    QVERIFY(!lines.first().contains(QLatin1Char('\n')));
    QVERIFY(lines.first().contains(kRefusedText));
    // The refusal leaves the earlier handler and its payload untouched.
    QCOMPARE(rooms.handler(), handler.data());
    QCOMPARE(rooms.pendingPayload(), good);
}

void TestRoomLinks::clickedLinkNeedsTheSessionsRooms_data()
{
    QTest::addColumn<QString>("link");
    const QString room = payload("chat=\"clicked@rooms.demo.tavo\"");
    // A full link, a bare payload, markup and 100,000 characters all end the same way here,
    // because no session is set.
    QTest::newRow("room link") << QStringLiteral("tavo:") + room;
    QTest::newRow("payload alone") << room;
    QTest::newRow("garbage") << QStringLiteral("tavo:<b>%%%</b>");
    QTest::newRow("huge") << QStringLiteral("tavo:") + QString(100000, QLatin1Char('A'));
}

void TestRoomLinks::clickedLinkNeedsTheSessionsRooms()
{
    QFETCH(QString, link);
    RoomLinks rooms([] { return Utils::WindowContext(); });
    LogCapture log;
    rooms.openClicked(link);
    log.stop();
    // Without a session nothing is opened, whatever the link holds.
    QCOMPARE(rooms.handler(), nullptr);
    const QStringList lines = log.messages("Application::cbTavoLinkClicked");
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("Room link not opened: the session offers no rooms (")));
    // At most 200 characters of the link are written.
    QVERIFY(lines.first().size() < 300);
    // A clicked link's refusal is only logged; no box is shown.
    QVERIFY(boxes().isEmpty());
}

void TestRoomLinks::handlerGoesWhenDropped()
{
    // Held in a unique_ptr so the test can destroy it part-way and watch the handler go.
    auto rooms = std::make_unique<RoomLinks>([] { return Utils::WindowContext(); });
    QCOMPARE(rooms->open({payload("chat=\"a@rooms.demo.tavo\"")}), 1);
    QPointer<Utils::TavoUrlHandler> first = rooms->handler();
    QVERIFY(first);
    QCOMPARE(rooms->session(), nullptr);
    // Without a session bindHandler() has nothing to bind to.
    rooms->bindHandler();
    QCOMPARE(rooms->open({payload("chat=\"b@rooms.demo.tavo\"")}), 1);
    // Opening the second link deleted the first handler, which turns its QPointer null.
    QVERIFY(!first);
    QPointer<Utils::TavoUrlHandler> second = rooms->handler();
    // dropHandler deletes the handler and also clears the kept payload.
    rooms->dropHandler();
    QVERIFY(!second);
    QCOMPARE(rooms->pendingPayload(), QString());
    QCOMPARE(rooms->open({payload("chat=\"c@rooms.demo.tavo\"")}), 1);
    QPointer<Utils::TavoUrlHandler> third = rooms->handler();
    // Destroying RoomLinks deletes its current handler too.
    rooms.reset();
    QVERIFY(!third);
}

QTEST_MAIN(TestRoomLinks)
#include "tst_room_links.moc"
