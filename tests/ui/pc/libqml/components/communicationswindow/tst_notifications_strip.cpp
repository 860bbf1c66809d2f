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
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QAbstractItemModelTester>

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

// Each test row gets a new demo service on a manual clock, with alice, bob and frank signed in,
// and usually a call from alice that bob has answered. It opens alice's communications window on a
// session and drives the strip through its C++ slots or by clicking named QML items. Test
// functions with a _data twin run once for each row of that table, with init before the row and
// cleanup after it.
class TestNotificationsStrip : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any row, so the resources and QML types are registered before the first
    // window loads its documents; the theme is parented to the test object and lives as long as it
    // does.
    void initTestCase();
    // Runs before every row, so no row sees calls, sessions or windows left over from another.
    void init();
    // Runs after every row: it checks the captured log for QML warnings, then tears everything
    // down in the order windows, clients, users, service, clock, log.
    void cleanup();
    void heightAndVisibility_data();
    void heightAndVisibility();
    void hiddenWindowNeverShowsTheStrip();
    void waitingCallShowsItsAnswerButtons();
    void consultationTransferButtonCompletesTheTransfer();
    void parkPanel_data();
    void parkPanel();
    void shareInvitationAsksToJoin_data();
    void shareInvitationAsksToJoin();
    void shareThatCannotBeJoinedOffersOnlyOk_data();
    void shareThatCannotBeJoinedOffersOnlyOk();
    void chatMessageShareTagNamingNoShareOffersOnlyOk_data();
    void chatMessageShareTagNamingNoShareOffersOnlyOk();
    void contactSelectionSearch_data();
    void contactSelectionSearch();
    void contactSelectionPicksANumber();
    void panelsOpenFromTheirFlags_data();
    void panelsOpenFromTheirFlags();

private:
    // Gives the signed-in session manager, or null when the sign-in cannot start or does not end
    // signed in.
    SessionManagerBase* signIn(const QString& user);
    // Runs the service's scheduler until nothing is left queued, so a call, an answer or a script
    // line has taken effect before the next check.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    // Gives alice's newest session once the named user has accepted her call, or null when that
    // user got no session; the callee's own session is written to theirs when theirs is not null.
    CommunicationSession* aliceCalls(const QString& name, CommunicationSession** theirs = nullptr);
    // Opens alice's window on the given session; with show false the window is created and
    // activated but never shown.
    CommunicationsWindow* window(CommunicationSession* session, bool show = true);
    // Looked up by object name among the window's children, so the result is null when no child
    // carries that name.
    static NotificationsWidget* strip(CommunicationsWindow* w)
    {
        return w->findChild<NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
    }
    // Gives an empty string when the click went through, and otherwise a text naming the problem,
    // which callers hand to QVERIFY2.
    QString clickInStrip(CommunicationsWindow* w, const QString& name);

    // Handed to the service as a plain pointer, so cleanup resets it only after the service.
    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    // Created with no parent; cleanup deletes them with qDeleteAll.
    QList<Vyx::Client*> m_Clients;
    // Keyed by the short user name; a value is null when that user's sign-in failed.
    QMap<QString, SessionManagerBase*> m_Users;
    // Held as QPointer so a window that is already gone reads as null, and deleting null does
    // nothing.
    QList<QPointer<CommunicationsWindow>> m_Windows;
    // Made first in init, so it records what the service, the clients and the windows log after
    // it.
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    // Parented to the test object in initTestCase, so Qt deletes it with the test.
    QML::Style* m_Theme = nullptr;
};

void TestNotificationsStrip::initTestCase()
{
    // Both registrations must come before any CommunicationsWindow loads its QML.
    ApplicationInfo::initResources();
    registerQmlTypes();
    // The theme the windows' documents read ("tavoStyle").
    m_Theme = new QML::Style(this);
}

void TestNotificationsStrip::init()
{
    // Created before the service, so messages logged while the service starts are captured as
    // well.
    m_Log = std::make_unique<TestSupport::LogCapture>();
    // The clock comes before the service, which takes a pointer to it.
    m_Clock.reset(new Vyx::Service::ManualClock(nullptr));
    // Built from the built-in demo data with immediate timing; time moves only through the manual
    // clock.
    m_Service.reset(new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              nullptr, m_Clock.get()));
    // Only these three sign in; carol, who rings in the call-waiting test, comes from a script
    // line and has no client here.
    for (const QString& name : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("frank")}) {
        m_Users.insert(name, signIn(name + QStringLiteral("@demo.tavo")));
        // A failed sign-in stops the row here, before any test code runs.
        QVERIFY(m_Users.value(name));
    }
}

void TestNotificationsStrip::cleanup()
{
    // The strip's documents load and run without a QML warning.
    // (The theme's pictures are not loaded here: a presence picture that
    // cannot be opened is not the documents' fault.)
    const auto warnings = m_Log->where([](const TestSupport::LogCapture::Record& r) {
        // Unopenable presence pictures are filtered out before the path checks, since the theme's
        // images are not loaded in this test.
        if (r.message.contains(QLatin1String("Cannot open: qrc:/presence/")))
            return false;
        // A message counts when it names one of the strip's QML directories; for example, a
        // warning from a file under CallPark/ fails the row, while one from another directory does
        // not.
        return r.message.contains(QLatin1String("Notifications/")) || r.message.contains(QLatin1String("CallPark/"))
               || r.message.contains(QLatin1String("ContactSelection/"))
               || r.message.contains(QLatin1String("CallTransfer/"))
               || r.message.contains(QLatin1String("AddParticipant/"));
    });
    // Printed one by one, so a failure shows which warnings were found.
    for (const auto& record : warnings)
        qWarning() << record.message;
    // Checked while the windows and the service still exist, before teardown.
    QVERIFY(warnings.isEmpty());
    // Windows are deleted first, while the sessions and clients they show are still alive.
    for (const QPointer<CommunicationsWindow>& w : m_Windows)
        delete w.data();
    m_Windows.clear();
    qDeleteAll(m_Clients);
    m_Clients.clear();
    m_Users.clear();
    // The service goes before the clock it points to.
    m_Service.reset();
    m_Clock.reset();
    // The log goes last, so messages from the teardown above still go into it.
    m_Log.reset();
}

SessionManagerBase* TestNotificationsStrip::signIn(const QString& user)
{
    // Each client is bound to this row's service and has no parent.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
    // Kept before the sign-in is tried, so cleanup deletes a client whose sign-in fails too.
    m_Clients.append(client);
    // A false return means the sign-in could not start at all.
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // The sign-in only finishes once the scheduler has run its queued steps.
    settle();
    SessionManagerBase* session = client->currentSession();
    // Null unless a current session exists and reports itself signed in.
    return session && session->isSignedIn() ? session : nullptr;
}

CommunicationSession* TestNotificationsStrip::aliceCalls(const QString& name, CommunicationSession** theirs)
{
    SessionManagerBase* alice = m_Users.value(QStringLiteral("alice"));
    SessionManagerBase* other = m_Users.value(name);
    // Alice dials the user's SIP address on the demo domain.
    alice->commsSessionController()->createCall(QStringLiteral("sip:%1@demo.tavo").arg(name));
    // Settling delivers the call, so the callee's session exists before it is looked for.
    settle();
    // Without an incoming session there is nothing to accept, and callers fail on the null.
    if (other->commsSessionController()->getSessions().isEmpty())
        return nullptr;
    // The callee's newest session is taken as the one for this call.
    CommunicationSession* far = other->commsSessionController()->getSessions().last();
    // Accepting and settling put both ends in the call before the window opens.
    far->acceptCall();
    settle();
    if (theirs)
        *theirs = far;
    // Alice's newest session is the call just made.
    return alice->commsSessionController()->getSessions().last();
}

CommunicationsWindow* TestNotificationsStrip::window(CommunicationSession* session, bool show)
{
    auto* w = new CommunicationsWindow(m_Users.value(QStringLiteral("alice")), session, nullptr, false,
                                       Utils::WindowContext(nullptr, m_Theme));
    // Closing must not delete the window; cleanup deletes it through the QPointer kept in
    // m_Windows.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Windows << w;
    // Called whether or not the window is then shown.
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
    // Reports the missing strip as a problem text instead of dereferencing null.
    if (!s)
        return QStringLiteral("no strip");
    // clickItem gives back the same kind of problem text, empty on success.
    return TestSupport::clickItem(s, name);
}

void TestNotificationsStrip::heightAndVisibility_data()
{
    QTest::addColumn<QString>("flag"); // "", "add", "transfer", "park"
    QTest::addColumn<bool>("inCall");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("height");
    // A hidden strip keeps height 75; the add and transfer panels make it 115 high and the park
    // panel 110.
    QTest::newRow("a call, nothing to show") << "" << true << false << 75;
    QTest::newRow("add panel") << "add" << true << true << 115;
    QTest::newRow("transfer panel") << "transfer" << true << true << 115;
    QTest::newRow("park panel") << "park" << true << true << 110;
    // With the call ended first, a triggered panel is undone: its flag is cleared, the strip stays
    // hidden and keeps height 75.
    QTest::newRow("park without a call is undone") << "park" << false << false << 75;
    QTest::newRow("add without a call is undone") << "add" << false << false << 75;
}

void TestNotificationsStrip::heightAndVisibility()
{
    QFETCH(QString, flag);
    QFETCH(bool, inCall);
    QFETCH(bool, visible);
    QFETCH(int, height);
    // Every row starts in a call; rows with inCall false end it below.
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    // In a plain answered call with no flag set, the strip has nothing to show.
    QVERIFY(!s->isVisible());
    if (!inCall) {
        // The call ends and settles before the trigger, so the trigger sees it already ended.
        session->endCall();
        settle();
    }
    // The spy starts after the setup, so only signals from the trigger below are counted.
    QSignalSpy resize(s, &NotificationsWidget::resizeWindow);
    // The empty flag calls checkIfNeedsToBeVisible instead of a trigger, as the row without a
    // panel.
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
    // resizeWindow is emitted exactly when a flag was triggered, even when it is undone: the "park
    // without a call" row expects a signal, the empty-flag row none.
    QCOMPARE(resize.isEmpty(), flag.isEmpty());
    // After the call has ended, all three panel flags are off whatever was triggered.
    if (!inCall)
        QVERIFY(!s->addParticipantsVisible() && !s->callParkVisible() && !s->callTransferVisible());
    // The panel's layer is the one shown.
    if (flag == QLatin1String("park") && visible)
        QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripParkPanel"))->isVisible());
    // Closing the panels hides the strip again.
    s->closeContactList();
    // closeContactList hides the strip in every row, including rows where it was already hidden.
    QVERIFY(!s->isVisible());
}

void TestNotificationsStrip::hiddenWindowNeverShowsTheStrip()
{
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    // The window is created and activated but not shown.
    CommunicationsWindow* w = window(session, false);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    s->callParkTriggered();
    // The panel flag is set even though the window is hidden.
    QVERIFY(s->callParkVisible());
    // Not even shown within the hidden window (the window lays out what
    // is not hidden).
    QVERIFY(s->isHidden());
    // The window's showing checks again, after it is shown.
    w->show();
    // QTRY waits because the window's own check runs after it is shown.
    QTRY_VERIFY(w->isVisible());
    QTRY_VERIFY(s->isVisible());
    // 110 is the park panel's height, the same as in the visibility table.
    QCOMPARE(s->height(), 110);
}

void TestNotificationsStrip::waitingCallShowsItsAnswerButtons()
{
    QVERIFY(aliceCalls(QStringLiteral("bob")));
    // The script drives the service with text lines; run returns false and fills error when a line
    // fails.
    Vyx::Service::Script script(m_Service.get());
    QString error;
    // Bob's call goes on while carol's call waits for alice.
    QVERIFY2(script.run(QStringLiteral("@alice call-waiting sip:carol@demo.tavo"), nullptr, &error), qPrintable(error));
    settle();
    SessionManagerBase* alice = m_Users.value(QStringLiteral("alice"));
    // Alice's newest session is the waiting call.
    CommunicationSession* waiting = alice->commsSessionController()->getSessions().last();
    QVERIFY(waiting->getCall());
    // The call must be waiting for alice before the window opens on it.
    QCOMPARE(waiting->getCall()->getCallState(), CallBasePtr::WaitingForUs);
    CommunicationsWindow* w = window(waiting);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(s->isVisible());
    // Answer buttons make the strip 40 high, the same height as the transfer button below.
    QCOMPARE(s->height(), 40);
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripAnswerButtons"))->isVisible());
    // Its answer: the user is asked first, beside the call that goes on.
    QSignalSpy confirm(alice->commsSessionController()->callController(),
                       &Vyx::MediaEngine::CallControllerBase::confirmIncomingCall);
    // audioButton is the button inside the strip's answer buttons.
    const QString problem = clickInStrip(w, QStringLiteral("audioButton"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Clicking does not answer at once: it asks for confirmation exactly once.
    QTRY_COMPARE(confirm.size(), 1);
    // The test confirms as the user would; settling then lets the answer take effect.
    waiting->getCall()->cbCallConfirmed();
    settle();
    QCOMPARE(waiting->getCall()->getCallState(), CallBasePtr::InACall);
    // Answered: nothing left to show.
    QTRY_VERIFY(!s->isVisible());
}

void TestNotificationsStrip::consultationTransferButtonCompletesTheTransfer()
{
    CommunicationSession* atBob = nullptr;
    // atBob receives bob's end of the first call, used for the transfer check at the end.
    CommunicationSession* first = aliceCalls(QStringLiteral("bob"), &atBob);
    QVERIFY(first);
    // The second call is made from within the first session, to frank.
    first->createSecondCall(QStringLiteral("sip:frank@demo.tavo"), true);
    settle();
    SessionManagerBase* frank = m_Users.value(QStringLiteral("frank"));
    // Frank's newest session is the incoming second call, still ringing.
    CommunicationSession* atFrank = frank->commsSessionController()->getSessions().last();
    CommunicationSession* second
        = m_Users.value(QStringLiteral("alice"))->commsSessionController()->getSessions().last();
    // The consultation call must have its own session, not reuse the first.
    QVERIFY(second != first);
    CommunicationsWindow* w = window(second);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    // Still ringing: no Transfer yet.
    QVERIFY(!s->callTransferButtonVisible());
    atFrank->acceptCall();
    settle();
    QTRY_VERIFY(s->isVisible());
    // The transfer button appears only once frank has answered.
    QVERIFY(s->callTransferButtonVisible());
    QCOMPARE(s->height(), 40);
    const QString problem = clickInStrip(w, QStringLiteral("stripTransferButton"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    // Alice's consultation call ends as transferred, and bob's and frank's ends each name the
    // other as the party they were transferred to.
    QCOMPARE(second->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(atBob->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
    QCOMPARE(atFrank->getCall()->transferredTo(), QStringLiteral("sip:bob@demo.tavo"));
}

void TestNotificationsStrip::parkPanel_data()
{
    QTest::addColumn<QString>("typed");
    // Checked only when set; for the own extension the test only checks that some place is
    // recorded.
    QTest::addColumn<QString>("parkedAt"); // empty: the own extension
    QTest::newRow("the own extension") << QString() << QString();
    QTest::newRow("a typed extension") << QStringLiteral("4711") << QStringLiteral("4711");
    // 21 eights are typed and the field holds 20, its limit.
    QTest::newRow("21 digits typed: 20 taken") << QString(21, QLatin1Char('8')) << QString(20, QLatin1Char('8'));
    // Letters are dropped and digits keep their order: "1a2b3" leaves "123".
    QTest::newRow("letters are not taken") << QStringLiteral("1a2b3") << QStringLiteral("123");
}

void TestNotificationsStrip::parkPanel()
{
    QFETCH(QString, typed);
    QFETCH(QString, parkedAt);
    CommunicationSession* atBob = nullptr;
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"), &atBob);
    QVERIFY(session);
    // Bob's call is looked up later by this id, because alice's side ends when it parks.
    const QString bobCall = atBob->getCall()->objectId();
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    s->callParkTriggered();
    // The park panel must be shown before its field and button can be clicked.
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripParkPanel"))->isVisible());
    if (!typed.isEmpty()) {
        // The click focuses the field, so the key clicks sent to the strip land in it.
        const QString problem = clickInStrip(w, QStringLiteral("callParkExtensionField"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTest::keyClicks(s, typed);
        // The field's text is checked before parking, so the digit filter and the length limit are
        // checked apart from the park itself.
        QCOMPARE(TestSupport::findItem(s, QStringLiteral("callParkExtensionField"))->property("text").toString(),
                 parkedAt);
    }
    const QString problem = clickInStrip(w, QStringLiteral("callParkButton"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    // The park place is read from the world data of bob's call, under "parked".
    const Vyx::Service::WorldObject* parked = m_Service->world().object(bobCall);
    QVERIFY(parked);
    const QString at = parked->data.value(QStringLiteral("parked")).toString();
    // A place is recorded in every row, the own-extension row included.
    QVERIFY(!at.isEmpty());
    if (!parkedAt.isEmpty())
        QCOMPARE(at, parkedAt);
    // Alice's side of the call ends with reason "parked".
    QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("parked"));
    // The panel cancels itself after parking.
    QTRY_VERIFY(!s->callParkVisible());
}

// A contact invites alice to view its share while she is in a call with
// it: the strip asks (75 pixels high, the inviter's name as plain text);
// "Yes" makes her a viewer, "No" takes her out of the share; either way the
// question goes.
void TestNotificationsStrip::shareInvitationAsksToJoin_data()
{
    // The expected state is kept as an int because getState returns an int.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("state");
    QTest::newRow("Yes joins") << "shareNoticeYes" << int(Vyx::Webcollab::WebcollabBase::ViewingShare);
    QTest::newRow("No declines") << "shareNoticeNo" << int(Vyx::Webcollab::WebcollabBase::None);
}

void TestNotificationsStrip::shareInvitationAsksToJoin()
{
    QFETCH(QString, button);
    QFETCH(int, state);
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!s->isVisible());
    Vyx::Service::Script script(m_Service.get());
    QString error;
    // The script line has bob invite alice to view his share.
    QVERIFY2(script.run(QStringLiteral("@alice share-invite bob"), nullptr, &error), qPrintable(error));
    settle();
    auto* share = qobject_cast<Vyx::Webcollab::WebcollabBase*>(session->getWebCollab());
    QVERIFY(share);
    // The share waits for alice's answer before the strip asks.
    QCOMPARE(share->getState(), int(Vyx::Webcollab::WebcollabBase::ConfirmingJoin));
    QTRY_VERIFY(s->isVisible());
    QCOMPARE(s->height(), 75);
    QQuickItem* notice = TestSupport::findItem(s, QStringLiteral("stripShareNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QQuickItem* text = TestSupport::findItem(s, QStringLiteral("webcollabNotificationText"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("Would you like to view Bob Baker's desktop share?"));
    // Plain text format keeps the inviter's name from being read as markup.
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    // Only one layer at a time: no panel, no answer buttons.
    QVERIFY(!TestSupport::findItem(s, QStringLiteral("stripAnswerButtons"))->isVisible());
    const QString problem = clickInStrip(w, button);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    // QTRY because the state change can come after the click's queued events.
    QTRY_COMPARE(share->getState(), state);
    QTRY_VERIFY(!s->isVisible());
}

// A share invitation naming no share, or a chat message whose share tag
// matches no share: the notice says the share cannot be joined and offers
// only "OK", which dismisses it. Outside text never shows in the notice and
// a refused or misdirected line leaves the strip hidden.
void TestNotificationsStrip::shareThatCannotBeJoinedOffersOnlyOk_data()
{
    // Rows with shown false must leave the strip hidden and leave no orphan or mismatch mark on
    // the session.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("shown");
    QTest::newRow("orphan invitation") << "@alice share-orphan bob" << true;
    QTest::newRow("invite tag naming no share") << "@alice share-tag bob \"[share-invite] room=42\"" << true;
    QTest::newRow("stop tag inside markup")
        << "@alice share-tag bob \"<b>[share-stop]</b><img src=x onerror=alert(1)>\"" << true;
    QTest::newRow("tag after 4000 characters of markup")
        << "@alice share-tag bob \"" + QString(4000 / 4, QLatin1Char('x')).replace(QLatin1Char('x'), "<br>")
               + "[share-start]\""
        << true;
    QTest::newRow("message without a share tag") << "@alice share-tag bob \"<b>hello</b>\"" << false;
    // 10000 opening angle brackets follow the invite tag; the row expects nothing to show.
    QTest::newRow("message of 10000 characters")
        << "@alice share-tag bob \"[share-invite]" + QString(10000, QLatin1Char('<')) + "\"" << false;
    // The invitation comes from a name that is not the contact alice is in the call with.
    QTest::newRow("orphan from another contact, with markup") << "@alice share-orphan \"<b>Eve</b>\"" << false;
    QTest::newRow("orphan from 10000 characters") << "@alice share-orphan " + QString(10000, QLatin1Char('b')) << false;
}

void TestNotificationsStrip::shareThatCannotBeJoinedOffersOnlyOk()
{
    QFETCH(QString, line);
    QFETCH(bool, shown);
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!s->isVisible());
    Vyx::Service::Script script(m_Service.get());
    QString error;
    // The result is not checked here, since lines in the hidden rows may be refused; only the
    // shown rows require an empty error.
    script.run(line, nullptr, &error);
    settle();
    if (!shown) {
        // Nothing reached this session's strip.
        QCoreApplication::processEvents();
        QVERIFY(!s->isVisible());
        // Neither an orphan invitation nor a tag mismatch is left marked on the session.
        QVERIFY(session->property("orphanShareInvitation").isNull());
        QVERIFY(!session->getWebCollab() || !session->getWebCollab()->property("mismatchTags").toBool());
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_VERIFY(s->isVisible());
    // This notice makes the strip 90 high, taller than the 75 of a joinable invitation.
    QCOMPARE(s->height(), 90);
    QQuickItem* notice = TestSupport::findItem(s, QStringLiteral("stripShareNotice"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QQuickItem* text = TestSupport::findItem(s, QStringLiteral("webcollabNotificationText"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(),
             QStringLiteral("Bob Baker has invited you to a desktop share. Unfortunately we can't find a share "
                            "component in your client or your versions are incompatible. Please contact your "
                            "service provider for more information."));
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(!TestSupport::findItem(s, QStringLiteral("shareNoticeYes"))->isVisible());
    QVERIFY(!TestSupport::findItem(s, QStringLiteral("shareNoticeNo"))->isVisible());
    // Of the three notice buttons, only OK is shown.
    QVERIFY(TestSupport::findItem(s, QStringLiteral("shareNoticeOk"))->isVisible());
    QVERIFY(!TestSupport::findItem(s, QStringLiteral("stripAnswerButtons"))->isVisible());
    const QString problem = clickInStrip(w, QStringLiteral("shareNoticeOk"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    QTRY_VERIFY(!s->isVisible());
    QVERIFY(session->property("orphanShareInvitation").isNull());
    // Both marks are cleared after OK, as in the hidden rows.
    QVERIFY(!session->getWebCollab() || !session->getWebCollab()->property("mismatchTags").toBool());
    // The call goes on untouched.
    QCOMPARE(int(session->getCall()->getCallState()), int(CallBasePtr::InACall));
}

// Bob's program sends alice a chat message during their call: a share tag
// in it that names no share of hers brings the notice with only "OK",
// which clears it; the message's text never shows in the strip.
void TestNotificationsStrip::chatMessageShareTagNamingNoShareOffersOnlyOk_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shown");
    // The shown rows carry a well-formed tag anywhere in the text; the hidden rows carry none.
    QTest::newRow("invite tag") << "[share-invite] room=42" << true;
    QTest::newRow("tag in markup") << "<b>[share-stop]</b><img src=x onerror=alert(1)>" << true;
    QTest::newRow("several tags") << "[share-start][share-stop][share-invite]" << true;
    QTest::newRow("tag after 10,000 characters") << QString(10000, QLatin1Char('x')) + "[share-start]" << true;
    QTest::newRow("no tag") << "<b>hello</b>" << false;
    // Two names inside one bracket do not form a tag, so nothing shows.
    QTest::newRow("broken tag") << "[share-invite share-start]" << false;
}

void TestNotificationsStrip::chatMessageShareTagNamingNoShareOffersOnlyOk()
{
    QFETCH(QString, message);
    QFETCH(bool, shown);
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!s->isVisible());
    // Bob starts a chat to alice with the message, and the chat joins her session of the call.
    m_Users.value(QStringLiteral("bob"))
        ->commsSessionController()
        ->createChat(QStringLiteral("sip:alice@demo.tavo"), message);
    settle();
    // The message reached the call's session.
    QVERIFY(session->getChat());
    // The chat media bit in the session's state shows the chat joined the call's session.
    QVERIFY(session->getState() & CommunicationSession::ChatMedia);
    if (!shown) {
        QCoreApplication::processEvents();
        QVERIFY(!s->isVisible());
        QVERIFY(!session->getWebCollab() || !session->getWebCollab()->property("mismatchTags").toBool());
        return;
    }
    QTRY_VERIFY(s->isVisible());
    // The same 90-pixel notice as for share lines that cannot be joined.
    QCOMPARE(s->height(), 90);
    QQuickItem* text = TestSupport::findItem(s, QStringLiteral("webcollabNotificationText"));
    QVERIFY(text);
    QTRY_VERIFY(text->isVisible());
    QCOMPARE(text->property("text").toString(),
             QStringLiteral("Bob Baker has invited you to a desktop share. Unfortunately we can't find a share "
                            "component in your client or your versions are incompatible. Please contact your "
                            "service provider for more information."));
    QVERIFY(!TestSupport::findItem(s, QStringLiteral("shareNoticeYes"))->isVisible());
    QVERIFY(!TestSupport::findItem(s, QStringLiteral("shareNoticeNo"))->isVisible());
    const QString problem = clickInStrip(w, QStringLiteral("shareNoticeOk"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    settle();
    QTRY_VERIFY(!s->isVisible());
    // OK clears the mismatch mark.
    QVERIFY(!session->getWebCollab()->property("mismatchTags").toBool());
    // The call is still in progress after the notice is dismissed.
    QCOMPARE(int(session->getCall()->getCallState()), int(CallBasePtr::InACall));
}

// What the user types into the transfer panel's search: the contacts whose
// name holds it (each once), or nothing found and the text taken as the
// number to call; outside text of any kind stays plain text, is cut at the
// field's 256 characters and never breaks the list.
void TestNotificationsStrip::contactSelectionSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // The field's text after typing, after control characters are dropped and the text is cut to
    // 256 characters.
    QTest::addColumn<QString>("kept"); // the field's text afterwards
    QTest::newRow("part of a name") << "Fisch" << QStringList{QStringLiteral("Frank Fischer")}
                                    << QStringLiteral("Fisch");
    QTest::newRow("any letter case") << "bAKER" << QStringList{QStringLiteral("Bob Baker")} << QStringLiteral("bAKER");
    // A number matches no contact, so nothing is listed and the text stays as typed.
    QTest::newRow("a typed number") << "+1 555 0206" << QStringList() << QStringLiteral("+1 555 0206");
    QTest::newRow("markup") << "<b>Bob</b><img src=x>" << QStringList() << QStringLiteral("<b>Bob</b><img src=x>");
    // 10,000 nines are typed and the field keeps the first 256.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('9')) << QStringList()
                                       << QString(256, QLatin1Char('9'));
    // The field takes no control characters: what is left finds bob.
    QTest::newRow("control characters") << QStringLiteral("Bo") + QChar(1) + QChar(7) + QStringLiteral("b")
                                        << QStringList{QStringLiteral("Bob Baker")} << QStringLiteral("Bob");
}

void TestNotificationsStrip::contactSelectionSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QFETCH(QString, kept);
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    // The contact model is the one the search filters; its rows are read below.
    QAbstractItemModel* model = w->contactModel();
    QVERIFY(model);
    // The tester checks the model's consistency while rows change and reports any breach as a
    // QtTest failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The transfer panel makes the strip 115 high, as in the visibility table.
    s->transferCallTriggered();
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripTransferPanel"))->isVisible());
    QCOMPARE(s->height(), 115);
    const QString problem = clickInStrip(w, QStringLiteral("stripTransferPanelSearch"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Typed key by key; a control character comes as a key without a name
    // that carries the character, as a keyboard driver sends it.
    for (const QChar c : typed) {
        // Code points below 0x20 are control characters; all other typed characters in the table
        // are plain ASCII, so toLatin1 keeps them.
        if (c.unicode() < 0x20)
            QTest::sendKeyEvent(QTest::Click, s, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClick(s, c.toLatin1());
    }
    QQuickItem* field = TestSupport::findItem(s, QStringLiteral("stripTransferPanelSearch"));
    QCOMPARE(field->property("text").toString(), kept);
    QStringList names;
    // Column 0's display text of each row, in model order, so the comparison checks both order and
    // duplicates.
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data(Qt::DisplayRole).toString();
    QCOMPARE(names, found);
    QQuickItem* matches = TestSupport::findItem(s, QStringLiteral("stripTransferPanelMatches"));
    QVERIFY(matches);
    // The match list is shown exactly when some contact was found.
    QTRY_COMPARE(matches->isVisible(), !found.isEmpty());
    if (!found.isEmpty())
        QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripTransferPanelRow0")));
    // Escape closes the list; the strip stays.
    QTest::keyClick(s, Qt::Key_Escape);
    QTRY_VERIFY(!matches->isVisible());
    QVERIFY(s->isVisible());
    // Cancel closes the panel, and the strip with it.
    QQuickItem* panel = TestSupport::findItem(s, QStringLiteral("stripTransferPanel"));
    // invokeMethod returns false when the panel has no cancel method, which fails the test.
    QVERIFY(QMetaObject::invokeMethod(panel, "cancel"));
    QTRY_VERIFY(!s->callTransferVisible());
    QTRY_VERIFY(!s->isVisible());
}

// Picking a contact fills the number selector with its numbers, labelled,
// in the order Work, Extension, Mobile, Personal; the chosen one is called
// without its label.
void TestNotificationsStrip::contactSelectionPicksANumber()
{
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    s->addParticipantsTriggered();
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripAddPanel"))->isVisible());
    // typeInto gives back a problem text, empty on success.
    QString problem = TestSupport::typeInto(s, QStringLiteral("stripAddPanelSearch"), QStringLiteral("frank"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The first match must exist before Down can select it.
    QTRY_VERIFY(TestSupport::findItem(s, QStringLiteral("stripAddPanelRow0")));
    // Down selects the first match, Return picks it.
    QTest::keyClick(s, Qt::Key_Down);
    QTest::keyClick(s, Qt::Key_Return);
    QQuickItem* selector = TestSupport::findItem(s, QStringLiteral("stripAddPanelNumbers"));
    QVERIFY(selector);
    QTRY_COMPARE(selector->property("numbers").toStringList(),
                 (QStringList{QStringLiteral("Work: +1 555 0106"), QStringLiteral("Mobile: +1 555 0206")}));
    // The first entry is selected by default.
    QCOMPARE(selector->property("currentText").toString(), QStringLiteral("Work: +1 555 0106"));
    QCOMPARE(TestSupport::findItem(s, QStringLiteral("stripAddPanelSearch"))->property("text").toString(),
             QStringLiteral("Frank Fischer"));
    problem = clickInStrip(w, QStringLiteral("stripAddPanelNumbers"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The choices count from zero, so Choice1 is the second entry, the mobile number.
    problem = clickInStrip(w, QStringLiteral("stripAddPanelNumbersChoice1"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(selector->property("currentText").toString(), QStringLiteral("Mobile: +1 555 0206"));
    QQuickItem* panel = TestSupport::findItem(s, QStringLiteral("stripAddPanel"));
    QVariant number;
    // chosenNumber gives the selected number without its label.
    QVERIFY(QMetaObject::invokeMethod(panel, "chosenNumber", Q_RETURN_ARG(QVariant, number)));
    QCOMPARE(number.toString(), QStringLiteral("+1 555 0206"));
    // A picked contact has a positive id.
    QVERIFY(panel->property("contactId").toInt() > 0);
    // "Add" asks the window for the party, and the panel closes.
    QSignalSpy add(w, &CommunicationsWindow::addParticipant);
    problem = clickInStrip(w, QStringLiteral("stripAddPanelButtonOne"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(add.size(), 1);
    // Argument 1 of the signal is the number, argument 2 the contact id.
    QCOMPARE(add.first().at(1).toString(), QStringLiteral("+1 555 0206"));
    QVERIFY(add.first().at(2).toInt() > 0);
    // The add panel's flag clears once the party is requested.
    QTRY_VERIFY(!s->addParticipantsVisible());
}

// Each panel flag shows its own layer, and only it (the add panel needs a
// session that may invite).
void TestNotificationsStrip::panelsOpenFromTheirFlags_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("layer");
    QTest::newRow("transfer") << "transfer"
                              << "stripTransferPanel";
    QTest::newRow("add") << "add"
                         << "stripAddPanel";
    QTest::newRow("park") << "park"
                          << "stripParkPanel";
}

void TestNotificationsStrip::panelsOpenFromTheirFlags()
{
    QFETCH(QString, flag);
    QFETCH(QString, layer);
    CommunicationSession* session = aliceCalls(QStringLiteral("bob"));
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    NotificationsWidget* s = strip(w);
    QVERIFY(s);
    QTRY_VERIFY(w->isVisible());
    // The flags are set directly through their setters, not through the trigger slots used
    // elsewhere.
    if (flag == QLatin1String("transfer"))
        s->setCallTransferVisible(true);
    else if (flag == QLatin1String("add"))
        s->setAddParticipantsVisible(true);
    else
        s->setCallParkVisible(true);
    QTRY_VERIFY(s->isVisible());
    // Of these six items, only the one named in the row may be visible; the share notice, answer
    // buttons and transfer button stay hidden in every row.
    for (const QString& name : {QStringLiteral("stripTransferPanel"), QStringLiteral("stripAddPanel"),
                                QStringLiteral("stripParkPanel"), QStringLiteral("stripShareNotice"),
                                QStringLiteral("stripAnswerButtons"), QStringLiteral("stripTransferButton")}) {
        QQuickItem* item = TestSupport::findItem(s, name);
        QVERIFY2(item, qPrintable(name));
        // QTRY because each item's visibility can change after the flag, through queued events.
        QTRY_COMPARE(item->isVisible(), name == layer);
    }
}

// QTEST_MAIN creates the application object and runs every private slot as a test; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNotificationsStrip)
#include "tst_notifications_strip.moc"
