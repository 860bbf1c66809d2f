// The web view item under the mouse and the keyboard, as a person uses it in
// a document: typing into a page's form and sending it, the Copy and Select
// All menu, selecting by dragging, the wheel, and what it paints (in tiles,
// frozen, zoomed, on its background colour).

#include "webview_http_fixture.h"
#include "webview_harness.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QQuickItem>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using WebViewTest::Harness;
using WebViewTest::PopupWatcher;

namespace {

// UrlPage is shown with the testUrl context property and HtmlPage with testHtml. The harness sets
// both to empty unless a test gives them.
const QString UrlPage = QStringLiteral("qrc:/webtest/qml/UrlPage.qml");
const QString HtmlPage = QStringLiteral("qrc:/webtest/qml/HtmlPage.qml");

// Builds the context for HtmlPage: a single testHtml entry holding the markup to show.
QVariantMap withHtml(const QString& html)
{
    return {{QStringLiteral("testHtml"), html}};
}

// Gives the entries' texts in the menu's own order, so comparing the list checks which entries are
// offered and in what order.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Clicks the first entry whose text matches exactly, at the centre of its geometry, as a person
// would. With no match the menu is closed instead. A menu opened by a blocking call then still
// returns, and the test fails on its own checks rather than waiting.
void choose(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return;
        }
    menu->close();
}

// The tiles the view paints the page with (spare ones are hidden).
int tileCount(QQuickItem* web)
{
    int count = 0;
    // findChildren searches the whole object tree below the view, and inherits() also matches
    // subclasses of WebPageTile.
    for (QQuickItem* item : web->findChildren<QQuickItem*>())
        if (item->inherits("WebPageTile") && item->isVisible())
            ++count;
    return count;
}

QColor pixel(Harness& h, const QPoint& at)
{
    // Grabs the widget's whole framebuffer on each call and reads one pixel. The point is in
    // widget coordinates, so with the default 400x300 harness it must lie inside that.
    return h.widget()->grabFramebuffer().pixelColor(at);
}

// A tall page: a red band at the top, a blue one 3000 pixels down.
const QString TallPage = QStringLiteral("<html><body style=\"margin:0; background:white\">"
                                        "<div id=\"top\" style=\"height:100px; background:#ff0000\"></div>"
                                        "<div style=\"height:2900px\"></div>"
                                        "<div id=\"far\" style=\"height:200px; background:#0000ff\"></div>"
                                        "<div style=\"height:400px\"></div>"
                                        "</body></html>");

} // namespace

// Each slot builds its own Harness, so windows, pages and their counters do not carry over between
// tests. Only the HTTP fixture, started once in initTestCase, is shared.
class TestWebViewInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void typeIntoAFormAndSendIt();
    void copyAndSelectAllMenu();
    void dragSelectsOnlyWhenTheViewGrabsAtOnce_data();
    void dragSelectsOnlyWhenTheViewGrabsAtOnce();
    void wheelScrollsTheDocument();

    void paintsThePageInTiles();
    void backgroundColour();
    void frozenWhileRenderingIsOff();
    void zoom();

private:
    // Serves /form and /submit for the whole run and records the requests, which the form test
    // reads back.
    HttpFixture m_Server;
};

void TestWebViewInput::initTestCase()
{
    // Types come first: the documents create the web view item, and prepareTypes loads its library
    // and registers it before any Harness is built.
    QVERIFY(WebViewTest::prepareTypes());
    QVERIFY(m_Server.start());
    // The form sends by GET, so the typed value arrives in the query string of /submit, which is
    // what the send step checks.
    m_Server.setRoute("/form", 200,
                      "<html><body style=\"margin:10px\"><form action=\"/submit\" method=\"get\">"
                      "<input id=\"name\" name=\"name\" style=\"width:200px;height:30px\">"
                      "<button id=\"send\" type=\"submit\" style=\"width:100px;height:30px\">Send</button>"
                      "</form></body></html>");
    m_Server.setRoute("/submit", 200, "<html><head><title>Sent</title></head><body>thanks</body></html>");
}

void TestWebViewInput::typeIntoAFormAndSendIt()
{
    // The page comes over HTTP, not inline, so the form's submission reaches the fixture as a real
    // request.
    Harness h(UrlPage, {{QStringLiteral("testUrl"), m_Server.url(QStringLiteral("/form"))}});
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.waitForLoad());
    // The view starts without keyboard focus, so the later focus check shows that the click on the
    // field gave it.
    QVERIFY(!h.web()->hasActiveFocus());

    QVERIFY(h.click(QStringLiteral("#name")));
    // An editable spot takes the keyboard.
    QTRY_VERIFY(h.web()->hasActiveFocus());
    // Keys are sent to the widget, not the item, and reach the field only through the focus the
    // click gave. The backspace and the retyped letter show that editing keys get through, not
    // just printable ones.
    QTest::keyClicks(h.widget(), QStringLiteral("Hello Tavx"));
    QTest::keyClick(h.widget(), Qt::Key_Backspace);
    QTest::keyClicks(h.widget(), QStringLiteral("o"));
    QCOMPARE(h.eval(QStringLiteral("document.getElementById('name').value")).toString(), QStringLiteral("Hello Tavo"));

    // Ctrl+A in the field is the field's, not the window's shortcut.
    QShortcut windowShortcut(QKeySequence(QStringLiteral("Ctrl+A")), h.widget());
    QSignalSpy shortcutUsed(&windowShortcut, &QShortcut::activated);
    // With the field focused, Ctrl+A must go to the page. A zero count shows the window's shortcut
    // never fired, and the selection range read next shows the field selected all of its text.
    QTest::keyClick(h.widget(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(shortcutUsed.count(), 0);
    QCOMPARE(h.eval(QStringLiteral(
                        "var f = document.getElementById('name'); f.value.substring(f.selectionStart, f.selectionEnd)"))
                 .toString(),
             QStringLiteral("Hello Tavo"));

    QVERIFY(h.click(QStringLiteral("#send")));
    // QTRY waits for the request to arrive. The path check then shows the space was sent as '+' in
    // the GET query.
    QTRY_COMPARE(m_Server.requestsFor("/submit").size(), 1);
    QCOMPARE(m_Server.requestsFor("/submit").first().path, QByteArray("/submit?name=Hello+Tavo"));
    QTRY_COMPARE(h.web()->property("title").toString(), QStringLiteral("Sent"));
    // Two presses and two releases, one pair for each click on the field and on the button, so
    // each mouse event reached the document once.
    QCOMPARE(h.count("pressed"), 2);
    QCOMPARE(h.count("released"), 2);
}

void TestWebViewInput::copyAndSelectAllMenu()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<html><body><p id=\"text\">Words to copy</p></body></html>")));
    QVERIFY(h.waitForLoad());
    // elementCentre gives (-1, -1) until the paragraph can be found, so a positive x means it is
    // laid out.
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#text")).x() > 0);
    // Clearing first means the last clipboard check can pass only through the menu's Copy entry.
    QGuiApplication::clipboard()->clear();

    // Nothing selected: only Select All.
    QStringList offered;
    {
        // The watcher polls every 10 ms from the event loop and answers the menu while the right
        // click is still inside it. Its scope ends before the next watcher starts, so each menu is
        // answered only once.
        PopupWatcher watcher([&offered](QMenu* menu) {
            offered = actionTexts(menu);
            choose(menu, QStringLiteral("Select All"));
        });
        QVERIFY(h.click(QStringLiteral("#text"), Qt::RightButton));
        QTRY_VERIFY(watcher.seen());
    }
    QCOMPARE(offered, QStringList{QStringLiteral("Select All")});
    // QTRY because the selection is made when the chosen action runs, after the menu closes.
    QTRY_VERIFY(h.eval(QStringLiteral("window.getSelection().toString()"))
                    .toString()
                    .contains(QStringLiteral("Words to copy")));

    // With a selection: Copy and Select All, nothing else.
    {
        PopupWatcher watcher([&offered](QMenu* menu) {
            offered = actionTexts(menu);
            choose(menu, QStringLiteral("Copy"));
        });
        QVERIFY(h.click(QStringLiteral("#text"), Qt::RightButton));
        QTRY_VERIFY(watcher.seen());
    }
    // The second right click lands on text that Select All left selected, so Copy is now offered
    // ahead of Select All.
    QCOMPARE(offered, (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All")}));
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Words to copy")));
}

void TestWebViewInput::dragSelectsOnlyWhenTheViewGrabsAtOnce_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("selects");
    // With the default press grab time, a quick drag is expected to select nothing and send the
    // document no moves. The second row's document has the view grab at once.
    QTest::newRow("default press grab time") << HtmlPage << false;
    QTest::newRow("press grab time 0") << QStringLiteral("qrc:/webtest/qml/GrabAtOnce.qml") << true;
}

void TestWebViewInput::dragSelectsOnlyWhenTheViewGrabsAtOnce()
{
    QFETCH(QString, document);
    QFETCH(bool, selects);
    Harness h(document, withHtml(QStringLiteral("<html><body><p id=\"text\" style=\"font-size:20px\">"
                                                "A line of text to drag across</p></body></html>")));
    QVERIFY(h.waitForLoad());
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#text")).x() > 0);
    const QPoint centre = h.elementCentre(QStringLiteral("#text"));
    // The drag runs from x 12 to x 220 along the paragraph's middle line: 208 pixels, which at
    // 10-pixel steps makes 20 moves.
    const QPoint from(12, centre.y());

    // A quick drag along the line.
    h.drag(from, QPoint(220, from.y()));

    const QString selected = h.eval(QStringLiteral("window.getSelection().toString()")).toString();
    // Selection and move events go together in both rows. Press and release are counted once
    // either way.
    QCOMPARE(!selected.isEmpty(), selects);
    QCOMPARE(h.count("moved") > 0, selects);
    QCOMPARE(h.count("pressed"), 1);
    QCOMPARE(h.count("released"), 1);
}

void TestWebViewInput::wheelScrollsTheDocument()
{
    Harness h(HtmlPage, withHtml(TallPage));
    QVERIFY(h.waitForLoad());
    // The flickable is reached through the root's flick property. A contentHeight past 3000 shows
    // the tall page has been laid out.
    QObject* flick = h.root()->property("flick").value<QObject*>();
    QTRY_VERIFY(flick->property("contentHeight").toReal() > 3000);
    const QPoint at(100, 100);
    // One wheel notch downward: an angle delta of -120 with no pixel delta, sent straight to the
    // widget.
    QWheelEvent wheel(at, h.widget()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.widget(), &wheel);
    // The document records each wheel event as a pair of delta and orientation. A single entry
    // shows the event arrived once.
    QCOMPARE(h.list("wheels"), (QVariantList{QVariant(QVariantList{-120, int(Qt::Vertical)})}));
    // The document moved its flickable by a third of the delta; the page
    // itself did not scroll.
    QCOMPARE(flick->property("contentY").toReal(), 40.0);
    QCOMPARE(h.eval(QStringLiteral("window.pageYOffset")).toInt(), 0);
}

void TestWebViewInput::paintsThePageInTiles()
{
    Harness h(HtmlPage, withHtml(TallPage));
    QVERIFY(h.waitForLoad());
    QObject* flick = h.root()->property("flick").value<QObject*>();
    // 3600 is the sum of TallPage's blocks (100 + 2900 + 200 + 400), so the item has grown to the
    // full page height.
    QTRY_VERIFY(h.web()->height() >= 3600);
    QTRY_COMPARE(pixel(h, QPoint(50, 50)), QColor(Qt::red));
    // Below the red band, the page's own white: no brush of the renderer
    // leaks into the picture.
    QCOMPARE(pixel(h, QPoint(50, 200)), QColor(Qt::white));

    // Far down the page.
    flick->setProperty("contentY", 2950);
    // At contentY 2950 the blue band (page y 3000 to 3200) shows at widget y 50 to 250, so y 100
    // is blue. Widget y 20 is page y 2970, still in the white gap above it.
    QTRY_COMPARE(pixel(h, QPoint(50, 100)), QColor(Qt::blue));
    QCOMPARE(pixel(h, QPoint(50, 20)), QColor(Qt::white));

    // Only what the window shows is painted, not the whole page.
    const int side = 512;
    // Tiles needed to cover the whole item, rounding each side up. For a 3600-pixel-tall item up
    // to 512 wide, that is 8 × 1 = 8.
    const int pageTiles = ((int(h.web()->height()) + side - 1) / side) * ((int(h.web()->width()) + side - 1) / side);
    QVERIFY(pageTiles >= 8);
    // At most 4 visible tiles, against at least 8 for the whole page, shows that only the shown
    // region is covered. The failure message prints the count.
    QVERIFY2(tileCount(h.web()) <= 4, qPrintable(QString::number(tileCount(h.web()))));
    QVERIFY(tileCount(h.web()) >= 1);
}

void TestWebViewInput::backgroundColour()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<html><body><p>No background of its own</p></body></html>")));
    QVERIFY(h.waitForLoad());
    // (300, 250) lies below the single paragraph, where the page has no background of its own, so
    // it shows the view's white.
    QTRY_COMPARE(pixel(h, QPoint(300, 250)), QColor(Qt::white));
    QSignalSpy changes(h.web(), SIGNAL(backgroundColorChanged()));
    h.web()->setProperty("backgroundColor", QColor(0, 255, 0));
    // Setting a new colour announces it once. Setting the same colour again at the end must not
    // announce it again, so the count stays at 1.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(h.web()->property("backgroundColor").value<QColor>(), QColor(0, 255, 0));
    QTRY_COMPARE(pixel(h, QPoint(300, 250)), QColor(0, 255, 0));
    h.web()->setProperty("backgroundColor", QColor(0, 255, 0));
    QCOMPARE(changes.count(), 1);
}

void TestWebViewInput::frozenWhileRenderingIsOff()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<html><body style=\"margin:0\"><div id=\"box\""
                                                " style=\"height:100px;background:#ff0000\"></div></body></html>")));
    QVERIFY(h.waitForLoad());
    QTRY_COMPARE(pixel(h, QPoint(50, 50)), QColor(Qt::red));

    h.web()->setProperty("renderingEnabled", false);
    h.eval(QStringLiteral("document.getElementById('box').style.background = '#0000ff'"));
    // Whatever the page does meanwhile, the picture stays.
    h.widget()->update();
    QCOMPARE(pixel(h, QPoint(50, 50)), QColor(Qt::red));

    h.web()->setProperty("renderingEnabled", true);
    // Turning rendering back on lets the change made while it was off reach the picture. QTRY
    // waits for the repaint.
    QTRY_COMPARE(pixel(h, QPoint(50, 50)), QColor(Qt::blue));
}

void TestWebViewInput::zoom()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<html><body style=\"margin:0\">"
                                                "<div style=\"height:400px\"></div>"
                                                "<div id=\"small\" style=\"margin-left:100px;width:50px;height:40px;"
                                                "background:#ff0000\"></div></body></html>")));
    QVERIFY(h.waitForLoad());
    QTRY_VERIFY(h.web()->implicitHeight() > 400);
    const QSize size = h.web()->property("contentsSize").toSize();
    const qreal height = h.web()->implicitHeight();

    // Doubling contentsScale must double both contentsSize and implicitHeight, compared with the
    // values taken at scale 1. The scale goes back to 1 before the double-tap check.
    h.web()->setProperty("contentsScale", 2.0);
    QCOMPARE(h.web()->property("contentsSize").toSize(), size * 2);
    QCOMPARE(h.web()->implicitHeight(), height * 2);
    h.web()->setProperty("contentsScale", 1.0);

    // A double tap on the small block asks the document to zoom onto it.
    QSignalSpy zooms(h.web(), SIGNAL(zoomTo(qreal, int, int)));
    bool zoomed = false;
    // (125, 420) is the small block's centre: 100 + 50/2 across and 400 + 40/2 down, in page
    // pixels at scale 1. 4.0 is the largest zoom allowed.
    QVERIFY(QMetaObject::invokeMethod(h.web(), "heuristicZoom", Q_RETURN_ARG(bool, zoomed), Q_ARG(int, 125),
                                      Q_ARG(int, 420), Q_ARG(qreal, 4.0)));
    QVERIFY(zoomed);
    QCOMPARE(zooms.count(), 1);
    const qreal z = zooms.first().at(0).toReal();
    // The requested zoom must be a real enlargement, above 1.2 and no more than the 4.0 limit
    // passed in.
    QVERIFY2(z > 1.2 && z <= 4.0, qPrintable(QString::number(z)));

    // At the largest zoom already: nothing more.
    h.web()->setProperty("contentsScale", 4.0);
    QVERIFY(QMetaObject::invokeMethod(h.web(), "heuristicZoom", Q_RETURN_ARG(bool, zoomed), Q_ARG(int, 125),
                                      Q_ARG(int, 420), Q_ARG(qreal, 4.0)));
    // At scale 4.0 already, heuristicZoom returns false and emits no zoomTo, so the spy still
    // holds one call.
    QVERIFY(!zoomed);
    QCOMPARE(zooms.count(), 1);
}

// QTEST_MAIN creates a QApplication here, since the widgets module is used, and QQuickWidget and
// QMenu need one.
QTEST_MAIN(TestWebViewInput)
#include "tst_webview_input.moc"
