// The login window between two sessions, driven the way a person does: a
// Sign In pressed as soon as the login window shows after Sign Out, while the
// old session is still closing, and the user name typed or chosen in the
// user-name combo before the password.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using Vyx::Sessions::SessionManagerBase;

class TestLoginE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    using ProgramTest::ProgramTest;

private:
    QML::LoginWindow* login() const { return m_App->loginWindow(); }

    QString rootState() const
    {
        QML::LoginWindow* window = login();
        return window && window->view()->rootObject() ? window->view()->rootObject()->property("state").toString()
                                                      : QString();
    }

    // Whether the login window's item is on screen and enabled.
    bool offered(const QString& name) const
    {
        QML::LoginWindow* window = login();
        return window && TestSupport::clickable(window->view(), TestSupport::findItem(window->view(), name)).isEmpty();
    }

    // The account of the session open now, without its domain; empty when none is open.
    QString signedInUser() const
    {
        SessionManagerBase* session = m_App->client()->currentSession();
        if (!session || !session->isSignedIn())
            return QString();
        return session->getUsername().section(QLatin1Char('@'), 0, 0);
    }

    // Signs out with File > Sign Out on the main window; true once the
    // session has closed.
    bool signOutByMenu()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            return false;
        // bob's window starts minimised: brought back as from the task bar.
        if (main->isMinimized())
            main->showNormal();
        if (!QTest::qWaitForWindowExposed(main) || !TestSupport::activate(main))
            return false;
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        const QString problem = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                             QStringLiteral("Sign Out"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return false;
        }
        return closed.count() > 0 || closed.wait(10000);
    }

    // A whole sign-in of `user` with the helpers; true once its session is open.
    bool signInAs(const QString& user)
    {
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, user, user);
        return main && QTest::qWaitFor([this, user] { return signedInUser() == user; }, 10000);
    }

    // The row of the user-name combo's open list that shows `text`; null
    // while the list is closed or has no such row. The list lies in the
    // window's overlay, outside the document's items.
    QQuickItem* listRow(const QString& text) const
    {
        QML::LoginWindow* window = login();
        if (!window)
            return nullptr;
        QQuickItem* combo = TestSupport::findItem(window->view(), QStringLiteral("usernameCombo"));
        if (!combo || !combo->property("popupVisible").toBool())
            return nullptr;
        for (int row = 0; row < 50; ++row) {
            QQuickItem* item = TestSupport::findVisualChild(window->view()->quickWindow()->contentItem(),
                                                            QStringLiteral("popupRow%1").arg(row));
            if (!item)
                return nullptr;
            if (item->property("text").toString() == text && item->isVisible())
                return item;
        }
        return nullptr;
    }

    // A click on the user-name combo's arrow, which opens or closes its list.
    QString clickComboArrow() const
    {
        QML::LoginWindow* window = login();
        QQuickItem* combo = TestSupport::findItem(window->view(), QStringLiteral("usernameCombo"));
        QQuickItem* arrow = combo ? TestSupport::findVisualChild(combo, QStringLiteral("arrow")) : nullptr;
        const QString problem = TestSupport::clickable(window->view(), arrow);
        if (!problem.isEmpty())
            return QStringLiteral("arrow: ") + problem;
        const QPoint centre = arrow->mapToScene(QPointF(arrow->width() / 2, arrow->height() / 2)).toPoint();
        QTest::mouseClick(window->view(), Qt::LeftButton, Qt::NoModifier, centre);
        return QString();
    }

    // A click on the row of the open list that shows `text`.
    QString clickListRow(const QString& text) const
    {
        if (!QTest::qWaitFor([this, text] { return listRow(text) != nullptr; }, 5000))
            return QStringLiteral("the list shows no row \"%1\"").arg(text);
        QQuickItem* row = listRow(text);
        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseMove(login()->view(), centre);
        QTest::mouseClick(login()->view(), Qt::LeftButton, Qt::NoModifier, centre);
        return QString();
    }

    bool popupShown() const
    {
        QQuickItem* combo = login() ? TestSupport::findItem(login()->view(), QStringLiteral("usernameCombo")) : nullptr;
        return combo && combo->property("popupVisible").toBool();
    }

    QStringList storedNames() const { return login() ? login()->usernamesModel()->stringList() : QStringList(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        service()->setTiming(Vyx::Service::Timing::immediate());
        // A session that opened gets its main window in steps from the event loop.
        if (TestSupport::previousSessionOpen(m_App) || m_App->mainWindow()) {
            QTRY_VERIFY(m_App->mainWindow() && m_App->mainWindow()->isVisible());
            QVERIFY(signOutByMenu());
        }
        QVERIFY(serviceIdle());
        QVERIFY2(TestSupport::readyLoginWindow(m_App),
                 qPrintable(QStringLiteral("login window %1 visible %2 state %3 loginState %4 session %5 main %6")
                                .arg(login() != nullptr)
                                .arg(login() && login()->isVisible())
                                .arg(rootState())
                                .arg(login() ? login()->loginState() : -1)
                                .arg(TestSupport::previousSessionOpen(m_App))
                                .arg(m_App->mainWindow() != nullptr)));
    }

    // Sign Out shows the login window at once while the old session is
    // still closing (here for two seconds). A person who types and presses
    // Sign In as soon as the window lets them gets signed in: while the old
    // session closes the window offers no Sign In, and once it offers one,
    // the click and the typed text are not lost.
    void signInAsSoonAsTheLoginWindowShows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("next");
        QTest::newRow("File > Sign Out, then bob") << QStringLiteral("menu") << QStringLiteral("bob");
        QTest::newRow("File > Sign Out, then alice again") << QStringLiteral("menu") << QStringLiteral("alice");
        QTest::newRow("Ctrl+O, then bob") << QStringLiteral("keys") << QStringLiteral("bob");
    }

    void signInAsSoonAsTheLoginWindowShows()
    {
        QFETCH(QString, how);
        QFETCH(QString, next);
        QVERIFY(signInAs(QStringLiteral("alice")));
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        QVERIFY(main);

        Vyx::Service::Timing slow = Vyx::Service::Timing::immediate();
        slow.signOut = 2000;
        service()->setTiming(slow);
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        QSignalSpy closed(m_App->client(), SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)));
        if (how == QLatin1String("menu")) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        } else {
            QVERIFY(TestSupport::activate(main));
            QTest::keyClick(main->view(), Qt::Key_O, Qt::ControlModifier);
        }
        QTRY_VERIFY(login() && login()->isVisible());
        QPointer<QML::LoginWindow> window = login();
        QCOMPARE(closed.count(), 0);

        // While the old session closes, the window says so and offers
        // nothing that would be refused.
        QTRY_COMPARE(rootState(), QStringLiteral("signingout"));
        QVERIFY(!offered(QStringLiteral("signInButton")));
        QVERIFY(!offered(QStringLiteral("usernameCombo")));
        QTRY_COMPARE(window->loginState(), int(QML::LoginWindow::SigningOut));

        // A person waits for the fields and types at once.
        QTRY_VERIFY_WITH_TIMEOUT(offered(QStringLiteral("usernameCombo")), 10000);
        QCOMPARE(closed.count(), 1);
        TYPE_INTO(window->view(), "usernameCombo", next);
        QTest::keyClick(window->view(), Qt::Key_Tab);
        TYPE_INTO(window->view(), "passwordField", next);
        QCOMPARE(window->username(), next);
        QCOMPARE(window->password(), next);
        QTRY_VERIFY(offered(QStringLiteral("signInButton")));
        PRESS(window->view(), "signInButton");
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
        QTRY_COMPARE(signedInUser(), next);
        QTRY_VERIFY(m_App->mainWindow() && m_App->mainWindow()->isVisible());
    }

    // alice signed in last (her name stands in the field), bob is stored
    // too; the user names another account in the field, leaves it with Tab
    // or a click into the password field, types the password and presses
    // Sign In: the account named is signed in, not the one shown before.
    void theNameInTheFieldSignsIn_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("expected");
        // Steps: "type:<text>" types over the field, "choose:<name>" clicks the
        // arrow and the row, "toggle" clicks the arrow twice (list opened and
        // closed), "escape" closes an open list with Escape.
        QTest::newRow("typed, Tab") << QStringLiteral("type:bob") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("typed, click") << QStringLiteral("type:bob") << QStringLiteral("click") << QStringLiteral("bob");
        QTest::newRow("chosen from the list, Tab")
            << QStringLiteral("choose:bob") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("chosen from the list, click")
            << QStringLiteral("choose:bob") << QStringLiteral("click") << QStringLiteral("bob");
        QTest::newRow("typed, list opened and closed, Tab")
            << QStringLiteral("type:bob toggle") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("typed, list opened and closed, click")
            << QStringLiteral("type:bob toggle") << QStringLiteral("click") << QStringLiteral("bob");
        QTest::newRow("typed, list opened by keys and closed with Escape")
            << QStringLiteral("type:bob keys escape") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("chosen, then another typed over it")
            << QStringLiteral("choose:alice type:bob") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("chosen, then the shown one typed over it")
            << QStringLiteral("choose:bob type:alice") << QStringLiteral("click") << QStringLiteral("alice");
        QTest::newRow("differs only in case")
            << QStringLiteral("type:Bob") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("the shown name in another case")
            << QStringLiteral("type:ALICE") << QStringLiteral("tab") << QStringLiteral("alice");
        QTest::newRow("leading and trailing blanks")
            << QStringLiteral("type:__bob__") << QStringLiteral("tab") << QStringLiteral("bob");
        QTest::newRow("blanks, list opened and closed")
            << QStringLiteral("type:_bob toggle") << QStringLiteral("click") << QStringLiteral("bob");
    }

    void theNameInTheFieldSignsIn()
    {
        QFETCH(QString, steps);
        QFETCH(QString, leave);
        QFETCH(QString, expected);

        if (!storedNames().contains(QStringLiteral("bob@demo.tavo"))
            && !storedNames().contains(QStringLiteral("bob"))) {
            QVERIFY(signInAs(QStringLiteral("bob")));
            QVERIFY(signOutByMenu());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
        QVERIFY(signInAs(QStringLiteral("alice")));
        QVERIFY(signOutByMenu());
        QML::LoginWindow* window = TestSupport::readyLoginWindow(m_App);
        QVERIFY(window);
        QCOMPARE(window->username().section(QLatin1Char('@'), 0, 0), QStringLiteral("alice"));
        QVERIFY2(storedNames().size() >= 2, qPrintable(storedNames().join(QLatin1Char(','))));

        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step.startsWith(QLatin1String("type:"))) {
                QString text = step.mid(5);
                text.replace(QLatin1Char('_'), QLatin1Char(' '));
                TYPE_INTO(window->view(), "usernameCombo", text);
            } else if (step.startsWith(QLatin1String("choose:"))) {
                const QString name = step.mid(7);
                const QStringList names = storedNames().filter(name + QLatin1Char('@'));
                const QString row = names.isEmpty() ? name : names.first();
                const QString opened = clickComboArrow();
                QVERIFY2(opened.isEmpty(), qPrintable(opened));
                const QString chosen = clickListRow(row);
                QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
            } else if (step == QLatin1String("toggle")) {
                // Typing may have opened the list of matching names: the
                // arrow closes it; then it opens and closes the whole list.
                if (popupShown()) {
                    const QString closing = clickComboArrow();
                    QVERIFY2(closing.isEmpty(), qPrintable(closing));
                    QTRY_VERIFY(!popupShown());
                }
                const QString first = clickComboArrow();
                QVERIFY2(first.isEmpty(), qPrintable(first));
                QTRY_VERIFY(popupShown());
                const QString second = clickComboArrow();
                QVERIFY2(second.isEmpty(), qPrintable(second));
                QTRY_VERIFY(!popupShown());
            } else if (step == QLatin1String("keys")) {
                if (popupShown()) {
                    QTest::keyClick(window->view(), Qt::Key_Escape);
                    QTRY_VERIFY(!popupShown());
                }
                QTest::keyClick(window->view(), Qt::Key_F4);
                QTRY_VERIFY(popupShown());
            } else if (step == QLatin1String("escape")) {
                QTest::keyClick(window->view(), Qt::Key_Escape);
            }
        }
        if (leave == QLatin1String("tab")) {
            QTest::keyClick(window->view(), Qt::Key_Tab);
            QTRY_VERIFY(TestSupport::findItem(window->view(), QStringLiteral("passwordField"))->hasActiveFocus());
            QTest::keyClick(window->view(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(window->view(), expected);
        } else {
            TYPE_INTO(window->view(), "passwordField", expected);
        }
        QTRY_VERIFY(offered(QStringLiteral("signInButton")));
        QSignalSpy opened(m_App->client(), SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)));
        PRESS(window->view(), "signInButton");
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
        QTRY_COMPARE(signedInUser(), expected);
        QTRY_VERIFY(m_App->mainWindow() && m_App->mainWindow()->isVisible());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestLoginE2E>(argc, argv);
}

#include "tst_e2e_login.moc"
