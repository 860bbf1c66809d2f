// The call-settings window (QML::CallSettings) and its pages, over the
// embedded service with the client controllers of the call services: the
// tabs the account's services give, the page a request chooses, the error
// texts, closing with the session, and each page pressed as a person does
// (the simple pages, the forwarding and remote-office rows, the Anywhere
// locations, simultaneous ring), with hostile numbers and descriptions and
// replies that come after the window or the session went.

#include "demo_world.h"
#include "log_capture.h"
#include "ui_driver.h"

#include "application/ApplicationInfo.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/callsettings/call_settings_tabs.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace Words = Vyx::Backend::Vocabulary::CallServices;

// Presses the tab of a page and waits for the page.
#define CHOOSE_PAGE(tabType, state)                                                                                    \
    do {                                                                                                               \
        const QString pageProblem = pressTab((tabType), (state));                                                      \
        QVERIFY2(pageProblem.isEmpty(), qPrintable(pageProblem));                                                      \
    } while (0)

// PRESS for a name made at run time.
#define PRESS_NAMED(view, name)                                                                                        \
    do {                                                                                                               \
        const QString namedProblem = TestSupport::clickItem((view), (name));                                           \
        QVERIFY2(namedProblem.isEmpty(), qPrintable(namedProblem));                                                    \
    } while (0)
using QML::CallSettings;
using QML::CallSettingsTabDetailList;

namespace {

// QML's complaints about the call-settings documents, as they come.
QStringList g_QmlWarnings;
// The handler that was active before keepQmlWarnings went in. Every message is passed on to it, so
// recording warnings does not hide the usual output. cleanupTestCase puts it back.
QtMessageHandler g_Previous = nullptr;

// Installed for the whole run. It records warning, critical and fatal messages whose text names
// the call-settings QML documents, and cleanup fails any test that leaves one behind. Debug and
// info messages, and messages from other sources, are never recorded.
void keepQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/windows/CallSettings")))
        g_QmlWarnings << message;
    // When there is no previous handler, the message is only recorded here and nothing more is
    // done with it.
    if (g_Previous)
        g_Previous(type, context, message);
}

// Reads TabTitleRole row by row, from top to bottom. A comparison with an expected QStringList
// therefore checks both which tabs exist and their order. An empty model gives an empty list.
QStringList titlesOf(const CallSettingsTabDetailList* tabs)
{
    QStringList titles;
    for (int row = 0; row < tabs->rowCount(); ++row)
        titles << tabs->index(row).data(CallSettingsTabDetailList::TabTitleRole).toString();
    return titles;
}

} // namespace

// Each test gets a fresh DemoWorld from init. open() signs a user in, builds the window over that
// user's session and waits until the window is exposed and at rest. cleanup deletes the window,
// drops the session pointer, tears the world down and fails the test if any call-settings document
// complained.
class TestCallSettings : public QObject
{
    Q_OBJECT

private:
    // The style given to every window the tests build. It is parented to the test object in
    // initTestCase, so it lasts for the whole run.
    QML::Style* m_Style = nullptr;
    // Made anew in init and reset in cleanup, after the window is deleted.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The session of the window's user. It is null before open() succeeds, and tests set it back
    // to null whenever they sign that user out. services() dereferences it unchecked, so it must
    // not be called while it is null.
    Vyx::Sessions::SessionManagerBase* m_Session = nullptr;
    // A QPointer, so tests can see the window delete itself through isNull(): after an
    // authentication failure, a sign-out or the Close shortcut. In cleanup, deleting an
    // already-cleared pointer does nothing.
    QPointer<CallSettings> m_Window;

    // Signs `user` in on a client of its own (null unless signed in).
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user, Vyx::Client** client = nullptr)
    {
        // Each sign-in gets a client of its own from the world, so two users (as in
        // closedWithItsSession) hold separate sessions.
        Vyx::Client* made = m_World->newClient();
        if (client)
            *client = made;
        // If signin refuses at once, this returns null without running the world. Otherwise the
        // world is run so the sign-in completes before the session is inspected.
        if (!made->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        m_World->run();
        Vyx::Sessions::SessionManagerBase* session = made->currentSession();
        // A session that exists but is not signed in also gives null, so callers need only test
        // for null.
        return session && session->isSignedIn() ? session : nullptr;
    }

    // Valid only between a successful open() and any sign-out that clears m_Session.
    Vyx::Controllers::DapiSupplementaryServicesController2* services() const
    {
        return m_Session->supplementaryServicesController2();
    }

    // alice's window over the service, at rest and on screen.
    CallSettings* open(const QString& user = QStringLiteral("alice@demo.tavo"), Vyx::Client** client = nullptr)
    {
        // Returns null at the first step that fails (sign-in, or the window never being exposed),
        // so QVERIFY(open()) stops the test right there. m_Session is set first because the window
        // is built over it.
        m_Session = signIn(user, client);
        if (!m_Session)
            return nullptr;
        // Only cleanup or the window itself ends this window. m_Window notices either way.
        m_Window = new CallSettings(m_Session, false, Utils::WindowContext(nullptr, m_Style));
        m_Window->showAndActivate();
        if (!QTest::qWaitForWindowExposed(m_Window))
            return nullptr;
        // Running the world after exposure lets the window's first requests to the service be
        // answered, so every test starts from a settled window.
        m_World->run();
        return m_Window;
    }

    QQuickWidget* view() const { return m_Window->view(); }
    // Finds the item by objectName anywhere in the view, through TestSupport::findItem.
    QQuickItem* item(const QString& name) const { return TestSupport::findItem(view(), name); }
    QVariant itemProperty(const QString& name, const char* property) const
    {
        QQuickItem* found = item(name);
        // Gives an invalid QVariant when no item has that name. That value converts to false, 0 or
        // an empty string, so a wrong name fails a check instead of crashing.
        return found ? found->property(property) : QVariant();
    }

    // The account's services become these (the service's "services" event);
    // false when the list never shows the new tabs.
    bool tellServices(const QVariantList& ids)
    {
        // Delivers a services event to the controller, as the service would push it, with ids as
        // the Services field. The ids go in exactly as given, malformed ones included, so the
        // window's own handling of them is what gets tested.
        services()->handleEvent(
            Vyx::Backend::Event{Words::Area, Words::Event::Services, QString(), {{Words::Field::Services, ids}}});
        m_World->run();
        // The list lets the old tabs go and shows the new ones before
        // anything is pressed.
        QQuickItem* list = item(QStringLiteral("tabList"));
        // Read after the world has run, so it is the model's row count for the new services. The
        // wait compares it with the tab delegates actually on screen.
        const int rows = m_Window->tabs()->rowCount();
        return QTest::qWaitFor([list, rows] {
            // Flushing deferred deletes on each poll lets delegates released by deleteLater leave
            // the item tree, so old tabs are not counted alongside new ones.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return tabDelegates(list) == rows;
        });
    }

    // Walks the whole subtree depth first and counts every visible item whose objectName starts
    // with "tab_", the names pressTab clicks. For example, three visible tab_ delegates and one
    // hidden tab_ delegate give 3.
    static int tabDelegates(QQuickItem* item)
    {
        int count = 0;
        for (QQuickItem* child : item->childItems())
            count += (child->objectName().startsWith(QLatin1String("tab_")) && child->isVisible() ? 1 : 0)
                     + tabDelegates(child);
        return count;
    }

    // The message box's text once it is open ("" when it stays shut).
    QString messageShown() const
    {
        // An empty string covers both "no box" and "box hidden", so tests can compare against ""
        // to assert that nothing was shown.
        QQuickItem* box = item(QStringLiteral("messageBox"));
        return box && box->isVisible() ? item(QStringLiteral("messageBoxText"))->property("text").toString()
                                       : QString();
    }

    // Dismisses the message box with its first button.
    bool dismissMessage()
    {
        // Returns false instead of failing the test, so callers wrap it in QVERIFY. It is also
        // false when no box is open.
        QQuickItem* box = item(QStringLiteral("messageBox"));
        if (!box || !box->isVisible())
            return false;
        // The button can be pressed once the box has grown.
        if (!QTest::qWaitFor([box] { return box->width() == 381 && box->height() == 161; }))
            return false;
        // clickItem returns an empty string on success and a description of the problem otherwise.
        // PRESS_NAMED checks the same convention.
        if (!TestSupport::clickItem(view(), QStringLiteral("messageBoxOk")).isEmpty())
            return false;
        // The window may go with its message (an authentication failure).
        QPointer<QQuickItem> shown(box);
        return QTest::qWaitFor([shown] { return !shown || !shown->isVisible(); });
    }

    // Waits until the shade is gone (the window takes clicks again).
    bool unshaded() const
    {
        // Returns false at once when the document has no shade item. Otherwise it waits, for
        // qWaitFor's default time, until the shade is hidden.
        QQuickItem* shade = item(QStringLiteral("shade"));
        return shade && QTest::qWaitFor([shade] { return !shade->isVisible(); });
    }

    // Presses a tab and waits until its page is shown in full; empty when
    // it is, else what stood in the way.
    QString pressTab(int tabType, const QString& state)
    {
        // Maps each root state to the objectName of the page shown in it. An unknown state maps to
        // an empty name, item() then finds nothing, and pressTab reports "no page of" that state.
        static const QMap<QString, QString> pages{
            {"orvantaAnywhere", "orvantaAnywherePage"}, {"remoteOffice", "remoteOfficePage"},
            {"callForwarding", "forwardingPage"},       {"doNotDisturb", "doNotDisturbPage"},
            {"hideNumber", "hideNumberPage"},           {"simultaneousRingPersonal", "simultaneousRingPage"}};
        // A press on a shaded window would not reach the tab, so the shade must be gone first.
        if (!unshaded())
            return QStringLiteral("the shade stays");
        // Tabs are named "tab_" followed by the tab type, e.g. "tab_2" for call forwarding.
        const QString problem = TestSupport::clickItem(view(), QStringLiteral("tab_%1").arg(tabType));
        if (!problem.isEmpty())
            return problem;
        QQuickItem* root = view()->rootObject();
        // Held as a QPointer, so the wait below reads null rather than a deleted item if the page
        // goes while it waits.
        QPointer<QQuickItem> page = item(pages.value(state));
        if (!page)
            return QStringLiteral("no page of ") + state;
        // The page counts as shown only when the root state is the one requested and the page's
        // opacity has reached exactly 1.0. On timeout, the message names the state the root is
        // actually in.
        if (!QTest::qWaitFor([root, state, page] { return root->state() == state && page && page->opacity() == 1.0; }))
            return QStringLiteral("the page is not shown: ") + root->state();
        return QString();
    }

private slots:
    void initTestCase()
    {
        // Resources and QML types are registered once, before any window loads its documents.
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        // The handler stays installed for the whole run. init clears what it recorded before each
        // test.
        g_Previous = qInstallMessageHandler(keepQmlWarnings);
    }

    // Restores the handler saved in initTestCase.
    void cleanupTestCase() { qInstallMessageHandler(g_Previous); }

    void init()
    {
        g_QmlWarnings.clear();
        m_World = std::make_unique<TestSupport::DemoWorld>();
    }

    void cleanup()
    {
        // m_Window.data() is null when the window has already deleted itself, and deleting null is
        // a no-op. The world is reset only after this.
        delete m_Window.data();
        m_Session = nullptr;
        m_World.reset();
        // Every document of the window ran without a complaint.
        QVERIFY2(g_QmlWarnings.isEmpty(), qPrintable(g_QmlWarnings.join(QLatin1Char('\n'))));
    }

    // --- the window --------------------------------------------------------------

    // The tabs follow the services the account has, in their fixed order;
    // the model keeps the rules of an item model throughout.
    void tabsFollowTheServices_data()
    {
        // Each row gives the ids the services event carries and the tab titles expected
        // afterwards, in order.
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<QStringList>("titles");
        // Whatever the ids, the Anywhere tab comes first and Simultaneous Ring Personal last.
        // Remote office (19) adds its tab between them.
        QTest::newRow("only remote office")
            << QVariantList{19}
            << QStringList{"Orvanta Anywhere", "Orvanta Remote Office", "Simultaneous Ring Personal"};
        // Forward always (0) brings Forward Calls and do not disturb (18) brings its own tab. The
        // titles keep a fixed order, which the next row checks by sending the same ids reversed.
        QTest::newRow("forward always, do not disturb, remote office in that order")
            << QVariantList{0, 18, 19}
            << QStringList{"Orvanta Anywhere", "Orvanta Remote Office", "Forward Calls", "Do Not Disturb",
                           "Simultaneous Ring Personal"};
        QTest::newRow("reversed") << QVariantList{19, 18, 0}
                                  << QStringList{"Orvanta Anywhere", "Orvanta Remote Office", "Forward Calls",
                                                 "Do Not Disturb", "Simultaneous Ring Personal"};
        // Busy forwarding (2) on its own is enough to produce Forward Calls.
        QTest::newRow("busy forwarding alone")
            << QVariantList{2} << QStringList{"Orvanta Anywhere", "Forward Calls", "Simultaneous Ring Personal"};
        // With no services, only the two tabs that do not depend on the list remain.
        QTest::newRow("none") << QVariantList{} << QStringList{"Orvanta Anywhere", "Simultaneous Ring Personal"};
        QTest::newRow("everything") << QVariantList{0, 2, 3, 4, 11, 18, 19}
                                    << QStringList{"Orvanta Anywhere", "Orvanta Remote Office",
                                                   "Forward Calls",    "Do Not Disturb",
                                                   "Hide Number",      "Simultaneous Ring Personal"};
        // A negative id, unknown ids, a null value, the string "19" and 18.5 add no tab. The
        // expected titles show that neither "19" nor 18.5 is taken for remote office or do not
        // disturb.
        QTest::newRow("hostile ids") << QVariantList{-1, 1, 99, QStringLiteral("19"), 18.5, QVariant()}
                                     << QStringList{"Orvanta Anywhere", "Simultaneous Ring Personal"};
    }

    void tabsFollowTheServices()
    {
        QFETCH(QVariantList, ids);
        QFETCH(QStringList, titles);
        QVERIFY(open());
        // The tester checks the model's signals and invariants on every change while it lives,
        // including those tellServices causes, and reports problems as test failures.
        QAbstractItemModelTester tester(m_Window->tabs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tabs that stay keep their records (and their rows' items).
        QPointer<QML::CallSettingsTabDetail> ring = m_Window->tabs()->tabAt(m_Window->tabs()->rowCount() - 1);
        QVERIFY(ring);
        QCOMPARE(ring->tabType(), QML::CallSettingsTabDetail::SimultaneousRingTab);
        // unblockUi must fire exactly once for the services event.
        QSignalSpy unblocked(m_Window.data(), &CallSettings::unblockUi);
        QVERIFY(tellServices(ids));
        QCOMPARE(titlesOf(m_Window->tabs()), titles);
        QCOMPARE(unblocked.count(), 1);
        QCOMPARE(m_Window->tabs()->tabAt(m_Window->tabs()->rowCount() - 1), ring.data());
        // The tab list shows the rows.
        QQuickItem* list = item(QStringLiteral("tabList"));
        QVERIFY(list);
        // The tab list's own count must settle on the number of titles.
        QTRY_COMPARE(list->property("count").toInt(), titles.size());
    }

    // Without a session the window still opens; only Forward Calls is
    // listed and no controller is handed to the pages.
    void withoutASession()
    {
        // A null session. The window must still build and open.
        m_Window = new CallSettings(nullptr, false, Utils::WindowContext(nullptr, m_Style));
        m_Window->showAndActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window));
        QCOMPARE(titlesOf(m_Window->tabs()), QStringList{"Forward Calls"});
        // None of the three controller context properties is set, so pages bound to them have to
        // cope with undefined values.
        QQmlContext* context = view()->rootContext();
        QVERIFY(!context->contextProperty(QStringLiteral("ss_ctrl2")).isValid());
        QVERIFY(!context->contextProperty(QStringLiteral("ov_controller")).isValid());
        QVERIFY(!context->contextProperty(QStringLiteral("sim_ring_controller")).isValid());
        // The root state follows the only tab. The forwarding page, having no rows, shows its
        // no-forwarding text.
        QTRY_COMPARE(view()->rootObject()->state(), QStringLiteral("callForwarding"));
        QTRY_VERIFY(itemProperty(QStringLiteral("noForwardingText"), "visible").toBool());
        // The window opens at a fixed size.
        QCOMPARE(m_Window->size(), QSize(625, 450));
    }

    // A page asked for shows its tab; a page the account has no tab for
    // changes nothing; page 0 is the first tab.
    void showPageChoosesTheTab_data()
    {
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<int>("page");
        // When changeTab is empty, showPage must emit nothing and leave the state alone. Otherwise
        // the pair is the tab type and the row the changeTab signal must carry.
        QTest::addColumn<QList<int>>("changeTab"); // type and row, empty when none
        // With {19}, the tabs are Anywhere, Remote Office and Simultaneous Ring, so forwarding
        // (page 4) has no tab and nothing happens.
        QTest::newRow("forwarding without forwarding services") << QVariantList{19} << 4 << QList<int>{};
        QTest::newRow("page 0: the first tab") << QVariantList{19} << 0 << QList<int>{0, 0};
        // Remote office (page 2) is type 1 at row 1. Simultaneous ring (page 3) is type 5 at row
        // 2, so type and row can differ.
        QTest::newRow("remote office") << QVariantList{19} << 2 << QList<int>{1, 1};
        QTest::newRow("simultaneous ring") << QVariantList{19} << 3 << QList<int>{5, 2};
        // With {0, 18, 19}, Forward Calls is at row 2 and Do Not Disturb at row 3. Hide number
        // (page 6) has no tab.
        QTest::newRow("forwarding") << QVariantList{0, 18, 19} << 4 << QList<int>{2, 2};
        QTest::newRow("do not disturb") << QVariantList{0, 18, 19} << 5 << QList<int>{3, 3};
        QTest::newRow("hide number missing") << QVariantList{0, 18, 19} << 6 << QList<int>{};
        // Out-of-range pages, large or negative, fall back to the first tab (type 0, row 0). A
        // known page whose tab is missing changes nothing instead.
        QTest::newRow("beyond the pages") << QVariantList{0} << 99 << QList<int>{0, 0};
        QTest::newRow("negative") << QVariantList{0} << -7 << QList<int>{0, 0};
    }

    void showPageChoosesTheTab()
    {
        QFETCH(QVariantList, ids);
        QFETCH(int, page);
        QFETCH(QList<int>, changeTab);
        QVERIFY(open());
        QVERIFY(tellServices(ids));
        QVERIFY(unshaded());
        QSignalSpy changes(m_Window.data(), &CallSettings::changeTab);
        // The state before the call lets the no-tab case prove the window did not move.
        const QString before = view()->rootObject()->state();
        m_Window->showPage(page);
        if (changeTab.isEmpty()) {
            QCOMPARE(changes.count(), 0);
            QCOMPARE(view()->rootObject()->state(), before);
            return;
        }
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toInt(), changeTab.at(0));
        QCOMPARE(changes.first().at(1).toInt(), changeTab.at(1));
        // Root state names indexed by tab type 0 to 5, so the type in changeTab picks the expected
        // state.
        static const QStringList states{"orvantaAnywhere", "remoteOffice", "callForwarding",
                                        "doNotDisturb",    "hideNumber",   "simultaneousRingPersonal"};
        QTRY_COMPARE(view()->rootObject()->state(), states.at(changeTab.at(0)));
        // currentIndex must equal the row, not the type. For simultaneous ring these are 2 and 5.
        QCOMPARE(itemProperty(QStringLiteral("tabList"), "currentIndex").toInt(), changeTab.at(1));
        // The page shown is the help context.
        QCOMPARE(m_Window->helpContext(), states.at(changeTab.at(0)));
    }

    // A failed request's text by its kind, shown in the message box under
    // "Server Error". Kinds without a text of their own name the kind and
    // the code.
    void errorTextsByKind_data()
    {
        // The failure string is handed to the world's "call-service-fail list" script: a kind, a
        // code and an optional quoted text.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // Kind 5 shows the server's text, then "Error Code:" and the code on a new line.
        QTest::newRow("server text with 403") << "5 403 \"Forbidden here\""
                                              << "Forbidden here\nError Code:403";
        // Kinds 1 to 3 have fixed texts that ignore the code.
        QTest::newRow("no credentials") << "1 0"
                                        << "Please set your credentials";
        QTest::newRow("authentication") << "2 401"
                                        << "Authentication failed";
        QTest::newRow("network") << "3 0"
                                 << "Network error";
        // Any other kind names the kind and code, followed by the server's text on its own line
        // when there is one.
        QTest::newRow("kind 4") << "4 17 \"disk full\""
                                << "The server reported an error (kind 4, code 17).\ndisk full";
        QTest::newRow("kind 9 without a text") << "9 0"
                                               << "The server reported an error (kind 9, code 0).";
        // Markup stays as characters. The box shows it as plain text, which textFormat checks
        // below.
        QTest::newRow("markup in the text") << "5 500 \"<b>bold</b> & <i>x</i>\""
                                            << "<b>bold</b> & <i>x</i>\nError Code:500";
    }

    void errorTextsByKind()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QVERIFY(open());
        QVERIFY(unshaded());
        QSignalSpy shown(m_Window.data(), &CallSettings::showErrorMessage);
        // The failure is queued before the fetch, so the list request that follows receives it.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail list ") + failure));
        services()->fetchServicesList();
        // Waits for the signal, since the failure arrives asynchronously.
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), message);
        QTRY_COMPARE(messageShown(), message);
        QCOMPARE(itemProperty(QStringLiteral("messageBoxTitle"), "text").toString(), QStringLiteral("Server Error"));
        QCOMPARE(itemProperty(QStringLiteral("messageBoxText"), "textFormat").toInt(), int(Qt::PlainText));
        // A second failure while the box is open does not replace it.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail list 5 1 \"second\"")));
        services()->fetchServicesList();
        // The signal fires again, but the open box keeps the first text.
        QTRY_COMPARE(shown.count(), 2);
        QCOMPARE(messageShown(), message);
        QVERIFY(dismissMessage());
        // Only an authentication failure closes the window with its message.
        QTRY_COMPARE(m_Window.isNull(), message == QLatin1String("Authentication failed"));
    }

    // An authentication failure closes the window once its message is
    // dismissed.
    void authenticationFailureClosesAfterTheMessage()
    {
        QVERIFY(open());
        QVERIFY(unshaded());
        // Kind 2 with code 401, the authentication failure.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail list 2 401")));
        services()->fetchServicesList();
        QTRY_COMPARE(messageShown(), QStringLiteral("Authentication failed"));
        // While its message is up, the window must still exist. It closes only once the message is
        // dismissed.
        QVERIFY(m_Window);
        QVERIFY(dismissMessage());
        QTRY_VERIFY(m_Window.isNull());
    }

    // The network texts of the window's second failure slot.
    void networkErrorTexts_data()
    {
        // These rows go straight to onFetchFailed. Each named QNetworkReply error gives a fixed
        // text.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << "Connection Refused";
        QTest::newRow("host") << int(QNetworkReply::HostNotFoundError) << "Host Not Found";
        QTest::newRow("timeout") << int(QNetworkReply::TimeoutError) << "Timeout Error";
        QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << "Operation Canceled";
        QTest::newRow("authentication") << int(QNetworkReply::AuthenticationRequiredError) << "Authentication Required";
        // Other errors give "Unknown Error " followed by the enum key's name.
        QTest::newRow("other") << int(QNetworkReply::ProtocolFailure) << "Unknown Error ProtocolFailure";
        // A value with no key leaves only the prefix and its trailing blank.
        QTest::newRow("no such value") << 12345 << "Unknown Error ";
    }

    void networkErrorTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        QVERIFY(open());
        QSignalSpy shown(m_Window.data(), &CallSettings::showErrorMessage);
        m_Window->onFetchFailed(QNetworkReply::NetworkError(error));
        // Emitted synchronously, so no wait is needed.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), message);
    }

    // A language change gives the tabs their titles again in place: the
    // records (and so the rows' items a press may be on) stay, and the
    // model is handed to the document again.
    void languageChangeRepublishesTheTabs()
    {
        QVERIFY(open());
        // Guards the model against resets or row changes that a retranslation might cause.
        QAbstractItemModelTester tester(m_Window->tabs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QPointer<QML::CallSettingsTabDetail> first = m_Window->tabs()->tabAt(0);
        QVERIFY(first);
        const QStringList titles = titlesOf(m_Window->tabs());
        QEvent change(QEvent::LanguageChange);
        // Sending LanguageChange to the window runs its retranslation synchronously.
        QApplication::sendEvent(m_Window.data(), &change);
        // The first record is the same object. The titles are unchanged because the language
        // itself did not change.
        QCOMPARE(m_Window->tabs()->tabAt(0), first.data());
        QCOMPARE(titlesOf(m_Window->tabs()), titles);
        // menuHeaders must still be the tabs model after it is handed to the document again.
        QCOMPARE(view()->rootContext()->contextProperty(QStringLiteral("menuHeaders")).value<QObject*>(),
                 static_cast<QObject*>(m_Window->tabs()));
        QTRY_COMPARE(itemProperty(QStringLiteral("tabList"), "count").toInt(), titles.size());
    }

    // The window closes when its own session is being closed, and only then.
    void closedWithItsSession_data()
    {
        // True when the session being signed out is the window's own.
        QTest::addColumn<bool>("own");
        QTest::newRow("another session closes") << false;
        QTest::newRow("its session closes") << true;
    }

    void closedWithItsSession()
    {
        QFETCH(bool, own);
        Vyx::Client* aliceClient = nullptr;
        // The window belongs to the default user, whose client is kept for signing out.
        QVERIFY(open(QStringLiteral("alice@demo.tavo"), &aliceClient));
        Vyx::Client* bobClient = nullptr;
        // A second user signs in on a separate client, so that a session other than the window's
        // can close.
        QVERIFY(signIn(QStringLiteral("bob@demo.tavo"), &bobClient));
        // Another state of its own session leaves it open.
        m_Window->sessionStateChange(m_Session, Vyx::Sessions::SessionManagerBase::SignedIn);
        QCoreApplication::processEvents();
        QVERIFY(m_Window);
        // Spies on the session about to sign out, so the test judges the window only after that
        // session has reported a state change.
        QSignalSpy states(own ? aliceClient->currentSession() : bobClient->currentSession(),
                          &Vyx::Sessions::SessionManagerBase::stateChange);
        (own ? aliceClient : bobClient)->signout();
        m_World->run();
        QTRY_VERIFY(!states.isEmpty());
        if (own) {
            QTRY_VERIFY(m_Window.isNull());
            // The session ended with the sign-out. Clearing m_Session keeps the helpers and
            // cleanup from touching it.
            m_Session = nullptr;
        } else {
            QCoreApplication::processEvents();
            QVERIFY(m_Window);
            QVERIFY(m_Window->isVisible());
        }
    }

    // Tab released: switchTab().
    void tabKeyEmitsSwitchTab()
    {
        QVERIFY(open());
        QSignalSpy switched(m_Window.data(), &CallSettings::switchTab);
        // A released Tab is sent straight to the window. It must emit switchTab once and accept
        // the event.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(m_Window.data(), &release);
        QCOMPARE(switched.count(), 1);
        QVERIFY(release.isAccepted());
        // Releasing any other key emits nothing.
        QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(m_Window.data(), &other);
        QCOMPARE(switched.count(), 1);
    }

    // The Close shortcut closes the window.
    void closeShortcut()
    {
        QVERIFY(open());
        // The shortcut reaches the window only when it is active.
        QVERIFY(TestSupport::activate(m_Window));
        // QKeySequence::Close is the platform's standard binding for closing.
        QTest::keySequence(m_Window.data(), QKeySequence(QKeySequence::Close));
        QTRY_VERIFY(m_Window.isNull());
    }

    // --- the pages -------------------------------------------------------------

    // Do Not Disturb and Hide Number: a click switches the service; a
    // refused change says "Service update error" with the reason and shows
    // the service's state again.
    void simplePageSwitchesItsService_data()
    {
        // Tab type, root state, page name (the checkbox is the page name plus "CheckBox") and the
        // service id the world expects the change for.
        QTest::addColumn<int>("tabType");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("service");
        QTest::newRow("do not disturb") << 3 << "doNotDisturb"
                                        << "doNotDisturbPage" << 18;
        QTest::newRow("hide number") << 4 << "hideNumber"
                                     << "hideNumberPage" << 11;
    }

    void simplePageSwitchesItsService()
    {
        QFETCH(int, tabType);
        QFETCH(QString, state);
        QFETCH(QString, page);
        QFETCH(int, service);
        QVERIFY(open());
        CHOOSE_PAGE(tabType, state);
        // For example, "doNotDisturbPage" gives "doNotDisturbPageCheckBox".
        const QString box = page + QStringLiteral("CheckBox");
        QTRY_VERIFY(itemProperty(box, "visible").toBool());
        // The page starts unchecked because the service starts off for this user.
        QVERIFY(!itemProperty(box, "checked").toBool());
        PRESS_NAMED(view(), box);
        m_World->run();
        // The world's expect string is user, service id and new state. The checkbox is then
        // awaited until it shows checked.
        QTRY_VERIFY(m_World->expect(QStringLiteral("call-service alice %1 on").arg(service)));
        QTRY_VERIFY(itemProperty(box, "checked").toBool());

        // The next push is refused. The box must stay checked and the service stay on, so the page
        // shows the service's state, not the click.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail push 5 500 \"switched off by the administrator\"")));
        PRESS_NAMED(view(), box);
        m_World->run();
        QTRY_COMPARE(messageShown(), QStringLiteral("Service update error: switched off by the administrator"));
        QVERIFY(itemProperty(box, "checked").toBool());
        QVERIFY(m_World->expect(QStringLiteral("call-service alice %1 on").arg(service)));
        QVERIFY(dismissMessage());
    }

    // A forwarding row shows what the service confirmed: the saved state
    // and number once it answers, and after a refusal the state it keeps,
    // with the reason.
    void forwardingRowShowsTheConfirmedState()
    {
        QVERIFY(open());
        CHOOSE_PAGE(2, QStringLiteral("callForwarding"));
        QTRY_VERIFY(itemProperty(QStringLiteral("forwardAlwaysRow"), "visible").toBool());
        // State texts carry a trailing blank: "Disabled " and "Enabled ".
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardAlwaysRowState"), "text").toString(),
                     QStringLiteral("Disabled "));

        // Refused: the row stays as the service has it, and says why.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail push 5 503 \"forwarding is locked\"")));
        // Edit opens the row, Enable ticks it, the number is typed and Save sends the change.
        PRESS(view(), "forwardAlwaysRowEdit");
        PRESS(view(), "forwardAlwaysRowEnable");
        TYPE_INTO(view(), "forwardAlwaysRowNumberField", QStringLiteral("sip:bob@demo.tavo"));
        PRESS(view(), "forwardAlwaysRowSave");
        m_World->run();
        QTRY_COMPARE(messageShown(), QStringLiteral("Service update error: forwarding is locked"));
        // After the refusal, the state is the one the service kept, and the number stays hidden
        // while forwarding is off.
        QCOMPARE(itemProperty(QStringLiteral("forwardAlwaysRowState"), "text").toString(), QStringLiteral("Disabled "));
        QVERIFY(!itemProperty(QStringLiteral("forwardAlwaysRowNumber"), "visible").toBool());
        QVERIFY(m_World->expect(QStringLiteral("call-service alice 0 off")));
        QVERIFY(dismissMessage());

        // Accepted: shown once the service confirms it.
        PRESS(view(), "forwardAlwaysRowEdit");
        // Reopening shows the service's state, unchecked, not the choice made before the refusal.
        QVERIFY(!itemProperty(QStringLiteral("forwardAlwaysRowEnable"), "checked").toBool());
        PRESS(view(), "forwardAlwaysRowEnable");
        TYPE_INTO(view(), "forwardAlwaysRowNumberField", QStringLiteral("sip:bob@demo.tavo"));
        PRESS(view(), "forwardAlwaysRowSave");
        m_World->run();
        QTRY_VERIFY(m_World->expect(QStringLiteral("call-service alice 0 on")));
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardAlwaysRowState"), "text").toString(),
                     QStringLiteral("Enabled "));
        QCOMPARE(itemProperty(QStringLiteral("forwardAlwaysRowNumber"), "text").toString(),
                 QStringLiteral("to sip:bob@demo.tavo"));
        // The controller holds the number exactly as typed.
        QCOMPARE(services()->getService(0)->getValue(QStringLiteral("forwardToPhoneNumber")),
                 QStringLiteral("sip:bob@demo.tavo"));
    }

    // Numbers as typed into a forwarding row: sent trimmed; an empty one
    // turns the service off; the service's refusal shows its text; nothing
    // is read as markup.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("refusal"); // the message, empty when accepted
        // An empty or blank entry turns busy forwarding (service 2) off without any message.
        QTest::newRow("empty turns it off") << QString() << false << QString();
        QTest::newRow("blanks only turn it off") << "    " << false << QString();
        // Blanks around a number are trimmed before it is sent.
        QTest::newRow("blanks around") << "  +1 555 0100  " << true << QString();
        QTest::newRow("address") << "tel:+15550100" << true << QString();
        // Letters, a lone "+", markup and an over-long entry are refused with the entry quoted or
        // the limit named. 200 digits exceed the 80 characters the message gives as the maximum.
        QTest::newRow("letters") << "abc" << false << "Service update error: \"abc\" is no phone number or address";
        QTest::newRow("plus alone") << "+" << false << "Service update error: \"+\" is no phone number or address";
        QTest::newRow("200 digits") << QString(200, QLatin1Char('1')) << false
                                    << "Service update error: a number has at most 80 characters";
        QTest::newRow("markup") << "<b>555</b>" << false
                                << "Service update error: \"<b>555</b>\" is no phone number or address";
        // The newline is typed as a Return press. The sent number loses the break: "555\n0100"
        // becomes "5550100".
        QTest::newRow("a newline typed") << "555\n0100" << true << QString();
    }

    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, on);
        QFETCH(QString, refusal);
        QVERIFY(open());
        CHOOSE_PAGE(2, QStringLiteral("callForwarding"));
        QTRY_VERIFY(itemProperty(QStringLiteral("forwardBusyRow"), "visible").toBool());
        PRESS(view(), "forwardBusyRowEdit");
        PRESS(view(), "forwardBusyRowEnable");
        // A newline is the Return key, as a person types it.
        const QStringList lines = typed.split(QLatin1Char('\n'));
        TYPE_INTO(view(), "forwardBusyRowNumberField", lines.first());
        for (const QString& line : lines.mid(1)) {
            QTest::keyClick(view(), Qt::Key_Return);
            QTest::keyClicks(view(), line);
        }
        PRESS(view(), "forwardBusyRowSave");
        m_World->run();
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(messageShown(), refusal);
            QCOMPARE(itemProperty(QStringLiteral("messageBoxText"), "textFormat").toInt(), int(Qt::PlainText));
            QVERIFY(dismissMessage());
        }
        // Refused entries leave the service off, and accepted ones turn it on.
        QTRY_VERIFY(m_World->expect(QStringLiteral("call-service alice 2 %1").arg(on ? "on" : "off")));
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardBusyRowState"), "text").toString(),
                     on ? QStringLiteral("Enabled ") : QStringLiteral("Disabled "));
        if (on) {
            // The expected number is the typed text trimmed with newlines removed. For example, "
            // +1 555 0100  " gives "+1 555 0100".
            QString sent = typed.trimmed();
            sent.remove(QLatin1Char('\n'));
            QCOMPARE(services()->getService(2)->getValue(QStringLiteral("forwardToPhoneNumber")), sent);
            // The row shows the number as plain text.
            QCOMPARE(itemProperty(QStringLiteral("forwardBusyRowNumber"), "textFormat").toInt(), int(Qt::PlainText));
        }
    }

    // The forwarding page lists only the account's forwarding services.
    void forwardingRowsOfTheAccount()
    {
        QVERIFY(open());
        // With only busy forwarding (2) and do not disturb (18), the page shows the busy row and
        // hides the other three. Because a row exists, the no-forwarding text is hidden too.
        QVERIFY(tellServices({2, 18}));
        CHOOSE_PAGE(2, QStringLiteral("callForwarding"));
        QTRY_VERIFY(itemProperty(QStringLiteral("forwardBusyRow"), "visible").toBool());
        QVERIFY(!itemProperty(QStringLiteral("forwardAlwaysRow"), "visible").toBool());
        QVERIFY(!itemProperty(QStringLiteral("forwardNoAnswerRow"), "visible").toBool());
        QVERIFY(!itemProperty(QStringLiteral("forwardNotReachableRow"), "visible").toBool());
        QVERIFY(!itemProperty(QStringLiteral("noForwardingText"), "visible").toBool());
        // Opening one row closes another.
        PRESS(view(), "forwardBusyRowEdit");
        // Edit shows the row's expanded part, and Cancel hides it again.
        QTRY_VERIFY(itemProperty(QStringLiteral("forwardBusyRowExpanded"), "visible").toBool());
        PRESS(view(), "forwardBusyRowCancel");
        QTRY_VERIFY(!itemProperty(QStringLiteral("forwardBusyRowExpanded"), "visible").toBool());
    }

    // The remote office row: saved once confirmed; refused with its reason.
    void remoteOfficeRow()
    {
        QVERIFY(open());
        CHOOSE_PAGE(1, QStringLiteral("remoteOffice"));
        QTRY_VERIFY(itemProperty(QStringLiteral("remoteOfficeRow"), "visible").toBool());
        // For the default user, the row is shown and the unavailable text is hidden.
        QVERIFY(!itemProperty(QStringLiteral("remoteOfficeUnavailable"), "visible").toBool());
        // The first attempt is refused and the state stays "Disabled ". The second, with nothing
        // queued, is confirmed.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail push 5 500 \"no remote office today\"")));
        PRESS(view(), "remoteOfficeRowEdit");
        PRESS(view(), "remoteOfficeRowEnable");
        TYPE_INTO(view(), "remoteOfficeRowNumberField", QStringLiteral("+1 555 0199"));
        PRESS(view(), "remoteOfficeRowSave");
        m_World->run();
        QTRY_COMPARE(messageShown(), QStringLiteral("Service update error: no remote office today"));
        QCOMPARE(itemProperty(QStringLiteral("remoteOfficeRowState"), "text").toString(), QStringLiteral("Disabled "));
        QVERIFY(dismissMessage());
        PRESS(view(), "remoteOfficeRowEdit");
        PRESS(view(), "remoteOfficeRowEnable");
        TYPE_INTO(view(), "remoteOfficeRowNumberField", QStringLiteral("+1 555 0199"));
        PRESS(view(), "remoteOfficeRowSave");
        m_World->run();
        QTRY_VERIFY(m_World->expect(QStringLiteral("call-service alice 19 on")));
        QTRY_COMPARE(itemProperty(QStringLiteral("remoteOfficeRowNumber"), "text").toString(),
                     QStringLiteral("to +1 555 0199"));
    }

    // Anywhere: add a location, switch it, change its flags, keep it on
    // "Cancel", delete it on "Ok"; "alert all".
    void anywhereLocations()
    {
        QVERIFY(open());
        // The Anywhere controller holds the locations the page lists. The tester guards its model
        // through every addition and removal below.
        Vyx::Controllers::OrvantaAnywhereController* anywhere = m_Session->orvantaAnywhereController();
        QAbstractItemModelTester tester(anywhere->getLocations(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        CHOOSE_PAGE(0, QStringLiteral("orvantaAnywhere"));
        PRESS(view(), "addLocationButton");
        // The number typed with blanks around it is stored trimmed.
        TYPE_INTO(view(), "newLocationField", QStringLiteral(" +1 555 0142 "));
        PRESS(view(), "addLocationSaveButton");
        m_World->run();
        QTRY_COMPARE(anywhere->getLocations()->rowCount(), 1);
        QCOMPARE(anywhere->locationList().first()->getPhoneNumber(), QStringLiteral("+1 555 0142"));
        QTRY_COMPARE(itemProperty(QStringLiteral("locationNumber"), "text").toString(), QStringLiteral("+1 555 0142"));

        // The switch is confirmed in the controller before the row's check shows.
        PRESS(view(), "locationActive");
        m_World->run();
        QTRY_VERIFY(anywhere->locationList().first()->getActive());
        QTRY_VERIFY(itemProperty(QStringLiteral("locationActive"), "checked").toBool());

        // The editor opens over the shade. Saving sends the ticked flag to the controller and
        // closes the editor.
        PRESS(view(), "locationEdit");
        QTRY_VERIFY(itemProperty(QStringLiteral("locationEditor"), "visible").toBool());
        QVERIFY(unshaded());
        PRESS(view(), "callControlCheckBox");
        PRESS(view(), "saveLocationButton");
        m_World->run();
        QTRY_VERIFY(anywhere->locationList().first()->getCallControl());
        QVERIFY(!itemProperty(QStringLiteral("locationEditor"), "visible").toBool());

        // Cancel keeps it.
        PRESS(view(), "locationEdit");
        QVERIFY(unshaded());
        // Delete asks first, in a box titled "Deleting Location". The box is awaited at its full
        // width before its buttons are pressed, as in dismissMessage.
        PRESS(view(), "deleteLocationButton");
        QTRY_COMPARE(itemProperty(QStringLiteral("messageBoxTitle"), "text").toString(),
                     QStringLiteral("Deleting Location"));
        QTRY_COMPARE(itemProperty(QStringLiteral("messageBox"), "width").toInt(), 381);
        PRESS(view(), "messageBoxCancel");
        m_World->run();
        QTRY_VERIFY(!itemProperty(QStringLiteral("messageBox"), "visible").toBool());
        // Cancel keeps the location and closes the editor as well.
        QCOMPARE(anywhere->getLocations()->rowCount(), 1);
        QVERIFY(!itemProperty(QStringLiteral("locationEditor"), "visible").toBool());

        // Ok deletes it.
        PRESS(view(), "locationEdit");
        QVERIFY(unshaded());
        PRESS(view(), "deleteLocationButton");
        QTRY_COMPARE(itemProperty(QStringLiteral("messageBox"), "width").toInt(), 381);
        PRESS(view(), "messageBoxOk");
        m_World->run();
        // Ok removes the location from the model.
        QTRY_COMPARE(anywhere->getLocations()->rowCount(), 0);

        // Alert all reaches the controller, and the checkbox follows it.
        PRESS(view(), "alertAllCheckBox");
        m_World->run();
        QTRY_VERIFY(anywhere->getAlertAll());
        QTRY_VERIFY(itemProperty(QStringLiteral("alertAllCheckBox"), "checked").toBool());
    }

    // Location descriptions from the service are plain text, elided in
    // their row.
    void hostileDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("elided");
        // The row keeps about 60 pixels for it.
        QTest::newRow("markup") << "<b>Car</b><img src=x>" << true;
        QTest::newRow("right to left") << QString::fromUtf8("\xd7\x91\xd7\x99\xd7\xaa") << false;
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w')) << true;
        QTest::newRow("script") << "<script>alert(1)</script>" << true;
    }

    void hostileDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(bool, elided);
        QVERIFY(open());
        CHOOSE_PAGE(0, QStringLiteral("orvantaAnywhere"));
        // A locations event of the Anywhere kind brings one location with this description, as if
        // the service had sent it.
        services()->handleEvent(
            Vyx::Backend::Event{Words::Area,
                                Words::Event::Locations,
                                QString(),
                                {{Words::Field::Kind, Words::Value::Anywhere},
                                 {Words::Field::Locations,
                                  QVariantList{QVariantMap{{Words::Field::Description, description},
                                                           {Words::Field::Number, QStringLiteral("+1 555 0142")}}}}}});
        QTRY_VERIFY(item(QStringLiteral("locationDescription")));
        QQuickItem* text = item(QStringLiteral("locationDescription"));
        // The text must be kept exactly, shown as plain text and truncated as expected. The height
        // limit stops long text from wrapping the row taller.
        QCOMPARE(text->property("text").toString(), description);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(text->property("truncated").toBool(), elided);
        QVERIFY(text->height() <= 24);
    }

    // Simultaneous ring: the switch and a new number.
    void simultaneousRing()
    {
        QVERIFY(open());
        // The session's simultaneous ring controller. Its locations model is guarded by the
        // tester.
        Vyx::Controllers::SimultaneousRingController* ring = m_Session->simultaneousRingController();
        QAbstractItemModelTester tester(ring->getLocations(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        CHOOSE_PAGE(5, QStringLiteral("simultaneousRingPersonal"));
        // The main switch is confirmed in the controller before the checkbox shows.
        PRESS(view(), "simRingEnabledCheckBox");
        m_World->run();
        QTRY_VERIFY(ring->getSimRingMainActive());
        QTRY_VERIFY(itemProperty(QStringLiteral("simRingEnabledCheckBox"), "checked").toBool());
        TYPE_INTO(view(), "simRingNewNumber", QStringLiteral("+1 555 0177"));
        // Ok adds the typed number as a location. It shows as simRingRow_0, and the main switch
        // stays on.
        PRESS(view(), "simRingOkButton");
        m_World->run();
        QTRY_COMPARE(ring->getLocations()->rowCount(), 1);
        QCOMPARE(ring->locationList().first()->getPhoneNumber(), QStringLiteral("+1 555 0177"));
        QTRY_VERIFY(item(QStringLiteral("simRingRow_0")));
        QVERIFY(ring->getSimRingMainActive());
    }

    // A reply that comes after the window closed, or after sign-out, is
    // dropped: no message over a closed window, nothing breaks.
    void lateRepliesAreDropped_data()
    {
        // True when the session, rather than the window, goes away.
        QTest::addColumn<bool>("signOut");
        QTest::newRow("window closed") << false;
        QTest::newRow("signed out") << true;
    }

    void lateRepliesAreDropped()
    {
        QFETCH(bool, signOut);
        Vyx::Client* client = nullptr;
        QVERIFY(open(QStringLiteral("alice@demo.tavo"), &client));
        CHOOSE_PAGE(3, QStringLiteral("doNotDisturb"));
        QTRY_VERIFY(itemProperty(QStringLiteral("doNotDisturbPageCheckBox"), "visible").toBool());
        // The push is made to fail, so its reply carries a message that would otherwise open the
        // box.
        QVERIFY(m_World->play(QStringLiteral("call-service-fail push 5 500 \"too late\"")));
        PRESS(view(), "doNotDisturbPageCheckBox");
        // The session or the window goes between the press and the world running, so the reply
        // arrives late.
        if (signOut) {
            client->signout();
            m_Session = nullptr;
        } else {
            m_Window->close();
        }
        m_World->run();
        // Either way, the window ends up deleted.
        QTRY_VERIFY(m_Window.isNull());
        // No visible call-settings window remains among the top-level widgets, so the late message
        // brought no window back.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!(w->isVisible() && w->inherits("QML::CallSettings")));
    }
};

// Builds the application and runs each private slot, with init and cleanup around every test and
// every data row.
QTEST_MAIN(TestCallSettings)
#include "tst_call_settings.moc"
