// The share source selector and its preview tooltip over the embedded
// service (alice in a call with bob, her share prepared): the window's
// traits, the display and application grids, choosing and starting,
// Cancel's order, the hover delay and the tooltip's life on driven clocks,
// the tooltip's placement at each screen edge, its image URL, its texts
// for sources that cannot be captured, and icons fetched again on each
// report. The documents load without a QML warning.
#include "../mainwindow/driven_view_timer.h"
#include "application/ApplicationInfo.h"
#include "demo_credentials.h"
#include "libqml/components/communicationswindow/share_windows.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <BrevClient/ApplicationIcons.h>
#include <BrevClient/ScraperModels.h>
#include <BrevClient/ShareSources.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::BrevShareSelector;
using QML::ShareSelectorTooltip;
using Vyx::Controllers::CommunicationSession;
using Vyx::Sessions::SessionManagerBase;
using Vyx::Webcollab::WebcollabBase;

namespace {

// The demo applications of the offscreen desktop.
constexpr qint64 Notes = 4101;
// Pid of the third demo application, shown as "Terminal". It is the one the tests expect to fail
// loading and to be faded, and its tooltip explains why it cannot be shared.
constexpr qint64 MinimisedTerminal = 4103;

} // namespace

// Each test gets a fresh service, fresh clients and an answered call from init(), and cleanup()
// tears them all down. Only initTestCase() state (resources, QML types, the style) outlives a
// test.
class TestShareSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowTraits();
    void documentsLoadWithoutWarnings();
    void oneDisplayGivesOneColumn();
    void applicationsListedAndOnlyCapturableOnesChosen();
    void displayChosenAndStarted();
    void cancelGivesCompositionBackThenCancels();
    void startSharingRefusesASourceOfNoModel();
    // Rows give how long the hover lasted, whether it ended before the delay ran out, and whether
    // the tooltip should be up afterwards.
    void hoverOpensTheTooltipAfter700ms_data();
    void hoverOpensTheTooltipAfter700ms();
    void tooltipHidesFiveSecondsAfterItsLastTarget();
    // Rows give the available screen area, the cursor and the expected top-left corner for a 400 x
    // 350 tooltip.
    void tooltipPlacement_data();
    void tooltipPlacement();
    void tooltipImageUrl_data();
    void tooltipImageUrl();
    void tooltipExplainsASourceThatCannotBeCaptured();
    void applicationIconFetchedAgainOnEachReport();
    void namesFromOutsideShownAsPlainText_data();
    void namesFromOutsideShownAsPlainText();
    void applicationWindowsComeAndGoWhileOpen();
    void participantShareError_data();
    void participantShareError();

private:
    SessionManagerBase* signIn(const QString& user);
    // The service was built with immediate timing, so a call, an answer or a sign-in completes
    // only once the scheduler has run everything queued. Each step that waits on the service calls
    // this before checking.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    // Null once the session has been deleted (windowTraits clears m_Hers), so checks after that
    // must not go through the share.
    WebcollabBase* share() const { return m_Hers ? qobject_cast<WebcollabBase*>(m_Hers->getWebCollab()) : nullptr; }
    // A selector for alice's session with driven clocks, its document loaded.
    BrevShareSelector* openSelector();

    // The documents' warnings and errors, as the views log them.
    QStringList documentWarnings() const
    {
        // A minimum count of 0 means an empty result is not a failure. Only messages whose source
        // lies under the WebCollab document path are kept, so an empty list proves those documents
        // logged nothing.
        return TestSupport::LogCapture::messagesOf(
            m_Log->findAtLeast(0, QStringLiteral("qrc:/windows/CommunicationsWindow/WebCollab/")));
    }

    // Created first in init() and reset last in cleanup(), so it records everything the service,
    // the clients and the views log during the test.
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    // Handed to the service in init(), which is why cleanup() resets it only after the service is
    // gone.
    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    QList<Vyx::Client*> m_Clients;
    CommunicationSession* m_Hers = nullptr;
    QML::Style* m_Theme = nullptr;
    // Guarded pointer, so cleanup() can delete it unconditionally: if the selector is already gone
    // the delete is on null and does nothing.
    QPointer<BrevShareSelector> m_Selector;
    // Both timers are created per test in openSelector() and given to the selector. Tests move
    // them forward with advanceBy() instead of waiting on real time.
    DrivenViewTimer* m_Hover = nullptr;
    DrivenViewTimer* m_TooltipHide = nullptr;
};

void TestShareSelector::initTestCase()
{
    // Registers the resources and QML types once for the whole run. Every selector document loaded
    // later depends on them.
    ApplicationInfo::initResources();
    registerQmlTypes();
    // Parented to the test object, so it survives between tests and is shared by every selector
    // and tooltip.
    m_Theme = new QML::Style(this);
}

void TestShareSelector::init()
{
    m_Log.reset(new TestSupport::LogCapture);
    // The clock starts at its own time and moves only when advanced, which keeps timings under
    // test control.
    m_Clock.reset(new Vyx::Service::ManualClock(nullptr));
    m_Service.reset(new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              nullptr, m_Clock.get()));
    // signIn returns null on any failure, so this QVERIFY stops the test before a call is
    // attempted with a missing user.
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    // Alice calls bob; after settling, bob must hold exactly one incoming session, which he
    // accepts.
    alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    settle();
    QCOMPARE(bob->commsSessionController()->getSessions().size(), 1);
    bob->commsSessionController()->getSessions().first()->acceptCall();
    settle();
    // value(0) returns null rather than asserting when alice has no session; the next QVERIFY
    // catches that case.
    m_Hers = alice->commsSessionController()->getSessions().value(0);
    QVERIFY(m_Hers && m_Hers->shareController());
    // Creates alice's share if needed, so share() is non-null for every test after init().
    m_Hers->shareController()->ensureWebcollab(m_Hers);
    QVERIFY(share());
}

void TestShareSelector::cleanup()
{
    // The selector goes first, while the session and share it watches still exist; then the
    // clients, then the service, then the clock it was given.
    delete m_Selector.data();
    qDeleteAll(m_Clients);
    m_Clients.clear();
    m_Service.reset();
    m_Clock.reset();
    m_Hers = nullptr;
    m_Log.reset();
}

SessionManagerBase* TestShareSelector::signIn(const QString& user)
{
    // The client is kept in m_Clients even when sign-in fails, so cleanup() still deletes it.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    // A session that exists but is not signed in counts as failure too.
    return session && session->isSignedIn() ? session : nullptr;
}

BrevShareSelector* TestShareSelector::openSelector()
{
    m_Hover = new DrivenViewTimer;
    m_TooltipHide = new DrivenViewTimer;
    m_Selector = new BrevShareSelector(m_Theme, m_Hers, nullptr, m_Hover, m_TooltipHide);
    // Returns null when the document fails to load. Every caller QVERIFYs the result, so a broken
    // document fails the test at once.
    if (!m_Selector->loadDocument())
        return nullptr;
    // Opened at its smallest size, so the grid cell sizes checked later are those of the minimum
    // layout.
    m_Selector->resize(BrevShareSelector::MinimumWidth, BrevShareSelector::MinimumHeight);
    m_Selector->show();
    return m_Selector;
}

void TestShareSelector::windowTraits()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QCOMPARE(selector->windowTitle(), QStringLiteral("Share"));
    // These are the values of MinimumWidth and MinimumHeight that openSelector() resized to.
    QCOMPARE(selector->minimumSize(), QSize(653, 450));
    QVERIFY(selector->windowFlags() & Qt::WindowStaysOnTopHint);
    // No minimise button: without customised hints the window manager
    // draws every button whatever the flags say.
    QVERIFY(selector->windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(selector->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(selector->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(selector->session(), m_Hers);
    // Kept on its screen when shown.
    QVERIFY(selector->screen()->availableGeometry().contains(selector->frameGeometry()));
    // The session going is told.
    QSignalSpy gone(selector, &BrevShareSelector::sessionDeleted);
    // Deleting the session emits sessionDeleted exactly once and clears session(). m_Hers is
    // nulled so cleanup and share() do not touch the freed object.
    delete m_Hers;
    m_Hers = nullptr;
    QCOMPARE(gone.count(), 1);
    QVERIFY(!selector->session());
}

void TestShareSelector::documentsLoadWithoutWarnings()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QVERIFY(selector->tooltip()->rootObject());
    // Everything the rows do: icons arrive, applications are tried.
    QTRY_COMPARE(TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication0"))->opacity(), 1.0);
    // Opening the tooltip on the uncapturable application exercises the tooltip's failure text, so
    // that path's warnings are caught too.
    selector->showTooltip(share()->sources()->applications()->find(MinimisedTerminal));
    QTRY_VERIFY(TestSupport::findItem(selector->tooltip(), QStringLiteral("tooltipMessage"))
                    ->property("text")
                    .toString()
                    .contains(QLatin1String("cannot be shared")));
    QCOMPARE(documentWarnings(), QStringList());
}

void TestShareSelector::oneDisplayGivesOneColumn()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QQuickItem* displays = TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplays"));
    QVERIFY(displays);
    // With the one display of the offscreen desktop the grid lays out a single 85 x 85 column.
    QCOMPARE(displays->property("count").toInt(), 1);
    QCOMPARE(displays->property("columns").toInt(), 1);
    QCOMPARE(displays->property("cellWidth").toInt(), 85);
    QCOMPARE(displays->property("cellHeight").toInt(), 85);
    QQuickItem* display = TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplay0"));
    QVERIFY(display);
    QCOMPARE(TestSupport::findVisualChild(display, QStringLiteral("displayName"))->property("text").toString(),
             QStringLiteral("Display 1"));
    // The share's default source is chosen from the start.
    QCOMPARE(share()->currentScraper(), share()->sources()->displays()->at(0));
}

void TestShareSelector::applicationsListedAndOnlyCapturableOnesChosen()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    // Checks the applications model's signals and indexes stay consistent for as long as the test
    // runs.
    QAbstractItemModelTester tester(share()->sources()->applications(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QQuickItem* applications = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplications"));
    QVERIFY(applications);
    // The three demo applications; row 0 is Notes and row 2 is the minimised terminal.
    QCOMPARE(applications->property("count").toInt(), 3);
    QCOMPARE(applications->property("cellWidth").toInt(), 60);
    QQuickItem* notes = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication0"));
    QQuickItem* terminal = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication2"));
    QVERIFY(notes && terminal);
    // Both properties settle asynchronously after the capture check, hence QTRY.
    QTRY_VERIFY(notes->property("selectable").toBool());
    QTRY_VERIFY(terminal->property("loadingFailed").toBool());
    QCOMPARE(notes->opacity(), 1.0);
    // A row whose loading failed is drawn at opacity 0.2; a selectable row stays at 1.0.
    QCOMPARE(terminal->opacity(), 0.2);
    // The faded one is not chosen by a click: its tooltip opens instead.
    QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorApplication2")), QString());
    QVERIFY(!terminal->property("selected").toBool());
    QVERIFY(selector->tooltip()->isVisible());
    QCOMPARE(selector->tooltip()->previewTarget(), share()->sources()->applications()->find(MinimisedTerminal));
    // Notes is.
    QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorApplication0")), QString());
    QVERIFY(notes->property("selected").toBool());
    // Choosing a capturable row also hides the tooltip the faded row opened.
    QVERIFY(!selector->tooltip()->isVisible());
    QSignalSpy accepted(selector, &BrevShareSelector::accepted);
    QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorShare")), QString());
    QCOMPARE(accepted.count(), 1);
    // After Share, the share's current source is the Notes application looked up by pid.
    QCOMPARE(share()->currentScraper(), share()->sources()->applications()->find(Notes));
}

void TestShareSelector::displayChosenAndStarted()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QSignalSpy accepted(selector, &BrevShareSelector::accepted);
    QSignalSpy cancelled(selector, &BrevShareSelector::cancelled);
    QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorDisplay0")), QString());
    QVERIFY(TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplay0"))->property("selected").toBool());
    QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorShare")), QString());
    QCOMPARE(accepted.count(), 1);
    // Starting goes through the service, so the state reaches Sharing only after settling.
    settle();
    QCOMPARE(share()->getState(), int(WebcollabBase::Sharing));
    // Answered once: a second press and a close change nothing.
    selector->startChosen(share()->sources()->displays()->at(0));
    selector->close();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(cancelled.count(), 0);
}

void TestShareSelector::cancelGivesCompositionBackThenCancels()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    // The open selector turned composition off.
    QVERIFY(!share()->isAeroEnabled());
    bool aeroAtCancel = false;
    // Records composition at the moment cancelled fires. aeroAtCancel being true shows composition
    // was given back before the signal, not after.
    connect(selector, &BrevShareSelector::cancelled, this,
            [this, &aeroAtCancel]() { aeroAtCancel = share()->isAeroEnabled(); });
    QSignalSpy cancelled(selector, &BrevShareSelector::cancelled);
    QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorCancel")), QString());
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(aeroAtCancel);
    // Cancel leaves the share idle; no start request went out.
    QCOMPARE(share()->getState(), int(WebcollabBase::None));
}

void TestShareSelector::startSharingRefusesASourceOfNoModel()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QSignalSpy accepted(selector, &BrevShareSelector::accepted);
    // A display object built by the test and in none of the share's models, so it must be refused
    // even though its kind is valid.
    BrevClient::ScrapingObject stranger(BrevClient::ScrapingObject::Display, 0, QStringLiteral("1"), true);
    selector->startChosen(&stranger);
    // Null and an object of an unrelated type (the test itself) are refused the same way.
    selector->startChosen(nullptr);
    selector->startChosen(this);
    QCOMPARE(accepted.count(), 0);
    // Settling proves no start request was queued in the service either.
    settle();
    QCOMPARE(share()->getState(), int(WebcollabBase::None));
}

void TestShareSelector::hoverOpensTheTooltipAfter700ms_data()
{
    QTest::addColumn<int>("hoveredMs");
    QTest::addColumn<bool>("leftFirst");
    QTest::addColumn<bool>("shown");
    // 699 ms is one millisecond short of the delay, 700 ms is exactly on it, and the third row
    // ends the hover at 600 ms.
    QTest::newRow("699 ms") << 699 << false << false;
    QTest::newRow("700 ms") << 700 << false << true;
    QTest::newRow("left at 600 ms") << 600 << true << false;
}

void TestShareSelector::hoverOpensTheTooltipAfter700ms()
{
    QFETCH(int, hoveredMs);
    QFETCH(bool, leftFirst);
    QFETCH(bool, shown);
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QObject* display = share()->sources()->displays()->at(0);
    selector->hoverStarted(display);
    if (leftFirst) {
        m_Hover->advanceBy(hoveredMs);
        selector->hoverEnded();
        // After the hover ended, another 1000 ms (1600 ms in all) still shows nothing: ending the
        // hover stops the pending delay instead of letting it run out.
        m_Hover->advanceBy(1000);
    } else {
        m_Hover->advanceBy(hoveredMs);
    }
    QCOMPARE(selector->tooltip()->isVisible(), shown);
    if (shown)
        QCOMPARE(selector->tooltip()->previewTarget(), display);
}

void TestShareSelector::tooltipHidesFiveSecondsAfterItsLastTarget()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    ShareSelectorTooltip* tooltip = selector->tooltip();
    QObject* display = share()->sources()->displays()->at(0);
    QObject* notes = share()->sources()->applications()->find(Notes);
    QSignalSpy targetChanged(tooltip, &ShareSelectorTooltip::previewTargetChanged);
    QSignalSpy urlChanged(tooltip, &ShareSelectorTooltip::imageUrlChanged);
    selector->showTooltip(display);
    QVERIFY(tooltip->isVisible());
    // 4000 of the 5000 ms have gone.
    m_TooltipHide->advanceBy(4000);
    // The same target again: no change reported, but the 5 s start again.
    selector->showTooltip(display);
    QCOMPARE(targetChanged.count(), 1);
    QCOMPARE(urlChanged.count(), 1);
    m_TooltipHide->advanceBy(4999);
    QVERIFY(tooltip->isVisible());
    // A new target restarts the count again: 4999 ms leaves it visible and the next 1 ms reaches
    // 5000 and hides it.
    selector->showTooltip(notes);
    QCOMPARE(targetChanged.count(), 2);
    m_TooltipHide->advanceBy(4999);
    QVERIFY(tooltip->isVisible());
    m_TooltipHide->advanceBy(1);
    QVERIFY(!tooltip->isVisible());
}

void TestShareSelector::tooltipPlacement_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    // A 400 x 350 tooltip.
    const QRect area(0, 0, 1280, 800);
    // 100 + 5 + 400 fits within 1280, so the tooltip sits 5 px right of the cursor at the cursor's
    // height.
    QTest::newRow("room on the right") << area << QPoint(100, 100) << QPoint(105, 100);
    // 1000 + 405 passes 1280, so it goes to the left: 1000 - 405 = 595.
    QTest::newRow("right edge: to the left") << area << QPoint(1000, 100) << QPoint(1000 - 405, 100);
    // 700 + 350 passes 800, so it is lifted by its height: 700 - 350 = 350.
    QTest::newRow("bottom edge: above") << area << QPoint(100, 700) << QPoint(105, 350);
    QTest::newRow("bottom right corner") << area << QPoint(1200, 790) << QPoint(1200 - 405, 790 - 350);
    const QRect narrow(0, 0, 600, 800);
    // In a 600-wide area, 300 + 405 passes the right and 300 - 405 passes the left. The tooltip is
    // then put at the area's left plus 5 and 5 px below the cursor.
    QTest::newRow("neither side: left edge plus 5, 5 lower") << narrow << QPoint(300, 100) << QPoint(5, 105);
    // Same horizontal fallback, lifted by 350 + 5 because the bottom is short: 700 - 355 = 345.
    QTest::newRow("neither side at the bottom: above by 5 more") << narrow << QPoint(300, 700) << QPoint(5, 700 - 355);
    const QRect second(1280, 100, 1024, 700);
    // The area starts at x 1280 and ends at 2304; 2200 + 405 passes that, so it goes left to 1795.
    QTest::newRow("second screen, right edge") << second << QPoint(2200, 200) << QPoint(2200 - 405, 200);
    // Placement is measured from the area's own origin, not the desktop's: 1280 + 5 = 1285.
    QTest::newRow("second screen, top left") << second << QPoint(1280, 100) << QPoint(1285, 100);
}

void TestShareSelector::tooltipPlacement()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    // Placement is a static function of cursor, tooltip size and area, so no window or screen is
    // needed.
    QCOMPARE(ShareSelectorTooltip::placement(cursor, QSize(400, 350), area), expected);
}

void TestShareSelector::tooltipImageUrl_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::newRow("application") << 2 << QStringLiteral("image://previews/applications/4101");
    QTest::newRow("display") << 1 << QStringLiteral("image://previews/displays/0");
    // The window id 0x7100001 appears in decimal in the URL.
    QTest::newRow("window") << 3 << QStringLiteral("image://previews/windows/118489089");
    QTest::newRow("anything else") << 0 << QStringLiteral("image://previews/%1/%2");
}

void TestShareSelector::tooltipImageUrl()
{
    QFETCH(int, kind);
    QFETCH(QString, url);
    // Built directly, with no selector and no session, only to read the URL derived from its
    // target.
    ShareSelectorTooltip tooltip(m_Theme, nullptr, new DrivenViewTimer);
    BrevClient::ScrapingObject application(BrevClient::ScrapingObject::Application, Notes, "Notes", false);
    BrevClient::ScrapingObject display(BrevClient::ScrapingObject::Display, 0, "1", true);
    BrevClient::WindowInformationObject window(0x7100001, "Meeting notes", "Notes");
    QObject other;
    // The kind column indexes this array: 0 is a plain QObject, 1 the display, 2 the application
    // and 3 the window.
    QObject* targets[] = {&other, &display, &application, &window};
    tooltip.setPreviewTarget(targets[kind]);
    QCOMPARE(tooltip.imageUrl(), url);
}

void TestShareSelector::tooltipExplainsASourceThatCannotBeCaptured()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    ShareSelectorTooltip* tooltip = selector->tooltip();
    selector->showTooltip(share()->sources()->applications()->find(MinimisedTerminal));
    QQuickItem* message = TestSupport::findItem(tooltip, QStringLiteral("tooltipMessage"));
    QVERIFY(message);
    // The text names the application and waits on QTRY because it is filled after the capture
    // check fails.
    QTRY_COMPARE(message->property("text").toString(),
                 QStringLiteral("Terminal cannot be shared because the application window is minimized or not "
                                "compatible with application share. Try to expand the application window or select "
                                "display to share."));
    QCOMPARE(TestSupport::findItem(tooltip, QStringLiteral("tooltipApplicationName"))->property("text").toString(),
             QStringLiteral("Terminal"));
    // A display that loads: its preview, 350 high.
    selector->showTooltip(share()->sources()->displays()->at(0));
    QTRY_VERIFY(TestSupport::findItem(tooltip, QStringLiteral("tooltipPreview"))->property("imageLoaded").toBool());
    // With a display preview loaded, the root item is 400 x 350, the same size placement() is
    // given in tooltipPlacement.
    QCOMPARE(tooltip->rootObject()->height(), 350.0);
    QCOMPARE(tooltip->rootObject()->width(), 400.0);
}

void TestShareSelector::applicationIconFetchedAgainOnEachReport()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QQuickItem* notes = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication0"));
    QVERIFY(notes);
    QQuickItem* icon = TestSupport::findVisualChild(notes, QStringLiteral("applicationIcon"));
    QVERIFY(icon);
    auto* icons = share()->sources()->icons();
    QSignalSpy loaded(icons, &BrevClient::ApplicationIcons::iconLoaded);
    QStringList sources;
    // Two reports in turn: each must bring a fresh iconLoaded and a source under appicons/4101/
    // that was not seen before.
    for (int report = 0; report < 2; ++report) {
        const int before = loaded.count();
        icons->requestIcon(Notes);
        QTRY_VERIFY(loaded.count() > before);
        const QString source = icon->property("source").toUrl().toString();
        QVERIFY2(source.startsWith(QLatin1String("image://previews/appicons/4101/")), qPrintable(source));
        QVERIFY(!sources.contains(source));
        sources.append(source);
    }
    // After the second report the image must still reach status 1, so the URL change does not
    // leave it broken.
    QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
}

void TestShareSelector::namesFromOutsideShownAsPlainText_data()
{
    QTest::addColumn<QString>("name");
    // Markup, a very long name and entity text must all appear exactly as given, never
    // interpreted.
    QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\">");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w'));
    QTest::newRow("entities") << QStringLiteral("&lt;i&gt;&amp;");
}

void TestShareSelector::namesFromOutsideShownAsPlainText()
{
    QFETCH(QString, name);
    // Added before the selector opens, so it becomes row 3 after the three demo applications; a
    // pid of 0 means it was not added.
    const qint64 pid = share()->sources()->applications()->addDemoApplication(name);
    QVERIFY(pid);
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QQuickItem* row = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication3"));
    QVERIFY(row);
    QQuickItem* label = TestSupport::findVisualChild(row, QStringLiteral("applicationName"));
    QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
    // The label shows the first 256 characters (the whole name when shorter), and its height stays
    // within two 14 px lines.
    QCOMPARE(label->property("text").toString(), name.left(256));
    QVERIFY(label->height() <= 2 * 14);
    selector->showTooltip(share()->sources()->applications()->find(pid));
    QQuickItem* title = TestSupport::findItem(selector->tooltip(), QStringLiteral("tooltipApplicationName"));
    QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(title->property("text").toString(), name.left(256));
    QCOMPARE(documentWarnings(), QStringList());
}

void TestShareSelector::applicationWindowsComeAndGoWhileOpen()
{
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QQuickItem* grid = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplications"));
    QCOMPARE(grid->property("count").toInt(), 3);
    // Script commands make the service report an application window opening and, later, closing
    // while the selector is open.
    Vyx::Service::Script script(m_Service.get());
    QString problem;
    QVERIFY(script.run(QStringLiteral("app-window \"Drawing\""), nullptr, &problem));
    settle();
    // The new application must reach the grid without reopening the selector.
    QTRY_COMPARE(grid->property("count").toInt(), 4);
    // The grid makes the row at its next layout.
    QTRY_VERIFY(TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication3")));
    QQuickItem* row = TestSupport::findItem(selector, QStringLiteral("shareSelectorApplication3"));
    QCOMPARE(TestSupport::findVisualChild(row, QStringLiteral("applicationName"))->property("text").toString(),
             QStringLiteral("Drawing"));
    // Its icon arrives, and it can be chosen.
    QQuickItem* icon = TestSupport::findVisualChild(row, QStringLiteral("applicationIcon"));
    // Waits until the new row's icon is ready and the row can be chosen.
    QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
    QTRY_VERIFY(row->property("selectable").toBool());
    QVERIFY(script.run(QStringLiteral("app-window-closed \"Drawing\""), nullptr, &problem));
    settle();
    // Closing the window removes the row again, back to the three demo applications.
    QTRY_COMPARE(grid->property("count").toInt(), 3);
    QCOMPARE(documentWarnings(), QStringList());
}

void TestShareSelector::participantShareError_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("error");
    QTest::newRow("a participant of a group") << true << false << true;
    QTest::newRow("the group's owner") << true << true << false;
    QTest::newRow("a one-to-one session") << false << false << false;
}

// A participant of a group whose owner keeps sharing to himself sees only
// the error text and a disabled "Start Sharing".
void TestShareSelector::participantShareError()
{
    QFETCH(bool, group);
    QFETCH(bool, owner);
    QFETCH(bool, error);
    // Sets or clears only the GroupMedia bit and keeps the session's other state bits.
    m_Hers->setState(group ? m_Hers->getState() | CommunicationSession::GroupMedia
                           : m_Hers->getState() & ~uint(CommunicationSession::GroupMedia));
    m_Hers->setSessionOwner(owner);
    // Participants may not share in every row, so only group membership and ownership decide
    // whether the error shows.
    QVERIFY(!share()->participantShareAllowed());
    BrevShareSelector* selector = openSelector();
    QVERIFY(selector);
    QQuickItem* text = TestSupport::findItem(selector, QStringLiteral("shareSelectorParticipantError"));
    QVERIFY(text);
    QCOMPARE(text->isVisible(), error);
    // The text is set in every row and only its visibility changes.
    QCOMPARE(text->property("text").toString(),
             QStringLiteral("Owner has disabled sharing for participants. Sharing is view only."));
    // When the error shows, the preview area and the display grid are hidden, and the other way
    // round.
    QCOMPARE(TestSupport::findItem(selector, QStringLiteral("shareSelectorPreviewArea"))->isVisible(), !error);
    QCOMPARE(TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplays"))->isVisible(), !error);
    QQuickItem* start = TestSupport::findItem(selector, QStringLiteral("shareSelectorShare"));
    QCOMPARE(start->isEnabled(), !error);
    // Pressed anyway: nothing starts.
    QSignalSpy accepted(selector, &BrevShareSelector::accepted);
    // A real mouse press at the button's centre, so a disabled button is tested through input as a
    // user would meet it.
    QTest::mouseClick(selector, Qt::LeftButton, Qt::NoModifier,
                      start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
    QCOMPARE(accepted.count(), error ? 0 : 1);
}

QTEST_MAIN(TestShareSelector)
#include "tst_share_selector.moc"
