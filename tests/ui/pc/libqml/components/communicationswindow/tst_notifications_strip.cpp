// The communications window's in-call strip over the embedded service:
// its height and visibility as a table over the panel flags and the call's
// state, a hidden window never showing it (the window's show checks again,
// queued), the answer buttons of a waiting second call, the consultation
// call's "Transfer" completing the attended transfer, and the park panel
// (own extension, or a typed one of at most 20 digits). Its documents load
// without a QML warning.
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "demo_credentials.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::CommunicationsWindow;
using QML::NotificationsWidget;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;

class TestNotificationsStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void heightAndVisibility_data();
    void heightAndVisibility();
    void hiddenWindowNeverShowsTheStrip();
    void waitingCallShowsItsAnswerButtons();
    void consultationTransferButtonCompletesTheTransfer();
    void parkPanel_data();
    void parkPanel();

private:
    SessionManagerBase* signIn(const QString& user);
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    CommunicationSession* aliceCalls(const QString& name, CommunicationSession** theirs = nullptr);
    CommunicationsWindow* window(CommunicationSession* session, bool show = true);
    static NotificationsWidget* strip(CommunicationsWindow* w)
    {
        return w->findChild<NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
    }
    QString clickInStrip(CommunicationsWindow* w, const QString& name);

    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    QList<Vyx::Client*> m_Clients;
    QMap<QString, SessionManagerBase*> m_Users;
    QList<QPointer<CommunicationsWindow>> m_Windows;
    std::unique_ptr<TestSupport::LogCapture> m_Log;
};

void TestNotificationsStrip::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    // The theme the windows' documents read ("tavoStyle").
    new QML::Style(this);
}

void TestNotificationsStrip::init()
{
    m_Log = std::make_unique<TestSupport::LogCapture>();
    m_Clock.reset(new Vyx::Service::ManualClock(nullptr));
    m_Service.reset(new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              nullptr, m_Clock.get()));
    for (const QString& name : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("frank")}) {
        m_Users.insert(name, signIn(name + QStringLiteral("@demo.tavo")));
        QVERIFY(m_Users.value(name));
    }
}

void TestNotificationsStrip::cleanup()
{
    // The strip's documents load and run without a QML warning.
    const auto warnings = m_Log->where([](const TestSupport::LogCapture::Record& r) {
        return r.message.contains(QLatin1String("Notifications/")) || r.message.contains(QLatin1String("CallPark/"));
    });
    for (const auto& record : warnings)
        qWarning() << record.message;
    QVERIFY(warnings.isEmpty());
    for (const QPointer<CommunicationsWindow>& w : m_Windows)
        delete w.data();
    m_Windows.clear();
    qDeleteAll(m_Clients);
    m_Clients.clear();
    m_Users.clear();
    m_Service.reset();
    m_Clock.reset();
    m_Log.reset();
}

SessionManagerBase* TestNotificationsStrip::signIn(const QString& user)
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

CommunicationSession* TestNotificationsStrip::aliceCalls(const QString& name, CommunicationSession** theirs)
{
    SessionManagerBase* alice = m_Users.value(QStringLiteral("alice"));
    SessionManagerBase* other = m_Users.value(name);
    alice->commsSessionController()->createCall(QStringLiteral("sip:%1@demo.tavo").arg(name));
    settle();
    if (other->commsSessionController()->getSessions().isEmpty())
        return nullptr;
    CommunicationSession* far = other->commsSessionController()->getSessions().last();
    far->acceptCall();
    settle();
    if (theirs)
        *theirs = far;
    return alice->commsSessionController()->getSessions().last();
}

CommunicationsWindow* TestNotificationsStrip::window(CommunicationSession* session, bool show)
{
    auto* w = new CommunicationsWindow(m_Users.value(QStringLiteral("alice")), session, nullptr, false, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Windows << w;
    w->Activate();
    if (show) {
        w->show();
        (void)QTest::qWaitForWindowExposed(w);
    }
    return w;
}

QString TestNotificationsStrip::clickInStrip(CommunicationsWindow* w, const QString& name)
{
    NotificationsWidget* s = strip(w);
    if (!s)
        return QStringLiteral("no strip");
    return TestSupport::clickItem(s, name);
}

void TestNotificationsStrip::heightAndVisibility_data()
{
    QTest::addColumn<QString>("flag"); // "", "add", "transfer", "park"
    QTest::addColumn<bool>("inCall");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("height");
    QTest::newRow("a call, nothing to show") << "" << true << false << 75;
    QTest::newRow("add panel") << "add" << true << true << 115;
    QTest::newRow("transfer panel") << "transfer" << true << true << 115;
    QTest::newRow("park panel") << "park" << true << true << 110;
    QTest::newRow("park without a call is undone") << "park" << false << false << 75;
    QTest::newRow("add without a call is undone") << "add" << false << false << 75;
}

void TestNotificationsStrip::heightAndVisibility()
{
    QFETCH(QString, flag);
    QFETCH(bool, inCall);
    QFETCH(bool, visible);
    QFETCH(int, height);
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!s->isVisible());
    if (!inCall) {
        session->endCall();
        settle();
    }
    QSignalSpy resize(s, &NotificationsWidget::resizeWindow);
    if (flag == QLatin1String("add"))
        s->addParticipantsTriggered();
    else if (flag == QLatin1String("transfer"))
        s->transferCallTriggered();
    else if (flag == QLatin1String("park"))
        s->callParkTriggered();
    else
        s->checkIfNeedsToBeVisible();
    QCOMPARE(s->isVisible(), visible);
    QCOMPARE(s->height(), height);
    QCOMPARE(resize.isEmpty(), flag.isEmpty());
    if (!inCall)
        QVERIFY(!s->addParticipantsVisible() && !s->callParkVisible() && !s->callTransferVisible());
    // The panel's layer is the one shown.
    if (flag == QLatin1String("park") && visible)
        QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripParkPanel"))->isVisible());
    // Closing the panels hides the strip again.
    s->closeContactList();
    QVERIFY(!s->isVisible());
}

void TestNotificationsStrip::hiddenWindowNeverShowsTheStrip()
{
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session, false);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    s->callParkTriggered();
    QVERIFY(s->callParkVisible());
    // Not even shown within the hidden window (the window lays out what
    // is not hidden).
    QVERIFY(s->isHidden());
    // The window's showing checks again, after it is shown.
    w->show();
    QTRY_VERIFY(w->isVisible());
    QTRY_VERIFY(s->isVisible());
    QCOMPARE(s->height(), 110);
}

void TestNotificationsStrip::waitingCallShowsItsAnswerButtons()
{
    QVERIFY(aliceCalls(QStringLiteral("bob")));
    Vyx::Service::Script script(m_Service.get());
    QString error;
    QVERIFY2(script.run(QStringLiteral("@alice call-waiting sip:carol@demo.tavo"), nullptr, &error), qPrintable(error));
    settle();
    SessionManagerBase* alice = m_Users.value(QStringLiteral("alice"));
    CommunicationSession* waiting = alice->commsSessionController()->getSessions().last();
    QVERIFY(waiting->getCall());
    QCOMPARE(waiting->getCall()->getCallState(), CallBasePtr::WaitingForUs);
    CommunicationsWindow* w = window(waiting);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(s->isVisible());
    QCOMPARE(s->height(), 40);
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripAnswerButtons"))->isVisible());
    // Its answer: the user is asked first, beside the call that goes on.
    QSignalSpy confirm(alice->commsSessionController()->callController(),
                       &Vyx::MediaEngine::CallControllerBase::confirmIncomingCall);
    const QString problem = clickInStrip(w, QStringLiteral("audioButton"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(confirm.size(), 1);
    waiting->getCall()->cbCallConfirmed();
    settle();
    QCOMPARE(waiting->getCall()->getCallState(), CallBasePtr::InACall);
    // Answered: nothing left to show.
    QTRY_VERIFY(!s->isVisible());
}

void TestNotificationsStrip::consultationTransferButtonCompletesTheTransfer()
{
    CommunicationSession* atBob = nullptr;
    CommunicationSession* first = aliceCalls(QStringLiteral("bob"), &atBob);
    QVERIFY(first);
    first->createSecondCall(QStringLiteral("sip:frank@demo.tavo"), true);
    settle();
    SessionManagerBase* frank = m_Users.value(QStringLiteral("frank"));
    CommunicationSession* atFrank = frank->commsSessionController()->getSessions().last();
    CommunicationSession* second
        = m_Users.value(QStringLiteral("alice"))->commsSessionController()->getSessions().last();
    QVERIFY(second != first);
    CommunicationsWindow* w = window(second);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    // Still ringing: no Transfer yet.
    QVERIFY(!s->callTransferButtonVisible());
    atFrank->acceptCall();
    settle();
    QTRY_VERIFY(s->isVisible());
    QVERIFY(s->callTransferButtonVisible());
    QCOMPARE(s->height(), 40);
    const QString problem = clickInStrip(w, QStringLiteral("stripTransferButton"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    QCOMPARE(second->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(atBob->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
    QCOMPARE(atFrank->getCall()->transferredTo(), QStringLiteral("sip:bob@demo.tavo"));
}

void TestNotificationsStrip::parkPanel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("parkedAt"); // empty: the own extension
    QTest::newRow("the own extension") << QString() << QString();
    QTest::newRow("a typed extension") << QStringLiteral("4711") << QStringLiteral("4711");
    QTest::newRow("21 digits typed: 20 taken") << QString(21, QLatin1Char('8')) << QString(20, QLatin1Char('8'));
    QTest::newRow("letters are not taken") << QStringLiteral("1a2b3") << QStringLiteral("123");
}

void TestNotificationsStrip::parkPanel()
{
    QFETCH(QString, typed);
    QFETCH(QString, parkedAt);
    CommunicationSession* atBob = nullptr;
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"), &atBob);
    QVERIFY(session);
    const QString bobCall = atBob->getCall()->objectId();
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    s->callParkTriggered();
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripParkPanel"))->isVisible());
    if (!typed.isEmpty()) {
        const QString problem = clickInStrip(w, QStringLiteral("callParkExtensionField"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTest::keyClicks(s, typed);
        QCOMPARE(TestSupport::findItem(s, QStringLiteral("callParkExtensionField"))->property("text").toString(),
                 parkedAt);
    }
    const QString problem = clickInStrip(w, QStringLiteral("callParkButton"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    const Vyx::Service::WorldObject* parked = m_Service->world().object(bobCall);
    QVERIFY(parked);
    const QString at = parked->data.value(QStringLiteral("parked")).toString();
    QVERIFY(!at.isEmpty());
    if (!parkedAt.isEmpty())
        QCOMPARE(at, parkedAt);
    QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("parked"));
    // The panel cancels itself after parking.
    QTRY_VERIFY(!s->callParkVisible());
}

QTEST_MAIN(TestNotificationsStrip)
#include "tst_notifications_strip.moc"
