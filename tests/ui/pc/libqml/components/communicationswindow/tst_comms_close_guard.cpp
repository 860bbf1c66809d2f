// Whether a communications window may close, on its own over the embedded
// service: during a call the closing question opens (one at a time, with
// its "End" button), End closes the window and Cancel keeps it; without a
// call, in a room without a share, or without a session it closes at once;
// an open question goes quietly with the window. The window's close ends
// the session, whose signals no longer reach the window's parts.
#include "libqml/components/communicationswindow/communications_close_guard.h"
#include "Dialogs/message_window.h"
#include "comms_service_fixture.h"
#include "libqml/window/qml_window.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPointer>
#include <QtTest>

using QML::CommsCloseGuard;
using Vyx::Controllers::CommunicationSession;

class TestCommsCloseGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void callAsksFirst_data();
    void callAsksFirst();
    void cancelKeepsTheWindow();
    void withoutACallItCloses_data();
    void withoutACallItCloses();
    void questionGoesQuietly();
    void closeEndsTheSession_data();
    void closeEndsTheSession();

private:
    TestSupport::CommsServiceFixture m_Service;
    QPointer<QML::Window> m_Window;
};

void TestCommsCloseGuard::init()
{
    QVERIFY(m_Service.start());
    m_Window = new QML::Window(false, Utils::WindowContext());
    m_Window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Window->show();
}

void TestCommsCloseGuard::cleanup()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("endingCommunicationQuestion"))
            delete top;
    delete m_Window.data();
    m_Service.reset();
}

void TestCommsCloseGuard::callAsksFirst_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("ringing") << false;
    QTest::newRow("in a call") << true;
}

void TestCommsCloseGuard::callAsksFirst()
{
    QFETCH(bool, answered);
    CommunicationSession* session = m_Service.aliceCallsBob(answered);
    QVERIFY(session);
    auto* guard = new CommsCloseGuard(session, nullptr, m_Window);
    QVERIFY(!guard->mayClose());
    QPointer<Dialogs::MessageWindow> question = guard->question();
    QVERIFY(question);
    QCOMPARE(question->objectName(), QStringLiteral("endingCommunicationQuestion"));
    QCOMPARE(question->windowTitle(), QStringLiteral("Ending Communication"));
    // Asked again: the same question, no second one.
    QVERIFY(!guard->mayClose());
    QCOMPARE(guard->question(), question.data());
    QAbstractButton* end = question->findChild<QAbstractButton*>(QStringLiteral("endCommunicationButton"));
    QVERIFY(end);
    QCOMPARE(end->text(), QStringLiteral("End"));
    end->click();
    QVERIFY(!guard->question());
    // The window closed, and was let close.
    QTRY_VERIFY(!m_Window->isVisible());
    QVERIFY(guard->mayClose());
    guard->closed();
    // Closed and shown again, it asks again.
    QVERIFY(!guard->mayClose());
}

void TestCommsCloseGuard::cancelKeepsTheWindow()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    auto* guard = new CommsCloseGuard(session, nullptr, m_Window);
    QVERIFY(!guard->mayClose());
    QPointer<Dialogs::MessageWindow> question = guard->question();
    QVERIFY(question);
    guard->rejected();
    QVERIFY(!guard->question());
    QVERIFY(m_Window->isVisible());
    QVERIFY(!guard->mayClose());
    QVERIFY(guard->question());
}

void TestCommsCloseGuard::withoutACallItCloses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a room") << "room";
    QTest::newRow("no session") << "none";
}

void TestCommsCloseGuard::withoutACallItCloses()
{
    QFETCH(QString, kind);
    CommunicationSession* session = kind == QLatin1String("room") ? m_Service.aliceJoinsARoom() : nullptr;
    QCOMPARE(session != nullptr, kind == QLatin1String("room"));
    CommsCloseGuard guard(session, nullptr, m_Window);
    QVERIFY(guard.mayClose());
    QVERIFY(!guard.question());
}

void TestCommsCloseGuard::questionGoesQuietly()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    auto* guard = new CommsCloseGuard(session, nullptr, m_Window);
    QVERIFY(!guard->mayClose());
    QPointer<Dialogs::MessageWindow> question = guard->question();
    QVERIFY(question);
    guard->dropQuestion();
    QTRY_VERIFY(question.isNull() || !question->isVisible());
    // No answer reached the window.
    QVERIFY(m_Window->isVisible());
}

void TestCommsCloseGuard::closeEndsTheSession_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("closes");
    QTest::newRow("a room") << "room" << true;
    QTest::newRow("no session") << "none" << true;
    QTest::newRow("in a call: the question first") << "call" << false;
}

void TestCommsCloseGuard::closeEndsTheSession()
{
    QFETCH(QString, kind);
    QFETCH(bool, closes);
    CommunicationSession* session = kind == QLatin1String("room")   ? m_Service.aliceJoinsARoom()
                                    : kind == QLatin1String("call") ? m_Service.aliceCallsBob(true)
                                                                    : nullptr;
    QCOMPARE(session != nullptr, kind != QLatin1String("none"));
    QPointer<CommunicationSession> alive(session);
    CommsCloseGuard guard(session, nullptr, m_Window);
    QObject part;
    QObject other;
    bool partHeard = false;
    bool otherHeard = false;
    if (session) {
        connect(session, &QObject::destroyed, &part, [&partHeard] { partHeard = true; });
        connect(session, &QObject::destroyed, &other, [&otherHeard] { otherHeard = true; });
    }
    QCOMPARE(guard.closeSession(nullptr, {&part}), closes);
    if (!session)
        return;
    if (!closes) {
        QVERIFY(guard.question());
        m_Service.settle();
        QVERIFY(alive);
        return;
    }
    // The session ends (deleted from the event loop); only the parts not
    // named hear of it.
    m_Service.settle();
    QTRY_VERIFY(!alive);
    QVERIFY(!partHeard);
    QVERIFY(otherHeard);
    QVERIFY(!guard.question());
}

QTEST_MAIN(TestCommsCloseGuard)
#include "tst_comms_close_guard.moc"
