// The developer windows in the running program, reached as a developer
// reaches them: the style view by the style chord of a view (Ctrl+Shift+Alt
// held with A and U), its Invert changing the main window's colours, and an
// export then an import through the file dialog bringing them back; the
// XMPP console by its shortcut, opened twice, showing a chat with bob once,
// sending a typed stanza and a script of two to bob's own client; the call
// debug window of a call with bob (Ctrl+Shift+Alt+I) with figures that move;
// the session debug window (Ctrl+Shift+Alt+N) stopping and starting the XMPP
// link, the main window's banner following.

#include "Dialogs/file_dialog.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/calldebug/call_debug_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/sessiondebug/session_debug_window.h"
#include "Models/Banners/error_info_model.h"
#include "libqml/components/styleview/style_view.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/window/qml_view.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

// Each slot signs in for itself, and cleanup signs out after every slot, so the next slot starts
// from a ready login window.
class TestDeveloperWindowsE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestDeveloperWindowsE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    template <class W>
    static QList<QPointer<W>> windows()
    {
        // Guarded pointers: when one of the listed windows is destroyed, its entry turns null
        // instead of dangling.
        QList<QPointer<W>> out;
        // Every top-level widget that qobject_cast accepts as W is listed. Callers compare the
        // size to 1 to check that pressing a shortcut twice reuses a single window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w))
                out << window;
        return out;
    }

    void signOut()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        // With no main window there is nothing to sign out of. This lets cleanup run after a slot
        // that has already signed out itself.
        if (!main)
            return;
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        // Waits until the application has dropped its main window. Only then is a ready login
        // window required for the next signInAlice.
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // The style chord: Ctrl+Shift+Alt held, then A and U (65 + 85 = 150).
    static void pressStyleChord(QWidget* window)
    {
        // The three modifiers stay held across both key events, so A and U arrive as one chord
        // rather than as two separate shortcuts.
        const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        // A goes down first, then U while A is still held; both are released in reverse order, so
        // both keys are down together at the moment U is pressed.
        QTest::keyPress(window->windowHandle(), Qt::Key_A, held);
        QTest::keyPress(window->windowHandle(), Qt::Key_U, held);
        QTest::keyRelease(window->windowHandle(), Qt::Key_U, held);
        QTest::keyRelease(window->windowHandle(), Qt::Key_A, held);
    }

    // The console's rows as its list shows them.
    static QStringList consoleRows(QML::XmppDebugConsole* console)
    {
        QStringList out;
        QQuickItem* list = TestSupport::findItem(console->view(), QStringLiteral("stanzaList"));
        // A missing list counts as zero rows, so the result is an empty list instead of a crash.
        const int count = list ? list->property("count").toInt() : 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem* row = nullptr;
            // The ListView's itemAtIndex is called by name through the meta-object. It returns
            // null for a delegate that has not been created, and such a row adds nothing, so the
            // result can be shorter than count.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            // Only children named stanzaRow give their text; a row without one adds nothing.
            for (QQuickItem* text : row ? row->childItems() : QList<QQuickItem*>())
                if (text->objectName() == QLatin1String("stanzaRow"))
                    out << text->property("text").toString();
        }
        return out;
    }

    static void pressConsoleShortcut(QWidget* main)
    {
        QTest::keyClick(main->windowHandle(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    }

    static QColor backgroundOf(QML::MainWindow* main)
    {
        // Reads the colour property of the main window's QML root item. The Invert and import
        // checks compare this value.
        return main->view()->rootObject()->property("color").value<QColor>();
    }

    // Clicks the button and answers the chooser it opens with `path`.
    static QString throughChooser(QML::StyleView* view, const QString& button, const QString& path)
    {
        // Returns an empty string on success, otherwise a description of the first step that
        // failed; callers pass it to QVERIFY2.
        QString problem = TestSupport::clickItem(view->view(), button);
        if (!problem.isEmpty())
            return problem;
        QFileDialog* chooser = nullptr;
        // The chooser opens after the click is handled, so the view's file dialog is polled until
        // it exposes a visible QFileDialog.
        if (!QTest::qWaitFor([view, &chooser] {
                chooser = view->fileDialog() ? view->fileDialog()->chooser() : nullptr;
                return chooser && chooser->isVisible();
            }))
            return QStringLiteral("no chooser for ") + button;
        // The name field is looked up by object name; without it the path cannot be typed.
        auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameEdit)
            return QStringLiteral("the chooser has no name field");
        nameEdit->setFocus();
        // Selecting everything first makes the typed path replace any name the chooser suggests.
        nameEdit->selectAll();
        QTest::keyClicks(nameEdit, path);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        // Success needs the view to drop its file dialog after Return, which shows that the choice
        // was taken.
        if (!QTest::qWaitFor([view] { return !view->fileDialog(); }))
            return QStringLiteral("the file dialog stays after ") + button;
        return QString();
    }

private slots:
    void initTestCase()
    {
        // Initialization happens once for the whole test case; each slot then signs in on its own.
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup() { signOut(); }

    void styleChordOpensTheStyleViewThatRecolours()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        QVERIFY(windows<QML::StyleView>().isEmpty());
        // Recorded before the style view opens. Invert must change this colour and import must
        // restore it.
        const QColor original = backgroundOf(main);

        pressStyleChord(main);
        QTRY_COMPARE(windows<QML::StyleView>().size(), 1);
        QPointer<QML::StyleView> view = windows<QML::StyleView>().first();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("Style view"));

        // Pressed again from the main window: the same view, shown again.
        QVERIFY(TestSupport::activate(main));
        pressStyleChord(main);
        // The second chord brings the existing view to the front instead of making another.
        QTRY_VERIFY(QApplication::activeWindow() == view.data());
        QCOMPARE(windows<QML::StyleView>().size(), 1);

        // The temporary directory, with the exported file in it, lasts until the slot returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("colors.csv"));
        QString problem = throughChooser(view, QStringLiteral("exportButton"), file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(QFile::exists(file));

        problem = TestSupport::clickItem(view->view(), QStringLiteral("invertButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(backgroundOf(main) != original);
        // Invert complements the red, green and blue bytes and keeps alpha. For example 0xff203040
        // ^ 0x00ffffff gives 0xffdfcfbf.
        QCOMPARE(backgroundOf(main).rgb(), original.rgb() ^ 0xffffffu);

        problem = throughChooser(view, QStringLiteral("importButton"), file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The export was taken before Invert, so importing it must give back the exact original
        // colour.
        QTRY_COMPARE(backgroundOf(main), original);

        // Escape closes it; the chord makes a new one.
        QVERIFY(TestSupport::activate(view));
        QTest::keyClick(view->windowHandle(), Qt::Key_Escape);
        // Escape destroys the view, not just hides it: the guarded pointer goes null.
        QTRY_VERIFY(view.isNull());
        QVERIFY(TestSupport::activate(main));
        pressStyleChord(main);
        QTRY_COMPARE(windows<QML::StyleView>().size(), 1);
        // The view the chord made anew is deleted directly once its existence is checked.
        delete windows<QML::StyleView>().first().data();
    }

    void consoleShowsAndSendsStanzas()
    {
        // Bob is signed in first, as a separate session; his channel is the receiving end for
        // everything the console sends.
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QStringList atBob;
        // Only chat message events are kept, and their texts are appended in arrival order. The
        // exact list comparisons below rely on that order.
        connect(bob->channel(), &Vyx::Backend::Channel::eventReceived, this, [&atBob](const Vyx::Backend::Event& e) {
            if (e.area == Vyx::Backend::Vocabulary::Chats::Area
                && e.kind == Vyx::Backend::Vocabulary::Chats::Event::Message)
                atBob << e.data.value(Vyx::Backend::Keys::Text).toString();
        });
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));

        // Opened twice: one console.
        pressConsoleShortcut(main);
        QTRY_COMPARE(windows<QML::XmppDebugConsole>().size(), 1);
        QPointer<QML::XmppDebugConsole> console = windows<QML::XmppDebugConsole>().first();
        QTRY_VERIFY(console->isVisible());
        QCOMPARE(console->windowTitle(), QStringLiteral("Debug Console"));
        QVERIFY(TestSupport::activate(main));
        pressConsoleShortcut(main);
        QTRY_VERIFY(QApplication::activeWindow() == console.data());
        QCOMPARE(windows<QML::XmppDebugConsole>().size(), 1);

        // Bob writes to alice: the stanza shows once, as it happens.
        bob->commsSessionController()->chatsController()->createChat(QStringLiteral("alice@demo.tavo"),
                                                                     QStringLiteral("hello from bob"));
        // Exactly one row with the text: the received stanza is listed once, not repeated.
        QTRY_COMPARE(consoleRows(console).filter(QStringLiteral("hello from bob")).size(), 1);
        // The RECEIVED prefix marks the stanza as inbound to alice.
        QVERIFY(consoleRows(console)
                    .filter(QStringLiteral("hello from bob"))
                    .first()
                    .startsWith(QLatin1String("RECEIVED: <message")));

        // A message stanza typed and sent reaches bob's client.
        QString problem = TestSupport::typeInto(
            console->view(), QStringLiteral("stanzaInput"),
            QStringLiteral("<message to='bob@demo.tavo' type='chat'><body>typed in the console</body></message>"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = TestSupport::clickItem(console->view(), QStringLiteral("sendButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Bob gets exactly the typed body, and no other chat message reaches him.
        QTRY_COMPARE(atBob, QStringList{QStringLiteral("typed in the console")});
        // The sent stanza also shows once in the console.
        QTRY_COMPARE(consoleRows(console).filter(QStringLiteral("typed in the console")).size(), 1);

        // A script file of two messages sends both.
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("two.xml"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<message to='bob@demo.tavo'><body>scripted one</body></message>\n"
                       "<message to='bob@demo.tavo'><body>scripted two</body></message>\n");
        }
        problem = TestSupport::clickItem(console->view(), QStringLiteral("runScriptButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QFileDialog* chooser = nullptr;
        // The assignment inside the condition is redone on each retry, until the console's script
        // dialog exposes a visible chooser.
        QTRY_VERIFY((chooser = console->scriptDialog() ? console->scriptDialog()->chooser() : nullptr)
                    && chooser->isVisible());
        auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        nameEdit->setFocus();
        QTest::keyClicks(nameEdit, script);
        QTest::keyClick(nameEdit, Qt::Key_Return);
        // The two scripted messages follow the typed one, in the file's order.
        QTRY_COMPARE(atBob, (QStringList{QStringLiteral("typed in the console"), QStringLiteral("scripted one"),
                                         QStringLiteral("scripted two")}));

        // Signing out with the console open closes it.
        signOut();
        QTRY_VERIFY(console.isNull());
    }

    void callDebugWindowShowsMovingFigures()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Controllers::CommunicationSession* atBob = nullptr;
        // callBob fills atBob with bob's side of the call; it is used to end the call at the end
        // of the slot.
        QPointer<QML::CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QVERIFY(TestSupport::activate(window));
        // This shortcut goes to the communications window, not the main window.
        QTest::keyClick(window->windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_COMPARE(windows<QML::CallDebugWindow>().size(), 1);
        QPointer<QML::CallDebugWindow> debug = windows<QML::CallDebugWindow>().first();
        QTRY_VERIFY(debug->isVisible());
        QCOMPARE(debug->windowTitle(), QStringLiteral("Call Debug Info"));
        // Reads the packets-sent figure as a number, or -1 when the item is missing. Text that is
        // not a number reads as 0, so sent() > 0 waits for a real count.
        auto sent = [&debug] {
            QQuickItem* value = TestSupport::findItem(debug->view(), QStringLiteral("packetsSentValue"));
            return value ? value->property("text").toString().toInt() : -1;
        };
        QTRY_VERIFY(sent() > 0);
        const int first = sent();
        // A later, larger count shows the figures update while the call runs; the wait is up to 10
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(sent() > first, 10000);
        // Asked again: the same window.
        QVERIFY(TestSupport::activate(window));
        QTest::keyClick(window->windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_COMPARE(windows<QML::CallDebugWindow>().size(), 1);
        // The same object, not merely one window of that type.
        QCOMPARE(windows<QML::CallDebugWindow>().first().data(), debug.data());
        PRESS(debug->view(), "closeButton");
        QTRY_VERIFY(debug.isNull());
        // Bob ends the call from his side after the debug window has closed.
        atBob->endCall();
    }

    void sessionDebugWindowStopsAndStartsXmpp()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        // Ctrl+Shift+Alt+N goes to the main window and opens the session debug window.
        QTest::keyClick(main->windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QTRY_COMPARE(windows<QML::SessionDebugWindow>().size(), 1);
        QPointer<QML::SessionDebugWindow> debug = windows<QML::SessionDebugWindow>().first();
        QTRY_VERIFY(debug->isVisible());
        auto label = [&debug] {
            QQuickItem* button = TestSupport::findItem(debug->view(), QStringLiteral("startStop_XMPP"));
            return button ? button->property("label").toString() : QString();
        };
        // True while the main window's error model lists ChatUnavailable among its kinds.
        auto chatBanner = [&main] {
            return main->errorInfoModel()->kinds().contains(int(Models::ErrorInfoModel::ChatUnavailable));
        };
        // At the start XMPP runs: the button offers Stop and there is no chat banner.
        QTRY_COMPARE(label(), QStringLiteral("Stop"));
        QVERIFY(!chatBanner());

        QString problem = TestSupport::clickItem(debug->view(), QStringLiteral("startStop_XMPP"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(label(), QStringLiteral("Start"));
        // Stopping turns the label to Start and leaves the XMPP sub-session Idle.
        QTRY_COMPARE(m_App->session()->xmppSession()->getState(), Vyx::Sessions::SubSession::Idle);

        // Started again, it reconnects: the main window tells that chat is
        // unavailable meanwhile, and takes it back once connected.
        bool bannerShown = false;
        Models::ErrorInfoModel* banners = main->errorInfoModel();
        // The banner may come and go during the reconnect. It is therefore checked at each row
        // insertion, and the flag stays true once the banner has been seen.
        connect(banners, &QAbstractItemModel::rowsInserted, this,
                [&bannerShown, chatBanner] { bannerShown = bannerShown || chatBanner(); });
        problem = TestSupport::clickItem(debug->view(), QStringLiteral("startStop_XMPP"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(m_App->session()->xmppSession()->getState(), Vyx::Sessions::SubSession::Connected);
        // Checked only after Connected, when the banner must already have appeared.
        QVERIFY(bannerShown);
        QTRY_COMPARE(label(), QStringLiteral("Stop"));
        QTRY_VERIFY(!chatBanner());
        // Every connection from the banners to this test is removed, so the lambda holding the
        // local flag is not called after the slot returns.
        disconnect(banners, nullptr, this, nullptr);
        // Closing is left to the window; cleanup then signs out.
        debug->close();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestDeveloperWindowsE2e>(argc, argv);
}

#include "tst_e2e_developer_windows.moc"
