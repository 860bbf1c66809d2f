// The main window's web button: which links show inside the window, which
// go to the desktop's browser (caught by URL handlers of the test for every
// scheme it tries), and room links for the program itself. Links come from
// the service and pages: hostile ones included.

#include "Utils/web_button_ui_helper.h"

#include <Vyx/Services/WebButtonHandler.h>

#include <QApplication>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QtTest>

using Utils::WebButtonUiHelper;
using Vyx::Services::WebButtonHandler;

// Tests WebButtonUiHelper with desktop URL handlers installed for every scheme in m_Schemes. Any
// URL passed to QDesktopServices::openUrl with one of these schemes reaches opened() instead of a
// real browser, so m_Opened records each link that would have left the program.
class TestWebButtonUiHelper : public QObject
{
    Q_OBJECT

public slots:
    // Qt invokes this by the name "opened" given to setUrlHandler, so it must stay a slot and keep
    // that name. A renamed slot would leave openOutside with nothing recorded.
    void opened(const QUrl& url) { m_Opened << url.toString(); }

private:
    QStringList m_Opened;
    // Holds every scheme the data rows use, in both letter cases where rows try capitals, so no
    // row's link can reach the real desktop.
    const QStringList m_Schemes{"http", "https", "file", "mailto", "javascript", "data", "tavo", "TAVO", "HTTPS"};

private slots:
    // Installed once for the whole test case and removed in cleanupTestCase.
    void initTestCase()
    {
        for (const QString& scheme : m_Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "opened");
    }
    void cleanupTestCase()
    {
        for (const QString& scheme : m_Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Runs before each data row, so m_Opened only ever holds what that one row sent out.
    void init() { m_Opened.clear(); }
    void schemes_data();
    void schemes();
    void openInsideTheWindow_data();
    void openInsideTheWindow();
    void openOutside_data();
    void openOutside();
    void directLinkIsTheUrl();
    void tooltips_data();
    void tooltips();
};

// "inside" is what delegatesLocallyAllowed must return and "room" is what isTavo must return. Only
// the lowercase http, https and tavo prefixes pass, and the text after "tavo:" is not checked. The
// 100 KB https address still passes here, although openInsideTheWindow refuses it.
void TestWebButtonUiHelper::schemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("room");
    QTest::newRow("https") << "https://links.demo.tavo/" << true << false;
    QTest::newRow("http") << "http://links.demo.tavo/a?b=c" << true << false;
    QTest::newRow("room link") << "tavo:Y2hhdD0iYm9iIg==" << true << true;
    QTest::newRow("room link then garbage") << "tavo:\x01<script>" << true << true;
    QTest::newRow("scheme in capitals") << "HTTPS://links.demo.tavo/" << false << false;
    QTest::newRow("room link in capitals") << "TAVO:abc" << false << false;
    QTest::newRow("colon first") << ":x" << false << false;
    QTest::newRow("no colon") << "links.demo.tavo" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("script") << "javascript:alert(1)" << false << false;
    QTest::newRow("file") << "file:///etc/passwd" << false << false;
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false << false;
    QTest::newRow("mail") << "mailto:help@demo.tavo" << false << false;
    QTest::newRow("blank before the scheme") << " https://links.demo.tavo/" << false << false;
    QTest::newRow("100 KB address") << "https://" + QString(100 * 1024, QLatin1Char('a')) << true << false;
}

void TestWebButtonUiHelper::schemes()
{
    QFETCH(QString, url);
    QFETCH(bool, inside);
    QFETCH(bool, room);
    // Neither check needs a handler or a parent, so both are null.
    WebButtonUiHelper helper(nullptr, nullptr);
    QCOMPARE(helper.delegatesLocallyAllowed(url), inside);
    QCOMPARE(helper.isTavo(url), room);
}

// "shown" is the expected helper.url() afterwards and "room" is the expected tavoLinkClicked
// argument; an empty string means no page and no signal. Blanks and newlines around a page are
// trimmed. Over-long addresses are refused at this stage.
void TestWebButtonUiHelper::openInsideTheWindow_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("room");
    QTest::newRow("page") << "https://links.demo.tavo/news"
                          << "https://links.demo.tavo/news"
                          << "";
    QTest::newRow("page with blanks around") << "  http://links.demo.tavo/\n"
                                             << "http://links.demo.tavo/"
                                             << "";
    QTest::newRow("room link") << "tavo:Y2hhdD0iYm9iIg=="
                               << ""
                               << "tavo:Y2hhdD0iYm9iIg==";
    QTest::newRow("script") << "javascript:alert(1)"
                            << ""
                            << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << ""
                          << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << ""
                          << "";
    QTest::newRow("scheme in capitals") << "HTTPS://links.demo.tavo/"
                                        << ""
                                        << "";
    QTest::newRow("no colon") << "links.demo.tavo"
                              << ""
                              << "";
    QTest::newRow("too long") << "https://" + QString(100 * 1024, QLatin1Char('a')) << ""
                              << "";
}

void TestWebButtonUiHelper::openInsideTheWindow()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QFETCH(QString, room);
    // The handler gets its links before the helper is attached to it.
    WebButtonHandler handler;
    handler.setLinks(nullptr, QStringLiteral("en"), QStringLiteral("en"), QString());
    WebButtonUiHelper helper(&handler, nullptr);
    QSignalSpy urlChanged(&helper, &WebButtonUiHelper::urlChanged);
    QSignalSpy rooms(&helper, &WebButtonUiHelper::tavoLinkClicked);
    helper.openLink(url, true);
    QCOMPARE(helper.url(), shown);
    // urlChanged fires exactly once for a shown page, and never for a room link or a refused link.
    QCOMPARE(urlChanged.count(), shown.isEmpty() ? 0 : 1);
    QCOMPARE(rooms.count(), room.isEmpty() ? 0 : 1);
    if (!room.isEmpty())
        QCOMPARE(rooms.first().first().toString(), room);
    // Nothing inside the window goes to the desktop.
    QVERIFY(m_Opened.isEmpty());
}

// "opened" is what must reach the desktop handler; an empty string means nothing may leave. Only
// the page and the mail address reach the desktop.
void TestWebButtonUiHelper::openOutside_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("page") << "https://links.demo.tavo/news"
                          << "https://links.demo.tavo/news";
    QTest::newRow("mail") << "mailto:help@demo.tavo"
                          << "mailto:help@demo.tavo";
    // A room link for outside goes to the desktop, which refuses what is no
    // web or mail address: it stays in the program.
    QTest::newRow("room link") << "tavo:Y2hhdD0iYm9iIg=="
                               << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("desktop entry") << "file:///tmp/evil.desktop"
                                   << "";
}

// With the outside flag off, nothing is shown in the window and no room signal is sent, even for a
// room link.
void TestWebButtonUiHelper::openOutside()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    WebButtonHandler handler;
    WebButtonUiHelper helper(&handler, nullptr);
    QSignalSpy urlChanged(&helper, &WebButtonUiHelper::urlChanged);
    QSignalSpy rooms(&helper, &WebButtonUiHelper::tavoLinkClicked);
    helper.openLink(url, false);
    // Compares the whole list, so a link opened twice would fail as well as one not opened.
    QCOMPARE(m_Opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(urlChanged.count(), 0);
    QCOMPARE(rooms.count(), 0);
    QCOMPARE(helper.url(), QString());
}

// Once the handler has a direct link, url() reports that link instead of the page opened earlier.
void TestWebButtonUiHelper::directLinkIsTheUrl()
{
    WebButtonHandler handler;
    WebButtonUiHelper helper(&handler, nullptr);
    helper.openLink(QStringLiteral("https://links.demo.tavo/a"), true);
    QCOMPARE(helper.url(), QStringLiteral("https://links.demo.tavo/a"));
    handler.setDirectLink(QStringLiteral("https://links.demo.tavo/direct"), true, QString());
    QCOMPARE(helper.url(), QStringLiteral("https://links.demo.tavo/direct"));
}

// Codes 1 and 2 have their own texts. Every other code, including 7 and -1, falls back to "Web
// Link".
void TestWebButtonUiHelper::tooltips_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("none") << 0 << "Web Link";
    QTest::newRow("configuration") << 1 << "Configuration error";
    QTest::newRow("content") << 2 << "Unable to load content";
    QTest::newRow("unknown") << 7 << "Web Link";
    QTest::newRow("negative") << -1 << "Web Link";
}

void TestWebButtonUiHelper::tooltips()
{
    QFETCH(int, error);
    QFETCH(QString, tooltip);
    WebButtonUiHelper helper(nullptr, nullptr);
    QCOMPARE(helper.getTooltip(error), tooltip);
}

QTEST_MAIN(TestWebButtonUiHelper)
#include "tst_web_button_ui_helper.moc"
