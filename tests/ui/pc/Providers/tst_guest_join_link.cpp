// Copy and Reset Guest Join Link: the link asked for reaches the clipboard
// when it comes in time and is fit to copy; Copy waits for it at most 3 s;
// the actions follow the guest handler of the session and end with it.
#include "Providers/guest_join_link.h"

#include "../libqml/components/mainwindow/driven_view_timer.h"
#include "log_capture.h"

#include "demo_session.h"

#include <Vyx/Service/Script.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using Providers::GuestJoinLink;
using Vyx::Services::Xmpp::XmppGuestHandler;

namespace {

const QString kLink = QStringLiteral("https://guest.example/j/1");
const QString kBefore = QStringLiteral("on the clipboard before");

// Alice's session (its guest links answered by the service only after a
// second of its clock, which the tests never move), the two actions, the
// driven timer and the link.
struct Fixture
{
    // Members are initialized in declaration order, so owner exists before the objects it parents,
    // copy, reset and timer exist before GuestJoinLink takes them, and guests reads demo, which is
    // declared above it.
    QObject owner;
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice"));
    QAction* copy = new QAction(&owner);
    QAction* reset = new QAction(&owner);
    DrivenViewTimer* timer = new DrivenViewTimer(&owner);
    GuestJoinLink* link = new GuestJoinLink(copy, reset, timer, &owner);
    // Null when sign-in gave no session; every test then stops at its QVERIFY(f.guests) before
    // using the actions.
    XmppGuestHandler* guests = demo.session ? demo.session->guestHandler() : nullptr;

    Fixture()
    {
        // Without a handler nothing is wired and the clipboard keeps whatever it held, which the
        // tests never rely on.
        if (!guests)
            return;
        Vyx::Service::Script(demo.service).run(QStringLiteral("guest-link-delay 1000"), nullptr, nullptr);
        // Switched on before the handler is attached, so the actions start enabled; a handler
        // attached while off leaves them disabled, as actionsFollowTheHandler shows.
        guests->setFeatureEnabled(true);
        link->setGuestHandler(guests);
        // Without a room controller Copy and Reset only log "no session" and ask nothing, as
        // withoutARoomNothingIsAsked checks.
        link->setMyRoomController(demo.session->myroomController());
        // A known text on the clipboard lets each test tell a copy from no copy by comparing with
        // kBefore.
        QGuiApplication::clipboard()->setText(kBefore);
    }
};

QString clipboard()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

class TestGuestJoinLink : public QObject
{
    Q_OBJECT

private slots:
    void problem_data();
    void problem();
    void copiedWhenItComesInTime_data();
    void copiedWhenItComesInTime();
    void hostileLinkIsNotCopied_data();
    void hostileLinkIsNotCopied();
    void resetAsksForANewLinkAndCopiesNothing();
    void actionsFollowTheHandler();
    void anotherHandlerReplacesTheFirst();
    void sessionEnd();
    void withoutARoomNothingIsAsked();
};

// An empty problem text means the link may be copied; any other text is the reason, compared word
// for word.
void TestGuestJoinLink::problem_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("problem");
    QTest::newRow("https") << kLink << QString();
    QTest::newRow("http") << QStringLiteral("http://guest.example/j?x=1") << QString();
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://guest.example/") << QString();
    QTest::newRow("at the limit") << QStringLiteral("https://g.example/") + QString(2048 - 18, QLatin1Char('a'))
                                  << QString();
    QTest::newRow("one over the limit") << QStringLiteral("https://g.example/") + QString(2048 - 17, QLatin1Char('a'))
                                        << QStringLiteral("the link is longer than 2048 characters");
    // A null QString counts as no link rather than as a malformed address.
    QTest::newRow("empty") << QString() << QStringLiteral("the service gave no link");
    QTest::newRow("blank inside") << QStringLiteral("https://guest.example/a b")
                                  << QStringLiteral("the link holds blanks or control characters");
    QTest::newRow("line feed") << QStringLiteral("https://guest.example/\nrm -rf")
                               << QStringLiteral("the link holds blanks or control characters");
    QTest::newRow("escape") << QStringLiteral("https://guest.example/\x1b[2J")
                            << QStringLiteral("the link holds blanks or control characters");
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)")
                            << QStringLiteral("the link is no http or https address");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd")
                          << QStringLiteral("the link is no http or https address");
    QTest::newRow("no host") << QStringLiteral("https:///path")
                             << QStringLiteral("the link is no http or https address");
    QTest::newRow("markup") << QStringLiteral("<script>") << QStringLiteral("the link is no http or https address");
}

void TestGuestJoinLink::problem()
{
    QFETCH(QString, link);
    QFETCH(QString, problem);
    // problem is static, so the rule is checked without any session, handler or action.
    QCOMPARE(GuestJoinLink::problem(link), problem);
}

void TestGuestJoinLink::copiedWhenItComesInTime_data()
{
    QTest::addColumn<int>("after"); // ms after the request
    QTest::addColumn<bool>("copied");
    QTest::newRow("at once") << 0 << true;
    // 2999 ms leaves the wait 1 ms short, so the link is still awaited; at 3000 the wait has
    // ended, Copy is enabled again and the timeout line is logged once.
    QTest::newRow("just in time") << 2999 << true;
    QTest::newRow("too late") << 3000 << false;
    QTest::newRow("much too late") << 60000 << false;
}

void TestGuestJoinLink::copiedWhenItComesInTime()
{
    QFETCH(int, after);
    QFETCH(bool, copied);
    Fixture f;
    QVERIFY(f.guests);
    TestSupport::LogCapture log;
    f.copy->trigger();
    // The room asked the service; the handler says so: Copy waits.
    QVERIFY(!f.copy->isEnabled());
    // Only the driven timer moves; the service's clock stays put, so its delayed answer never
    // comes and the signal emitted below is the only answer.
    f.timer->advanceBy(after);
    QCOMPARE(f.copy->isEnabled(), !copied);
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Server did not reply. Enable.")), copied ? 0 : 1);
    // The handler's signal is emitted directly, as on a service answer; any answer enables Copy
    // whether or not the link is copied.
    emit f.guests->invitationGenerated(QString(), kLink);
    QVERIFY(f.copy->isEnabled());
    QCOMPARE(clipboard(), copied ? kLink : kBefore);
    // The same link again, not asked for: not copied.
    QGuiApplication::clipboard()->setText(kBefore);
    // The first answer used up the request, so this repeat finds nothing pending.
    emit f.guests->invitationGenerated(QString(), kLink);
    QCOMPARE(clipboard(), kBefore);
}

void TestGuestJoinLink::hostileLinkIsNotCopied_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("empty") << QString();
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("control characters") << QStringLiteral("https://x.example/\x07\x1b");
    // 1 << 20 is 1,048,576 characters after the prefix, far past the 2048 limit.
    QTest::newRow("huge") << QStringLiteral("https://x.example/") + QString(1 << 20, QLatin1Char('a'));
}

void TestGuestJoinLink::hostileLinkIsNotCopied()
{
    QFETCH(QString, link);
    Fixture f;
    QVERIFY(f.guests);
    TestSupport::LogCapture log;
    f.copy->trigger();
    emit f.guests->invitationGenerated(QString(), link);
    QCOMPARE(clipboard(), kBefore);
    // A refused link still ends the wait: Copy is enabled again and exactly one "not copied" line
    // is logged.
    QVERIFY(f.copy->isEnabled());
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Guest join link not copied: ")), 1);
}

void TestGuestJoinLink::resetAsksForANewLinkAndCopiesNothing()
{
    Fixture f;
    QVERIFY(f.guests);
    // Counts the reset requests that reach the handler.
    QSignalSpy resetting(f.guests, &XmppGuestHandler::resettingInvitation);
    f.copy->trigger();
    QVERIFY(!f.copy->isEnabled());
    // Reset while Copy waits: Copy is offered again, and the new link that
    // follows is not copied.
    f.reset->trigger();
    // Reset reaches the handler exactly once, ends the wait, enables Copy and stops the timer.
    QCOMPARE(resetting.size(), 1);
    QVERIFY(f.copy->isEnabled());
    QVERIFY(!f.timer->isActive());
    // The reset dropped the pending Copy request, so this answer is not copied.
    emit f.guests->invitationGenerated(QString(), kLink);
    QCOMPARE(clipboard(), kBefore);
}

void TestGuestJoinLink::actionsFollowTheHandler()
{
    Fixture f;
    QVERIFY(f.guests);
    QVERIFY(f.copy->isEnabled());
    QVERIFY(f.reset->isEnabled());
    // Switching off at the handler disables both actions at once, without any call to the
    // provider.
    f.guests->setFeatureEnabled(false);
    QVERIFY(!f.copy->isEnabled());
    QVERIFY(!f.reset->isEnabled());
    // A handler that offers nothing yet: the actions start disabled.
    XmppGuestHandler quiet;
    // A newly attached handler's current state decides at once: quiet is off, so Copy goes
    // disabled.
    f.link->setGuestHandler(&quiet);
    QVERIFY(!f.copy->isEnabled());
    // The provider now listens to quiet, so its switch reaches both actions.
    quiet.setFeatureEnabled(true);
    QVERIFY(f.copy->isEnabled());
    QVERIFY(f.reset->isEnabled());
}

void TestGuestJoinLink::anotherHandlerReplacesTheFirst()
{
    Fixture f;
    QVERIFY(f.guests);
    f.copy->trigger();
    XmppGuestHandler next;
    f.link->setGuestHandler(&next);
    // The wait of the first handler's session is over.
    QVERIFY(!f.timer->isActive());
    // After the replacement the first handler's switch-off, request and link change nothing here.
    f.guests->setFeatureEnabled(false);
    emit f.guests->requestingInvitationData(QString());
    emit f.guests->invitationGenerated(QString(), kLink);
    QCOMPARE(clipboard(), kBefore);
    QVERIFY(!f.copy->isEnabled()); // the new handler offers nothing
    next.setFeatureEnabled(true);
    // A request from the new handler starts the wait by itself: Copy goes disabled and the timer
    // runs, with no trigger of Copy.
    emit next.requestingInvitationData(QString());
    QVERIFY(!f.copy->isEnabled());
    QVERIFY(f.timer->isActive());
}

void TestGuestJoinLink::sessionEnd()
{
    Fixture f;
    QVERIFY(f.guests);
    f.copy->trigger();
    // end() disables both actions, stops the timer and detaches from the handler.
    f.link->end();
    QVERIFY(!f.copy->isEnabled());
    QVERIFY(!f.reset->isEnabled());
    QVERIFY(!f.timer->isActive());
    // A link after the end is not copied, and the handler no longer
    // reaches the actions.
    emit f.guests->invitationGenerated(QString(), kLink);
    QCOMPARE(clipboard(), kBefore);
    QVERIFY(!f.copy->isEnabled());
    // Switching off and on would enable Copy if the handler were still connected.
    f.guests->setFeatureEnabled(false);
    f.guests->setFeatureEnabled(true);
    QVERIFY(!f.copy->isEnabled());
}

void TestGuestJoinLink::withoutARoomNothingIsAsked()
{
    Fixture f;
    QVERIFY(f.guests);
    // Only the room is removed; the handler stays attached and enabled, so Copy stays enabled.
    f.link->setMyRoomController(nullptr);
    QSignalSpy asked(f.guests, &XmppGuestHandler::requestingInvitationData);
    QSignalSpy resetting(f.guests, &XmppGuestHandler::resettingInvitation);
    TestSupport::LogCapture log;
    f.copy->trigger();
    f.reset->trigger();
    // With no room neither action asks the handler for anything; each logs its "no session" line
    // once instead.
    QCOMPARE(asked.size(), 0);
    QCOMPARE(resetting.size(), 0);
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Copy Guest Join Link: no session")), 1);
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Reset Guest Join Link: no session")), 1);
    // A link that comes anyway was not asked for.
    emit f.guests->invitationGenerated(QString(), kLink);
    QCOMPARE(clipboard(), kBefore);
    QVERIFY(f.copy->isEnabled());
}

QTEST_MAIN(TestGuestJoinLink)
#include "tst_guest_join_link.moc"
