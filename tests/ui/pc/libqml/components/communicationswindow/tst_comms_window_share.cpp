// The communications window's share road over the embedded service, alice
// and bob in a call: the selector (twice, while sharing, cancelled), the
// control panel (opened by the share, closed by its owner or by a stop),
// the suppression list following every floating window, the share reports
// by type in the warning text, the inactivity text, the dismissal box, the
// old kind of web collaboration and the sharing notice.
#include "libqml/components/communicationswindow/communications_window.h"
#include "application/ApplicationInfo.h"
#include "demo_credentials.h"
#include "libqml/components/communicationswindow/share_windows.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "ui_driver.h"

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
#include <Vyx/Webcollab/WindowModel.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <QQuickItem>
#include <Vyx/Settings.h>

#include <memory>

using QML::BrevShareSelector;
using QML::CommsShare;
using QML::CommsWindowAlerts;
using QML::CommunicationsWindow;
using QML::ShareControlPanel;
using Vyx::Controllers::CommunicationSession;
using Vyx::Sessions::SessionManagerBase;
using Vyx::Webcollab::WebcollabBase;

namespace {

// Session texts that give every session the title it was made with.
class FixedTitle : public QObject
{
    Q_OBJECT

public:
    // Stands in for the session texts object the panel is given. The session argument is ignored.
    explicit FixedTitle(const QString& title, QObject* parent = nullptr)
        : QObject(parent)
        , m_Title(title)
    {}
    // Q_INVOKABLE, so the panel can reach it through the meta-object system, by name.
    Q_INVOKABLE QString getFormCommunicationTitle(QObject*) const { return m_Title; }

private:
    QString m_Title;
};

// Looks an item up by object name in the panel's QML scene.
QQuickItem* panelItem(ShareControlPanel* panel, const char* name)
{
    return TestSupport::findItem(panel, QString::fromLatin1(name));
}

// Drags with the left button from the centre of the item by the delta, as a
// person's hand does: press, two moves, release.
QString drag(QQuickWidget* view, const char* name, const QPoint& delta)
{
    // Returns an empty string on success; otherwise the item's name followed by the reason
    // findItem or clickable gave.
    QQuickItem* item = TestSupport::findItem(view, QString::fromLatin1(name));
    const QString problem = TestSupport::clickable(view, item);
    if (!problem.isEmpty())
        return QString::fromLatin1(name) + QStringLiteral(": ") + problem;
    const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // For a delta of (40, 30) the pointer moves to (from + (20, 15)) and then to (from + (40,
    // 30)). Both moves are built by hand so that each one carries the held left button in its
    // buttons state.
    for (const QPoint& to : {from + delta / 2, from + delta}) {
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + delta);
    return QString();
}

} // namespace

// Every test starts with alice and bob signed in to the embedded service and in an answered call.
// m_Hers and m_His are the two ends of that call. Windows made by window() are recorded, and
// cleanup deletes them.
class TestCommsWindowShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectorOpenedTwiceIsTheSameWindow();
    void acceptedSelectorStartsTheShareAndOpensThePanel();
    void selectorWhileSharingPausesAndCancelResumes();
    void closingThePanelAsOwnerEndsTheShare_data();
    void closingThePanelAsOwnerEndsTheShare();
    void stoppedShareClosesThePanel();
    void suppressionListFollowsEveryFloatingWindow();
    void shareReportsByType_data();
    void shareReportsByType();
    void connectedShareClearsTheReport();
    void inactivityText_data();
    void inactivityText();
    void contentDestroyedText();
    void secondDismissalShowsNoSecondBox();
    void oldKindOpensNoPanel();
    void shareChangesTheWindow();
    void viewedShareAlertsAnInactiveWindow();
    void sharingNoticeClosesAfterThreeSeconds();
    void shareNotificationsAreAddedOnceAndRemoved();
    void shareButtonFollowsTheShare();
    void panelFollowsTheShare_data();
    void panelFollowsTheShare();
    void panelShowsTheTitlePlain_data();
    void panelShowsTheTitlePlain();
    void panelOpensAtTheStoredSizeClamped_data();
    void panelOpensAtTheStoredSizeClamped();
    void previewSwitchReturnsToTheEarlierSize();
    void gripStopsAtTheLimits_data();
    void gripStopsAtTheLimits();
    void panelMuteFollowsTheCallKind_data();
    void panelMuteFollowsTheCallKind();

private:
    SessionManagerBase* signIn(const QString& user);
    // Runs the service's queued work until none is left. Qt's own posted events, such as deferred
    // deletes, are not run here, which is why tests still use QTRY_ for windows that go later.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    bool aliceCallsBob();
    CommunicationsWindow* window(SessionManagerBase* manager, CommunicationSession* session);
    WebcollabBase* share(CommunicationSession* session) const
    {
        // Null when there is no session, or when the session's web collaboration is not a
        // WebcollabBase.
        return session ? qobject_cast<WebcollabBase*>(session->getWebCollab()) : nullptr;
    }
    // alice's window with her share running, its panel open.
    CommunicationsWindow* aliceShares();
    QString run(const QString& line);

    // Created in init in the order clock, service, script. cleanup resets them in the reverse
    // order, after the clients built on the service are deleted.
    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    std::unique_ptr<Vyx::Service::Script> m_Script;
    QList<Vyx::Client*> m_Clients;
    SessionManagerBase* m_Alice = nullptr;
    QML::Style* m_Theme = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    CommunicationSession* m_Hers = nullptr;
    CommunicationSession* m_His = nullptr;
    // QPointer, so a window already deleted during a test is read as null, and cleanup's delete of
    // null does nothing.
    QList<QPointer<CommunicationsWindow>> m_Windows;
};

void TestCommsWindowShare::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    // The application's theme, as the program makes it: the floating
    // windows' documents are laid out with its sizes.
    m_Theme = new QML::Style(this);
}

void TestCommsWindowShare::init()
{
    // A manual clock together with immediate timing makes service delays independent of wall time.
    // Progress comes only from settle().
    m_Clock.reset(new Vyx::Service::ManualClock(nullptr));
    m_Service.reset(new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              nullptr, m_Clock.get()));
    m_Script.reset(new Vyx::Service::Script(m_Service.get()));
    // Clears the stored panel size, so every test starts from the default panel size unless it
    // stores one itself.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("sharecontrolpanel/size"));
    m_Alice = signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = signIn(QStringLiteral("bob@demo.tavo"));
    // Both sign-ins and the call are checked here, so a test body can rely on m_Hers and m_His
    // being set.
    QVERIFY(aliceCallsBob());
}

void TestCommsWindowShare::cleanup()
{
    for (const QPointer<CommunicationsWindow>& w : m_Windows)
        delete w.data();
    m_Windows.clear();
    // Floating share windows such as the panel and the selector are top-level views, not window
    // children. Any left over is found by an object name containing "Share", in any case, and
    // deleted before the next test.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QML::View*>(top) && top->objectName().contains(QLatin1String("Share"), Qt::CaseInsensitive))
            delete top;
    }
    // The clients go before the service they were created over.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    m_Script.reset();
    m_Service.reset();
    m_Clock.reset();
}

SessionManagerBase* TestCommsWindowShare::signIn(const QString& user)
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
    // Recorded before sign-in, so cleanup deletes the client even when sign-in fails and null is
    // returned.
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    // A session counts only if it reports being signed in after the service has settled.
    return session && session->isSignedIn() ? session : nullptr;
}

bool TestCommsWindowShare::aliceCallsBob()
{
    if (!m_Alice || !m_Bob)
        return false;
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    settle();
    const QList<CommunicationSession*> theirs = m_Bob->commsSessionController()->getSessions();
    const QList<CommunicationSession*> ours = m_Alice->commsSessionController()->getSessions();
    // Exactly one session on each side is required; any other count returns false and leaves
    // m_Hers and m_His unset.
    if (theirs.size() != 1 || ours.size() != 1)
        return false;
    // Bob answers, so both ends are in a call when the tests start.
    theirs.first()->acceptCall();
    settle();
    m_Hers = ours.first();
    m_His = theirs.first();
    return true;
}

CommunicationsWindow* TestCommsWindowShare::window(SessionManagerBase* manager, CommunicationSession* session)
{
    auto* w = new CommunicationsWindow(manager, session, nullptr, false, Utils::WindowContext(nullptr, m_Theme));
    // Closing must not delete the window, so the raw pointers the tests hold stay valid until
    // cleanup.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Windows << w;
    w->Activate();
    // As large as the screen, at its corner: what opens over the window
    // has the room to stand centred on it.
    w->resize(800, 600);
    w->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    w->show();
    return w;
}

CommunicationsWindow* TestCommsWindowShare::aliceShares()
{
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    // Each step returns null on failure. accept(0) takes the selector's first entry.
    w->openBrevTargetSelector();
    if (!w->share()->selector())
        return nullptr;
    w->share()->selector()->accept(0);
    settle();
    // The accepted selector goes on the next pass of the event loop.
    if (!QTest::qWaitFor([w] { return !w->share()->selector(); }, 5000))
        return nullptr;
    // The window is returned only if alice's share has really reached Sharing.
    return share(m_Hers) && share(m_Hers)->getState() == WebcollabBase::Sharing ? w : nullptr;
}

QString TestCommsWindowShare::run(const QString& line)
{
    QString problem;
    // An empty string means the script line ran. A refused line without its own text is reported
    // as "refused", so a QCOMPARE against an empty string always shows why it failed.
    if (!m_Script->run(line, nullptr, &problem))
        return problem.isEmpty() ? QStringLiteral("refused") : problem;
    settle();
    return QString();
}

void TestCommsWindowShare::selectorOpenedTwiceIsTheSameWindow()
{
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    w->openBrevTargetSelector();
    QPointer<BrevShareSelector> first = w->share()->selector();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(share(m_Hers));
    QVERIFY(share(m_Hers)->isPreparingShare());
    // Centred on the window the first time it shows (window frames of a
    // few pixels aside).
    QVERIFY2((first->frameGeometry().center() - w->frameGeometry().center()).manhattanLength() <= 6,
             qPrintable(QStringLiteral("selector %1,%2 %3x%4, window %5,%6 %7x%8")
                            .arg(first->x())
                            .arg(first->y())
                            .arg(first->width())
                            .arg(first->height())
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height())));
    // Moved by (37, 11). A second open must hand back the same selector where the user left it,
    // not centre it again.
    first->move(first->pos() + QPoint(37, 11));
    const QPoint moved = first->pos();
    w->openBrevTargetSelector();
    QCOMPARE(w->share()->selector(), first.data());
    QCOMPARE(first->pos(), moved);
    // One selector, one row on the suppression list.
    QCOMPARE(w->share()->windowModel()->suppressionList(), (QList<qint64>{w->share()->selectorWindowId()}));
    // Cancelled: it goes (later), and the share is no longer prepared.
    first->cancel();
    QTRY_VERIFY(first.isNull());
    QVERIFY(!w->share()->selector());
    QVERIFY(!share(m_Hers)->isPreparingShare());
    // Cancelling the only selector leaves no share at all.
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::None));
    QVERIFY(w->share()->windowModel()->suppressionList().isEmpty());
}

void TestCommsWindowShare::acceptedSelectorStartsTheShareAndOpensThePanel()
{
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    w->openBrevTargetSelector();
    QPointer<BrevShareSelector> selector = w->share()->selector();
    QVERIFY(selector);
    selector->accept(0);
    settle();
    QTRY_VERIFY(selector.isNull());
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::Sharing));
    QVERIFY(w->share()->controlPanel());
    QVERIFY(w->share()->controlPanel()->isVisible());
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::ViewingShare));
    // The panel at the top right of the screen's available area.
    const QRect area = w->screen()->availableGeometry();
    // With the available area's right edge at 1919 and a panel 250 wide, the panel sits at x =
    // 1919 - 250 - 20 = 1649, 20 pixels below the area's top.
    QCOMPARE(w->share()->controlPanel()->x(), area.right() - w->share()->controlPanel()->width() - 20);
    QCOMPARE(w->share()->controlPanel()->y(), area.top() + 20);
}

void TestCommsWindowShare::selectorWhileSharingPausesAndCancelResumes()
{
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    w->openBrevTargetSelector();
    settle();
    // Reopening the selector pauses alice's share, and bob drops back to Joined. Cancelling
    // resumes the share and returns him to viewing.
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::SharePaused));
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::Joined));
    QPointer<BrevShareSelector> selector = w->share()->selector();
    QVERIFY(selector);
    selector->cancel();
    settle();
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::Sharing));
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::ViewingShare));
    QTRY_VERIFY(selector.isNull());
}

void TestCommsWindowShare::closingThePanelAsOwnerEndsTheShare_data()
{
    QTest::addColumn<bool>("pausedFirst");
    QTest::addColumn<int>("stateAfter");
    // Closing the panel ends a running share but leaves a paused one as it is.
    QTest::newRow("while sharing: ends") << false << int(WebcollabBase::None);
    QTest::newRow("while paused: left alone") << true << int(WebcollabBase::SharePaused);
}

void TestCommsWindowShare::closingThePanelAsOwnerEndsTheShare()
{
    QFETCH(bool, pausedFirst);
    QFETCH(int, stateAfter);
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    if (pausedFirst) {
        // Here stopShare pauses the share. The paused row expects SharePaused to survive the
        // panel's close.
        share(m_Hers)->stopShare();
        settle();
    }
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    panel->close();
    QTRY_VERIFY(panel.isNull());
    settle();
    QCOMPARE(share(m_Hers)->getState(), stateAfter);
}

void TestCommsWindowShare::stoppedShareClosesThePanel()
{
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    // stop ends the share on both sides, and the panel must go with it.
    share(m_Hers)->stop();
    settle();
    QTRY_VERIFY(panel.isNull());
    QVERIFY(!w->share()->controlPanel());
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::None));
}

void TestCommsWindowShare::suppressionListFollowsEveryFloatingWindow()
{
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    w->openBrevTargetSelector();
    Vyx::Webcollab::WindowModel* windows = w->share()->windowModel();
    QVERIFY(windows);
    // The tester fails the test on any inconsistent row insert or removal while the suppression
    // list grows and shrinks.
    QAbstractItemModelTester tester(windows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const qint64 selectorId = w->share()->selectorWindowId();
    // -1 stands for no such window.
    QVERIFY(selectorId != -1);
    QCOMPARE(windows->suppressionList(), (QList<qint64>{selectorId}));
    w->share()->selector()->accept(0);
    settle();
    QTRY_VERIFY(!windows->isSuppressed(selectorId));
    const qint64 panelId = w->share()->controlPanelWindowId();
    QVERIFY(panelId != -1);
    QCOMPARE(windows->suppressionList(), (QList<qint64>{panelId}));
    // Another source from the panel: the selector joins the panel.
    emit w->share()->controlPanel()->showShareSelector();
    QTRY_VERIFY(w->share()->selector());
    QCOMPARE(windows->suppressionList().size(), 2);
    w->closeBrevTargetSelector();
    QTRY_VERIFY(!w->share()->selector());
    QCOMPARE(windows->suppressionList(), (QList<qint64>{panelId}));
    share(m_Hers)->stop();
    settle();
    QTRY_VERIFY(windows->suppressionList().isEmpty());
    QCOMPARE(w->share()->selectorWindowId(), -1);
    QCOMPARE(w->share()->controlPanelWindowId(), -1);
}

void TestCommsWindowShare::shareReportsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Type 0 is a start error and type 2 a setup error. Type 1 is a connection error, with 409
    // getting its own text. Any other type falls back to the setup text, and the code is always
    // appended in parentheses.
    QTest::newRow("start") << 0 << 500 << "Error starting share. (500)";
    QTest::newRow("connection 409") << 1 << 409
                                    << "You are already in the share. Please log out from your other clients. (409)";
    QTest::newRow("connection other") << 1 << 503 << "Unable to connect to share session. (503)";
    QTest::newRow("connection 0") << 1 << 0 << "Unable to connect to share session. (0)";
    QTest::newRow("setup") << 2 << 7 << "Error initiating share. (7)";
    QTest::newRow("unknown type") << 99 << 999999 << "Error initiating share. (999999)";
}

void TestCommsWindowShare::shareReportsByType()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, text);
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QSignalSpy changed(w, &CommunicationsWindow::brevErrorChanged);
    // The script line "share-error <share id> <type> <code>" makes the service report the error.
    QCOMPARE(run(QStringLiteral("share-error %1 %2 %3").arg(share(m_Hers)->shareId()).arg(type).arg(code)), QString());
    QCOMPARE(w->brevError(), text);
    // Exactly one change is signalled for one report.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(CommsShare::errorText(code, type), text);
    // The report also ends the panel: share errors are no boxes.
    QTRY_VERIFY(!w->share()->controlPanel());
}

void TestCommsWindowShare::connectedShareClearsTheReport()
{
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    const QString id = share(m_Hers)->shareId();
    QCOMPARE(run(QStringLiteral("share-error %1 1 409").arg(id)), QString());
    QVERIFY(!w->brevError().isEmpty());
    // Reconnecting keeps the report; only a return to sharing clears it.
    QCOMPARE(run(QStringLiteral("share-state %1 reconnecting").arg(id)), QString());
    QVERIFY(!w->brevError().isEmpty());
    QCOMPARE(run(QStringLiteral("share-state %1 sharing").arg(id)), QString());
    QVERIFY(w->brevError().isEmpty());
}

void TestCommsWindowShare::inactivityText_data()
{
    // Whole minutes, rounded down, with at least 1: 0, 59 and 119 s give 1, 120 s gives 2, 3599 s
    // gives 59 and 86400 s gives 1440.
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<int>("minutes");
    QTest::newRow("0 s") << 0u << 1;
    QTest::newRow("30 s") << 30u << 1;
    QTest::newRow("59 s") << 59u << 1;
    QTest::newRow("60 s") << 60u << 1;
    QTest::newRow("119 s") << 119u << 1;
    QTest::newRow("120 s") << 120u << 2;
    QTest::newRow("3599 s") << 3599u << 59;
    QTest::newRow("a day") << 86400u << 1440;
}

void TestCommsWindowShare::inactivityText()
{
    QFETCH(uint, seconds);
    QFETCH(int, minutes);
    const QString expected = QStringLiteral("Your share will close in %1 minute(s) due to inactivity unless you "
                                            "continue using the share before that.")
                                 .arg(minutes);
    QCOMPARE(CommsShare::inactivityText(seconds), expected);
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    // A room's closing notice writes the same text into the window's error.
    w->onRoomIsClosing(seconds);
    QCOMPARE(w->brevError(), expected);
}

void TestCommsWindowShare::contentDestroyedText()
{
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    // Notifications are added as owner first, so the stop below reaches a window that is
    // listening.
    w->AddShareNotifications(true);
    w->onShareStoppedForContentDestroyed();
    QCOMPARE(w->brevError(), QStringLiteral("Unable to share selected application. Ensure that the application is "
                                            "not minimized or closed and try again."));
}

void TestCommsWindowShare::secondDismissalShowsNoSecondBox()
{
    CommunicationsWindow* alice = aliceShares();
    QVERIFY(alice);
    CommunicationsWindow* bob = window(m_Bob, m_His);
    // Alice dismisses bob, and his window must show a box for it.
    share(m_Hers)->kick(QStringLiteral("bob@demo.tavo"));
    settle();
    QPointer<QMessageBox> box = bob->share()->dismissedBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Dismissed from Share"));
    QCOMPARE(box->text(), QStringLiteral("You have been dismissed from share."));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    // A second dismissal must reuse the open box. Counting the window's children by object name
    // proves that no second box was added.
    emit share(m_His)->kicked();
    QCOMPARE(bob->share()->dismissedBox(), box.data());
    int boxes = 0;
    for (QObject* child : bob->children())
        boxes += child->objectName() == QLatin1String("dismissedFromShareBox") ? 1 : 0;
    QCOMPARE(boxes, 1);
    // OK closes bob's side of the share.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(box.isNull());
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::None));
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::Sharing));
}

void TestCommsWindowShare::oldKindOpensNoPanel()
{
    // A plain WebcollabBase, not one started through the share controller. With it, no panel opens
    // and no window model exists.
    auto* old = new WebcollabBase(WebcollabBase::Sender{}, m_Hers);
    m_Hers->setWebCollab(old);
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    old->applyState(QStringLiteral("share-9"), {{QStringLiteral("state"), int(WebcollabBase::Sharing)}});
    QVERIFY(!w->share()->controlPanel());
    w->openBrevTargetSelector();
    QPointer<BrevShareSelector> selector = w->share()->selector();
    QVERIFY(selector);
    old->applyState(QStringLiteral("share-9"), {{QStringLiteral("state"), int(WebcollabBase::ViewingShare)}});
    // Runs pending deferred deletes now. The selector still being alive shows that the state
    // change did not schedule it for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(selector);
    QVERIFY(!w->share()->windowModel());
}

void TestCommsWindowShare::shareChangesTheWindow()
{
    CommunicationsWindow* w = window(m_Bob, m_His);
    // Both alerts are raised and then cleared twice before the share changes. The final mask shows
    // that turning the share off removes only the share alert and keeps the call alert.
    w->alerts()->alert(CommsWindowAlerts::ShareAlert | CommsWindowAlerts::MessageAlert);
    w->alerts()->setAlerted(false);
    w->alerts()->alert(CommsWindowAlerts::ShareAlert);
    w->alerts()->setAlerted(false);
    // A viewed share hides the user's own video and maximises the window; the end of the share
    // undoes both.
    w->handleShareChanged(true);
    QVERIFY(!w->showOwnVideo());
    QVERIFY(w->isMaximized() || w->windowState().testFlag(Qt::WindowMaximized));
    w->alerts()->alert(CommsWindowAlerts::ShareAlert | CommsWindowAlerts::CallAlert);
    w->handleShareChanged(false);
    QVERIFY(w->showOwnVideo());
    QVERIFY(!w->isMaximized());
    QCOMPARE(w->alerts()->mask(), int(CommsWindowAlerts::CallAlert));
}

void TestCommsWindowShare::viewedShareAlertsAnInactiveWindow()
{
    CommunicationsWindow* bob = window(m_Bob, m_His);
    // The share alert is expected only because bob's window is not active when alice's share
    // arrives.
    QVERIFY(!bob->isActiveWindow());
    QCOMPARE(bob->alerts()->mask() & CommsWindowAlerts::ShareAlert, 0);
    QVERIFY(aliceShares());
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::ViewingShare));
    QCOMPARE(bob->alerts()->mask() & CommsWindowAlerts::ShareAlert, int(CommsWindowAlerts::ShareAlert));
}

void TestCommsWindowShare::sharingNoticeClosesAfterThreeSeconds()
{
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    // Wall time is measured because the notice closes on a real timer, unlike the service's manual
    // clock.
    QElapsedTimer clock;
    clock.start();
    w->showSharingNotification();
    QPointer<QWidget> notice;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("WebcollabSharingNotification"))
            notice = top;
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(notice->size(), QSize(370, 80));
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 6000);
    // 2990 ms leaves 10 ms of timer slack below three seconds. The 6000 ms wait above bounds the
    // other end.
    QVERIFY2(clock.elapsed() >= 2990, qPrintable(QString::number(clock.elapsed())));
}

void TestCommsWindowShare::shareNotificationsAreAddedOnceAndRemoved()
{
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    // Without a message model nothing is connected: the room's closing
    // reaches the window only through a connection made here.
    w->AddShareNotifications(true);
    QSignalSpy changed(w, &CommunicationsWindow::brevErrorChanged);
    emit share(m_Hers)->roomIsClosing(119);
    QCOMPARE(changed.size(), 0);
    // The window's trail records each call, so a count of 1 shows the notifications were added
    // exactly once.
    QCOMPARE(w->trail().count(QStringLiteral("AddShareNotifications(owner)")), 1);
    w->RemoveShareNotifications();
    QCOMPARE(w->trail().count(QStringLiteral("RemoveShareNotifications")), 1);
}

void TestCommsWindowShare::shareButtonFollowsTheShare()
{
    CommunicationsWindow* alice = window(m_Alice, m_Hers);
    // The share button lives in the window's footer pane.
    QML::View* footer = alice->views()->pane(QStringLiteral("Footer"));
    QVERIFY(footer);
    QQuickItem* button = TestSupport::findItem(footer, QStringLiteral("footerShareButton"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // In a call the user may start a share.
    QVERIFY(button->isEnabled());
    QVERIFY(!button->property("active").toBool());
    // While bob's share is viewed (no group), no share of her own can start.
    Vyx::Webcollab::ShareController::startIn(m_His, 0);
    settle();
    // Bob's share is seen on alice's side as a share she is viewing.
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::ViewingShare));
    QTRY_VERIFY(!button->isEnabled());
    share(m_His)->stop();
    settle();
    QTRY_VERIFY(button->isEnabled());
    // Her own share makes it the stop button.
    alice->openBrevTargetSelector();
    alice->share()->selector()->accept(0);
    settle();
    QTRY_VERIFY(button->property("active").toBool());
    // Without a call or chat nothing can be shared.
    share(m_Hers)->stop();
    settle();
    // With the share stopped and the call ended, there is nothing left to share.
    m_Hers->endCall();
    settle();
    QTRY_VERIFY(!button->isEnabled());
}

QTEST_MAIN(TestCommsWindowShare)
#include "tst_comms_window_share.moc"

void TestCommsWindowShare::panelFollowsTheShare_data()
{
    // While a share is being prepared, the status still reads "Now Sharing", but every control is
    // disabled.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("controlsEnabled");
    QTest::addColumn<bool>("selectEnabled");
    QTest::addColumn<QString>("pauseTip");
    QTest::newRow("sharing") << "sharing"
                             << "Now Sharing" << true << true << "Pause Sharing";
    QTest::newRow("paused") << "paused"
                            << "Sharing Paused" << true << true << "Resume Sharing";
    QTest::newRow("preparing") << "preparing"
                               << "Now Sharing" << false << false << "Pause Sharing";
}

void TestCommsWindowShare::panelFollowsTheShare()
{
    QFETCH(QString, what);
    QFETCH(QString, status);
    QFETCH(bool, controlsEnabled);
    QFETCH(bool, selectEnabled);
    QFETCH(QString, pauseTip);
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    if (what == QLatin1String("paused")) {
        QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelPauseResume")), QString());
        settle();
        QTRY_COMPARE(share(m_Hers)->getState(), int(WebcollabBase::SharePaused));
    } else if (what == QLatin1String("preparing")) {
        // Marks the share as being prepared without changing its state.
        share(m_Hers)->setPreparingShare();
    }
    QTRY_COMPARE(panelItem(panel, "sharePanelStatus")->property("text").toString(), status);
    QCOMPARE(panelItem(panel, "sharePanelPauseResume")->isEnabled(), controlsEnabled);
    QCOMPARE(panelItem(panel, "sharePanelStop")->isEnabled(), controlsEnabled);
    QCOMPARE(panelItem(panel, "sharePanelChange")->isEnabled(), selectEnabled);
    QCOMPARE(panelItem(panel, "sharePanelPreview")->isEnabled(), selectEnabled);
    QCOMPARE(panelItem(panel, "sharePanelPauseResume")->property("tip").toString(), pauseTip);
    // A press on the preview toggles the share as the button does, and
    // does nothing while a share is being prepared.
    const int before = share(m_Hers)->getState();
    QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelPreviewClick")), QString());
    settle();
    if (controlsEnabled) {
        // From Sharing a press pauses the share; from SharePaused, in the paused row, it resumes
        // it.
        const int expected
            = before == WebcollabBase::Sharing ? int(WebcollabBase::SharePaused) : int(WebcollabBase::Sharing);
        QTRY_COMPARE(share(m_Hers)->getState(), expected);
    } else {
        QCOMPARE(share(m_Hers)->getState(), before);
        // Ending the preparation must enable the controls again.
        share(m_Hers)->unsetPreparingShare();
        QTRY_VERIFY(panelItem(panel, "sharePanelPauseResume")->isEnabled());
    }
}

void TestCommsWindowShare::panelShowsTheTitlePlain_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("elided");
    // The title is shown after "to ". In the control-character row each of the four control
    // characters becomes a space, so "a\nb\tc", NUL, ESC, "d" shows as "to a b c  d".
    QTest::newRow("plain") << "Bob"
                           << "to Bob" << false;
    QTest::newRow("empty") << QString() << "to " << false;
    QTest::newRow("markup") << "<b>Bob</b><img src=\"x\">"
                            << "to <b>Bob</b><img src=\"x\">" << false;
    QTest::newRow("entity") << "&amp;&lt;"
                            << "to &amp;&lt;" << false;
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc") + QChar(0) + QChar(0x1b) + QStringLiteral("d")
                                        << "to a b c  d" << false;
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('W'))
                                       << QStringLiteral("to ") + QString(10000, QLatin1Char('W')) << true;
}

void TestCommsWindowShare::panelShowsTheTitlePlain()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(bool, elided);
    CommunicationsWindow* w = window(m_Alice, m_Hers);
    FixedTitle texts(title);
    // Built directly over a FixedTitle, not through the share. texts is declared first, so it is
    // destroyed after the panel that uses it.
    std::unique_ptr<ShareControlPanel> panel(new ShareControlPanel(w->theme(), m_Hers, &texts, nullptr));
    panel->show();
    QCOMPARE(panel->sessionTitle(), title);
    QQuickItem* target = panelItem(panel.get(), "sharePanelTarget");
    QVERIFY(target);
    QCOMPARE(target->property("text").toString(), shown);
    // Shown as it is written: markup is not read as markup.
    QCOMPARE(target->property("textFormat").toInt(), int(Qt::PlainText));
    // Any title, 10000 characters included, stays on one line no wider than the panel and is
    // elided instead.
    QCOMPARE(target->property("lineCount").toInt(), 1);
    QVERIFY(target->property("contentWidth").toReal() <= panel->width());
    QCOMPARE(target->property("truncated").toBool(), elided);
}

void TestCommsWindowShare::panelOpensAtTheStoredSizeClamped_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("opened");
    // The width is kept within 250 to 540 and the height within 240 to 450. A missing, zero or
    // negative size opens at 250 by 240; 9000 by 10 opens at 540 by 240.
    QTest::newRow("none") << QSize() << QSize(250, 240);
    QTest::newRow("inside") << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("too small") << QSize(100, 50) << QSize(250, 240);
    QTest::newRow("too big") << QSize(5000, 5000) << QSize(540, 450);
    QTest::newRow("wide and low") << QSize(9000, 10) << QSize(540, 240);
    QTest::newRow("negative") << QSize(-300, -300) << QSize(250, 240);
    QTest::newRow("zero") << QSize(0, 0) << QSize(250, 240);
}

void TestCommsWindowShare::panelOpensAtTheStoredSizeClamped()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, opened);
    if (stored != QSize())
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("sharecontrolpanel/size"), stored);
    else
        Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("sharecontrolpanel/size"));
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    QCOMPARE(panel->size(), opened);
    // The QML root must match the widget's size, not only the window.
    QCOMPARE(panel->rootObject()->size().toSize(), opened);
    // The size is kept when the panel goes.
    share(m_Hers)->stop();
    settle();
    QTRY_VERIFY(panel.isNull());
    // On close, the panel's size is written back under the same key it was read from.
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("sharecontrolpanel/size")).toSize(), opened);
}

void TestCommsWindowShare::previewSwitchReturnsToTheEarlierSize()
{
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("sharecontrolpanel/size"), QSize(400, 300));
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    QCOMPARE(panel->size(), QSize(400, 300));
    QVERIFY(panelItem(panel, "sharePanelPreviewImage")->isVisible());
    QCOMPARE(panelItem(panel, "sharePanelPreview")->property("tip").toString(), QStringLiteral("Hide Preview"));
    QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelPreview")), QString());
    // Hiding the preview shrinks the panel to 215 by 80, below the usual minimum. Showing it again
    // restores the 400 by 300 it had before.
    QTRY_COMPARE(panel->size(), QSize(215, 80));
    QVERIFY(!panel->previewEnabled());
    QVERIFY(!panelItem(panel, "sharePanelPreviewImage")->isVisible());
    QCOMPARE(panelItem(panel, "sharePanelPreview")->property("tip").toString(), QStringLiteral("Preview"));
    QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelPreview")), QString());
    QTRY_COMPARE(panel->size(), QSize(400, 300));
    QVERIFY(panel->previewEnabled());
    QVERIFY(panelItem(panel, "sharePanelPreviewImage")->isVisible());
}

void TestCommsWindowShare::gripStopsAtTheLimits_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QSize>("after");
    // Starting from 300 by 250, a drag of (40, 30) gives 340 by 280. Larger drags stop at 540 by
    // 450 or at 250 by 240, and each axis is clamped on its own.
    QTest::newRow("grow a little") << QPoint(40, 30) << QSize(340, 280);
    QTest::newRow("beyond the maximum") << QPoint(2000, 2000) << QSize(540, 450);
    QTest::newRow("below the minimum") << QPoint(-2000, -2000) << QSize(250, 240);
    QTest::newRow("wider, lower") << QPoint(1000, -1000) << QSize(540, 240);
}

void TestCommsWindowShare::gripStopsAtTheLimits()
{
    QFETCH(QPoint, delta);
    QFETCH(QSize, after);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("sharecontrolpanel/size"), QSize(300, 250));
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    QCOMPARE(panel->size(), QSize(300, 250));
    QCOMPARE(panelItem(panel, "sharePanelResizeGrip")->cursor().shape(), Qt::SizeFDiagCursor);
    QCOMPARE(drag(panel, "sharePanelResizeGrip", delta), QString());
    QTRY_COMPARE(panel->size(), after);
}

// The panel's mute button: shown beside calls of every kind but the two
// desk-phone kinds; a press mutes the call's microphone through the share.
void TestCommsWindowShare::panelMuteFollowsTheCallKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shown");
    using Call = Vyx::MediaEngine::CallBasePtr;
    QTest::newRow("audio") << int(Call::Audio) << true;
    QTest::newRow("video") << int(Call::Video) << true;
    QTest::newRow("video conference") << int(Call::VideoConference) << true;
    QTest::newRow("desk-phone call") << int(Call::Dapi) << false;
    QTest::newRow("desk-phone conference") << int(Call::DapiConference) << false;
}

void TestCommsWindowShare::panelMuteFollowsTheCallKind()
{
    QFETCH(int, kind);
    QFETCH(bool, shown);
    QVERIFY(m_Hers->getCall());
    // The call kind is set before the share starts, so the panel sees it when it opens.
    m_Hers->getCall()->setType(kind);
    CommunicationsWindow* w = aliceShares();
    QVERIFY(w);
    QPointer<ShareControlPanel> panel = w->share()->controlPanel();
    QVERIFY(panel);
    QQuickItem* mute = panelItem(panel, "sharePanelMute");
    QVERIFY(mute);
    QTRY_COMPARE(mute->isVisible(), shown);
    QCOMPARE(panelItem(panel, "sharePanelMuteDivider")->isVisible(), shown);
    if (!shown) {
        // A hidden button cannot be clicked: clickItem reports a problem, and the microphone stays
        // unmuted.
        QVERIFY(!TestSupport::clickItem(panel, QStringLiteral("sharePanelMute")).isEmpty());
        settle();
        QVERIFY(!m_Hers->getCall()->isMicrophoneMuted());
        return;
    }
    QVERIFY(mute->isEnabled());
    QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelMute")), QString());
    settle();
    QTRY_VERIFY(m_Hers->getCall()->isMicrophoneMuted());
    // The mute must reach bob's end of the call as well.
    QVERIFY(m_His->getCall()->isPeerMuted());
    QTRY_VERIFY(mute->property("active").toBool());
    QCOMPARE(mute->property("tip").toString(), QStringLiteral("Unmute Microphone"));
    QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelMute")), QString());
    settle();
    QTRY_VERIFY(!m_Hers->getCall()->isMicrophoneMuted());
    QVERIFY(!m_His->getCall()->isPeerMuted());
}
