// The web view item in QML documents, against pages served on 127.0.0.1:
// load states and failures, the URL rules, pending loads, the refresh menu,
// cookies, the "qml" bridge, link delegation, new windows, script dialogs
// and what pages from the network may not reach.

#include "webview_http_fixture.h"
#include "webview_harness.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#ifndef TAVO_COOKIE_HELPER
#error TAVO_COOKIE_HELPER must name the helper that shows a page with the cookie jar
#endif

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using TestSupport::LogCapture;
using WebViewTest::Harness;
using WebViewTest::PopupWatcher;

namespace {

// Numeric states compared against h.status() and the entries of h.list("statuses"); loadStates
// expects Loading followed by Ready or Error, and pendingHtmlShowsAtCompletion expects Null.
enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };

// UrlPage is given its address through withUrl, HtmlPage its markup through withHtml; most tests
// build a Harness on one of the two.
const QString UrlPage = QStringLiteral("qrc:/webtest/qml/UrlPage.qml");
const QString HtmlPage = QStringLiteral("qrc:/webtest/qml/HtmlPage.qml");

// Builds the property map passed as the second Harness argument, with the single key "testUrl".
QVariantMap withUrl(const QUrl& url)
{
    return {{QStringLiteral("testUrl"), url}};
}

// Same as withUrl, but under the key "testHtml", for documents that show markup instead of an
// address.
QVariantMap withHtml(const QString& html)
{
    return {{QStringLiteral("testHtml"), html}};
}

// Wraps ints as a QVariantList so they compare equal to h.list() results; ints({Loading, Ready})
// gives [2, 1].
QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out << v;
    return out;
}

// A port on 127.0.0.1 where nothing listens.
QUrl closedPortUrl()
{
    // Listening on port 0 lets the system pick a free port; closing the server right after leaves
    // the port known but unused, so a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(port));
}

} // namespace

// Each private slot is one test function run by QTest in declaration order; the _data slots supply
// rows to the function of the same name.
class TestWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void loadStates_data();
    void loadStates();
    void sameUrlReloadsOnlyAfterFailure_data();
    void sameUrlReloadsOnlyAfterFailure();
    void refreshReloadsUnchangedUrl();
    void refreshMenuOnTheBanner();
    void pendingHtmlShowsAtCompletion();
    void titleAndUrlFollowThePage();

    void cookiesWithinARun();
    void cookiesSurviveARestart();
    void viewsOfOneEngineShareTheJar();
    void noCookieJarIsReported();

    void bridgeCalledFromPageScript();
    void onlyNamedObjectsReachThePage();

    void linksGoToTheBrowser_data();
    void linksGoToTheBrowser();
    void linksFollowedInTheViewWhenNotDelegated();

    void newWindows_data();
    void newWindows();
    void scriptDialogs();
    void statusTextAndHistoryActions();
    void settingsReachThePage();
    void webKitSettingsOfEveryView();
    void pluginsAsTheProgramAsks_data();
    void pluginsAsTheProgramAsks();
    void pluginsOnlyForOwnPages_data();
    void pluginsOnlyForOwnPages();
    void networkPagesCannotReachLocalFiles_data();
    void networkPagesCannotReachLocalFiles();

private:
    // One server for every test function: routes set in initTestCase stay for the whole run and
    // request logs keep growing, so tests compare counts against a "before" value taken first.
    HttpFixture m_Server;
};

// Takes the links the program hands to the desktop.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    // Holds both the schemes a link may be opened with and those it must not be, so refused links
    // land here instead of in a real desktop handler.
    static const QStringList& schemes()
    {
        static const QStringList all = {"http", "https", "mailto", "file", "ftp",      "data",
                                        "qrc",  "tavo",  "callto", "smb",  "x-custom", "javascript"};
        return all;
    }
    // Registers the open slot for each scheme, so QDesktopServices::openUrl on any of them calls
    // this object instead of starting another program.
    LinkRecorder()
    {
        for (const QString& scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregisters every scheme so a later test never delivers a link to a destroyed recorder.
    ~LinkRecorder() override
    {
        for (const QString& scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every URL handed over, in order of arrival; tests clear it between phases.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// The web view types must be ready and the server running before any Harness is built; a failure
// here ends the whole run.
void TestWebView::initTestCase()
{
    QVERIFY(WebViewTest::prepareTypes());
    QVERIFY(m_Server.start());
    m_Server.setRoute("/ok", 200,
                      "<html><head><title>Fine</title></head><body><p id=\"text\">All is well</p></body></html>");
    m_Server.setRoute("/missing", 404, "<html><body><p>Not here</p></body></html>");
    m_Server.setRoute("/marker", 200, "<html><body>marker</body></html>");
    HttpFixture::Answer setCookies;
    setCookies.body = "<html><body>cookies set</body></html>";
    // "kept" has a Max-Age and so outlives the program; "brief" has no expiry and lives only for
    // the session. cookiesSurviveARestart relies on this difference.
    setCookies.extraHeaders << "Set-Cookie: kept=yes; Max-Age=86400; Path=/"
                            << "Set-Cookie: brief=1; Path=/";
    m_Server.setRoute("/cookie/set", setCookies);
    // cookiesSurviveARestart compares the body of this route with the cookies the helper sent;
    // cookiesWithinARun reads the request headers instead.
    m_Server.setCookieEchoRoute("/cookie/show");
    m_Server.setRoute("/broken", 500, "<html><body><p>Server trouble</p></body></html>");
}

// The refused row has an empty path because its URL comes from closedPortUrl. HTTP errors still
// end Ready, since the error page shows, yet count as failed, not finished.
void TestWebView::loadStates_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QVariantList>("statuses");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("failed");
    QTest::newRow("page") << "/ok" << false << ints({Loading, Ready}) << 1 << 0;
    // The page shows, but the server said it failed.
    QTest::newRow("HTTP 404") << "/missing" << false << ints({Loading, Ready}) << 0 << 1;
    QTest::newRow("HTTP 500") << "/broken" << false << ints({Loading, Ready}) << 0 << 1;
    QTest::newRow("connection refused") << "" << true << ints({Loading, Error}) << 0 << 1;
}

void TestWebView::loadStates()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);
    QFETCH(QVariantList, statuses);
    QFETCH(int, finished);
    QFETCH(int, failed);

    // For example, the "HTTP 404" row loads m_Server.url("/missing"), while "connection refused"
    // gets a port where nothing listens.
    const QUrl url = refused ? closedPortUrl() : m_Server.url(path);
    Harness h(UrlPage, withUrl(url));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.waitForLoad());
    QCOMPARE(h.list("statuses"), statuses);
    QCOMPARE(h.count("finished"), finished);
    QCOMPARE(h.count("failed"), failed);
    // The final status must be the last one recorded, so no change happens after the recorded
    // sequence.
    QCOMPARE(h.status(), statuses.last().toInt());
    // Progress reaches 1.0 on every row, failures included.
    QCOMPARE(h.web()->property("progress").toReal(), 1.0);
}

// Assigning the same URL again is ignored after a success but starts a new load after a failed
// one.
void TestWebView::sameUrlReloadsOnlyAfterFailure_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("after a success: nothing") << QByteArray("/ok") << false;
    QTest::newRow("after an HTTP error: loads again") << QByteArray("/missing") << true;
}

void TestWebView::sameUrlReloadsOnlyAfterFailure()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, reloads);
    const QUrl url = m_Server.url(QString::fromLatin1(path));
    // Taken first because earlier tests may already have requested the same path.
    const int before = m_Server.requestsFor(path).size();
    Harness h(UrlPage, withUrl(url));
    QVERIFY(h.waitForLoad());
    QCOMPARE(m_Server.requestsFor(path).size(), before + 1);

    // A load starts within the assignment, and says so at once.
    QSignalSpy urlChanges(h.web(), SIGNAL(urlChanged()));
    h.web()->setProperty("url", url);
    // A new load shows up as a urlChanged before setProperty returns, so the spy is read without
    // waiting.
    QCOMPARE(urlChanges.count(), reloads ? 1 : 0);
    if (reloads) {
        QVERIFY(h.waitForLoad(2));
        QCOMPARE(m_Server.requestsFor(path).size(), before + 2);
        // Both loads of /missing counted as failures: the first one and the reload.
        QCOMPARE(h.count("failed"), 2);
    } else {
        QCOMPARE(h.list("statuses"), ints({Loading, Ready}));
    }
}

// Unlike a same-URL assignment after success, refresh fetches the page again: two requests with an
// unchanged url and a Ready status.
void TestWebView::refreshReloadsUnchangedUrl()
{
    const int before = m_Server.requestsFor("/ok").size();
    Harness h(UrlPage, withUrl(m_Server.url(QStringLiteral("/ok"))));
    QVERIFY(h.waitForLoad());
    QVERIFY(QMetaObject::invokeMethod(h.web(), "refresh"));
    QVERIFY(h.waitForLoad(2));
    QCOMPARE(m_Server.requestsFor("/ok").size(), before + 2);
    QCOMPARE(h.status(), int(Ready));
    QCOMPARE(h.web()->property("url").toUrl(), m_Server.url(QStringLiteral("/ok")));
}

// A right click at (50, 50) on the view's widget must open a menu; the PopupWatcher callback
// records its entries and clicks the first one.
void TestWebView::refreshMenuOnTheBanner()
{
    const int before = m_Server.requestsFor("/ok").size();
    Harness h(QStringLiteral("qrc:/webtest/qml/Banner.qml"), withUrl(m_Server.url(QStringLiteral("/ok"))));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.waitForLoad());

    QStringList entries;
    PopupWatcher watcher([&entries](QMenu* menu) {
        for (QAction* action : menu->actions())
            entries << action->text();
        // The first action is the only expected one, "Refresh", so clicking it must start the
        // second load that the server count then checks.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().first()).center());
    });
    QTest::mouseClick(h.widget(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QTRY_VERIFY(watcher.seen());
    QCOMPARE(entries, QStringList{QStringLiteral("Refresh")});
    QVERIFY(h.waitForLoad(2));
    QCOMPARE(m_Server.requestsFor("/ok").size(), before + 2);
}

// HTML assigned before the document completes is kept and shown only when it completes, which is
// why "htmlChanges" counts two.
void TestWebView::pendingHtmlShowsAtCompletion()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<html><body><p id=\"text\">Given early</p></body></html>")));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    // Once when the document gave it, once when it was shown at completion.
    QCOMPARE(h.count("htmlChanges"), 2);
    // Polled, because the markup is rendered after completion and not within the constructor.
    QTRY_COMPARE(
        h.eval(QStringLiteral("document.getElementById('text') ? document.getElementById('text').textContent : ''"))
            .toString(),
        QStringLiteral("Given early"));
    // HTML has no address: the view stays without URL and Null.
    QVERIFY(h.web()->property("url").toUrl().isEmpty());
    QTRY_COMPARE(h.count("finished"), 1);
    QCOMPARE(h.status(), int(Null));
    QVERIFY(h.web()->property("html").toString().contains(QStringLiteral("Given early")));
}

// The titleChanged spy is created before waitForLoad so a change during the load is not missed.
void TestWebView::titleAndUrlFollowThePage()
{
    Harness h(UrlPage, withUrl(m_Server.url(QStringLiteral("/ok"))));
    QSignalSpy titles(h.web(), SIGNAL(titleChanged(QString)));
    QVERIFY(h.waitForLoad());
    QCOMPARE(h.web()->property("title").toString(), QStringLiteral("Fine"));
    QVERIFY(!titles.isEmpty());
    QCOMPARE(titles.last().first().toString(), QStringLiteral("Fine"));
    // A loaded page has a width, and the item's implicit height follows the page's height.
    QVERIFY(h.web()->property("contentsSize").toSize().width() > 0);
    // The item is as large as the page's contents.
    QCOMPARE(int(h.web()->implicitHeight()), h.web()->property("contentsSize").toSize().height());
}

// --- Cookies -----------------------------------------------------------------

void TestWebView::cookiesWithinARun()
{
    // CookiePage.qml asks for the kept cookie jar; within one process both the persistent and the
    // session cookie must be sent on the next request.
    Harness h(QStringLiteral("qrc:/webtest/qml/CookiePage.qml"), withUrl(m_Server.url(QStringLiteral("/cookie/set"))));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.waitForLoad());
    QNetworkCookieJar* jar = h.widget()->engine()->networkAccessManager()->cookieJar();
    // The engine's network access manager must hold the permanent jar, which is checked by its
    // class name.
    QCOMPARE(jar->metaObject()->className(), "Vyx::Utils::PermanentCookieJar");
    h.web()->setProperty("url", m_Server.url(QStringLiteral("/cookie/show")));
    QVERIFY(h.waitForLoad(2));
    // The last request to /cookie/show is the one this test just made.
    const QByteArray sent = m_Server.requestsFor("/cookie/show").last().headers.value("cookie");
    QVERIFY2(sent.contains("kept=yes") && sent.contains("brief=1"), sent.constData());
}

void TestWebView::cookiesSurviveARestart()
{
    // The same program twice, in the same home: once to be given cookies,
    // once to show what it sends.
    auto run = [](const QUrl& url) {
        // Runs the helper built under TAVO_COOKIE_HELPER with one URL and returns what it printed;
        // after 60 seconds it is killed and an empty string comes back, so the comparison fails
        // instead of hanging.
        QProcess helper;
        helper.setProcessChannelMode(QProcess::SeparateChannels);
        QSignalSpy done(&helper, SIGNAL(finished(int)));
        helper.start(QStringLiteral(TAVO_COOKIE_HELPER), {url.toString()});
        // The event loop keeps the server answering while the helper runs.
        if (!done.wait(60000)) {
            helper.kill();
            helper.waitForFinished();
            return QString();
        }
        return QString::fromUtf8(helper.readAllStandardOutput());
    };
    // The first run only collects cookies; trimmed drops the newline the helper prints after the
    // page text.
    QCOMPARE(run(m_Server.url(QStringLiteral("/cookie/set"))).trimmed(), QStringLiteral("cookies set"));
    const QString shown = run(m_Server.url(QStringLiteral("/cookie/show"))).trimmed();
    // The persistent cookie came back; the session cookie ended with the run.
    QCOMPARE(shown, QStringLiteral("kept=yes"));

    // In the helper's own data folder, under the name the program gives it.
    QVERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/webview_cookie_helper/cookies.dat")));
}

// A second web view in the same engine that also asks for the jar must neither replace nor delete
// the first one; the QPointer turns null if the jar is deleted.
void TestWebView::viewsOfOneEngineShareTheJar()
{
    Harness h(QStringLiteral("qrc:/webtest/qml/CookiePage.qml"), withUrl(m_Server.url(QStringLiteral("/ok"))));
    QVERIFY(h.waitForLoad());
    QNetworkAccessManager* manager = h.widget()->engine()->networkAccessManager();
    QPointer<QNetworkCookieJar> jar = manager->cookieJar();

    LogCapture log;
    QQmlComponent second(h.widget()->engine());
    // The inline document reaches the engine's manager as any view does; cookieJar: true is the
    // request under test.
    second.setData("import Kavrel 1.0\nWebView2 { cookieJar: true; html: \"<p>second</p>\" }\n",
                   QUrl(QStringLiteral("qrc:/probe/Second.qml")));
    QScopedPointer<QObject> view(second.create());
    QVERIFY2(view, qPrintable(second.errorString()));
    QVERIFY(jar);
    QCOMPARE(manager->cookieJar(), jar.data());
    // Any error logged by the second view counts as a failure.
    QCOMPARE(log.atLeast(ApacheLogger::EError).size(), 0);
}

// NoCookieJar.qml declines the jar, which is logged once as an error with the exact state in the
// message, and the manager keeps a jar of another class.
void TestWebView::noCookieJarIsReported()
{
    LogCapture log;
    Harness h(QStringLiteral("qrc:/webtest/qml/NoCookieJar.qml"), withUrl(m_Server.url(QStringLiteral("/ok"))));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.waitForLoad());
    const QList<LogCapture::Record> records = log.byFunction("QDeclarativeWebView2::setCookieJar");
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().level, quint16(ApacheLogger::EError));
    QCOMPARE(records.first().category, QByteArray("AppLogger"));
    QCOMPARE(records.first().message,
             QStringLiteral("Invalid conditions: m_CookieJar=NULL, m_useCookieJar=false, useCookieJar=false"));
    QVERIFY(!h.widget()->engine()->networkAccessManager()->cookieJar()->inherits("Vyx::Utils::PermanentCookieJar"));

    // Asking twice: the second request names the jar of the first.
    h.web()->setProperty("cookieJar", true);
    h.web()->setProperty("cookieJar", true);
    const QList<LogCapture::Record> again = log.byFunction("QDeclarativeWebView2::setCookieJar");
    QCOMPARE(again.size(), 2);
    QVERIFY2(again.last().message.startsWith(QStringLiteral("Invalid conditions: m_CookieJar=0x")),
             qPrintable(again.last().message));
    QVERIFY(again.last().message.endsWith(QStringLiteral(", m_useCookieJar=true, useCookieJar=true")));
}

// --- The "qml" bridge ------------------------------------------------------------

namespace {

// The button passes the page's text and qml.greeting to qml.report and writes the result into
// #out; the tests expect report to return its argument prefixed with "got ".
const QString BridgePage = QStringLiteral(
    "<html><body>"
    "<button id=\"send\" style=\"width:150px;height:40px\""
    " onclick=\"document.getElementById('out').textContent = qml.report('clicked, ' + qml.greeting)\">Send</button>"
    "<p id=\"out\"></p>"
    "</body></html>");

} // namespace

// Waiting for a positive centre x keeps the click from landing before the button is laid out.
void TestWebView::bridgeCalledFromPageScript()
{
    Harness h(QStringLiteral("qrc:/webtest/qml/Bridge.qml"), withHtml(BridgePage));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#send")).x() > 0);
    QVERIFY(h.click(QStringLiteral("#send")));
    // "reports" records what reached the program, and #out what the page received back.
    QTRY_COMPARE(h.list("reports"), QVariantList{QStringLiteral("clicked, hello from the program")});
    QCOMPARE(h.eval(QStringLiteral("document.getElementById('out').textContent")).toString(),
             QStringLiteral("got clicked, hello from the program"));

    // A new page gets the object again.
    h.root()->setProperty("html", QStringLiteral("<html><body><p>second page</p></body></html>"));
    QTRY_COMPARE(h.eval(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("second page"));
    QCOMPARE(h.eval(QStringLiteral("qml.report('again')")).toString(), QStringLiteral("got again"));
}

// Only the object published as "qml" is visible to scripts; objects named "unnamed", "bridge" or
// "secret" must not appear on window.
void TestWebView::onlyNamedObjectsReachThePage()
{
    Harness h(QStringLiteral("qrc:/webtest/qml/Bridge.qml"), withHtml(BridgePage));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QTRY_COMPARE(h.eval(QStringLiteral("typeof qml")).toString(), QStringLiteral("object"));
    QCOMPARE(h.eval(QStringLiteral("typeof unnamed")).toString(), QStringLiteral("undefined"));
    QCOMPARE(h.eval(QStringLiteral("'bridge' in window || 'secret' in window")).toBool(), false);

    // A page cannot make the program's object go away.
    QPointer<QObject> bridge = h.root()->findChild<QObject*>(QStringLiteral("bridge"));
    QVERIFY(bridge);
    LogCapture log;
    h.eval(QStringLiteral("qml.deleteLater()"));
    // Flushes deferred deletions now, so if deleteLater had been accepted the QPointer would
    // already be null at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(bridge);
    QCOMPARE(log.count(ApacheLogger::EWarning,
                       QStringLiteral("A deletion of the object published to pages as \"qml\" is refused")),
             1);
    // The bridge still answers after the refused deletion.
    QCOMPARE(h.eval(QStringLiteral("qml.report('still here')")).toString(), QStringLiteral("got still here"));
}

// --- Links ---------------------------------------------------------------------------

void TestWebView::linksGoToTheBrowser_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened"); // empty: refused

    QTest::newRow("http") << "http://example.org/a"
                          << "http://example.org/a";
    QTest::newRow("https") << "https://example.org/b?x=1"
                           << "https://example.org/b?x=1";
    QTest::newRow("mailto") << "mailto:someone@example.org"
                            << "mailto:someone@example.org";
    QTest::newRow("upper-case scheme") << "HTTPS://example.org/c"
                                       << "https://example.org/c";
    QTest::newRow("no scheme") << "www.example.org/x"
                               << "http://www.example.org/x";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("ftp") << "ftp://example.org/f"
                         << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "";
    QTest::newRow("program resource") << "qrc:/webtest/pages/own.html"
                                      << "";
    QTest::newRow("program scheme") << "tavo:abc"
                                    << "";
    QTest::newRow("callto") << "callto:+4912345"
                            << "";
    QTest::newRow("smb") << "smb://host/share"
                         << "";
    QTest::newRow("unknown scheme") << "x-custom:thing"
                                    << "";
}

void TestWebView::linksGoToTheBrowser()
{
    QFETCH(QString, href);
    QFETCH(QString, opened);
    // Escaping keeps hrefs such as the data URL, with its < and >, inside the attribute.
    const QString page = QStringLiteral("<html><body><a id=\"link\" href=\"%1\""
                                        " style=\"display:block;width:200px;height:40px\">the link</a></body></html>")
                             .arg(href.toHtmlEscaped());
    // Built before the page so no click can reach a real handler.
    LinkRecorder recorder;
    Harness h(HtmlPage, withHtml(page));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#link")).x() > 0);
    // An unchanged server count shows the view fetched nothing itself, even for http links to
    // other hosts.
    const int urlsBefore = m_Server.requests().size();
    QVERIFY(h.click(QStringLiteral("#link")));
    // Refused rows are not checked in this phase; the direct call below checks them.
    if (!opened.isEmpty()) {
        QTRY_COMPARE(recorder.opened.size(), 1);
        QCOMPARE(recorder.opened.first(), QUrl(opened));
    }
    // The page stays where it is.
    QCOMPARE(h.eval(QStringLiteral("document.getElementById('link') !== null")).toBool(), true);
    QCOMPARE(m_Server.requests().size(), urlsBefore);

    // The page's own delegation, handed the link as WebKit hands it.
    recorder.opened.clear();
    LogCapture log;
    QObject* webPage = nullptr;
    // The page object is found by class name among the view's children; if several match, the last
    // one is used.
    for (QObject* child : h.web()->children())
        if (child->inherits("QDeclarativeWebPage"))
            webPage = child;
    QVERIFY(webPage);
    QVERIFY(QMetaObject::invokeMethod(webPage, "linkClicked", Q_ARG(QUrl, QUrl(href))));
    // Each refused link gives exactly one warning; an accepted link logs nothing at all.
    if (opened.isEmpty()) {
        QCOMPARE(recorder.opened.size(), 0);
        QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("A link is not opened")), 1);
    } else {
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(opened)});
        QCOMPARE(log.records().size(), 0);
    }
}

// With dontDelegate set, a click loads the target inside the view and the desktop gets nothing.
void TestWebView::linksFollowedInTheViewWhenNotDelegated()
{
    LinkRecorder recorder;
    const QUrl target = m_Server.url(QStringLiteral("/ok"));
    const QString page = QStringLiteral("<html><body><a id=\"link\" href=\"%1\""
                                        " style=\"display:block;width:200px;height:40px\">the link</a></body></html>")
                             .arg(target.toString());
    Harness h(QStringLiteral("qrc:/webtest/qml/FollowLinks.qml"), withHtml(page));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.web()->property("dontDelegate").toBool());
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#link")).x() > 0);
    QVERIFY(h.click(QStringLiteral("#link")));
    QTRY_COMPARE(h.web()->property("url").toUrl(), target);
    QTRY_COMPARE(h.web()->property("title").toString(), QStringLiteral("Fine"));
    QCOMPARE(recorder.opened.size(), 0);
}

// When only one of the two properties is set, the view warns with the given text and opens no
// window.
void TestWebView::newWindows_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("warning");
    QTest::newRow("component and parent") << "both"
                                          << "";
    QTest::newRow("component only") << "component"
                                    << "WebView::newWindowParent not set - WebView::newWindowComponent ignored";
    QTest::newRow("parent only") << "parent"
                                 << "WebView::newWindowComponent not set - WebView::newWindowParent ignored";
}

void TestWebView::newWindows()
{
    QFETCH(QString, mode);
    QFETCH(QString, warning);
    // The query keeps the address distinct from other loads, while the /ok route still answers it,
    // as the "Fine" title shows.
    const QUrl target = m_Server.url(QStringLiteral("/ok?opened"));
    const QString page = QStringLiteral("<html><body><button id=\"open\" style=\"width:150px;height:40px\""
                                        " onclick=\"window.open('%1')\">Open</button></body></html>")
                             .arg(target.toString());
    // NewWindow.qml gets the markup and a mode that decides which of the component and the parent
    // it sets.
    Harness h(QStringLiteral("qrc:/webtest/qml/NewWindow.qml"),
              {{QStringLiteral("testHtml"), page}, {QStringLiteral("windowMode"), mode}});
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#open")).x() > 0);
    auto* holder = h.root()->findChild<QQuickItem*>(QStringLiteral("holder"));
    QVERIFY(holder);
    // QTest fails the test if the expected warning is never printed, so the warning is required,
    // not merely tolerated.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(h.click(QStringLiteral("#open")));
    // With both set, the new window becomes a child of "holder" and loads the target on its own.
    if (mode == QLatin1String("both")) {
        QTRY_COMPARE(holder->childItems().size(), 1);
        auto* opened = holder->findChild<QQuickItem*>(QStringLiteral("opened"));
        QVERIFY(opened);
        QTRY_COMPARE(opened->property("url").toUrl(), target);
        QTRY_COMPARE(opened->property("title").toString(), QStringLiteral("Fine"));
        // Another parent takes the windows opened so far.
        QQuickItem other(h.root());
        h.web()->setProperty("newWindowParent", QVariant::fromValue(&other));
        QCOMPARE(holder->childItems().size(), 0);
        QCOMPARE(other.childItems().size(), 1);
        QCOMPARE(other.childItems().first()->findChild<QQuickItem*>(QStringLiteral("opened")), opened);
    } else {
        // The page's request is answered with no window at all.
        QTRY_COMPARE(h.eval(QStringLiteral("document.getElementById('open') !== null")).toBool(), true);
        // Polling the page first gives a window request time to act before the holder is found
        // still empty.
        QCOMPARE(holder->childItems().size(), 0);
    }
}

// Alerts reach the program through the "alerts" list; since no dialog is shown, the page gets
// "false null" from confirm and prompt.
void TestWebView::scriptDialogs()
{
    const QString page = QStringLiteral("<html><body><button id=\"ask\" style=\"width:150px;height:40px\" onclick=\""
                                        "alert('hello there'); document.getElementById('out').textContent ="
                                        " String(confirm('sure?')) + ' ' + String(prompt('name?', "
                                        "'x'))\">Ask</button><p id=\"out\"></p></body></html>");
    Harness h(HtmlPage, withHtml(page));
    QTRY_VERIFY(h.elementCentre(QStringLiteral("#ask")).x() > 0);
    QVERIFY(h.click(QStringLiteral("#ask")));
    QTRY_COMPARE(h.list("alerts"), QVariantList{QStringLiteral("hello there")});
    // No dialog: confirm answers false, prompt gives nothing.
    QCOMPARE(h.eval(QStringLiteral("document.getElementById('out').textContent")).toString(),
             QStringLiteral("false null"));
}

// window.status reaches statusText with a single change signal; the history actions are exposed as
// QAction properties.
void TestWebView::statusTextAndHistoryActions()
{
    Harness h(UrlPage, withUrl(m_Server.url(QStringLiteral("/ok"))));
    QVERIFY(h.waitForLoad());
    QSignalSpy texts(h.web(), SIGNAL(statusTextChanged()));
    h.eval(QStringLiteral("window.status = 'Working on it'"));
    QTRY_COMPARE(h.web()->property("statusText").toString(), QStringLiteral("Working on it"));
    QCOMPARE(texts.count(), 1);

    auto action = [&h](const char* name) { return h.web()->property(name).value<QAction*>(); };
    for (const char* name : {"reload", "back", "forward", "stop", "copy", "selectAll"})
        QVERIFY2(action(name), name);
    // Nothing to go back to after the first load; after the second, back is enabled and leads to
    // /ok, which then enables forward.
    QVERIFY(!action("back")->isEnabled());
    h.web()->setProperty("url", m_Server.url(QStringLiteral("/marker")));
    QVERIFY(h.waitForLoad(2));
    QTRY_VERIFY(action("back")->isEnabled());
    action("back")->trigger();
    QTRY_COMPARE(h.web()->property("url").toUrl(), m_Server.url(QStringLiteral("/ok")));
    QTRY_VERIFY(action("forward")->isEnabled());
}

// Settings set from the program read back unchanged and apply to the next page.
void TestWebView::settingsReachThePage()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<p>first</p>")));
    QVERIFY(h.waitForLoad());
    QObject* settings = h.web()->property("settings").value<QObject*>();
    QVERIFY(settings);
    QCOMPARE(settings->property("javascriptEnabled").toBool(), true);
    settings->setProperty("defaultFontSize", 21);
    QCOMPARE(settings->property("defaultFontSize").toInt(), 21);
    settings->setProperty("standardFontFamily", QStringLiteral("Serif"));
    QCOMPARE(settings->property("standardFontFamily").toString(), QStringLiteral("Serif"));

    // With scripts off, the new page's script never changes its title, so "before" remains.
    settings->setProperty("javascriptEnabled", false);
    h.root()->setProperty("html", QStringLiteral("<html><head><title>before</title></head>"
                                                 "<body><script>document.title = 'script ran'</script></body></html>"));
    QVERIFY(h.waitForLoad(2));
    QCOMPARE(h.web()->property("title").toString(), QStringLiteral("before"));
}

// The view's QWebPage is found among its children by qobject_cast; the checks cover both global
// and per-page WebKit attributes.
void TestWebView::webKitSettingsOfEveryView()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<p>settings</p>")));
    QVERIFY(h.waitForLoad());
    QWebPage* page = nullptr;
    for (QObject* child : h.web()->children())
        if (auto* found = qobject_cast<QWebPage*>(child))
            page = found;
    QVERIFY(page);
    // The program's plug-in attribute, set once a web view exists.
    QVERIFY(QWebSettings::globalSettings()->testAttribute(QWebSettings::PluginsEnabled));
    // Software rendering only; no file access for the page; failures stay failures.
    QVERIFY(!QWebSettings::globalSettings()->testAttribute(QWebSettings::AcceleratedCompositingEnabled));
    QVERIFY(!page->settings()->testAttribute(QWebSettings::AcceleratedCompositingEnabled));
    QVERIFY(!page->settings()->testAttribute(QWebSettings::LocalContentCanAccessFileUrls));
    QVERIFY(!page->settings()->testAttribute(QWebSettings::ErrorPageEnabled));
    // Every link is handed to the view, which is what lets linksGoToTheBrowser decide where each
    // one opens.
    QCOMPARE(page->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
    QCOMPARE(page->mainFrame()->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
}

void TestWebView::pluginsAsTheProgramAsks_data()
{
    QTest::addColumn<QList<bool>>("wishes");
    QTest::newRow("off") << QList<bool>{false};
    QTest::newRow("on") << QList<bool>{true};
    QTest::newRow("off, then on again") << QList<bool>{false, true};
    QTest::newRow("on twice") << QList<bool>{true, true};
}

// Each wish must show at once in QML::webPluginsEnabled and in WebKit's global settings; calling
// ensureWebViewTypes again must leave the last wish in place.
void TestWebView::pluginsAsTheProgramAsks()
{
    QFETCH(QList<bool>, wishes);
    // With the library loaded and a web view made, a wish reaches WebKit at once.
    Harness h(HtmlPage, withHtml(QStringLiteral("<p>plug-ins</p>")));
    QVERIFY(h.waitForLoad());
    for (const bool wish : wishes) {
        QML::setWebPluginsEnabled(wish);
        QCOMPARE(QML::webPluginsEnabled(), wish);
        QCOMPARE(QWebSettings::globalSettings()->testAttribute(QWebSettings::PluginsEnabled), wish);
    }
    // Loading again changes nothing: the library is loaded once.
    QVERIFY(QML::ensureWebViewTypes());
    QCOMPARE(QWebSettings::globalSettings()->testAttribute(QWebSettings::PluginsEnabled), wishes.last());
    // The setting is process-wide, so it is set back to on for the test functions that follow.
    QML::setWebPluginsEnabled(true);
}

// The URL column is empty for the HTML row; the relative "/ok" is resolved against the server
// inside the test.
void TestWebView::pluginsOnlyForOwnPages_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("plugins");
    QTest::newRow("HTML from the program") << HtmlPage << QUrl() << true;
    QTest::newRow("program resource") << UrlPage << QUrl(QStringLiteral("qrc:/webtest/pages/own.html")) << true;
    QTest::newRow("network page") << UrlPage << QUrl(QStringLiteral("/ok")) << false;
}

void TestWebView::pluginsOnlyForOwnPages()
{
    QFETCH(QString, document);
    QFETCH(QUrl, url);
    QFETCH(bool, plugins);
    // For example, "/ok" becomes m_Server.url("/ok"), while the empty URL and the absolute qrc URL
    // stay as given.
    const QUrl full = url.isRelative() && !url.isEmpty() ? m_Server.url(url.path()) : url;
    // Both keys are given so one call serves either document.
    Harness h(document,
              {{QStringLiteral("testUrl"), full}, {QStringLiteral("testHtml"), QStringLiteral("<p>own</p>")}});
    QVERIFY(h.waitForLoad());
    QObject* settings = h.web()->property("settings").value<QObject*>();
    QCOMPARE(settings->property("pluginsEnabled").toBool(), plugins);

    // Moving on to a page of the other kind switches them over.
    const QUrl other
        = plugins ? m_Server.url(QStringLiteral("/ok")) : QUrl(QStringLiteral("qrc:/webtest/pages/own.html"));
    // A program page is followed by a network page and the other way round, and pluginsEnabled
    // must flip each time.
    h.web()->setProperty("url", other);
    QVERIFY(h.waitForLoad(2));
    QCOMPARE(settings->property("pluginsEnabled").toBool(), !plugins);
}

// SERVER and FILE are placeholders, replaced in the test because the server address and the
// temporary file exist only at run time.
void TestWebView::networkPagesCannotReachLocalFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    // The probe itself can read: its own server answers.
    QTest::newRow("same server") << "SERVER/ok"
                                 << "read";
    QTest::newRow("local file") << "FILE"
                                << "blocked";
    QTest::newRow("program resource") << "qrc:/webtest/pages/secret.txt"
                                      << "blocked";
}

void TestWebView::networkPagesCannotReachLocalFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    // The file lives in a temporary directory removed at the end; the inner block closes it so its
    // text is written before the probe runs.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("local.txt"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("local data");
    }
    // "SERVER/ok" becomes the server's base address followed by /ok, and "FILE" a file: URL of the
    // local file.
    target.replace(QLatin1String("SERVER"), m_Server.url(QString()).toString());
    target.replace(QLatin1String("FILE"), QUrl::fromLocalFile(file).toString());

    // Set on every row; setting the same route again leaves the same answer.
    m_Server.setRoute("/probe", 200, "<html><body><p>probe</p></body></html>");
    Harness h(UrlPage, withUrl(m_Server.url(QStringLiteral("/probe"))));
    QVERIFY(h.waitForLoad());
    // probe starts empty and ends as 'read' or 'blocked'; an empty response, a network error or an
    // exception thrown by open all count as blocked.
    const QString script
        = QStringLiteral("window.probe = ''; try { var x = new XMLHttpRequest(); x.open('GET', '%1');"
                         " x.onload = function() { window.probe = x.responseText.length > 0 ? 'read' : 'blocked' };"
                         " x.onerror = function() { window.probe = 'blocked' }; x.send(); } catch (e) { window.probe = "
                         "'blocked' }")
              .arg(target);
    h.eval(script);
    // The request runs asynchronously, so the value is polled until the script has set it.
    QTRY_VERIFY(!h.eval(QStringLiteral("window.probe")).toString().isEmpty());
    QCOMPARE(h.eval(QStringLiteral("window.probe")).toString(), expected);
}

// QTEST_MAIN creates the application and runs the test functions; the moc include is needed
// because the Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestWebView)
#include "tst_webview.moc"
