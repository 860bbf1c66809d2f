// A language change as a person meets it in the running program: with the
// main window and a communications window open, the program's own texts
// pseudo-translated reach every menu of both menu bars, and a menu that is
// open at that moment shows the new texts and is neither closed nor deleted.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "e2e_sign_in.h"
#include "pseudo_translation.h"
#include "ui_driver.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;

// Each row signs in, opens a chat window, loads a pseudo-translated catalogue and waits until
// neither menu bar shows an unmarked text; cleanup loads the English catalogue back and signs out,
// so every row starts at the login window.
class TestMenuLanguageE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMenuLanguageE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // The menu titles and the shown entries of a bar's menus, as "Title" and
    // "Title > Entry", without the names of people and sessions (they are
    // not the program's texts).
    static QStringList shownTexts(QMenuBar* bar, const QStringList& names)
    {
        QStringList out;
        for (QAction* top : bar->actions()) {
            // Bar actions without a menu and hidden menus are skipped, so only menus a person can
            // open are checked.
            if (!top->menu() || !top->isVisible())
                continue;
            // Menu titles go in without the name filter; only entries are checked against the
            // names.
            out << top->text();
            for (QAction* entry : top->menu()->actions()) {
                // Only the part before a tab is kept, so a shortcut shown after the tab is never
                // taken for untranslated text.
                const QString text = entry->text().section(QLatin1Char('\t'), 0, 0);
                if (entry->isSeparator() || !entry->isVisible() || text.isEmpty())
                    continue;
                // The test is a substring match: an entry reading "Call bob" is dropped because it
                // contains "bob", while "Close" is kept.
                bool isName = false;
                for (const QString& name : names)
                    isName = isName || text.contains(name);
                if (!isName)
                    out << top->text() + QStringLiteral(" > ") + text;
            }
        }
        return out;
    }

    // Keeps the texts whose last " > " part lacks the pseudo-translation's opening mark; a bare
    // title has no " > ", so section(-1) returns the whole title and titles are checked too. An
    // empty result means every text changed.
    static QStringList unmarked(const QStringList& texts)
    {
        QStringList out;
        for (const QString& text : texts) {
            const QString last = text.section(QStringLiteral(" > "), -1);
            if (!last.startsWith(QLatin1String(TestSupport::PseudoOpen)))
                out << text;
        }
        return out;
    }

    void signOut(QML::MainWindow* main)
    {
        // The login window must be ready before the main window is gone; checking it in the other
        // order could pass while nothing has switched yet.
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        QTRY_VERIFY(m_App->mainWindow().isNull());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        // The English catalogue goes back first, so later rows start from untranslated texts.
        m_App->loadTranslator(0, QStringLiteral("ui_en"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
        m_Scenario.reset();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            // Waits for the File menu to exist, because CHOOSE needs it to sign out.
            QTRY_VERIFY(TestSupport::barMenu(TestSupport::menuBarOf(main), QStringLiteral("File")));
            if (main->isVisible())
                signOut(main);
        }
    }

    // Which menu is open while the language changes: none, one of the main
    // window's, one of the communications window's.
    void everyMenuOfEveryOpenWindowTakesTheNewLanguage_data()
    {
        QTest::addColumn<QString>("openWindow");
        QTest::addColumn<QString>("openMenu");
        // Empty strings mean no menu is opened before the language changes.
        QTest::newRow("no menu open") << QString() << QString();
        QTest::newRow("main window's Window menu open") << QStringLiteral("main") << QStringLiteral("Window");
        QTest::newRow("communications window's Edit menu open") << QStringLiteral("comms") << QStringLiteral("Edit");
    }

    void everyMenuOfEveryOpenWindowTakesTheNewLanguage()
    {
        QFETCH(QString, openWindow);
        QFETCH(QString, openMenu);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = openChat(QStringLiteral("message sip:bob@demo.tavo \"Hello\"\n"));
        QVERIFY(window);
        QMenuBar* mainBar = TestSupport::menuBarOf(main);
        QMenuBar* commsBar = TestSupport::menuBarOf(window);
        QVERIFY(mainBar && commsBar);
        const QStringList names{QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("Alice"),
                                QStringLiteral("alice")};
        // Non-empty lists keep the later checks from passing vacuously: no texts would also mean
        // no unmarked texts.
        QVERIFY(!shownTexts(mainBar, names).isEmpty());
        QVERIFY(!shownTexts(commsBar, names).isEmpty());

        QPointer<QMenu> open;
        if (!openWindow.isEmpty()) {
            // The cast gives both branches of the conditional one pointer type.
            QWidget* host = openWindow == QLatin1String("main") ? static_cast<QWidget*>(main) : window.data();
            QVERIFY(TestSupport::activate(host));
            QMenuBar* bar = TestSupport::menuBarOf(host);
            open = TestSupport::barMenu(bar, openMenu);
            QVERIFY(open);
            const QPoint title = bar->actionGeometry(open->menuAction()).center();
            QTest::mouseMove(bar, title);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
            QTRY_VERIFY(open->isVisible());
        }
        // Recorded before the change, so the later comparison proves the open menu keeps the same
        // QAction objects instead of being rebuilt.
        const QList<QAction*> openEntries = open ? open->actions() : QList<QAction*>();

        // The generated catalogue lives in a temporary folder that is removed when the test
        // returns.
        QTemporaryDir folder;
        const QString problem = TestSupport::makePseudoTranslation(
            QStringLiteral(TAVO_UI_TS), QStringLiteral(TAVO_LRELEASE), folder.filePath(QStringLiteral("ui_en.qm")));
        // An empty problem means the catalogue was made; otherwise its text is the failure
        // message.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_App->loadTranslator(0, QStringLiteral("ui_en"), folder.path());

        // Retried until the timeout, since the new texts may arrive through events; on failure the
        // unmarked texts are listed, joined by '|'.
        QTRY_VERIFY2(unmarked(shownTexts(mainBar, names)).isEmpty(),
                     qPrintable(unmarked(shownTexts(mainBar, names)).join(QLatin1Char('|'))));
        QTRY_VERIFY2(unmarked(shownTexts(commsBar, names)).isEmpty(),
                     qPrintable(unmarked(shownTexts(commsBar, names)).join(QLatin1Char('|'))));
        if (!openWindow.isEmpty()) {
            // Re-texted where it stands: still open, the same entries.
            QVERIFY(open);
            QVERIFY(open->isVisible());
            QCOMPARE(open->actions(), openEntries);
            // The marked title shows the open menu itself was re-texted, not only its entries.
            QVERIFY(open->title().startsWith(QLatin1String(TestSupport::PseudoOpen)));
            // Closed so no pop-up is left open for the next row.
            open->close();
        }
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMenuLanguageE2E>(argc, argv);
}

#include "tst_e2e_menu_language.moc"
