// The web view item in QML documents, against pages served on 127.0.0.1:
// load states and failures, the URL rules, pending loads, the refresh menu,
// cookies, the "qml" bridge, link delegation, new windows, script dialogs
// and what pages from the network may not reach.

#include "http_fixture.h"
#include "webview_harness.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using TestSupport::LogCapture;
using WebViewTest::Harness;
using WebViewTest::PopupWatcher;

namespace {

enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };

const QString UrlPage = QStringLiteral("qrc:/webtest/qml/UrlPage.qml");
const QString HtmlPage = QStringLiteral("qrc:/webtest/qml/HtmlPage.qml");

QVariantMap withUrl(const QUrl& url)
{
    return {{QStringLiteral("testUrl"), url}};
}

QVariantMap withHtml(const QString& html)
{
    return {{QStringLiteral("testHtml"), html}};
}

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
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(port));
}

} // namespace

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

private:
    HttpFixture m_Server;
};

void TestWebView::initTestCase()
{
    QVERIFY(WebViewTest::prepareTypes());
    QVERIFY(m_Server.start());
    m_Server.setRoute("/ok", 200, "<html><head><title>Fine</title></head><body><p id=\"text\">All is well</p></body></html>");
    m_Server.setRoute("/missing", 404, "<html><body><p>Not here</p></body></html>");
    m_Server.setRoute("/marker", 200, "<html><body>marker</body></html>");
    m_Server.setRoute("/broken", 500, "<html><body><p>Server trouble</p></body></html>");
}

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

    const QUrl url = refused ? closedPortUrl() : m_Server.url(path);
    Harness h(UrlPage, withUrl(url));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QVERIFY(h.waitForLoad());
    QCOMPARE(h.list("statuses"), statuses);
    QCOMPARE(h.count("finished"), finished);
    QCOMPARE(h.count("failed"), failed);
    QCOMPARE(h.status(), statuses.last().toInt());
    QCOMPARE(h.web()->property("progress").toReal(), 1.0);
}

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
    const int before = m_Server.requestsFor(path).size();
    Harness h(UrlPage, withUrl(url));
    QVERIFY(h.waitForLoad());
    QCOMPARE(m_Server.requestsFor(path).size(), before + 1);

    // A load starts within the assignment, and says so at once.
    QSignalSpy urlChanges(h.web(), SIGNAL(urlChanged()));
    h.web()->setProperty("url", url);
    QCOMPARE(urlChanges.count(), reloads ? 1 : 0);
    if (reloads) {
        QVERIFY(h.waitForLoad(2));
        QCOMPARE(m_Server.requestsFor(path).size(), before + 2);
        QCOMPARE(h.count("failed"), 2);
    } else {
        QCOMPARE(h.list("statuses"), ints({Loading, Ready}));
    }
}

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
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().first()).center());
    });
    QTest::mouseClick(h.widget(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QTRY_VERIFY(watcher.seen());
    QCOMPARE(entries, QStringList{QStringLiteral("Refresh")});
    QVERIFY(h.waitForLoad(2));
    QCOMPARE(m_Server.requestsFor("/ok").size(), before + 2);
}

void TestWebView::pendingHtmlShowsAtCompletion()
{
    Harness h(HtmlPage, withHtml(QStringLiteral("<html><body><p id=\"text\">Given early</p></body></html>")));
    QVERIFY2(h.web(), qPrintable(h.errors()));
    QTRY_COMPARE(h.eval(QStringLiteral("document.getElementById('text') ? document.getElementById('text').textContent : ''")).toString(),
                 QStringLiteral("Given early"));
    // HTML has no address: the view stays without URL and Null.
    QVERIFY(h.web()->property("url").toUrl().isEmpty());
    QTRY_COMPARE(h.count("finished"), 1);
    QCOMPARE(h.status(), int(Null));
    QVERIFY(h.web()->property("html").toString().contains(QStringLiteral("Given early")));
}

void TestWebView::titleAndUrlFollowThePage()
{
    Harness h(UrlPage, withUrl(m_Server.url(QStringLiteral("/ok"))));
    QSignalSpy titles(h.web(), SIGNAL(titleChanged(QString)));
    QVERIFY(h.waitForLoad());
    QCOMPARE(h.web()->property("title").toString(), QStringLiteral("Fine"));
    QVERIFY(!titles.isEmpty());
    QCOMPARE(titles.last().first().toString(), QStringLiteral("Fine"));
    QVERIFY(h.web()->property("contentsSize").toSize().width() > 0);
    // The item is as large as the page's contents.
    QCOMPARE(int(h.web()->implicitHeight()), h.web()->property("contentsSize").toSize().height());
}

QTEST_MAIN(TestWebView)
#include "tst_webview.moc"
