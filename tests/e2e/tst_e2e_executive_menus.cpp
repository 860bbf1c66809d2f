// The executive menus in the running program, as alice (who assists bob and
// frank in the demo): Calls > Executive Assistant > Bob Baker checks bob,
// and the next call reaches its far side (carol's client, signed in to the
// same embedded service) as placed on bob's behalf; during a call alice
// takes for bob, the communications window's Communication > Transfer To
// lists frank (not bob, whose call it is, offered first as the command that
// hands the call back), and Frank Fischer hands the call to frank, whose
// client rings.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Conversions.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <memory>

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

class TestExecutiveMenusE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestExecutiveMenusE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // Another user's own client on the program's service.
    Vyx::Sessions::SessionManagerBase* signInOther(const QString& user)
    {
        m_Other.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        if (!m_Other->signin(TestSupport::credentialsFor(user + QStringLiteral("@demo.tavo")), nullptr,
                             QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        Vyx::Client* other = m_Other.get();
        if (!QTest::qWaitFor([other] { return other->currentSession() && other->currentSession()->isSignedIn(); },
                             10000))
            return nullptr;
        return other->currentSession();
    }

    // The entries of a submenu of a menu-bar menu as they read.
    static QStringList submenuEntries(QMenuBar* bar, const QString& title, const QString& submenu)
    {
        QMenu* menu = TestSupport::barMenu(bar, title);
        if (!menu)
            return {};
        for (QAction* action : menu->actions())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == submenu)
                return TestSupport::menuEntries(action->menu());
        return {};
    }

    static QAction* entryIn(QMenuBar* bar, const QString& title, const QString& submenu, const QString& entry)
    {
        QMenu* menu = TestSupport::barMenu(bar, title);
        for (QAction* action : menu ? menu->actions() : QList<QAction*>())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == submenu)
                for (QAction* each : action->menu()->actions())
                    if (each->text().remove(QLatin1Char('&')) == entry)
                        return each;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        m_Scenario.reset();
        m_Other.reset();
        QVERIFY(serviceIdle());
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QVERIFY(serviceIdle());
        QTRY_VERIFY(commsWindows().isEmpty());
    }

    // Calls > Executive Assistant: the user and her two executives, the
    // choice checked; the next call, placed as a person does (a number
    // typed in the search bar and Return), reaches carol as placed on the
    // chosen one's behalf.
    void callAsCheckedAndTheFarSideSeesIt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("onBehalfOf");
        QTest::newRow("as bob") << QStringLiteral("Bob Baker") << QStringLiteral("sip:bob@demo.tavo");
        QTest::newRow("as frank") << QStringLiteral("Frank Fischer") << QStringLiteral("sip:frank@demo.tavo");
        QTest::newRow("as alice again") << QStringLiteral("Alice Archer") << QString();
    }

    void callAsCheckedAndTheFarSideSeesIt()
    {
        QFETCH(QString, entry);
        QFETCH(QString, onBehalfOf);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* carol = signInOther(QStringLiteral("carol"));
        QVERIFY(carol);
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QVERIFY(bar);
        const QString calls = QStringLiteral("Calls");
        const QString assistant = QStringLiteral("Executive Assistant");
        QTRY_COMPARE(submenuEntries(bar, calls, assistant),
                     (QStringList{QStringLiteral("Call As:"), QStringLiteral("Alice Archer"),
                                  QStringLiteral("Bob Baker"), QStringLiteral("Frank Fischer")}));
        // Until a choice, the calls go out as alice.
        QVERIFY(entryIn(bar, calls, assistant, QStringLiteral("Alice Archer"))->isChecked());

        // First bob, then the row's entry.
        for (const QString& choice : {QStringLiteral("Bob Baker"), entry}) {
            QVERIFY(TestSupport::activate(main));
            const QString problem = TestSupport::chooseSubmenuEntry(bar, calls, assistant, choice);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            for (const QString& name :
                 {QStringLiteral("Alice Archer"), QStringLiteral("Bob Baker"), QStringLiteral("Frank Fischer")})
                QTRY_COMPARE(entryIn(bar, calls, assistant, name)->isChecked(), name == choice);
        }
        // The selector under the contact list says the same.
        QTRY_COMPARE(
            TestSupport::findItem(main->view(), QStringLiteral("executiveSelectorName"))->property("text").toString(),
            entry);

        QVERIFY(TestSupport::activate(main));
        QVERIFY2(TestSupport::clickItem(main->view(), QStringLiteral("searchField")).isEmpty(), "searchField");
        QTest::keyClicks(main->view(), QStringLiteral("sip:carol@demo.tavo"));
        QTest::keyClick(main->view(), Qt::Key_Return);
        Vyx::Controllers::CommsSessionController* atCarol = carol->commsSessionController();
        QTRY_COMPARE(atCarol->commsList().size(), 1);
        const Vyx::MediaEngine::Call call = atCarol->commsList().first()->getCall();
        QVERIFY(call && call->isIncoming());
        QCOMPARE(call->getOnBehalfOf(), onBehalfOf);
        QCOMPARE(BTQS(call->getFromUri()->Username()), QStringLiteral("alice"));
        atCarol->commsList().first()->endCall();
        QTRY_VERIFY(commsWindows().isEmpty() || !commsWindows().first()->getSession()->callActive());
    }

    // A call alice takes for bob: Transfer To offers "Bob Baker" (back to
    // the call's executive) and then the other executives; Frank Fischer
    // hands the call to frank, whose client rings.
    void transferToAnotherExecutiveRingsThem()
    {
        QVERIFY(signInAlice());
        Vyx::Sessions::SessionManagerBase* frank = signInOther(QStringLiteral("frank"));
        QVERIFY(frank);
        QVERIFY(play(QStringLiteral("incoming-call sip:carol@demo.tavo executive=sip:bob@demo.tavo as c1\n")));
        QTRY_COMPARE(shownPopups().size(), 1);
        QVERIFY2(TestSupport::clickItem(shownPopups().first(), QStringLiteral("audioButton")).isEmpty(), "audioButton");
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window->isVisible() && window->stateText() == QLatin1String("In call"));
        CommunicationSession* session = window->getSession();
        QVERIFY(session && session->getCall() && session->getCall()->isExecutiveCall());

        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        const QString communication = QStringLiteral("Communication");
        const QString transferTo = QStringLiteral("Transfer To");
        const QStringList shown = submenuEntries(bar, communication, transferTo);
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shown.mid(0, 4),
                 (QStringList{QStringLiteral("Bob Baker"), QString(), QStringLiteral("Frank Fischer"), QString()}));
        QVERIFY(TestSupport::activate(window));
        const QString problem
            = TestSupport::chooseSubmenuEntry(bar, communication, transferTo, QStringLiteral("Frank Fischer"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("transferred"));
        QCOMPARE(session->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
        Vyx::Controllers::CommsSessionController* atFrank = frank->commsSessionController();
        QTRY_COMPARE(atFrank->commsList().size(), 1);
        QCOMPARE(atFrank->commsList().first()->getCall()->getCallState(), CallBasePtr::Incoming);
        atFrank->commsList().first()->endCall();
    }

    // Outside an executive call the executives and the command are left out
    // of Transfer To.
    void noExecutivesOutsideAnExecutiveCall()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        const QStringList shown = submenuEntries(TestSupport::menuBarOf(window), QStringLiteral("Communication"),
                                                 QStringLiteral("Transfer To"));
        QVERIFY(!shown.contains(QStringLiteral("Bob Baker")));
        QVERIFY(!shown.contains(QStringLiteral("Frank Fischer")));
        atBob->endCall();
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        m_Bob.reset();
    }

private:
    std::unique_ptr<Vyx::Client> m_Other;
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestExecutiveMenusE2E>(argc, argv);
}

#include "tst_e2e_executive_menus.moc"
