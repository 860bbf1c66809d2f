// Calls > Retrieve Parked Call and Calls > Pull Call in the running program,
// chosen by mouse from the main window's menu bar: each places a call to
// the account's code (the demo's *88 and *11), whose window shows titled
// "Retrieve Parked Call" or "Pull Call" (and the main window's list names it
// so), and then the call goes on with the parked party, or with the party
// of the call the user had on another device, in a window of its own; the
// code's window goes. With nothing parked or nothing to pull, the code's
// window says so. Codes the configuration gives as markup or 10,000
// characters count as none: Pull Call is not offered, and Retrieve Parked
// Call picks up the parked call by its extension.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Utils/communication_session_ui_helper.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

namespace {

// The titles communications windows had when they were shown, and every
// title they took later, in order.
class ShownTitles : public QObject
{
public:
    explicit ShownTitles(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }
    ~ShownTitles() override { qApp->removeEventFilter(this); }

    QStringList titles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<QML::CommunicationsWindow*>(watched)) {
                titles << window->sessionState()->peerName();
                QPointer<QML::CommunicationsWindow> shown(window);
                connect(window->sessionState(), &QML::CommsSessionState::titleChanged, this, [this, shown] {
                    if (shown)
                        titles << shown->sessionState()->peerName();
                });
            }
        return false;
    }
};

} // namespace

class TestCallPickupsE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    Vyx::Controllers::CommsSessionController* comms() const
    {
        return m_App->session() ? m_App->session()->commsSessionController() : nullptr;
    }

    // The shown communications window whose title is `title` (null: none).
    static QPointer<QML::CommunicationsWindow> windowTitled(const QString& title)
    {
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window && window->isVisible() && window->sessionState()->peerName() == title)
                return window;
        return nullptr;
    }

    // Chooses Calls > `entry` of the main window by mouse.
    QString chooseFromCalls(const QString& entry)
    {
        if (!TestSupport::activate(m_Main))
            return QStringLiteral("the main window is not active");
        return TestSupport::chooseMenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Calls"), entry);
    }

    // The main window's list names a session to the code as the window does.
    bool mainListNames(const QString& code, const QString& title)
    {
        auto* texts = qobject_cast<Utils::CommunicationSessionUiHelper*>(m_Main->commsSessionUiHelperObject());
        for (Vyx::Controllers::CommunicationSession* session : comms()->getSessions())
            if (session->getPeerAddress() == code)
                return texts && texts->getFormCommunicationTitle(session) == title;
        return false;
    }

    // The party's window in call, once the code's window has gone.
    QString wentOnWith(const QString& title, const QString& party)
    {
        QPointer<QML::CommunicationsWindow> window;
        if (!QTest::qWaitFor(
                [&] {
                    window = windowTitled(party);
                    return window && window->stateText() == QLatin1String("In call");
                },
                10000))
            return party + QStringLiteral(": no window in call");
        if (!QTest::qWaitFor([&] { return !windowTitled(title); }, 5000))
            return title + QStringLiteral(": the window stays");
        // The user hangs up, as a person does, with the call button.
        const QString problem = TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                                       QStringLiteral("toolbarButton_call"));
        if (!problem.isEmpty())
            return problem;
        if (!QTest::qWaitFor([&] { return window && window->stateText() == QLatin1String("Call ended"); }, 5000))
            return party + QStringLiteral(": the call does not end");
        window->close();
        return QTest::qWaitFor([] { return commsWindows().isEmpty(); }, 5000)
                   ? QString()
                   : QStringLiteral("a communications window stays");
    }

private slots:
    void initTestCase()
    {
        const QString problem = startSignedIn();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(serviceIdle());
    }

    void cleanup()
    {
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
        QTRY_VERIFY(commsWindows().isEmpty());
        QVERIFY(serviceIdle());
    }

    void callsMenuOffersBoth()
    {
        QMenu* calls = TestSupport::openBarMenu(TestSupport::menuBarOf(m_Main), QStringLiteral("Calls"));
        QVERIFY(calls);
        const QStringList entries = TestSupport::menuEntries(calls);
        calls->close();
        QVERIFY2(entries.contains(QStringLiteral("Pull Call")), qPrintable(entries.join(QLatin1Char('|'))));
        QVERIFY2(entries.filter(QStringLiteral("Retrieve Parked Call")).size() == 1,
                 qPrintable(entries.join(QLatin1Char('|'))));
    }

    void codesTakeOverTheCall_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("retrieve parked call")
            << QStringLiteral("@alice parked-call frank\n") << QStringLiteral("Retrieve Parked Call")
            << QStringLiteral("*88") << QStringLiteral("Retrieve Parked Call");
        QTest::newRow("pull call") << QStringLiteral("@alice call-elsewhere frank\n") << QStringLiteral("Pull Call")
                                   << QStringLiteral("*11") << QStringLiteral("Pull Call");
    }

    void codesTakeOverTheCall()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QVERIFY(play(setUp));
        QVERIFY(serviceIdle());
        ShownTitles shown(this);
        bool listNamed = false;
        QObject::connect(comms(), &Vyx::Controllers::CommsSessionController::sessionModified, &shown,
                         [&] { listNamed = listNamed || mainListNames(code, title); });
        const QString problem = chooseFromCalls(entry);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The code's window first, then Frank's.
        QTRY_VERIFY_WITH_TIMEOUT(shown.titles.contains(QStringLiteral("Frank Fischer")), 10000);
        QCOMPARE(shown.titles.first(), title);
        // Never the code itself, nor a caller nobody knows.
        for (const QString& each : shown.titles)
            QVERIFY2(each == title || each == QLatin1String("Frank Fischer"), qPrintable(shown.titles.join('|')));
        QVERIFY(listNamed);
        const QString after = wentOnWith(title, QStringLiteral("Frank Fischer"));
        QVERIFY2(after.isEmpty(), qPrintable(after));
    }

    void nothingToTake_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing parked") << QStringLiteral("Retrieve Parked Call")
                                        << QStringLiteral("Retrieve Parked Call") << QStringLiteral("No parked call");
        QTest::newRow("nothing to pull") << QStringLiteral("Pull Call") << QStringLiteral("Pull Call")
                                         << QStringLiteral("No call to pull");
    }

    void nothingToTake()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        const QString problem = chooseFromCalls(entry);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QPointer<QML::CommunicationsWindow> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = windowTitled(title)) && window->stateText() == reason, 10000);
        // What the person reads: the window's own title and the footer's words.
        QTRY_COMPARE(window->windowTitle(), title);
        QQuickItem* info
            = TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerCallInfo"));
        QVERIFY(info);
        QTRY_COMPARE(info->property("text").toString(), reason);
        // It stays, saying so, until the user closes it.
        QVERIFY(serviceIdle());
        QCOMPARE(windowTitled(title).data(), window.data());
        QCOMPARE(commsWindows().size(), 1);
    }

    // Last: the next sign-in takes codes that are none.
    void hostileCodesAreNone()
    {
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        alice->configuration.insert(1007, QString(10000, QLatin1Char('8')));
        alice->configuration.insert(1008, QStringLiteral("<b>*11</b>"));
        QVERIFY(signInAliceAgain(&m_Main));
        QVERIFY(serviceIdle());
        // Nothing to dial: no Pull Call.
        QMenu* calls = TestSupport::openBarMenu(TestSupport::menuBarOf(m_Main), QStringLiteral("Calls"));
        QVERIFY(calls);
        const QStringList entries = TestSupport::menuEntries(calls);
        calls->close();
        QVERIFY2(entries.filter(QStringLiteral("Pull Call")).isEmpty(), qPrintable(entries.join(QLatin1Char('|'))));
        // Retrieve Parked Call picks the call up at its extension.
        QVERIFY(play(QStringLiteral("@alice parked-call frank 701\n")));
        QTRY_COMPARE(comms()->parkedCalls(), QStringList{QStringLiteral("701")});
        ShownTitles shown(this);
        const QString problem = chooseFromCalls(QStringLiteral("Retrieve Parked Call"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("Frank Fischer")), 10000);
        QVERIFY(!shown.titles.isEmpty());
        QCOMPARE(shown.titles.filter(QStringLiteral("Frank Fischer")).size(), shown.titles.size());
        const QString after = wentOnWith(QStringLiteral("Retrieve Parked Call"), QStringLiteral("Frank Fischer"));
        QVERIFY2(after.isEmpty(), qPrintable(after));
        alice->configuration.remove(1007);
        alice->configuration.remove(1008);
    }

    void cleanupTestCase()
    {
        const QString problem = signOutAtTheEnd();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallPickupsE2e>(argc, argv);
}

#include "tst_e2e_call_pickups.moc"
