// The main window's search field as a dial field and its views, used as a
// person would: a number typed is called at once with Enter, even within
// the second before the search runs; a text that is no number calls nobody;
// another view, from a left-pane button or the Window menu, starts without
// the history's selection.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Settings.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QMenuBar>
#include <QPointer>
#include <QtTest>

// Drives alice's signed-in main window by keyboard, mouse and menu bar, and judges the result by
// the view names the window reports and by the demo service's list of alice's calls, compared
// before and after each action. Each test signs alice in on its own. Cleanup hangs up her open
// calls, returns to the contact list and signs out, so the next test starts again at the login
// window. The test-call number rows skip the window and call the static MainWindow::testCallNumber
// directly with hand-made pair lists.
class TestSearchDial : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestSearchDial(Application* app)
        : ProgramTest(app)
    {}

private:
    QString dialledNumber(QML::MainWindow* main) const
    {
        Vyx::Contacts::IContact* dial = main->dialContact();
        return dial ? dial->getProperty(Vyx::Contacts::Properties::Address).toString() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        // Every call of alice's whose state is not "ended" is hung up through a service script, so
        // no call carries over into the next test's call count.
        Vyx::Service::Script script(service());
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            if (call.state != QLatin1String("ended"))
                script.hangUp(call.id);
        QVERIFY(serviceIdle());
        // Only when a main window is still open; a test that stopped before signing in leaves just
        // the login window.
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            // The next test starts on the contact list (the last view comes back).
            if (main->activeView() != QLatin1String("contactsView"))
                PRESS(main->view(), "contactsButton");
            QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    void numberTypedIsCalledWithEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("called"); // empty: no call

        // The expected number is the typed one without its spaces, e.g. "+1 555 0106" is expected
        // to be dialled as "+15550106".
        QTest::newRow("Return, frank's number") << "+1 555 0106" << int(Qt::Key_Return) << "+15550106";
        QTest::newRow("Enter, grace's number") << "+44 20 7946 0107" << int(Qt::Key_Enter) << "+442079460107";
        // A name, signs alone or markup text are not a number, so Enter must start no call.
        QTest::newRow("a name calls nobody") << "bob b" << int(Qt::Key_Return) << "";
        QTest::newRow("signs only") << "*#+()" << int(Qt::Key_Return) << "";
        QTest::newRow("markup") << "<b>1</b>" << int(Qt::Key_Return) << "";
    }

    void numberTypedIsCalledWithEnter()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, called);

        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), typed);
        // Within the second: the search has not run, nothing is dialled yet.
        QCOMPARE(dialledNumber(main), QString());
        // Counting the calls first means only the call that Enter starts is measured, whatever
        // earlier tests left in the list.
        const int before = alicesCalls().size();
        // Key_Enter is sent with KeypadModifier, as the keypad's Enter key would be; Return is
        // sent with no modifier.
        QTest::keyClick(main->view(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        if (called.isEmpty()) {
            // With no call expected, the test waits for the service to go idle before counting; an
            // immediate retrying check would pass before any call could appear.
            QVERIFY(serviceIdle());
            QCOMPARE(alicesCalls().size(), before);
            return;
        }
        // Exactly one new call must appear, and its "to" field must hold the number with its
        // spaces removed.
        QTRY_COMPARE(alicesCalls().size(), before + 1);
        QCOMPARE(alicesCalls().last().data.value(QStringLiteral("to")).toString(), called);
    }

    // Calls > Test Call, chosen from the menu bar, calls the number of the
    // active language (alice's English one reaches the help desk, whose
    // demo profile answers); the first number for a language without one.
    void testCallFromTheMenu_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("called");
        QTest::addColumn<bool>("answered");

        QTest::newRow("English: the help desk answers") << "en"
                                                        << "+1 555 0100" << true;
        QTest::newRow("German") << "de"
                                << "+49 30 5550 0199" << false;
        QTest::newRow("no number for Italian: the first") << "it"
                                                          << "+1 555 0100" << true;
    }

    void testCallFromTheMenu()
    {
        QFETCH(QString, language);
        QFETCH(QString, called);
        QFETCH(bool, answered);

        // The active language goes into the application settings before sign-in, so the new window
        // picks its test-call number from it; the key is removed again at the end.
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("settings/language/active"), language);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        const int before = alicesCalls().size();
        CHOOSE(TestSupport::menuBarOf(main), "Calls", "Test Call");
        QTRY_COMPARE(alicesCalls().size(), before + 1);
        QCOMPARE(alicesCalls().last().data.value(QStringLiteral("to")).toString(), called);
        // Only the rows that call the help desk number expect the call to reach the "active"
        // state.
        if (answered)
            QTRY_COMPARE(alicesCalls().last().state, QStringLiteral("active"));
        Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("settings/language/active"));
    }

    // The test-call number by language, from value 72's pairs.
    void testCallNumberByLanguage_data()
    {
        // A QVariant column lets rows pass a list of pairs, nothing at all, a plain text, or a
        // JSON text that is parsed into pairs.
        QTest::addColumn<QVariant>("pairs");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");

        const QVariantList demo{QVariantList{"en", "+1 555 0100"}, QVariantList{"de", "+49 30 5550 0199"}};
        QTest::newRow("English") << QVariant(demo) << "en"
                                 << "+1 555 0100";
        QTest::newRow("German") << QVariant(demo) << "de"
                                << "+49 30 5550 0199";
        QTest::newRow("no number for French: the first") << QVariant(demo) << "fr"
                                                         << "+1 555 0100";
        // The "en" pair has an empty number and "fr" has no pair, so the fallback skips the empty
        // first entry and gives "+49 1".
        QTest::newRow("empty first: the first given")
            << QVariant(QVariantList{QVariantList{"en", ""}, QVariantList{"de", "+49 1"}}) << "fr"
            << "+49 1";
        // The own language's number " " holds only a space and counts as empty, so the first pair
        // that has a number, "+49 1", is used.
        QTest::newRow("empty own: the first given")
            << QVariant(QVariantList{QVariantList{"de", "+49 1"}, QVariantList{"en", " "}}) << "en"
            << "+49 1";
        QTest::newRow("no list") << QVariant() << "en"
                                 << "";
        QTest::newRow("a text, not pairs") << QVariant(QStringLiteral("+1 555 0100")) << "en"
                                           << "";
        QTest::newRow("the document's JSON text")
            << QVariant(QStringLiteral("[[\"en\",\"+1 555 0100\"],[\"de\",\"+49 30 5550 0199\"]]")) << "de"
            << "+49 30 5550 0199";
        QTest::newRow("broken JSON text") << QVariant(QStringLiteral("[[\"en\",\"+1 5")) << "en"
                                          << "";
        QTest::newRow("JSON object, not pairs") << QVariant(QStringLiteral("{\"en\": \"+1\"}")) << "en"
                                                << "";
        // A one-element pair, the bare 5 and a three-element pair are all passed over, which
        // leaves "+1 2" as the only valid English pair.
        QTest::newRow("broken pairs skipped")
            << QVariant(QVariantList{QVariantList{"en"}, 5, QVariantList{"en", "+1", "x"}, QVariantList{"en", "+1 2"}})
            << "en"
            << "+1 2";
    }

    void testCallNumberByLanguage()
    {
        QFETCH(QVariant, pairs);
        QFETCH(QString, language);
        QFETCH(QString, number);
        // A static call with no window or service involved, so these rows test only how the pair
        // list is read.
        QCOMPARE(QML::MainWindow::testCallNumber(pairs, language), number);
    }

    void anotherViewClearsTheHistorySelection_data()
    {
        QTest::addColumn<QString>("button"); // a left-pane button, or empty
        QTest::addColumn<QString>("entry");  // else the Window menu's entry
        QTest::addColumn<QString>("view");

        // Each row either presses a left-pane button or, when the button is empty, chooses a
        // Window menu entry; the view column names the view that must then be active.
        QTest::newRow("contacts button") << "contactsButton"
                                         << ""
                                         << "contactsView";
        QTest::newRow("dial pad button") << "dialpadButton"
                                         << ""
                                         << "dialpadView";
        QTest::newRow("Window, Enterprise Directory") << ""
                                                      << "Enterprise Directory"
                                                      << "directoryView";
        QTest::newRow("Window, Web Links") << ""
                                           << "Web Links"
                                           << "webButtonView";
    }

    void anotherViewClearsTheHistorySelection()
    {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(QString, view);

        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        // The history view is opened and its first entry is pressed, then the test waits until the
        // row's selected property turns true, so there is a selection to lose.
        PRESS(main->view(), "historyButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("historyView"));
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("historyEntry1")));
        PRESS(main->view(), "historyEntry1");
        QQuickItem* row = TestSupport::findItem(main->view(), QStringLiteral("historyEntry1"));
        QTRY_VERIFY(row->property("selected").toBool());

        // Both helpers return an empty string on success and otherwise a problem text, which
        // QVERIFY2 prints if the check fails.
        const QString problem = button.isEmpty() ? TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main),
                                                                                QStringLiteral("Window"), entry)
                                                 : TestSupport::clickItem(main->view(), button);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(main->activeView(), view);
        PRESS(main->view(), "historyButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("historyView"));
        // The entry is looked up again after the return to history, and its selected property must
        // now be false.
        row = TestSupport::findItem(main->view(), QStringLiteral("historyEntry1"));
        QVERIFY(row);
        QVERIFY(!row->property("selected").toBool());
        // The test ends on the contact list, the view that cleanup leaves the window in before
        // signing out.
        PRESS(main->view(), "contactsButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestSearchDial>(argc, argv);
}

#include "tst_e2e_search_dial.moc"
