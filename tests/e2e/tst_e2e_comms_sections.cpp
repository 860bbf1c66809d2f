// The communications window's menu sections in the running program, as a
// person uses them with the mouse: with two calls (bob, then frank) the
// second call's window lists the first under Communication > Transfer To
// and Conference With, titled with its window's title; choosing Conference
// With joins them and bob stays in the one conference. Communication > Call
// Security lists alice's classifications; a choice there, or in the copy of
// the window's menu under the main window's Active communications, reaches
// bob's side and checks the entry in both menus. Closing a call's window
// takes it out of every list.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

class TestCommsSectionsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCommsSectionsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static QString plain(const QAction* action)
    {
        return action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }

    // A window title as the menus show it (without control characters).
    static QString shown(QString title)
    {
        title.remove(QRegularExpression(QStringLiteral("\\p{Cc}")));
        return title;
    }

    static void closePopups()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Opens the bar's menu `path[0]` with the mouse, then each sub-menu of
    // the path, and returns the last menu opened (null: what went wrong is
    // in `problem`).
    static QMenu* openPath(QMenuBar* bar, const QStringList& path, QString* problem)
    {
        QMenu* menu = TestSupport::barMenu(bar, path.first());
        if (!menu) {
            *problem = QStringLiteral("no menu ") + path.first();
            return nullptr;
        }
        const QPoint title = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) {
            *problem = path.first() + QStringLiteral(" did not open");
            return nullptr;
        }
        for (int i = 1; i < path.size(); ++i) {
            QAction* holder = nullptr;
            for (QAction* action : menu->actions())
                if (action->menu() && action->isVisible() && plain(action) == path.at(i))
                    holder = action;
            if (!holder || !holder->isEnabled()) {
                *problem = path.at(i) + QStringLiteral(" is not available in ")
                           + TestSupport::menuEntries(menu).join(QLatin1Char('|'));
                closePopups();
                return nullptr;
            }
            const QPoint centre = menu->actionGeometry(holder).center();
            QTest::mouseMove(menu, centre);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
            QMenu* sub = holder->menu();
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); })) {
                *problem = path.at(i) + QStringLiteral(" did not open");
                closePopups();
                return nullptr;
            }
            menu = sub;
        }
        return menu;
    }

    // Chooses the entry at the end of a path of menus with the mouse.
    static QString choose(QMenuBar* bar, QStringList path)
    {
        const QString entry = path.takeLast();
        QString problem;
        QMenu* menu = openPath(bar, path, &problem);
        if (!menu)
            return problem;
        problem = TestSupport::clickMenuEntry(menu, entry);
        closePopups();
        return problem;
    }

    // The visible entries of the menu at the end of a path, read while it
    // is open.
    static QStringList entriesAt(QMenuBar* bar, const QStringList& path, QString* problem)
    {
        QMenu* menu = openPath(bar, path, problem);
        const QStringList out = menu ? TestSupport::menuEntries(menu) : QStringList();
        closePopups();
        return out;
    }

    // Whether the entry at the end of a path shows a check mark.
    static bool checkedAt(QMenuBar* bar, QStringList path)
    {
        const QString entry = path.takeLast();
        QString problem;
        QMenu* menu = openPath(bar, path, &problem);
        bool checked = false;
        if (menu)
            for (QAction* action : menu->actions())
                if (plain(action) == entry)
                    checked = action->isChecked();
        closePopups();
        return checked;
    }

    QMenuBar* mainBar() const
    {
        QML::MainWindow* main = m_App->mainWindow();
        QMenuBar* bar = TestSupport::menuBarOf(main);
        // As wide as the bar's titles (a narrow window folds the last ones).
        if (main)
            main->resize(qMax(main->width(), 700), main->height());
        return bar;
    }

    // bob's call (first), then frank's, both in call; the windows in that order.
    bool twoCalls(CommunicationSession** atBob, QPointer<CommunicationsWindow>* bobWindow,
                  QPointer<CommunicationsWindow>* frankWindow)
    {
        *bobWindow = callBob(atBob);
        if (!*bobWindow || !play(QStringLiteral("call frank\n")))
            return false;
        if (!QTest::qWaitFor([] { return commsWindows().size() == 2; }, 10000))
            return false;
        *frankWindow = commsWindows().first() == *bobWindow ? commsWindows().last() : commsWindows().first();
        QPointer<CommunicationsWindow> frank = *frankWindow;
        return QTest::qWaitFor([frank] { return frank && frank->stateText() == QLatin1String("In call"); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        closePopups();
        m_Scenario.reset();
        QCOMPARE(signOutAfterBob(), QString());
    }

    // The second call's window offers the first under Transfer To and
    // Conference With; Conference With joins them.
    void conferenceWithJoinsTheCalls()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow;
        QPointer<CommunicationsWindow> frankWindow;
        QVERIFY(twoCalls(&atBob, &bobWindow, &frankWindow));
        QVERIFY(TestSupport::activate(frankWindow));
        QMenuBar* bar = TestSupport::menuBarOf(frankWindow);
        const QString bobTitle = shown(bobWindow->windowTitle2());
        QVERIFY(!bobTitle.isEmpty());
        QString problem;
        const QStringList transfer
            = entriesAt(bar, {QStringLiteral("Communication"), QStringLiteral("Transfer To")}, &problem);
        QVERIFY2(transfer.contains(bobTitle), qPrintable(problem + transfer.join(QLatin1Char('|'))));
        QVERIFY(!transfer.contains(shown(frankWindow->windowTitle2())));
        const QStringList conference
            = entriesAt(bar, {QStringLiteral("Communication"), QStringLiteral("Conference With")}, &problem);
        QVERIFY2(conference.contains(bobTitle), qPrintable(problem + conference.join(QLatin1Char('|'))));

        problem = choose(bar, {QStringLiteral("Communication"), QStringLiteral("Conference With"), bobTitle});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // frank's call became the conference, bob's own call joined it: bob
        // talks on, in the one conference.
        QTRY_VERIFY(frankWindow->getSession()->isConferenceCall());
        QTRY_COMPARE(bobWindow->stateText(), QStringLiteral("Call ended"));
        QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
        atBob->endCall();
    }

    // Communication > Profile acts on the window's one party: offered in a
    // call with bob, gone once frank joined and the call became a group
    // session, in the window's menu bar and in its copy under the main
    // window's Conversations.
    void profileOnlyWithOneParty()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QVERIFY(TestSupport::activate(window));
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QString problem;
        QStringList entries = entriesAt(bar, {QStringLiteral("Communication")}, &problem);
        QVERIFY2(entries.contains(QStringLiteral("Profile")), qPrintable(problem + entries.join(QLatin1Char('|'))));
        // frank (contact 6) joins.
        window->getSession()->addParticipants(QStringLiteral("6"), QString());
        QTRY_VERIFY(window->getSession()->isGroup());
        QVERIFY(TestSupport::activate(window));
        entries = entriesAt(bar, {QStringLiteral("Communication")}, &problem);
        QVERIFY2(!entries.isEmpty() && !entries.contains(QStringLiteral("Profile")),
                 qPrintable(problem + entries.join(QLatin1Char('|'))));
        QVERIFY(TestSupport::activate(m_App->mainWindow()));
        entries = entriesAt(mainBar(), {QStringLiteral("Conversations"), shown(window->windowTitle2())}, &problem);
        QVERIFY2(!entries.isEmpty() && !entries.contains(QStringLiteral("Profile")),
                 qPrintable(problem + entries.join(QLatin1Char('|'))));
        atBob->endCall();
    }

    // Resting the pointer on a sub-menu opens it, for a communication's
    // sub-menu under Conversations as for the other sub-menus.
    void subMenusOpenOnHover_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("submenu");
        QTest::newRow("Calls > Executive Assistant") << "Calls"
                                                     << "Executive Assistant";
        QTest::newRow("Conversations > the call") << "Conversations" << QString();
    }

    void subMenusOpenOnHover()
    {
        QFETCH(QString, title);
        QFETCH(QString, submenu);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        if (submenu.isEmpty())
            submenu = shown(window->windowTitle2());
        QVERIFY(TestSupport::activate(m_App->mainWindow()));
        QMenuBar* bar = mainBar();
        QMenu* menu = TestSupport::barMenu(bar, title);
        QVERIFY(menu);
        const QPoint titleCentre = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, titleCentre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleCentre);
        QTRY_VERIFY(menu->isVisible());
        QAction* holder = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() && action->isVisible() && plain(action) == submenu)
                holder = action;
        QVERIFY2(holder, qPrintable(TestSupport::menuEntries(menu).join(QLatin1Char('|'))));
        // The pointer comes from the menu's title, passes the entry's left
        // part and rests on its centre; no button is pressed.
        const QRect entry = menu->actionGeometry(holder);
        QTest::mouseMove(menu, QPoint(entry.left() + 4, entry.center().y()));
        QTest::mouseMove(menu, entry.center());
        // The X server may fold the two moves into one that the menu takes
        // for the pointer it opened under; a hand at rest still stirs, a
        // pixel either way, until the entry is lit.
        for (int stir = 0; stir < 10 && menu->activeAction() != holder; ++stir) {
            if (QTest::qWaitFor([menu, holder] { return menu->activeAction() == holder; }, 300))
                break;
            QTest::mouseMove(menu, entry.center() + QPoint(stir % 2 ? -1 : 1, 0));
        }
        // Said when it fails: whether something closed the menu, or the
        // pointer's rest did not reach it.
        const auto state = [menu] {
            const QPoint pointer = menu->mapFromGlobal(QCursor::pos());
            QWidget* active = QApplication::activeWindow();
            return QStringLiteral("menu shown: %1, active entry: %2, active window: %3, pointer at %4,%5")
                .arg(menu->isVisible())
                .arg(menu->activeAction() ? plain(menu->activeAction()) : QStringLiteral("none"))
                .arg(active ? active->windowTitle() : QStringLiteral("none"))
                .arg(pointer.x())
                .arg(pointer.y());
        };
        QTRY_VERIFY2(holder->menu()->isVisible(), qPrintable(state()));
        closePopups();
        atBob->endCall();
    }

    // Closing a call's window takes it out of the other window's lists and
    // out of the main window's Active communications.
    void closingRemovesFromEveryList()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow;
        QPointer<CommunicationsWindow> frankWindow;
        QVERIFY(twoCalls(&atBob, &bobWindow, &frankWindow));
        const QString frankTitle = shown(frankWindow->windowTitle2());
        QMenuBar* bobBar = TestSupport::menuBarOf(bobWindow);
        QVERIFY(TestSupport::activate(bobWindow));
        QString problem;
        QVERIFY2(entriesAt(bobBar, {QStringLiteral("Communication"), QStringLiteral("Conference With")}, &problem)
                     .contains(frankTitle),
                 qPrintable(problem));
        QVERIFY(TestSupport::activate(m_App->mainWindow()));
        QVERIFY2(entriesAt(mainBar(), {QStringLiteral("Conversations")}, &problem).contains(frankTitle),
                 qPrintable(problem));

        // frank hangs up; alice closes the ended call's window.
        frankWindow->getSession()->endCall();
        QTRY_COMPARE(frankWindow->stateText(), QStringLiteral("Call ended"));
        frankWindow->close();
        QTRY_VERIFY(frankWindow.isNull());
        QVERIFY(TestSupport::activate(bobWindow));
        const QStringList left
            = entriesAt(bobBar, {QStringLiteral("Communication"), QStringLiteral("Conference With")}, &problem);
        QVERIFY2(!left.contains(frankTitle), qPrintable(left.join(QLatin1Char('|'))));
        QVERIFY(TestSupport::activate(m_App->mainWindow()));
        const QStringList conversations = entriesAt(mainBar(), {QStringLiteral("Conversations")}, &problem);
        QVERIFY2(!conversations.contains(frankTitle), qPrintable(conversations.join(QLatin1Char('|'))));
        QVERIFY(conversations.contains(QStringLiteral("Active communications")));
        atBob->endCall();
    }

    void securityClassificationReachesTheFarSide_data()
    {
        QTest::addColumn<bool>("fromActiveCommunications");
        QTest::newRow("the window's Communication menu") << false;
        QTest::newRow("the main window's Active communications") << true;
    }

    // A classification chosen in either menu applies to the call: bob sees
    // it, and both menus check it.
    void securityClassificationReachesTheFarSide()
    {
        QFETCH(bool, fromActiveCommunications);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        const QStringList inWindow{QStringLiteral("Communication"), QStringLiteral("Call Security"),
                                   QStringLiteral("Secret")};
        const QStringList inMain{QStringLiteral("Conversations"), shown(window->windowTitle2()),
                                 QStringLiteral("Call Security"), QStringLiteral("Secret")};
        QString problem;
        if (fromActiveCommunications) {
            QVERIFY(TestSupport::activate(m_App->mainWindow()));
            problem = choose(mainBar(), inMain);
        } else {
            QVERIFY(TestSupport::activate(window));
            problem = choose(TestSupport::menuBarOf(window), inWindow);
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(atBob->getCall()->getInCallSecurityClassification(), QStringLiteral("Secret"));
        QTRY_COMPARE(window->getSession()->getCall()->getInCallSecurityClassification(), QStringLiteral("Secret"));
        QVERIFY(TestSupport::activate(window));
        QVERIFY(checkedAt(TestSupport::menuBarOf(window), inWindow));
        QVERIFY(TestSupport::activate(m_App->mainWindow()));
        QVERIFY(checkedAt(mainBar(), inMain));
        atBob->endCall();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCommsSectionsE2E>(argc, argv);
}

#include "tst_e2e_comms_sections.moc"
