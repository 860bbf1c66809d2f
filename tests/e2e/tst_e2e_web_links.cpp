// The main window's web button in the running program, pressed as a person
// would: alice's groups of links in her list, a link shown inside the window
// (the demo host's page served in the program), one handed to the desktop's
// browser (caught by the test's URL handlers), the room link opening the
// room's window; hostile pages stay inside their view; the service's
// web-link errors disable the button and leave the
// view, and readiness brings it back; bob's direct link opens on the press.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/qml_tool_tip.h"

#include "e2e_sign_in.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "Dialogs/configure_room.h"
#include "Dialogs/delete_room_dialog.h"
#include "log_capture.h"
#include "loopback_http_server.h"
#include "ui_driver.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Backend/Vocabulary/WebLinks.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/WebLinksArea.h>
#include <Vyx/Service/World.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QAbstractButton>
#include <QtTest>

#include <algorithm>
#include <memory>

// A click on the item named by a variable.
#define CLICK(view, name)                                                                                              \
    do {                                                                                                               \
        const QString clickProblem = TestSupport::clickItem(view, name);                                               \
        QVERIFY2(clickProblem.isEmpty(), qPrintable(clickProblem));                                                    \
    } while (0)

namespace {

QString textOf(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// A double click on the centre of the rendered item, as a person gives it.
QString doubleClickItem(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    const QString problem = TestSupport::clickable(view, item);
    if (!problem.isEmpty())
        return name + QStringLiteral(": ") + problem;
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(view, centre);
    // Press and release, then the second press (the double click) and its
    // release: QTest's double click on a widget is the second press alone.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre);
    return QString();
}

// The page the window's web view shows: its address and its title.
QString pageUrl(QQuickWidget* view)
{
    QQuickItem* page = TestSupport::findItem(view, QStringLiteral("webPage"));
    return page && page->isVisible() ? page->property("url").toUrl().toString() : QString();
}

QString pageTitle(QQuickWidget* view)
{
    QQuickItem* page = TestSupport::findItem(view, QStringLiteral("webPage"));
    return page && page->isVisible() ? page->property("title").toString() : QString();
}

} // namespace

class TestWebLinks : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestWebLinks(Application* app)
        : ProgramTest(app)
    {}

public slots:
    // The desktop's browser, as the program's calls reach it.
    void browserOpened(const QUrl& url) { m_Browser << url.toString(); }

private:
    QStringList m_Browser;
    QString m_SecretText;
    QString m_SecretPicture;
    // The log of the running test: no document of the window may warn.
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    const QStringList m_Schemes{"http", "https", "mailto", "file", "tavo", "javascript", "data"};

    QPointer<QML::MainWindow> signIn(const QString& user)
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, user, user);
        if (!main)
            return main;
        (void)QTest::qWaitFor([main] { return main && main->view()->rootObject(); }, 30000);
        // The service's web links arrive with the session: the button takes
        // a click once they are ready.
        const bool ready = QTest::qWaitFor(
            [main] {
                return main
                       && TestSupport::clickable(main->view(),
                                                 TestSupport::findItem(main->view(), QStringLiteral("webButton")))
                              .isEmpty();
            },
            30000);
        if (!ready)
            qWarning() << "the web button does not take a click";
        return ready ? main : nullptr;
    }

    // Alice's main window showing her list of links.
    QPointer<QML::MainWindow> listOfAlice()
    {
        QPointer<QML::MainWindow> main = signIn(QStringLiteral("alice"));
        if (!main)
            return main;
        const QString problem = TestSupport::clickItem(main->view(), QStringLiteral("webButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        if (!QTest::qWaitFor([main] { return main && main->activeView() == QLatin1String("webButtonView"); }, 10000)) {
            qWarning() << "the web links did not show:" << main->activeView();
            return nullptr;
        }
        return main;
    }

    // Alice's web button gets one group, "Links", holding these links (the
    // service's configuration event, as a new configuration arrives).
    void sendLinks(const QVariantList& links)
    {
        namespace Words = Vyx::Backend::Vocabulary::WebLinks;
        const QVariantMap group{{Words::Field::Name, QVariantMap{{QStringLiteral("en"), QStringLiteral("Links")}}},
                                {Words::Field::Links, links}};
        QVariantMap config = Vyx::Service::WebLinksArea::configuration(
            {{Words::Field::Groups, QVariantList{group}}, {Words::Field::ActiveLang, QStringLiteral("en")}});
        config.insert(Words::Field::Ready, true);
        service()->sendToAccount(QStringLiteral("alice@demo.tavo"),
                                 Vyx::Backend::Event{Words::Area, Words::Event::Config, QString(), config});
    }

    // A page of the test's server: its title says "loading" until its
    // script leaves its finding there.
    static QString page(const char* body)
    {
        return QStringLiteral("<html><head><title>loading</title></head><body style=\"margin:0\">")
               + QString::fromUtf8(body) + QStringLiteral("</body></html>");
    }

    static QVariantMap linkTo(const QString& url, const QString& title)
    {
        namespace Words = Vyx::Backend::Vocabulary::WebLinks;
        return {{Words::Field::Title, title}, {Words::Field::Url, url}, {Words::Field::Target, Words::Value::Main}};
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

private slots:
    void initTestCase()
    {
        // A local file and picture no page may read.
        m_SecretText = QDir::home().filePath(QStringLiteral("secret.txt"));
        m_SecretPicture = QDir::home().filePath(QStringLiteral("secret.png"));
        QFile text(m_SecretText);
        QVERIFY(text.open(QIODevice::WriteOnly));
        QVERIFY(text.write("SECRET-42\n") > 0);
        text.close();
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_SecretPicture, "PNG"));
        for (const QString& scheme : m_Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "browserOpened");
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase()
    {
        for (const QString& scheme : m_Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void init()
    {
        m_Browser.clear();
        m_Log = std::make_unique<TestSupport::LogCapture>();
    }

    void cleanup()
    {
        const QList<TestSupport::LogCapture::Record> qml = m_Log->where(
            [](const TestSupport::LogCapture::Record& r) { return r.message.startsWith(QLatin1String("QML: ")); });
        m_Log.reset();
        for (const TestSupport::LogCapture::Record& record : qml)
            qWarning() << record.message;
        QVERIFY2(qml.isEmpty(), "the window's documents warned");
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            // The next sign-in starts on the contact list.
            if (main->activeView() != QLatin1String("contactsView"))
                PRESS(main->view(), "contactsButton");
            QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
            signOut(main);
        }
    }

    // Bob's one direct link shows inside the window on the button's press.
    // (Its own process, tst_e2e_web_links_direct: bob signs in first there.)
    void bobsDirectLinkOpensOnThePress()
    {
        QPointer<QML::MainWindow> main = signIn(QStringLiteral("bob"));
        QVERIFY(main);
        // Bob's main window starts minimised (value 4).
        main->showNormal();
        QQuickWidget* view = main->view();
        QCOMPARE(TestSupport::findItem(view, "webButton")->property("toolTipText").toString(), QStringLiteral("News"));
        CLICK(view, "webButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("webButtonView"));
        QTRY_COMPARE(pageUrl(view), QStringLiteral("http://links.demo.tavo/news.html"));
        QTRY_COMPARE(pageTitle(view), QStringLiteral("News"));
        QVERIFY(!TestSupport::findItem(view, "webListView")->isVisible());
        QVERIFY(m_Browser.isEmpty());
    }

    // Alice's two groups, each with its links, in the service's order, as
    // plain text; a click on a group folds it and unfolds it again.
    void aliceSeesHerGroupsOfLinks()
    {
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QQuickWidget* view = main->view();
        QTRY_COMPARE(textOf(view, "webGroupName"), QStringLiteral("Help (2)"));
        const QStringList expected{"Help (2)", "Getting started", "Frequent questions", "Company (2)", "News", "Lobby"};
        QStringList shown;
        for (int row = 0; row < expected.size(); ++row) {
            QQuickItem* group = TestSupport::findItem(view, QStringLiteral("webGroup%1").arg(row));
            QQuickItem* link = TestSupport::findItem(view, QStringLiteral("webLink%1").arg(row));
            QQuickItem* text
                = TestSupport::findVisualChild(group ? group : link, group ? "webGroupName" : "webLinkTitle");
            shown << (text ? text->property("text").toString() : QStringLiteral("<row %1>").arg(row));
        }
        QCOMPARE(shown, expected);
        QQuickItem* description
            = TestSupport::findVisualChild(TestSupport::findItem(view, "webLink1"), "webLinkDescription");
        QVERIFY(description);
        QCOMPARE(description->property("text").toString(), QStringLiteral("The first steps"));
        QCOMPARE(TestSupport::findItem(view, "webGroup0")->height(), 21.0);
        QCOMPARE(TestSupport::findItem(view, "webLink1")->height(), 34.0);

        // Folded: the arrow turns and the group's links leave the list.
        CLICK(view, "webGroup0");
        QTRY_COMPARE(TestSupport::findVisualChild(TestSupport::findItem(view, "webGroup0"), "webGroupArrow")
                         ->property("text")
                         .toString(),
                     QStringLiteral("\u25BA"));
        QTRY_VERIFY(TestSupport::findItem(view, "webGroup1"));
        QCOMPARE(TestSupport::findVisualChild(TestSupport::findItem(view, "webGroup1"), "webGroupName")
                     ->property("text")
                     .toString(),
                 QStringLiteral("Company (2)"));
        CLICK(view, "webGroup0");
        QTRY_VERIFY(TestSupport::findItem(view, "webLink1"));
        QCOMPARE(TestSupport::findVisualChild(TestSupport::findItem(view, "webGroup0"), "webGroupArrow")
                     ->property("text")
                     .toString(),
                 QStringLiteral("\u25BC"));
    }

    // A double click on a link opens it where the service says: inside the
    // window (the demo host's page, served in the program) or in the
    // desktop's browser.
    void aLinkOpens_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("outside");
        QTest::newRow("inside: Getting started") << "webLink1"
                                                 << "http://links.demo.tavo/start.html"
                                                 << "Getting started" << QString();
        QTest::newRow("inside: News") << "webLink4"
                                      << "http://links.demo.tavo/news.html"
                                      << "News" << QString();
        QTest::newRow("outside: Frequent questions")
            << "webLink2" << QString() << QString() << "http://links.demo.tavo/faq.html";
    }

    void aLinkOpens()
    {
        QFETCH(QString, link);
        QFETCH(QString, inside);
        QFETCH(QString, title);
        QFETCH(QString, outside);
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QQuickWidget* view = main->view();
        QTRY_VERIFY(TestSupport::findItem(view, link));
        const QString problem = doubleClickItem(view, link);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (!inside.isEmpty()) {
            QTRY_COMPARE(pageUrl(view), inside);
            QTRY_COMPARE(pageTitle(view), title);
            QVERIFY(!TestSupport::findItem(view, "webListView")->isVisible());
            QVERIFY(m_Browser.isEmpty());
            // The button brings the list back.
            CLICK(view, "webButton");
            QTRY_VERIFY(TestSupport::findItem(view, "webListView")->isVisible());
            QTRY_COMPARE(pageUrl(view), QString());
        } else {
            QTRY_COMPARE(m_Browser, QStringList{outside});
            QVERIFY(TestSupport::findItem(view, "webListView")->isVisible());
            QCOMPARE(pageUrl(view), QString());
        }
        QCOMPARE(main->activeView(), QStringLiteral("webButtonView"));
    }

    // A room link goes to the program, not to the browser. The demo's Lobby
    // names a room the service knows: a double click on it enters the room
    // and its communications window opens. A link to a room the service
    // does not know, or to an owner nobody knows, is refused (logged) and
    // leaves no window.
    void aRoomLinkOpensTheRoomsWindow_data()
    {
        QTest::addColumn<QString>("url");  // empty: the demo's own Lobby link
        QTest::addColumn<QString>("room"); // the room whose window opens; empty: none
        QTest::addColumn<QString>("logged");
        auto link = [](const char* payload) {
            return QStringLiteral("tavo:") + QString::fromLatin1(QByteArray(payload).toBase64());
        };
        QTest::newRow("the demo's lobby") << QString() << "lobby@conference.demo.tavo" << QString();
        QTest::newRow("a room the service does not know")
            << link("chat=\"nosuch@conference.demo.tavo\"") << QString()
            << "the room \"nosuch@conference.demo.tavo\" was refused (the service knows no such room)";
        QTest::newRow("an owner nobody knows") << link("chat=\"lobby@rooms.demo.tavo\" jid=\"lobby@rooms.demo.tavo\"")
                                               << QString() << "no vCard for \"lobby@rooms.demo.tavo\"";
    }

    void aRoomLinkOpensTheRoomsWindow()
    {
        QFETCH(QString, url);
        QFETCH(QString, room);
        QFETCH(QString, logged);
        TestSupport::LogCapture log;
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QQuickWidget* view = main->view();
        QString name = QStringLiteral("webLink5");
        if (!url.isEmpty()) {
            sendLinks({linkTo(url, QStringLiteral("Room"))});
            QTRY_COMPARE(textOf(view, "webGroupName"), QStringLiteral("Links (1)"));
            name = QStringLiteral("webLink1");
        }
        QTRY_VERIFY(TestSupport::findItem(view, name));
        QVERIFY(commsWindows().isEmpty());
        const QString problem = doubleClickItem(view, name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The link reached the program's room-link handler.
        QTRY_VERIFY(!m_App->pendingTavoLink().isEmpty());
        if (!url.isEmpty())
            QCOMPARE(m_App->pendingTavoLink(), url.mid(5));
        if (!room.isEmpty()) {
            QTRY_COMPARE(commsWindows().size(), 1);
            QPointer<QML::CommunicationsWindow> window = commsWindows().first();
            QCOMPARE(window->getSession()->getPeerAddress(), room);
            QTRY_VERIFY(window->isVisible());
            // The user is in the room at the service.
            const Vyx::Service::WorldObject* known = Vyx::Service::ChatsArea::findRoom(service(), room);
            QVERIFY(known);
            QTRY_VERIFY(Vyx::Service::ChatsArea::findRoom(service(), room)
                            ->data.value(QStringLiteral("occupants"))
                            .toStringList()
                            .contains(QStringLiteral("alice@demo.tavo")));
        } else {
            QTRY_COMPARE(
                log.count([logged](const TestSupport::LogCapture::Record& r) { return r.message.contains(logged); }),
                1);
            QVERIFY(serviceIdle());
            QTRY_VERIFY(commsWindows().isEmpty());
            // A link never makes a room.
            QVERIFY(!Vyx::Service::ChatsArea::findRoom(service(), QStringLiteral("nosuch@conference.demo.tavo")));
        }
        QVERIFY(m_Browser.isEmpty());
        QCOMPARE(pageUrl(view), QString());
        QVERIFY(TestSupport::findItem(view, "webListView")->isVisible());
    }

    // Pages are untrusted: a page shown inside the window opens no window
    // (window.open, a target="_blank" link a person clicks), reads no local
    // file (XMLHttpRequest, fetch, an image, a frame), and finds none of the
    // program's objects among its script's globals (the page of a web link
    // is given none). Each page's script leaves its finding in its title.
    void hostilePages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("report");
        QTest::newRow("window.open") << page(R"page(<script>
            var w = null;
            try { w = window.open('/opened', '_blank'); } catch (e) {}
            document.title = 'report:' + (w ? 'window' : 'none');
            </script>)page") << false << "report:none";
        QTest::newRow("a target=_blank link clicked") << page(R"page(
            <a href="/opened" target="_blank" style="display:block;width:100%;height:300px"
               onclick="setTimeout(function () { var i = new Image(); i.src = '/after';
                                                 document.title = 'report:clicked'; }, 0)">open</a>)page")
                                                      << true << "report:clicked";
        QTest::newRow("a local file by XMLHttpRequest") << page(R"page(<script>
            var r = 'blocked';
            try {
                var x = new XMLHttpRequest();
                x.open('GET', '%TEXT%', false);
                x.send();
                if (x.responseText.indexOf('SECRET') >= 0) r = 'read';
            } catch (e) {}
            document.title = 'report:' + r;
            </script>)page") << false << "report:blocked";
        QTest::newRow("a local file by fetch") << page(R"page(<script>
            function done(r) { document.title = 'report:' + r; }
            if (typeof fetch !== 'function') done('blocked');
            else fetch('%TEXT%').then(function (r) { return r.text(); })
                                .then(function (t) { done(t.indexOf('SECRET') >= 0 ? 'read' : 'blocked'); },
                                      function () { done('blocked'); });
            </script>)page") << false << "report:blocked";
        QTest::newRow("a local picture") << page(R"page(<img id="i" src="%PICTURE%"><script>
            window.onload = function () {
                var i = document.getElementById('i');
                document.title = 'report:' + (i.naturalWidth > 0 ? 'read' : 'blocked');
            };
            </script>)page") << false << "report:blocked";
        QTest::newRow("a local file in a frame") << page(R"page(<iframe id="f" src="%TEXT%"></iframe><script>
            window.onload = function () {
                var t = '';
                try { t = document.getElementById('f').contentDocument.body.innerText; } catch (e) {}
                document.title = 'report:' + (t.indexOf('SECRET') >= 0 ? 'read' : 'blocked');
            };
            </script>)page") << false << "report:blocked";
        // Any object of the program shows as a Qt object (its "destroyed"
        // signal can be connected); the names the program's documents use
        // are looked up as well.
        QTest::newRow("the program's objects") << page(R"page(<script>
            var found = [];
            var names = Object.getOwnPropertyNames(window);
            for (var k in window) names.push(k);
            names = names.concat(['qml', 'rootWindow', 'webButtonUiHelper', 'webButtonHandler', 'menuHandler',
                                  'tavoStyle', 'qmlHelper', 'configXml', 'mainWindow', 'qt', 'bridge']);
            var named = ['qml', 'rootWindow', 'webButtonUiHelper', 'webButtonHandler', 'menuHandler'];
            names.forEach(function (k) {
                try {
                    var v = window[k];
                    var qtObject = v && typeof v === 'object' && v.destroyed && typeof v.destroyed.connect === 'function';
                    if ((qtObject || (named.indexOf(k) >= 0 && typeof v !== 'undefined')) && found.indexOf(k) < 0)
                        found.push(k);
                } catch (e) {}
            });
            document.title = 'report:' + (found.length ? found.join(',') : 'none');
            </script>)page") << false << "report:none";
    }

    void hostilePages()
    {
        QFETCH(QString, body);
        QFETCH(bool, click);
        QFETCH(QString, report);
        TestSupport::LoopbackHttpServer server;
        QVERIFY(server.isListening());
        body.replace(QLatin1String("%TEXT%"), QUrl::fromLocalFile(m_SecretText).toString());
        body.replace(QLatin1String("%PICTURE%"), QUrl::fromLocalFile(m_SecretPicture).toString());
        server.route("/page", [body](const TestSupport::LoopbackHttpServer::Request&, QTcpSocket* socket) {
            TestSupport::LoopbackHttpServer::reply(socket, 200, body.toUtf8(), "text/html; charset=utf-8");
        });
        server.route("/after", [](const TestSupport::LoopbackHttpServer::Request&, QTcpSocket* socket) {
            TestSupport::LoopbackHttpServer::reply(socket, 404, QByteArray(), "text/plain");
        });
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QQuickWidget* view = main->view();
        const QString address = server.url(QStringLiteral("/page")).toString();
        sendLinks({linkTo(address, QStringLiteral("Page"))});
        QTRY_COMPARE(textOf(view, "webGroupName"), QStringLiteral("Links (1)"));
        // Tool-tip windows are made when a tip is first shown: they are not
        // windows a page opens.
        const auto windows = [] {
            QList<QWidget*> list;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (!qobject_cast<QML::ToolTipView*>(widget))
                    list << widget;
            return list;
        };
        const QList<QWidget*> windowsBefore = windows();
        const QString problem = doubleClickItem(view, QStringLiteral("webLink1"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(pageUrl(view), address);
        if (click) {
            QTRY_COMPARE(pageTitle(view), QStringLiteral("loading"));
            QQuickItem* page = TestSupport::findItem(view, QStringLiteral("webPage"));
            const QPoint inside = page->mapToScene(QPointF(40, 40)).toPoint();
            QTest::mouseMove(view, inside);
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, inside);
            // The click's own script ran to its end (its request arrived).
            QTRY_COMPARE(server.count("/after"), 1);
        }
        QTRY_COMPARE(pageTitle(view), report);
        QVERIFY(serviceIdle());
        // No window was opened, in the program or by the desktop, and the
        // window's page stays the one shown.
        QCOMPARE(server.count("/opened"), 0);
        QCOMPARE(windows().size(), windowsBefore.size());
        QCOMPARE(TestSupport::findItem(view, QStringLiteral("webPage"))->parentItem()->childItems().size(), 1);
        QCOMPARE(pageUrl(view), address);
        QVERIFY(m_Browser.isEmpty());
        QCOMPARE(commsWindows().size(), 0);
    }

    // The service's web-link errors: the button is disabled (keeping the
    // service's tool tip) and the window leaves the web view for the configured default
    // view (alice: contacts); readiness enables the button again.
    void errorsDisableTheButton_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("configuration") << 1;
        QTest::newRow("content") << 2;
    }

    void errorsDisableTheButton()
    {
        QFETCH(int, code);
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QQuickWidget* view = main->view();
        QQuickItem* button = TestSupport::findItem(view, "webButton");
        const QString normalTip = button->property("toolTipText").toString();
        QCOMPARE(normalTip, QStringLiteral("Company links"));
        QVERIFY(play(QStringLiteral("web-links-error %1\n").arg(code)));
        QTRY_VERIFY(!button->isEnabled());
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        // The service's own tool tip stays; the error's shows without one.
        QCOMPARE(button->property("toolTipText").toString(), normalTip);
        const QString pressed = TestSupport::clickItem(view, QStringLiteral("webButton"));
        QVERIFY2(pressed.contains(QLatin1String("disabled")), qPrintable(pressed));
        QCOMPARE(main->activeView(), QStringLiteral("contactsView"));

        QVERIFY(play(QStringLiteral("web-links-ready\n")));
        QTRY_VERIFY(button->isEnabled());
        CLICK(view, "webButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("webButtonView"));
        QTRY_COMPARE(textOf(view, "webGroupName"), QStringLiteral("Help (2)"));
    }

    // Links from the service are untrusted: their group names and titles
    // show as plain text, and only "http", "https" and "tavo" links open in
    // the window; anything else goes to the desktop's opener, which hands
    // on web and mail addresses alone.
    void hostileLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QStringList>("browser");
        const QStringList none;
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << QString() << none;
        QTest::newRow("file") << "file:///etc/passwd" << QString() << none;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << QString() << none;
        QTest::newRow("starts with a colon") << ":x" << QString() << none;
        QTest::newRow("no colon") << "links.demo.tavo/news.html" << QString() << none;
        QTest::newRow("scheme in capitals: outside")
            << "HTTP://links.demo.tavo/news.html" << QString() << QStringList{"http://links.demo.tavo/news.html"};
        QTest::newRow("tavo and garbage") << "tavo:%%%<b>" << QString() << none;
        QTest::newRow("page that opens windows and reads files")
            << "http://links.demo.tavo/missing.html?<script>open('file:///etc/passwd')</script>"
            << "http://links.demo.tavo/missing.html?" << none;
        // The service leaves a link this long out: nothing to click.
        QTest::newRow("100 KB address") << "http://links.demo.tavo/" + QString(100 * 1024, QLatin1Char('a'))
                                        << "dropped" << none;
    }

    void hostileLinks()
    {
        namespace Words = Vyx::Backend::Vocabulary::WebLinks;
        QFETCH(QString, url);
        QFETCH(QString, inside);
        QFETCH(QStringList, browser);
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QQuickWidget* view = main->view();
        const QString markup = QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\">");
        const QVariantMap link{{Words::Field::Title, markup + QStringLiteral(" title")},
                               {Words::Field::Description, markup},
                               {Words::Field::Url, url},
                               {Words::Field::Target, Words::Value::Main}};
        const QVariantMap group{{Words::Field::Name, QVariantMap{{QStringLiteral("en"), markup}}},
                                {Words::Field::Links, QVariantList{link}}};
        QVariantMap config = Vyx::Service::WebLinksArea::configuration(
            {{Words::Field::Groups, QVariantList{group}}, {Words::Field::ActiveLang, QStringLiteral("en")}});
        config.insert(Words::Field::Ready, true);
        service()->sendToAccount(QStringLiteral("alice@demo.tavo"),
                                 Vyx::Backend::Event{Words::Area, Words::Event::Config, QString(), config});
        if (inside == QLatin1String("dropped")) {
            QTRY_COMPARE(textOf(view, "webGroupName"), markup + QStringLiteral(" (0)"));
            QVERIFY(!TestSupport::findItem(view, QStringLiteral("webLink1")));
            QVERIFY(m_Browser.isEmpty());
            return;
        }
        QTRY_COMPARE(textOf(view, "webGroupName"), markup + QStringLiteral(" (1)"));
        for (const char* name : {"webGroupName", "webLinkTitle", "webLinkDescription"}) {
            QQuickItem* text = TestSupport::findItem(view, QLatin1String(name));
            QVERIFY(text);
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QCOMPARE(textOf(view, "webLinkTitle"), markup + QStringLiteral(" title"));

        TestSupport::LogCapture log;
        const QString problem = doubleClickItem(view, QStringLiteral("webLink1"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (!inside.isEmpty()) {
            QTRY_VERIFY2(pageUrl(view).startsWith(inside), qPrintable(pageUrl(view)));
            // The page is not found: the view says so in its status, opens nothing.
            QTRY_COMPARE(TestSupport::findItem(view, "webPage")->property("status").toInt(), 3);
        } else {
            // What is refused is logged.
            QTRY_VERIFY(!log.atLeast(Hyl::Core::Logging::ApacheLogger::EWarning).isEmpty() || !browser.isEmpty());
            QCOMPARE(pageUrl(view), QString());
            QVERIFY(TestSupport::findItem(view, "webListView")->isVisible());
        }
        QTRY_COMPARE(m_Browser, browser);
        QVERIFY(serviceIdle());
        QCOMPARE(m_Browser, browser);
        QCOMPARE(commsWindows().size(), 0);
    }

    // The group names show in the language the user chose, where the
    // service gives one (alice's groups have German names too).
    void groupNamesInTheUsersLanguage()
    {
        const QString key = QStringLiteral("settings/language/active");
        Vyx::Settings(Vyx::Settings::Application).setValue(key, QStringLiteral("de"));
        QPointer<QML::MainWindow> main = listOfAlice();
        Vyx::Settings(Vyx::Settings::Application).remove(key);
        QVERIFY(main);
        QTRY_COMPARE(textOf(main->view(), "webGroupName"), QStringLiteral("Hilfe (2)"));
    }

    // Window > Web Links shows the same list.
    void windowMenuShowsTheLinks()
    {
        QPointer<QML::MainWindow> main = signIn(QStringLiteral("alice"));
        QVERIFY(main);
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Window", "Web Links");
        QTRY_COMPARE(main->activeView(), QStringLiteral("webButtonView"));
        QTRY_VERIFY(TestSupport::findItem(main->view(), "webListView")->isVisible());
        QTRY_COMPARE(textOf(main->view(), "webGroupName"), QStringLiteral("Help (2)"));
        QVERIFY(!TestSupport::findItem(main->view(), "viewPlaceholder")->isVisible());
    }

    // The rooms' menu, reached from the menu bar of the room's own window
    // (the lobby, entered through its link): "Edit Room" opens the room's
    // configuration with its members; "Delete Room" asks first.
    void theRoomMenuOfTheRoomsWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("edit") << "Edit Room";
        QTest::newRow("delete") << "Delete Room";
    }

    void theRoomMenuOfTheRoomsWindow()
    {
        QFETCH(QString, entry);
        const QString room = QStringLiteral("lobby@conference.demo.tavo");
        QPointer<QML::MainWindow> main = listOfAlice();
        QVERIFY(main);
        QTRY_VERIFY(TestSupport::findItem(main->view(), "webLink5"));
        const QString problem = doubleClickItem(main->view(), QStringLiteral("webLink5"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window->isVisible());
        QTRY_VERIFY(Vyx::Service::ChatsArea::findRoom(service(), room)
                        ->data.value(QStringLiteral("occupants"))
                        .toStringList()
                        .contains(QStringLiteral("alice@demo.tavo")));
        QVERIFY(TestSupport::activate(window));
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        // The window is in the room already: no "Join Room" there.
        QMenu* roomMenu = TestSupport::barMenu(bar, QStringLiteral("Room"));
        QVERIFY(roomMenu);
        for (QAction* action : roomMenu->actions())
            QVERIFY(!action->isVisible() || action->text() != QLatin1String("Join Room"));
        // Alice owns the lobby: her entries are enabled once the room told so.
        QTRY_VERIFY(std::any_of(roomMenu->actions().cbegin(), roomMenu->actions().cend(), [&entry](QAction* action) {
            return action->text() == entry && action->isVisible() && action->isEnabled();
        }));
        const QString chosen = TestSupport::chooseMenuEntry(bar, QStringLiteral("Room"), entry);
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        if (entry == QLatin1String("Edit Room")) {
            QTRY_VERIFY(visible<Dialogs::ConfigureRoom>().size() == 1);
            Dialogs::ConfigureRoom* configuration = visible<Dialogs::ConfigureRoom>().first();
            QCOMPARE(configuration->roomJid(), room);
            // The lobby is public: its members show once it is made private.
            auto* members = configuration->findChild<QAbstractItemView*>(QStringLiteral("membersList"));
            auto* makePrivate = configuration->findChild<QAbstractButton*>(QStringLiteral("privateRoomButton"));
            QVERIFY(members && makePrivate && !members->model());
            QTest::mouseClick(makePrivate, Qt::LeftButton, Qt::NoModifier, QPoint(6, makePrivate->height() / 2));
            QVERIFY(members->model());
            QTRY_COMPARE(members->model()->rowCount(), 1);
            QCOMPARE(members->model()->index(0, 0).data().toString(), QStringLiteral("Alice Archer"));
            configuration->close();
        } else {
            QTRY_VERIFY(visible<Dialogs::DeleteRoomDialog>().size() == 1);
            Dialogs::DeleteRoomDialog* question = visible<Dialogs::DeleteRoomDialog>().first();
            QVERIFY(question->findChild<QLabel*>(QStringLiteral("label"))->text().contains(QStringLiteral("Lobby")));
            question->close();
            QVERIFY(Vyx::Service::ChatsArea::findRoom(service(), room));
        }
    }

private:
    template <typename T>
    static QList<T*> visible()
    {
        QList<T*> out;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* typed = qobject_cast<T*>(widget))
                if (typed->isVisible())
                    out.append(typed);
        return out;
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestWebLinks>(argc, argv);
}

#include "tst_e2e_web_links.moc"
