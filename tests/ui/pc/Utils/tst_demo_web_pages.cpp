// The demo service's web host answered in the program: which addresses name
// a page of the demo data (hostile ones refused), and the answers a web view
// gets for them, with no socket opened.

#include "Utils/demo_web_pages.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QtTest>

using Utils::DemoWebPages;

// Tests DemoWebPages, a network access manager that answers addresses on the demo host from
// built-in resources. resourceOfAnAddress checks how each address maps to a page under
// :/vyx/demo/pages/, or to nothing when refused. answers sends real GET, HEAD and POST requests
// through the manager and checks the status, error, body and content type of each reply.
// otherHostsGoToTheNetwork checks that any other host is passed on to the real network.
class TestDemoWebPages : public QObject
{
    Q_OBJECT

private slots:
    // Registers the resource file that holds the pages, so the page bodies read in answers exist.
    void initTestCase() { Q_INIT_RESOURCE(vyx_demo); }

    void resourceOfAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("resource");
        // A null QString is the expected result for every refused address, so each of those rows
        // passes only when resourceFor returns an empty result.
        const QString none;
        QTest::newRow("page") << "http://links.demo.tavo/news.html"
                              << ":/vyx/demo/pages/news.html";
        QTest::newRow("https") << "https://links.demo.tavo/faq.html"
                               << ":/vyx/demo/pages/faq.html";
        QTest::newRow("host in capitals") << "http://LINKS.Demo.TAVO/faq.html"
                                          << ":/vyx/demo/pages/faq.html";
        QTest::newRow("scheme in capitals") << "HTTP://links.demo.tavo/faq.html"
                                            << ":/vyx/demo/pages/faq.html";
        QTest::newRow("query and fragment") << "http://links.demo.tavo/news.html?a=<b>#c"
                                            << ":/vyx/demo/pages/news.html";
        // With no path, or a path of "/", the start page is chosen.
        QTest::newRow("host alone") << "http://links.demo.tavo"
                                    << ":/vyx/demo/pages/start.html";
        QTest::newRow("root") << "http://links.demo.tavo/"
                              << ":/vyx/demo/pages/start.html";
        // Every row from here on is refused: paths that climb out, even when percent-encoded,
        // files beside the pages, sub-folders, a page name in other case, unsafe characters, an
        // overlong name, lookalike hosts and other schemes.
        QTest::newRow("climbing out") << "http://links.demo.tavo/../service.json" << none;
        QTest::newRow("climbing out, encoded") << "http://links.demo.tavo/%2e%2e/service.json" << none;
        QTest::newRow("encoded slash") << "http://links.demo.tavo/..%2fservice.json" << none;
        QTest::newRow("other demo file") << "http://links.demo.tavo/service.json" << none;
        QTest::newRow("sub-folder") << "http://links.demo.tavo/pages/news.html" << none;
        QTest::newRow("page name in capitals") << "http://links.demo.tavo/NEWS.html" << none;
        QTest::newRow("control character") << "http://links.demo.tavo/news%00.html" << none;
        QTest::newRow("markup") << "http://links.demo.tavo/<script>.html" << none;
        // 102,400 'a' characters plus ".html" give a page name of 102,405 characters.
        QTest::newRow("100 KB") << "http://links.demo.tavo/" + QString(100 * 1024, QLatin1Char('a')) + ".html" << none;
        QTest::newRow("other host") << "http://links.demo.tavo.example.org/news.html" << none;
        // The real host here is example.org; the demo host name is only the user info.
        QTest::newRow("user info") << "http://links.demo.tavo@example.org/news.html" << none;
        QTest::newRow("file") << "file:///etc/passwd" << none;
        QTest::newRow("file on the host") << "file://links.demo.tavo/news.html" << none;
        QTest::newRow("ftp") << "ftp://links.demo.tavo/news.html" << none;
        QTest::newRow("javascript") << "javascript:alert(1)" << none;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << none;
        QTest::newRow("tavo") << "tavo:bG9iYnk=" << none;
        QTest::newRow("empty") << "" << none;
    }

    void resourceOfAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, resource);
        QCOMPARE(DemoWebPages::resourceFor(QUrl(address)), resource);
    }

    // What a web view receives: the page with its type, or "not found".
    void answers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        QTest::newRow("news") << "http://links.demo.tavo/news.html"
                              << "GET" << 200 << "<title>News</title>";
        QTest::newRow("start") << "https://links.demo.tavo/"
                               << "GET" << 200 << "<title>Getting started</title>";
        QTest::newRow("head") << "http://links.demo.tavo/faq.html"
                              << "HEAD" << 200 << "";
        QTest::newRow("missing page") << "http://links.demo.tavo/missing.html"
                                      << "GET" << 404 << "";
        QTest::newRow("demo data outside the pages") << "http://links.demo.tavo/%2e%2e/service.json"
                                                     << "GET" << 404 << "";
        // POST is answered 404 even for a page that exists.
        QTest::newRow("post") << "http://links.demo.tavo/news.html"
                              << "POST" << 404 << "";
    }

    void answers()
    {
        QFETCH(QString, address);
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, contains);
        DemoWebPages pages(nullptr);
        // The manager's own finished signal must fire exactly once for each request, as checked
        // below.
        QSignalSpy managerFinished(&pages, &QNetworkAccessManager::finished);
        const QNetworkRequest request{QUrl(address)};
        // The row chooses the operation; anything other than GET or HEAD is posted with a small
        // body.
        QNetworkReply* reply = operation == QLatin1String("GET")    ? pages.get(request)
                               : operation == QLatin1String("HEAD") ? pages.head(request)
                                                                    : pages.post(request, QByteArray("x=1"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy is connected only after the request is made, so finished has to arrive later
        // from the event loop; the test waits up to 5000 ms for it.
        QVERIFY(finished.wait(5000));
        QCOMPARE(managerFinished.count(), 1);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // A reply has no error exactly when the status is 200; every other status must report
        // ContentNotFoundError.
        QCOMPARE(reply->error() == QNetworkReply::NoError, status == 200);
        if (status != 200)
            QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
        const QByteArray body = reply->readAll();
        // HEAD and 404 rows expect an empty body; otherwise, on failure, the first 200 bytes of
        // the body are printed.
        if (contains.isEmpty())
            QVERIFY(body.isEmpty());
        else
            QVERIFY2(body.contains(contains.toUtf8()), body.left(200).constData());
        if (status == 200)
            QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
        // The test owns the reply and deletes it before the manager goes out of scope.
        delete reply;
    }

    // Another host goes to the network as usual (here a closed loopback port).
    void otherHostsGoToTheNetwork()
    {
        DemoWebPages pages(nullptr);
        // Port 1 on loopback is expected to be closed, so a refused connection shows that the
        // request reached the network stack and was not answered locally.
        QNetworkReply* reply = pages.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/news.html"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
        delete reply;
    }
};

QTEST_MAIN(TestDemoWebPages)
#include "tst_demo_web_pages.moc"
