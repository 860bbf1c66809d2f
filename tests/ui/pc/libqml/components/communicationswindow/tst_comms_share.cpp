// The communications window's share road on its own, over a plain window
// and the embedded service, alice and bob in a call: the reports and their
// change signal, the selector placed on the window and given back to the
// chat line when cancelled, the control panel and the suppression list, the
// invitation's answers reaching the session's share, one dismissal box on
// the window, the floating windows taken down with the window, and a share
// without a session.
#include "libqml/components/communicationswindow/communications_share.h"
#include "Utils/communications_window_alerts.h"
#include "application/ApplicationInfo.h"
#include "comms_service_fixture.h"
#include "libqml/components/communicationswindow/share_windows.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::BrevShareSelector;
using QML::CommsShare;
using Vyx::Controllers::CommunicationSession;
using Vyx::Sessions::SessionManagerBase;
using Vyx::Webcollab::WebcollabBase;

class TestCommsShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportsByType_data();
    void reportsByType();
    void sameReportIsNoChange();
    void inactivityText_data();
    void inactivityText();
    void selectorOnTheWindowAndCancelled();
    void acceptedSelectorOpensThePanelAndShowsTheWindow();
    void invitationAnswersReachTheShare_data();
    void invitationAnswersReachTheShare();
    void stateChangesAskForALayout();
    void oneDismissalBoxOnTheWindow();
    void floatingWindowsGoWithTheWindow();
    void withoutASession();
    void shareStartedOrStopped_data();
    void shareStartedOrStopped();

private:
    void settle() { m_Fixture.settle(); }
    CommsShare* make(CommunicationSession* session);
    WebcollabBase* share(CommunicationSession* session) const
    {
        return session ? qobject_cast<WebcollabBase*>(session->getWebCollab()) : nullptr;
    }

    TestSupport::CommsServiceFixture m_Fixture;
    QML::Style* m_Theme = nullptr;
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    CommunicationSession* m_Hers = nullptr;
    CommunicationSession* m_His = nullptr;
    QPointer<QML::Window> m_Window;
};

void TestCommsShare::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
}

void TestCommsShare::init()
{
    QVERIFY(m_Fixture.start());
    m_Alice = m_Fixture.alice;
    m_Bob = m_Fixture.bob;
    QVERIFY(m_Alice && m_Bob);
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    settle();
    QCOMPARE(m_Bob->commsSessionController()->getSessions().size(), 1);
    QCOMPARE(m_Alice->commsSessionController()->getSessions().size(), 1);
    m_His = m_Bob->commsSessionController()->getSessions().first();
    m_Hers = m_Alice->commsSessionController()->getSessions().first();
    m_His->acceptCall();
    settle();
    m_Window = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
    m_Window->resize(800, 600);
    m_Window->show();
}

// Deleting the window first, through the QPointer, is a no-op if a test already destroyed it; then
// any top-level QML::View whose object name contains "Share" in any case is deleted, so floating
// share windows a test left open do not reach the next test.
void TestCommsShare::cleanup()
{
    delete m_Window.data();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QML::View*>(top) && top->objectName().contains(QLatin1String("Share"), Qt::CaseInsensitive))
            delete top;
    }
    // The service goes last, after the widgets that used its sessions are gone; init starts it
    // again for the next test.
    m_Fixture.reset();
}

// Each test builds its shares through here, over the shown window; a null session is allowed, as
// withoutASession shows.
CommsShare* TestCommsShare::make(CommunicationSession* session)
{
    return new CommsShare(session, m_Window.data(), nullptr, m_Window.data());
}

// Type 1 with code 409 has its own text, any other type 1 code gets the generic connection text,
// and type 2 and the unknown type -5 both fall to the setup text; the code always ends the text in
// parentheses.
void TestCommsShare::reportsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << 500 << "Error starting share. (500)";
    QTest::newRow("connection 409") << 1 << 409
                                    << "You are already in the share. Please log out from your other clients. (409)";
    QTest::newRow("connection other") << 1 << 503 << "Unable to connect to share session. (503)";
    QTest::newRow("setup") << 2 << 7 << "Error initiating share. (7)";
    QTest::newRow("unknown type") << -5 << -1 << "Error initiating share. (-1)";
}

void TestCommsShare::reportsByType()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, text);
    CommsShare* s = make(m_Hers);
    QSignalSpy changed(s, &CommsShare::errorChanged);
    QSignalSpy focus(s, &CommsShare::chatFocusWanted);
    // The report is checked through the share and through the static errorText, so both paths must
    // give the same text for each row.
    s->onError(BrevClient::BREVLIBERROR(code), BrevClient::ErrorType(type));
    QCOMPARE(s->error(), text);
    QCOMPARE(CommsShare::errorText(code, type), text);
    QCOMPARE(changed.size(), 1);
    // The chat line takes the focus back after a report.
    QCOMPARE(focus.size(), 1);
}

// A repeated identical report emits no second errorChanged, while clearing to an empty string
// counts as a change.
void TestCommsShare::sameReportIsNoChange()
{
    CommsShare* s = make(m_Hers);
    QSignalSpy changed(s, &CommsShare::errorChanged);
    s->setError(QStringLiteral("x"));
    s->setError(QStringLiteral("x"));
    QCOMPARE(changed.size(), 1);
    s->setError(QString());
    QCOMPARE(changed.size(), 2);
    QVERIFY(s->error().isEmpty());
}

// 0 and 59 seconds both read 1 minute and 120 reads 2, so the text never shows fewer than one
// minute; 4294967295 seconds is 71582788.25 minutes and reads 71582788, so the largest uint does
// not wrap.
void TestCommsShare::inactivityText_data()
{
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<int>("minutes");
    QTest::newRow("0 s") << 0u << 1;
    QTest::newRow("59 s") << 59u << 1;
    QTest::newRow("120 s") << 120u << 2;
    QTest::newRow("largest") << 4294967295u << 71582788;
}

void TestCommsShare::inactivityText()
{
    QFETCH(uint, seconds);
    QFETCH(int, minutes);
    CommsShare* s = make(m_Hers);
    s->onRoomIsClosing(seconds);
    QCOMPARE(s->error(), QStringLiteral("Your share will close in %1 minute(s) due to inactivity unless you "
                                        "continue using the share before that.")
                             .arg(minutes));
}

// The selector opens visible and centred on the window, puts alice's share into preparing and puts
// its own window id on the suppression list; a second open reuses it, and cancelling undoes all
// three and hands the focus back.
void TestCommsShare::selectorOnTheWindowAndCancelled()
{
    CommsShare* s = make(m_Hers);
    QSignalSpy focus(s, &CommsShare::chatFocusWanted);
    s->openSelector();
    QPointer<BrevShareSelector> selector = s->selector();
    QVERIFY(selector);
    QVERIFY(selector->isVisible());
    // The manhattan length sums the x and y offsets of the two centres, so for example a 4 pixel
    // and a 2 pixel offset still pass; the message prints both geometries when it fails.
    QVERIFY2((selector->frameGeometry().center() - m_Window->frameGeometry().center()).manhattanLength() <= 6,
             qPrintable(QStringLiteral("selector %1,%2 %3x%4, window %5,%6 %7x%8")
                            .arg(selector->x())
                            .arg(selector->y())
                            .arg(selector->width())
                            .arg(selector->height())
                            .arg(m_Window->x())
                            .arg(m_Window->y())
                            .arg(m_Window->width())
                            .arg(m_Window->height())));
    QVERIFY(share(m_Hers) && share(m_Hers)->isPreparingShare());
    QCOMPARE(s->windowModel()->suppressionList(), (QList<qint64>{s->selectorWindowId()}));
    s->openSelector();
    QCOMPARE(s->selector(), selector.data());
    selector->cancel();
    // The chat line takes the focus back.
    QVERIFY(!focus.isEmpty());
    // The selector is destroyed through the event loop, so this polls instead of checking once.
    QTRY_VERIFY(selector.isNull());
    // -1 is what the share reports when no selector window exists.
    QCOMPARE(s->selectorWindowId(), qint64(-1));
    QVERIFY(s->windowModel()->suppressionList().isEmpty());
    QVERIFY(!share(m_Hers)->isPreparingShare());
}

// The window is hidden before the selector opens, so its visibility at the end can only come from
// the accepted share.
void TestCommsShare::acceptedSelectorOpensThePanelAndShowsTheWindow()
{
    CommsShare* s = make(m_Hers);
    m_Window->hide();
    s->openSelector();
    QVERIFY(s->selector());
    // Accepting moves alice's share to Sharing after the service settles, and the selector goes
    // away through the event loop.
    s->selector()->accept(0);
    settle();
    QTRY_VERIFY(!s->selector());
    QCOMPARE(share(m_Hers)->getState(), int(WebcollabBase::Sharing));
    QVERIFY(s->controlPanel());
    QVERIFY(s->controlPanel()->isVisible());
    QVERIFY(s->windowModel()->suppressionList().contains(s->controlPanelWindowId()));
    // The window came back for the share.
    QVERIFY(m_Window->isVisible());
    // A stop takes the panel down and off the list.
    s->onShareStopped();
    QVERIFY(!s->controlPanel());
    QVERIFY(s->windowModel()->suppressionList().isEmpty());
}

// Each row runs the whole test with one of the two answers the invitation can give.
void TestCommsShare::invitationAnswersReachTheShare_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("ignored") << false;
}

void TestCommsShare::invitationAnswersReachTheShare()
{
    // The recorder captures the list by reference and adds each verb a share sends; both shares
    // are parented to bob's session.
    QFETCH(bool, accept);
    // A share of the session's own, waiting for the answer to its
    // invitation, that records what it sends; then a second one in its
    // place: the answers reach only the share the session has now.
    QStringList sent;
    const auto recorder
        = [&sent](const QString& verb, const QVariantMap&, const WebcollabBase::Done&) { sent << verb; };
    auto* first = new WebcollabBase(recorder, m_His);
    m_His->setWebCollab(first);
    CommsShare* s = make(m_His);
    // Emits one of the share's two answer signals, chosen by the row.
    const auto answer = [s, accept]() {
        if (accept)
            emit s->invitationAccepted();
        else
            emit s->invitationIgnored();
    };
    first->applyState(QStringLiteral("share-1"), {{QStringLiteral("state"), int(WebcollabBase::ConfirmingJoin)}});
    QCOMPARE(first->getState(), int(WebcollabBase::ConfirmingJoin));
    sent.clear();
    answer();
    // One answer to a share waiting in ConfirmingJoin sends exactly one verb.
    QCOMPARE(sent.size(), 1);
    auto* second = new WebcollabBase(recorder, m_His);
    m_His->setWebCollab(second);
    second->applyState(QStringLiteral("share-2"), {{QStringLiteral("state"), int(WebcollabBase::ConfirmingJoin)}});
    sent.clear();
    answer();
    // Once, from the new share; the old one hears no more.
    QCOMPARE(sent.size(), 1);
    // The replaced share is put back into ConfirmingJoin; the count must still be one, so only the
    // session's current share answers.
    first->applyState(QStringLiteral("share-1"), {{QStringLiteral("state"), int(WebcollabBase::ConfirmingJoin)}});
    sent.clear();
    answer();
    QCOMPARE(sent.size(), 1);
}

// The spy on bob's share is set up before alice starts sharing, so the layout requests counted
// come from his share moving to ViewingShare.
void TestCommsShare::stateChangesAskForALayout()
{
    CommsShare* his = make(m_His);
    QSignalSpy layout(his, &CommsShare::layoutWanted);
    CommsShare* hers = make(m_Hers);
    hers->openSelector();
    hers->selector()->accept(0);
    settle();
    QCOMPARE(share(m_His)->getState(), int(WebcollabBase::ViewingShare));
    QVERIFY(layout.size() >= 1);
    // The same call that takes the windows down with the window also removes alice's control
    // panel.
    hers->closeFloatingWindows();
    QVERIFY(!hers->controlPanel());
}

// A kick opens one box parented to the window; a second kick returns the same box instead of
// stacking another, and clicking Ok closes it through the event loop.
void TestCommsShare::oneDismissalBoxOnTheWindow()
{
    CommsShare* s = make(m_His);
    s->onKicked();
    QPointer<QMessageBox> box = s->dismissedBox();
    QVERIFY(box);
    QCOMPARE(box->parentWidget(), m_Window.data());
    QCOMPARE(box->windowTitle(), QStringLiteral("Dismissed from Share"));
    QCOMPARE(box->text(), QStringLiteral("You have been dismissed from share."));
    s->onKicked();
    QCOMPARE(s->dismissedBox(), box.data());
    // Counting the window's QMessageBox children checks that the second kick made no hidden extra
    // box.
    QCOMPARE(m_Window->findChildren<QMessageBox*>().size(), 1);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(box.isNull());
}

// Closing the floating windows destroys the selector at once, unlike cancel, and emits no
// chatFocusWanted.
void TestCommsShare::floatingWindowsGoWithTheWindow()
{
    CommsShare* s = make(m_Hers);
    s->openSelector();
    QPointer<BrevShareSelector> selector = s->selector();
    QVERIFY(selector);
    QSignalSpy focus(s, &CommsShare::chatFocusWanted);
    s->closeFloatingWindows();
    // Checked without polling: the close takes the selector down immediately.
    QVERIFY(selector.isNull());
    // Quietly: no cancellation reached the window.
    QCOMPARE(focus.size(), 0);
}

// With a null session there is no window model and both window ids stay -1, every slot and
// notification call returns without effect, and the share reports no sharing and no error.
void TestCommsShare::withoutASession()
{
    CommsShare* s = make(nullptr);
    QVERIFY(!s->windowModel());
    QCOMPARE(s->selectorWindowId(), qint64(-1));
    QCOMPARE(s->controlPanelWindowId(), qint64(-1));
    s->webcollabStateChanged();
    s->selectorCancelled();
    s->controlPanelClosed();
    s->onShareStopped();
    s->addNotifications(true, nullptr);
    s->removeNotifications(nullptr);
    QVERIFY(!s->sharing());
    s->closeFloatingWindows();
    QVERIFY(s->error().isEmpty());
}

// Only a plain start expects the window maximized; a start while alerted or in full screen leaves
// it unmaximized, and ownVideo is false for every start and true for every stop.
void TestCommsShare::shareStartedOrStopped_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("alerted");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("ownVideo");
    QTest::newRow("started") << true << false << false << true << false;
    QTest::newRow("started while alerted") << true << true << false << false << false;
    QTest::newRow("started in full screen") << true << false << true << false << false;
    QTest::newRow("stopped") << false << false << false << false << true;
    QTest::newRow("stopped in full screen") << false << false << true << false << true;
    QTest::newRow("stopped while alerted") << false << true << false << false << true;
}

// A share that starts maximizes the window (not while it waits alerted or
// in full screen) and hides the own video; one that stops brings the window
// back to normal, out of full screen, with the own video and no share alert.
void TestCommsShare::shareStartedOrStopped()
{
    QFETCH(bool, started);
    QFETCH(bool, alerted);
    QFETCH(bool, fullScreen);
    QFETCH(bool, maximized);
    QFETCH(bool, ownVideo);
    CommsShare* s = make(m_Hers);
    // The alerts are bound to the test window, and shareChanged is given them to read and clear.
    QML::CommsWindowAlerts alerts(m_Window);
    if (alerted) {
        // Alerted while the user is in another window.
        auto* other = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->show();
        QApplication::setActiveWindow(other);
        // Activation passes through the window system, so it is polled.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(other));
        alerts.alert(QML::CommsWindowAlerts::ShareAlert | QML::CommsWindowAlerts::CallAlert);
        QVERIFY(alerts.alerted());
        other->close();
    }
    if (fullScreen) {
        m_Window->setWantsFullscreen(true);
        QTRY_VERIFY(m_Window->isFullScreen());
    }
    // The spy starts after the setup, so it counts only what shareChanged emits.
    QSignalSpy video(s, &CommsShare::ownVideoWanted);
    s->shareChanged(started, &alerts);
    QCOMPARE(video.size(), 1);
    QCOMPARE(video.first().at(0).toBool(), ownVideo);
    if (started) {
        QTRY_COMPARE(m_Window->isMaximized(), maximized);
        QCOMPARE(m_Window->isFullScreen(), fullScreen);
    } else {
        QVERIFY(!m_Window->wantsFullscreen());
        QTRY_VERIFY(!m_Window->isFullScreen() && !m_Window->isMaximized());
        QVERIFY(!(alerts.mask() & QML::CommsWindowAlerts::ShareAlert));
        // A stop removes the share alert but keeps the call alert, so an alerted row leaves
        // exactly CallAlert and the others leave 0.
        QCOMPARE(alerts.mask(), alerted ? int(QML::CommsWindowAlerts::CallAlert) : 0);
    }
    // Without alerts to read it acts all the same.
    s->shareChanged(started, nullptr);
    // The call with null alerts still emits ownVideoWanted, making two emissions in total.
    QCOMPARE(video.size(), 2);
}

QTEST_MAIN(TestCommsShare)
#include "tst_comms_share.moc"
