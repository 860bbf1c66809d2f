// The context a window is made in: it registers with that context's shell,
// its shortcuts run that shell's actions and its documents take that
// context's theme, whatever application shell and theme are registered
// globally; a window made under another window takes the other's context.

#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/application_shell.h"
#include "Utils/window_context.h"
#include "Widgets/window.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <Vyx/Settings.h>

#include "log_capture.h"

#include <memory>

using Utils::ApplicationShell;
using Utils::KeyboardShortcuts;
using Utils::WindowContext;
using Utils::WindowOwner;

namespace {

// A shell that records the windows handed to it and owns its actions.
class RecordingShell : public ApplicationShell
{
public:
    // Only a shell built with true registers itself globally. A shell built with false is
    // reachable only through a WindowContext, which is what these tests tell apart.
    explicit RecordingShell(bool registerGlobally)
        : m_Global(registerGlobally)
    {
        m_SignOut.setObjectName(QStringLiteral("signOut"));
        if (m_Global)
            registerShell(this);
    }
    // Undoes the constructor's registration, so a later test does not find a destroyed shell as
    // the global one.
    ~RecordingShell() override
    {
        if (m_Global)
            unregisterShell(this);
    }

    const Vyx::Configuration::Config* config() const override { return nullptr; }
    // Hands out this shell's own actions, so a triggered signal shows which shell's action a
    // shortcut ran. The trailing nullptr covers values outside the three cases.
    QAction* windowAction(WindowAction action) const override
    {
        switch (action) {
        case WindowAction::SignOut: return &m_SignOut;
        case WindowAction::Exit: return &m_Exit;
        case WindowAction::Help: return &m_Help;
        }
        return nullptr;
    }
    QWidget* mainWindowWidget() const override { return nullptr; }
    bool isMessageOnTop() const override { return false; }
    // Keeps QPointers, so a destroyed window leaves a null entry rather than a dangling pointer.
    void registerWindow(QWidget* window) override { registered.append(window); }
    void startDrag(QString, QByteArray, QPixmap) override {}

    QList<QPointer<QWidget>> registered;
    // mutable because windowAction is const yet must return non-const QAction pointers.
    mutable QAction m_SignOut;
    mutable QAction m_Exit;
    mutable QAction m_Help;

private:
    bool m_Global;
};

class PlainQmlWindow : public QML::Window
{
public:
    explicit PlainQmlWindow(WindowOwner owner)
        : QML::Window(false, owner)
    {}
};

} // namespace

class TestWindowContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void windowTakesItsCreatorsContext_data();
    void windowTakesItsCreatorsContext();
    void contextWithoutShellRegistersNothing();
    void windowWithoutAContextGetsAnEmptyOneAndSaysSo_data();
    void windowWithoutAContextGetsAnEmptyOneAndSaysSo();

private:
    // Lives for the whole test case, so settings written by the windows go to a temporary folder.
    QTemporaryDir m_Folder;
};

void TestWindowContext::initTestCase()
{
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
}

void TestWindowContext::windowTakesItsCreatorsContext_data()
{
    // widgetBetween is only set together with underWindow. It puts a plain QWidget between the
    // outer window and the new one.
    QTest::addColumn<bool>("qmlWindow");
    QTest::addColumn<bool>("underWindow");
    QTest::addColumn<bool>("widgetBetween");

    QTest::newRow("widget window, top level") << false << false << false;
    QTest::newRow("QML window, top level") << true << false << false;
    QTest::newRow("widget window under a window") << false << true << false;
    QTest::newRow("QML window under a window") << true << true << false;
    QTest::newRow("QML window in a widget of a window") << true << true << true;
    QTest::newRow("widget window in a widget of a window") << false << true << true;
}

void TestWindowContext::windowTakesItsCreatorsContext()
{
    QFETCH(bool, qmlWindow);
    QFETCH(bool, underWindow);
    QFETCH(bool, widgetBetween);

    // The context's theme is made first: the later one is the global
    // instance, and so is the other shell.
    QML::Style theme;
    QML::Style globalTheme;
    // The test checks the global instance first, so the later assertions show the window took its
    // context's theme and not whatever is global.
    QCOMPARE(QML::Style::instance(), &globalTheme);
    RecordingShell shell(false);
    RecordingShell globalShell(true);
    QCOMPARE(ApplicationShell::instance(), static_cast<ApplicationShell*>(&globalShell));
    const WindowContext context(&shell, &theme);

    std::unique_ptr<QWidget> top;
    QWidget* parent = nullptr;
    if (underWindow) {
        // WA_DeleteOnClose is turned off because the unique_ptr owns the window, and a close would
        // otherwise delete it a second time.
        top.reset(new Widgets::Window(WindowOwner(context), false, false));
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        parent = widgetBetween ? new QWidget(top.get()) : top.get();
    }
    // Either a parent widget, whose context must be found through it, or the context itself.
    const WindowOwner owner = parent ? WindowOwner(parent) : WindowOwner(context);

    QPointer<QWidget> window;
    if (qmlWindow) {
        auto* made = new PlainQmlWindow(owner);
        // Both the window and its view's style must be the context's theme, not globalTheme.
        QCOMPARE(made->theme(), &theme);
        QCOMPARE(made->view()->style(), static_cast<QObject*>(&theme));
        window = made;
    } else {
        window = new Widgets::Window(owner, false, true);
    }
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // A window of its own, as the program shows its dialogs.
    if (!window->isWindow())
        window->setWindowFlags(window->windowFlags() | Qt::Window);
    // Only a window without a parent is owned here. A child window is destroyed with top. keep is
    // declared after top, so it is destroyed first.
    std::unique_ptr<QWidget> keep(parent ? nullptr : window.data());

    // Widget windows register themselves (QML windows are registered by
    // their creators).
    const QList<QPointer<QWidget>> expected = qmlWindow ? QList<QPointer<QWidget>>() : QList<QPointer<QWidget>>{window};
    QCOMPARE(shell.registered, expected);
    QVERIFY(globalShell.registered.isEmpty());

    // The Sign Out key runs the context shell's action, not the global one's.
    QSignalSpy signOut(&shell.m_SignOut, &QAction::triggered);
    QSignalSpy globalSignOut(&globalShell.m_SignOut, &QAction::triggered);
    window->resize(200, 120);
    window->show();
    // The window must be active for the key sequence to reach its shortcuts.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, KeyboardShortcuts::getShortcut(KeyboardShortcuts::sSignOut));
    QCOMPARE(signOut.count(), 1);
    QCOMPARE(globalSignOut.count(), 0);
}

// An empty WindowContext gives a null shell and theme even while a global shell and theme exist. A
// QML child window made under such a window also gets no theme.
void TestWindowContext::contextWithoutShellRegistersNothing()
{
    RecordingShell globalShell(true);
    QML::Style globalTheme;
    QPointer<Widgets::Window> window = new Widgets::Window(WindowOwner(WindowContext()), false, true);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<QWidget> keep(window.data());
    QVERIFY(globalShell.registered.isEmpty());
    QVERIFY(!window->windowContext().shell());
    QVERIFY(!window->windowContext().theme());
    // Parented to window, so it is deleted along with it through keep.
    auto* child = new PlainQmlWindow(window.data());
    QVERIFY(!child->theme());
}

void TestWindowContext::windowWithoutAContextGetsAnEmptyOneAndSaysSo_data()
{
    QTest::addColumn<bool>("qmlWindow");
    // "recorded" is the class name the log record must end with. It is empty when a window
    // ancestor supplies the context, and then nothing may be logged.
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("recorded");

    // Values 0, 1 and 2, which the test compares against as plain ints.
    enum { NoWidget, PlainWidget, UnderAWindow };
    QTest::newRow("widget window, no owner") << false << int(NoWidget) << QStringLiteral("Widgets::Window");
    QTest::newRow("QML window, no owner") << true << int(NoWidget) << QStringLiteral("QML::Window");
    QTest::newRow("widget window in a plain widget") << false << int(PlainWidget) << QStringLiteral("Widgets::Window");
    QTest::newRow("QML window in a plain widget") << true << int(PlainWidget) << QStringLiteral("QML::Window");
    QTest::newRow("widget window under a window") << false << int(UnderAWindow) << QString();
    QTest::newRow("QML window under a window") << true << int(UnderAWindow) << QString();
}

void TestWindowContext::windowWithoutAContextGetsAnEmptyOneAndSaysSo()
{
    QFETCH(bool, qmlWindow);
    QFETCH(int, owner);
    QFETCH(QString, recorded);

    QML::Style theme;
    QML::Style globalTheme;
    RecordingShell shell(false);
    RecordingShell globalShell(true);
    // Started before any window is made, so the queued record is captured.
    TestSupport::LogCapture log;

    std::unique_ptr<QWidget> top;
    if (owner == 1)
        top.reset(new QWidget);
    else if (owner == 2)
        top.reset(new Widgets::Window(WindowOwner(WindowContext(&shell, &theme)), false, false));
    if (top)
        top->setAttribute(Qt::WA_DeleteOnClose, false);
    const WindowOwner made(top.get());
    // True only when no Widgets::Window among the owner's widgets supplies a context, for example
    // with a null owner or a plain QWidget.
    QCOMPARE(made.madeWithoutContext(), !recorded.isEmpty());

    QPointer<QWidget> window;
    if (qmlWindow)
        window = new PlainQmlWindow(made);
    else
        window = new Widgets::Window(made, false, false);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<QWidget> keep(top ? nullptr : window.data());

    // Both window types expose their context through HelpInterface.
    auto* context = qobject_cast<Utils::HelpInterface*>(window.data());
    QVERIFY(context);
    const bool fallback = !recorded.isEmpty();
    // Never the globally registered shell and theme.
    QCOMPARE(context->windowContext().shell(), fallback ? nullptr : static_cast<ApplicationShell*>(&shell));
    QCOMPARE(context->windowContext().theme(), fallback ? nullptr : &theme);
    QVERIFY(globalShell.registered.isEmpty());

    // The record names the window once it is whole (queued); nothing is
    // said of a window that had a context.
    const QString text = QStringLiteral("Window made without a context: ");
    // Re-queried on each call, because QTRY_COMPARE polls while queued events are processed.
    const auto records = [&log, &text] { return log.find(Hyl::Core::Logging::ApacheLogger::EDebug, text); };
    if (fallback) {
        QTRY_COMPARE(records().size(), 1);
        QCOMPARE(records().first().message, text + recorded);
    } else {
        // Flushes queued events first, so a count of zero shows that no record was made, not that
        // it had yet to arrive.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(records().size(), 0);
    }
}

QTEST_MAIN(TestWindowContext)
#include "tst_window_context.moc"
