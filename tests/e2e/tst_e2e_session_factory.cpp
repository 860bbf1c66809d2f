// What the session's action-provider factory decides, seen in the running
// program as alice meets it: a group chat over her account's limit is
// refused with the limit in its text; "Call Settings..." shows only once the
// service told her call services and her account may set them.

#include "Dialogs/message_window.h"
#include "Utils/Windows/menu_handler.h"
#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickWidget>
#include <QtTest>

namespace {

// The demo account every test signs in as; cleanup and both tests look it up in the service's data
// by this address.
const QString Alice = QStringLiteral("alice@demo.tavo");

// Collects only visible top-level MessageWindow widgets, so a box that has been closed or hidden
// no longer counts in the size checks.
QList<Dialogs::MessageWindow*> messageWindows()
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
        if (box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// Keeps each entry's text up to its first tab, so an entry "A\tB" compares as just "A", and an
// entry without a tab stays whole.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QString& entry : TestSupport::menuEntries(menu))
        texts << entry.section(QLatin1Char('\t'), 0, 0);
    return texts;
}

} // namespace

class TestSessionFactoryE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestSessionFactoryE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    // A QPointer clears itself if the window is destroyed, which lets signOut tell whether there
    // is still a main window to sign out of.
    QPointer<QML::MainWindow> m_Main;

    QQuickWidget* view() const { return m_Main->view(); }
    // Reads a QML context property of the main view as a QObject; the result is null when the
    // property is unset or holds no QObject.
    QObject* context(const char* name) const
    {
        return view()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
    }
    QAbstractItemModel* model() const { return qobject_cast<QAbstractItemModel*>(context("contactModel")); }
    // The rows of the contact list that show a roster contact, top down.
    QList<int> contactRows() const
    {
        QList<int> rows;
        QAbstractItemModel* m = model();
        // A null model leaves the loop at once, so callers get an empty list rather than a crash.
        for (int row = 0; m && row < m->rowCount(); ++row) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                m->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact && contact->getId() != 0)
                rows << row;
        }
        return rows;
    }

    // Returns true with no main window, so cleanup still passes after a test that failed before
    // signing in.
    bool signOut()
    {
        if (!m_Main)
            return true;
        const QString problem = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("File"),
                                                             QStringLiteral("Sign Out"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return false;
        }
        // Waits up to 30 s for the application to drop its main window, then requires the login
        // window to be ready again, the same state initTestCase leaves.
        return QTest::qWaitFor([this] { return m_App->mainWindow().isNull(); }, 30000)
               && TestSupport::readyLoginWindow(m_App);
    }

    // Opens the Calls menu with the mouse and reads its entries.
    QStringList callsMenu()
    {
        QMenuBar* bar = TestSupport::menuBarOf(m_Main);
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Calls"));
        // Failures come back as one entry starting with '<', which callSettingsEntry checks for
        // and prints.
        if (!menu)
            return {QStringLiteral("<no Calls menu>")};
        // The mouse is moved to the Calls title's centre before the click, so the menu bar sees a
        // hover and then a press in the same spot.
        const QPoint centre = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, centre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return {QStringLiteral("<the Calls menu did not open>")};
        const QStringList texts = entryTexts(menu);
        // Escape closes the menu again; the wait's result is ignored because the texts were
        // already read.
        QTest::keyClick(menu, Qt::Key_Escape);
        (void)QTest::qWaitFor([menu] { return !menu->isVisible(); });
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        // Puts the limit back to 10 whatever the row set, because groupChatFromTheMenu never
        // restores it itself.
        if (Vyx::Service::Account* account = service()->dataAccount(Alice))
            account->groupCommunicationLimit = 10;
        // Closes any leftover boxes so the next test's message-window count starts from zero.
        for (Dialogs::MessageWindow* box : messageWindows())
            box->close();
        QVERIFY(signOut());
        m_Main.clear();
    }

    void groupChatFromTheMenu_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("refused");
        // Four contacts are selected below, so a limit of 3 is exceeded and 10 is not.
        QTest::newRow("over alice's limit of 3") << 3 << true;
        QTest::newRow("within the default limit") << 10 << false;
    }

    // Four contacts selected, the menu's Chat: the service refuses a group
    // of more than alice's limit of 3, and the text says 3; within the
    // limit the group chat's window opens.
    void groupChatFromTheMenu()
    {
        QFETCH(int, limit);
        QFETCH(bool, refused);
        Vyx::Service::Account* account = service()->dataAccount(Alice);
        QVERIFY(account);
        // The limit is written into the service's account data before alice signs in.
        account->groupCommunicationLimit = limit;
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QVERIFY(model());
        // The tester watches the contact model for as long as the test runs and reports any
        // inconsistency as a QtTest failure.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(contactRows().size() >= 4);
        // Takes the first four contact rows from the top; the QTRY above makes sure at least four
        // exist.
        const QList<int> rows = contactRows().mid(0, 4);
        // Each row must exist as a QML item named contactRowN before it can be clicked.
        for (int row : rows)
            QTRY_VERIFY(TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(row)));
        // A click, then Ctrl and a click on three more.
        for (int i = 0; i < rows.size(); ++i) {
            const QString problem
                = TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(rows.at(i)), Qt::LeftButton,
                                         i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        auto* menus = qobject_cast<Utils::MenuHandler*>(context("menuHandler"));
        QVERIFY(menus);
        const QString rightClicked
            = TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(rows.last()), Qt::RightButton);
        QVERIFY2(rightClicked.isEmpty(), qPrintable(rightClicked));
        QTRY_VERIFY(menus->currentMenu() && menus->currentMenu()->isVisible());
        const QString chosen = TestSupport::clickMenuEntry(menus->currentMenu(), QStringLiteral("Chat"));
        // On failure, the message also lists the menu's entries joined by '|', to show what was
        // offered instead of "Chat".
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen + QStringLiteral(" in ")
                                              + TestSupport::menuEntries(menus->currentMenu()).join(QLatin1Char('|'))));
        if (!refused) {
            // Within the limit, exactly one communications window must appear and no message box.
            QTRY_COMPARE(commsWindows().size(), 1);
            QTRY_VERIFY(commsWindows().first() && commsWindows().first()->isVisible());
            QVERIFY(messageWindows().isEmpty());
            commsWindows().first()->close();
            return;
        }
        QTRY_COMPARE(messageWindows().size(), 1);
        QVERIFY(commsWindows().isEmpty());
        Dialogs::MessageWindow* box = messageWindows().constFirst();
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        // The text is checked literally and names 3, which matches only the refused row's limit.
        QCOMPARE(box->text(), QStringLiteral("Initiating group communication failed. You cannot select more than 3 "
                                             "contacts to start a group communication with. Check your selection "
                                             "and try again."));
        QPushButton* ok = box->buttonBox()->button(QDialogButtonBox::Ok);
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // After OK is clicked, the box must go away.
        QTRY_VERIFY(messageWindows().isEmpty());
    }

    void callSettingsEntry_data()
    {
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QString>("value199");
        QTest::addColumn<bool>("shown");
        // Only the call services and configuration key 199 change between rows; only the first row
        // expects the entry.
        QTest::newRow("services told, configured") << QStringList{"call-forwarding"} << "true" << true;
        QTest::newRow("services told, 199 false") << QStringList{"call-forwarding"} << "false" << false;
        QTest::newRow("no services") << QStringList() << "true" << false;
    }

    // A new user opening the Calls menu: "Call Settings..." is there only
    // when it has something to set.
    void callSettingsEntry()
    {
        QFETCH(QStringList, services);
        QFETCH(QString, value199);
        QFETCH(bool, shown);
        Vyx::Service::Account* account = service()->dataAccount(Alice);
        QVERIFY(account);
        // A copy of the account, written back at the end so later rows start from the same data.
        const Vyx::Service::Account before = *account;
        account->callServices = services;
        account->configuration[199] = value199;
        // Keys 200, 381 and 201 are set to "true" in every row, so only the row's services and key
        // 199 decide the outcome.
        for (int value : {200, 381, 201})
            account->configuration[value] = QStringLiteral("true");
        // The application's own entry: with value 410 the Calls menu's
        // call-settings group offers one instead.
        account->configuration[410] = QStringLiteral("false");
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QVERIFY(serviceIdle());
        const QStringList entries = callsMenu();
        // Rejects an empty list and the '<' placeholders from callsMenu, and prints them when it
        // does.
        QVERIFY2(!entries.isEmpty() && !entries.first().startsWith(QLatin1Char('<')), qPrintable(entries.join('|')));
        // The entry's presence must equal the row's expectation; a missing entry passes only where
        // shown is false.
        QCOMPARE(entries.contains(QStringLiteral("Call Settings...")), shown);
        *account = before;
    }
};

int main(int argc, char** argv)
{
    // Hands argc, argv and the test class to TestSupport::runInProgram and returns its result as
    // the exit code.
    return TestSupport::runInProgram<TestSessionFactoryE2e>(argc, argv);
}

#include "tst_e2e_session_factory.moc"
