// Widget windows inside the real application object: registration with its
// window manager and the window shortcuts bound to its menu actions.
// QApplication is a singleton, so main() below builds one Application for the
// whole run and hands Qt Test a separate argument list.

#include "Providers/menu_action_provider.h"
#include "Utils/Services/window_manager.h"
#include "Widgets/window.h"
#include "application/application.h"

#include <Vyx/Settings.h>

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using Providers::MenuActionProvider;

// Qt Test runs these private slots in declaration order against the one Application built in
// main(); m_Folder lives as long as the fixture, so the settings path set in initTestCase stays
// valid for every later slot.
class TestWindowInApplication : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots: it checks that main() built the Application and points user
    // settings at the temporary folder, so settings written during the run go there.
    void initTestCase();
    void registeredWindowsFollowTheSession();
    void shortcutsUseTheApplicationActions();

private:
    QTemporaryDir m_Folder;
};

void TestWindowInApplication::initTestCase()
{
    QVERIFY(Application::instance());
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
}

void TestWindowInApplication::registeredWindowsFollowTheSession()
{
    Utils::WindowManager& manager = Application::instance()->windowManager();
    // The two windows differ only in the third constructor argument. The test expects the window
    // given true to close on sign-out and the one given false to stay. QPointer turns null once a
    // window is deleted, which is what the later checks test.
    QPointer<Widgets::Window> registered = new Widgets::Window(Application::instance()->windowContext(), false, true);
    QPointer<Widgets::Window> unregistered
        = new Widgets::Window(Application::instance()->windowContext(), false, false);
    // With delete-on-close off, a close would only hide this window, so the QPointer keeps
    // pointing at it through both session callbacks.
    unregistered->setAttribute(Qt::WA_DeleteOnClose, false);
    registered->show();
    unregistered->show();

    // The window manager's sign-out callback is called directly. The check that follows accepts
    // either an already deleted window or a hidden one.
    manager.cbSigningOut();
    QVERIFY(!registered || !registered->isVisible());
    // Delete-on-close goes through deleteLater, so the pending DeferredDelete events must be
    // delivered before the QPointer can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!registered); // closed, and deleted on close
    QVERIFY(unregistered);
    QVERIFY(unregistered->isVisible());

    // Closing the session must not close or delete the window given false either.
    manager.cbSessionClosed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(unregistered);
    // Neither the manager nor a close deleted this window, so it is deleted here.
    delete unregistered.data();
}

void TestWindowInApplication::shortcutsUseTheApplicationActions()
{
    // The actions come from the application's provider, so the spies count triggers from any
    // window's shortcut.
    MenuActionProvider* provider = Application::instance()->menuActionProvider();
    QAction* signOut = provider->getAction(MenuActionProvider::SignOut);
    QAction* exit = provider->getAction(MenuActionProvider::Exit);
    QAction* help = provider->getAction(MenuActionProvider::Help);
    QVERIFY(signOut && exit && help);
    QSignalSpy signOutSpy(signOut, &QAction::triggered);
    QSignalSpy exitSpy(exit, &QAction::triggered);
    QSignalSpy helpSpy(help, &QAction::triggered);

    // The window lives on the stack, so delete-on-close is turned off to keep Qt from deleting it
    // on a close.
    Widgets::Window window(Application::instance()->windowContext(), false, false);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(200, 120);
    window.show();
    QApplication::setActiveWindow(&window);
    // Key events are only sent once the window is really active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Signing out and quitting are not possible right now: their shortcuts
    // do nothing.
    signOut->setEnabled(false);
    exit->setEnabled(false);
    // A disabled QAction does not emit triggered, so both spies must stay at zero even though the
    // keys reach the active window.
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(signOutSpy.count(), 0);
    QCOMPARE(exitSpy.count(), 0);

    // Enabled, the standard help key triggers Help once. Disabled, the count stays at 1.
    QTest::keySequence(&window, QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(helpSpy.count(), 1);
    help->setEnabled(false);
    QTest::keySequence(&window, QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(helpSpy.count(), 1);
    // The provider's actions are shared by the whole application, so their enabled state is
    // restored.
    help->setEnabled(true);
    signOut->setEnabled(true);
    exit->setEnabled(true);
}

int main(int argc, char** argv)
{
    // Only the program name reaches the Application, so Qt Test's options never do. QApplication
    // keeps argc and argv for its whole life, so storage, appArgv and appArgc must outlive app.
    QList<QByteArray> storage{argv[0]};
    std::vector<char*> appArgv;
    for (QByteArray& a : storage)
        appArgv.push_back(a.data());
    // The argument vector ends with a null pointer, as C argument vectors do.
    appArgv.push_back(nullptr);
    int appArgc = int(storage.size());
    Application app(appArgc, appArgv.data());

    TestWindowInApplication test;
    // Qt Test parses the unmodified process arguments.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_application.moc"
