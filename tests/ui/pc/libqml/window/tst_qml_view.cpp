/*
 * Exercises QML::View, a widget whose status() is compared against QQuickWidget values, from
 * construction to teardown. The tests check the context properties its documents see, the theme it
 * gets, its idle and mouse-move tracking, its keyboard handling, its property signals, and
 * synchronous and pass-wise loading. Idle and move timing runs on ManualTimer objects handed in
 * through setTimers and fired by hand, so no test waits on real time. Two shared theme objects are
 * made once in initTestCase, and the static style-editor opener set by the chord tests is cleared
 * in cleanupTestCase. Log output is read back through LogCapture.
 */
#include "test_support.h"

#include "Utils/qml_helper.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/viewport_event_records.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Hyl::Core::Logging::ApacheLogger;

namespace {

// The probe document most tests load; its root exposes the properties read back below, such as
// seesRootView, viewIdleTimeout, viewIdle, style, escapes, keys and the textEvaluations function.
const QUrl ProbeUrl(QStringLiteral("qrc:/windows/TestWindow/ViewProbe.qml"));

// Sends a mouse event to the view as the window system would deliver it.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    // A move carries no button of its own, so whether it is a drag depends only on the buttons
    // argument; presses, releases and double clicks always report the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position comes from mapToGlobal, so it agrees with the widget's place on screen
    // for whichever position the view reads.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so each test can check the view's state as soon as this
    // returns.
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestQmlView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lifeCycle();
    void contextPropertiesSeenFromQml();
    void injectedStyle();
    void themeGivenByCreator();
    void withoutThemeDocumentsSeeNull();
    void eventRecordsNameTheViewportHandler();
    void slowEventRecord();
    void idleAfterTimeout();
    void pressAndReleaseResetIdle();
    void doubleClickAloneKeepsIdle();
    void sameIdleTimeoutDoesNothing();
    void zeroIdleTimeoutStopsTracking();
    void mouseMoveTracksPositionAndIdleOnMove();
    void replacedTimerKeepsRunning();
    void escapeIsReportedAndDelivered();
    void styleEditorChord();
    void styleEditorChordBrokenByRelease();
    void languageChangeReevaluatesBindings();
    void visibleChangedOnShowAndHide();
    void preferredSizesEmitOnChangeOnly();
    void calcTextWidth();
    void alwaysOnTopOfTopLevelView();
    void brokenDocumentReportedAndViewUsable();
    void runtimeErrorsLoggedWithFileAndLine();
    void loadInPasses_data();
    void loadInPasses();
    void destroyedWhileCompiling_data();
    void destroyedWhileCompiling();
    void objectsMadeInPasses_data();
    void objectsMadeInPasses();

private:
    // Parented to the test object, so it lives across all test functions and is destroyed with it.
    QML::Style* m_Style = nullptr;
    // A theme object that is not the instance: made before m_Style, which
    // takes the instance over.
    QML::Style* m_OtherStyle = nullptr;
};

void TestQmlView::initTestCase()
{
    // Every event of a view is traced; the tests do not need that.
    ApacheLogger::setMinimumLevel(ApacheLogger::EDebug);
    // Both themes get the test object as parent; the order of these two lines decides which one
    // Style::instance() returns.
    m_OtherStyle = new QML::Style(this);
    m_Style = new QML::Style(this);
}

void TestQmlView::cleanupTestCase()
{
    // The chord tests install lambdas that capture a local counter by reference; replacing the
    // static opener with an empty function object keeps it from referring to a finished test's
    // counter.
    QML::View::setStyleEditorOpener({});
}

void TestQmlView::lifeCycle()
{
    // QPointer turns null when its object is destroyed, which is how the end of this test sees
    // that the helper and root item go with the view.
    QPointer<QML::View> view = new QML::View(m_Style);
    QPointer<QML::QmlHelper> helper = view->qmlHelper();
    QVERIFY(helper);
    // The helper is a child of the view, so deleting the view deletes it too.
    QCOMPARE(helper->parent(), view.data());
    QCOMPARE(view->style(), static_cast<QObject*>(m_Style));
    // Defaults after construction: a 5000 ms idle timeout, the idle timer already running, the
    // move timer stopped, mouse tracking on and no preferred sizes.
    QCOMPARE(view->idleTimeout(), 5000);
    QVERIFY(!view->idle());
    QVERIFY(!view->idleOnMove());
    QVERIFY(view->tracksMouse());
    QVERIFY(view->hasMouseTracking());
    QVERIFY(view->idleTimer()->isActive());
    QVERIFY(!view->idleOnMoveTimer()->isActive());
    QCOMPARE(view->windowPosX(), 0);
    QCOMPARE(view->windowPosY(), 0);
    QCOMPARE(view->preferredMinSize(), QSize(-1, -1));
    QCOMPARE(view->preferredMaxSize(), QSize(-1, -1));
    QCOMPARE(view->property("isWindowsPlatform").toBool(), true);
    QCOMPARE(view->property("languageChangeProperty").toString(), QString());

    // The enums QML compares against.
    const QMetaObject* meta = view->metaObject();
    // Looked up by name through the meta-object, as QML does; keyToValue gives -1 for an unknown
    // key, so a renamed key fails the comparison.
    const QMetaEnum windowStates = meta->enumerator(meta->indexOfEnumerator("WindowStates"));
    QCOMPARE(windowStates.keyToValue("TwoCalls"), 2);
    const QMetaEnum actionStates = meta->enumerator(meta->indexOfEnumerator("ActionStates"));
    QCOMPARE(actionStates.keyToValue("Transfer"), 1);

    view->setSource(ProbeUrl);
    QCOMPARE(view->status(), QQuickWidget::Ready);
    QVERIFY(view->rootObject());
    QPointer<QQuickItem> root = view->rootObject();

    // Deleting the view must take the helper and the root item with it.
    delete view;
    QVERIFY(!helper);
    QVERIFY(!root);
}

void TestQmlView::contextPropertiesSeenFromQml()
{
    QML::View view(m_Style);
    // The three context properties are set at construction, before any document is given.
    QCOMPARE(view.rootContext()->contextProperty("rootView").value<QObject*>(), &view);
    QCOMPARE(view.rootContext()->contextProperty("qmlHelper").value<QObject*>(), view.qmlHelper());
    QCOMPARE(view.rootContext()->contextProperty("tavoStyle").value<QObject*>(), m_Style);

    view.setSource(ProbeUrl);
    QQuickItem* root = view.rootObject();
    QVERIFY(root);
    QVERIFY(root->property("seesRootView").toBool());
    // The document binds viewIdleTimeout to the view's idleTimeout, so it reads the default of
    // 5000.
    QCOMPARE(root->property("viewIdleTimeout").toInt(), 5000);
    QCOMPARE(root->property("busyIcon").toString(), QStringLiteral("qrc:/presence/presence_busy_small.png"));
    QCOMPARE(root->property("style").value<QObject*>(), m_Style);

    // Bindings follow the view's properties.
    view.setIdleTimeout(1234);
    // The binding is evaluated again through the notify signal before setIdleTimeout returns.
    QCOMPARE(root->property("viewIdleTimeout").toInt(), 1234);
}

void TestQmlView::injectedStyle()
{
    QObject other;
    QML::View view(m_Style);
    // Set before setSource, so the document's style binding reads the replacement rather than the
    // constructor's theme.
    view.setStyle(&other);
    QCOMPARE(view.style(), &other);
    view.setSource(ProbeUrl);
    QVERIFY(view.rootObject());
    QCOMPARE(view.rootObject()->property("style").value<QObject*>(), &other);
}

void TestQmlView::themeGivenByCreator()
{
    // m_Style holds the instance, so a view given m_OtherStyle shows that the constructor
    // argument, not the instance, decides the theme.
    QCOMPARE(QML::Style::instance(), m_Style);
    QML::View view(m_OtherStyle);
    QCOMPARE(view.style(), static_cast<QObject*>(m_OtherStyle));
    QCOMPARE(view.rootContext()->contextProperty("tavoStyle").value<QObject*>(), m_OtherStyle);
    view.setSource(ProbeUrl);
    QVERIFY(view.rootObject());
    QCOMPARE(view.rootObject()->property("style").value<QObject*>(), m_OtherStyle);

    // A view over a shared engine takes its creator's theme into its own context.
    QQmlEngine engine;
    // On a shared engine the view keeps its properties in its own context(), not in the engine's
    // root context.
    QML::View pane(m_OtherStyle, &engine, nullptr);
    QCOMPARE(pane.context()->contextProperty("tavoStyle").value<QObject*>(), m_OtherStyle);
    QVERIFY(pane.load(ProbeUrl));
    QCOMPARE(pane.rootObject()->property("style").value<QObject*>(), m_OtherStyle);
    // The shared engine's root context stays without the theme, so other views on that engine do
    // not see it.
    QCOMPARE(engine.rootContext()->contextProperty("tavoStyle"), QVariant());
}

void TestQmlView::withoutThemeDocumentsSeeNull()
{
    LogCapture log;
    // A null theme is accepted: one debug record says so, and a document reading style gets null
    // without any warning.
    QML::View view(nullptr);
    QCOMPARE(view.style(), static_cast<QObject*>(nullptr));
    QCOMPARE(log.count([](const LogCapture::Record& r) {
        return r.level == ApacheLogger::EDebug && r.message.contains(QLatin1String("no theme object"));
    }),
             1);
    view.setSource(ProbeUrl);
    QCOMPARE(view.status(), QQuickWidget::Ready);
    QVERIFY(view.rootObject());
    QCOMPARE(view.rootObject()->property("style").value<QObject*>(), static_cast<QObject*>(nullptr));
    QVERIFY(view.rootObject()->property("seesRootView").toBool());
    // No record at warning level or above, even after the document's bindings read the null style.
    QCOMPARE(log.atLeast(ApacheLogger::EWarning).size(), 0);
}

// The view's event records, written when tracing, name the viewport's
// event handler.
void TestQmlView::eventRecordsNameTheViewportHandler()
{
    // The level is saved and restored before the checks run, so a failing check cannot leave
    // tracing on for later tests.
    const quint16 before = ApacheLogger::minimumLevel();
    ApacheLogger::setMinimumLevel(ApacheLogger::ETrace);
    LogCapture log;
    QML::View view(m_Style);
    view.resize(50, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A single move is enough to send at least one event through the viewport.
    QTest::mouseMove(&view, QPoint(10, 10));
    ApacheLogger::setMinimumLevel(before);
    const QList<LogCapture::Record> traced = log.where([](const LogCapture::Record& r) {
        return r.level == ApacheLogger::ETrace && r.message.startsWith(QLatin1String("QEvent: "));
    });
    QVERIFY(!traced.isEmpty());
    // Every traced event record must carry the viewport handler as its function name.
    for (const LogCapture::Record& record : traced)
        QCOMPARE(record.function, QByteArray("QML::View::viewportEvent"));
}

// An event whose bookkeeping took a millisecond or more is told, once.
void TestQmlView::slowEventRecord()
{
    LogCapture log;
    // Zero milliseconds is below the threshold, so nothing is logged; three is above it and gives
    // one info record, where the number in parentheses is the numeric QEvent type of MouseMove.
    QML::ViewportEventRecords::slowEvent(QEvent::MouseMove, 0);
    QCOMPARE(log.byFunction("QML::View::viewportEvent").size(), 0);
    QML::ViewportEventRecords::slowEvent(QEvent::MouseMove, 3);
    const QList<LogCapture::Record> told = log.byFunction("QML::View::viewportEvent");
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().level, quint16(ApacheLogger::EInfo));
    QCOMPARE(told.first().message, QStringLiteral("viewportEvent (5) took 3ms to finish"));
}

void TestQmlView::idleAfterTimeout()
{
    QML::View view(m_Style);
    // The view takes the timer over; replacedTimerKeepsRunning shows it deletes the one it held
    // before.
    auto* idleTimer = new ManualTimer;
    view.setTimers(idleTimer, nullptr);
    // The idle timer ran since construction, so its replacement runs too.
    QVERIFY(idleTimer->isActive());
    // The replacement is started with the current idle timeout of 5000 ms.
    QCOMPARE(idleTimer->interval(), 5000);

    view.setSource(ProbeUrl);
    QQuickItem* root = view.rootObject();
    QVERIFY(root);
    QVERIFY(!root->property("viewIdle").toBool());

    QSignalSpy idleChanged(&view, &QML::View::idleChanged);
    // fire emits timeout, which makes the view idle and signals once; the document's viewIdle
    // binding follows.
    QVERIFY(idleTimer->fire());
    QVERIFY(view.idle());
    QCOMPARE(idleChanged.count(), 1);
    QVERIFY(root->property("viewIdle").toBool());

    // Another timeout while idle changes nothing.
    QMetaObject::invokeMethod(&view, "timeout");
    QCOMPARE(idleChanged.count(), 1);
}

void TestQmlView::pressAndReleaseResetIdle()
{
    QML::View view(m_Style);
    view.resize(120, 80);
    auto* idleTimer = new ManualTimer;
    view.setTimers(idleTimer, nullptr);
    // Fired before the spy is made, so the spy counts only the changes caused by the mouse.
    QVERIFY(idleTimer->fire());
    QVERIFY(view.idle());

    QSignalSpy idleChanged(&view, &QML::View::idleChanged);
    const int startsBefore = idleTimer->starts();
    // A press clears idle and restarts the count-down at the full timeout, one start more than
    // before.
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    QVERIFY(!view.idle());
    QCOMPARE(idleChanged.count(), 1);
    QVERIFY(idleTimer->isActive());
    QCOMPARE(idleTimer->interval(), 5000);
    QCOMPARE(idleTimer->starts(), startsBefore + 1);

    // The release restarts the count-down again; idle was already false.
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(10, 10));
    QCOMPARE(idleChanged.count(), 1);
    QCOMPARE(idleTimer->starts(), startsBefore + 2);

    // The release left the timer running, so firing it makes the view idle again, the second
    // change seen.
    QVERIFY(idleTimer->fire());
    QVERIFY(view.idle());
    QCOMPARE(idleChanged.count(), 2);
}

void TestQmlView::doubleClickAloneKeepsIdle()
{
    QML::View view(m_Style);
    auto* idleTimer = new ManualTimer;
    view.setTimers(idleTimer, nullptr);
    QVERIFY(idleTimer->fire());

    // A double click alone neither clears idle nor restarts the timer that fire stopped.
    sendMouse(&view, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton);
    QVERIFY(view.idle());
    QVERIFY(!idleTimer->isActive());
}

void TestQmlView::sameIdleTimeoutDoesNothing()
{
    QML::View view(m_Style);
    auto* idleTimer = new ManualTimer;
    view.setTimers(idleTimer, nullptr);
    const int starts = idleTimer->starts();

    QSignalSpy timeoutChanged(&view, &QML::View::idleTimeoutChanged);
    // The same value is ignored: no signal and no restart.
    view.setIdleTimeout(5000);
    QCOMPARE(timeoutChanged.count(), 0);
    QCOMPARE(idleTimer->starts(), starts);

    // A new value signals once and restarts the timer with 300 ms.
    view.setIdleTimeout(300);
    QCOMPARE(timeoutChanged.count(), 1);
    QCOMPARE(idleTimer->starts(), starts + 1);
    QCOMPARE(idleTimer->interval(), 300);
    QVERIFY(idleTimer->isActive());
}

void TestQmlView::zeroIdleTimeoutStopsTracking()
{
    QML::View view(m_Style);
    view.resize(120, 80);
    auto* idleTimer = new ManualTimer;
    auto* moveTimer = new ManualTimer;
    view.setTimers(idleTimer, moveTimer);
    QVERIFY(idleTimer->fire());
    QVERIFY(view.idle());

    QSignalSpy idleChanged(&view, &QML::View::idleChanged);
    QSignalSpy timeoutChanged(&view, &QML::View::idleTimeoutChanged);
    // A zero timeout clears idle, stops the idle timer and turns mouse tracking off, with one
    // signal for each property that changed.
    view.setIdleTimeout(0);
    QVERIFY(!view.idle());
    QCOMPARE(idleChanged.count(), 1);
    QCOMPARE(timeoutChanged.count(), 1);
    QVERIFY(!idleTimer->isActive());
    QVERIFY(!view.tracksMouse());

    // A press neither starts the stopped timer nor makes the view idle.
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(3, 3));
    QVERIFY(!idleTimer->isActive());
    QVERIFY(!view.idle());

    // Without tracking, only drags count as moves.
    QSignalSpy posX(&view, &QML::View::windowPosXChanged);
    // Without tracking a plain move changes no position and starts no move timer.
    sendMouse(&view, QEvent::MouseMove, QPoint(30, 40));
    QCOMPARE(posX.count(), 0);
    QVERIFY(!moveTimer->isActive());
    // The same move with the left button held is a drag: it moves windowPosX to 30 and starts the
    // move timer.
    sendMouse(&view, QEvent::MouseMove, QPoint(30, 40), Qt::LeftButton);
    QCOMPARE(posX.count(), 1);
    QCOMPARE(view.windowPosX(), 30);
    QVERIFY(moveTimer->isActive());

    // A positive value switches tracking on again.
    view.setIdleTimeout(100);
    // Tracking and the idle timer come back together, the timer at the new 100 ms.
    QVERIFY(view.tracksMouse());
    QVERIFY(idleTimer->isActive());
    QCOMPARE(idleTimer->interval(), 100);
}

void TestQmlView::mouseMoveTracksPositionAndIdleOnMove()
{
    QML::View view(m_Style);
    view.resize(120, 80);
    auto* idleTimer = new ManualTimer;
    auto* moveTimer = new ManualTimer;
    view.setTimers(idleTimer, moveTimer);
    // The move timer was not running at construction, so its replacement is not started either.
    QVERIFY(!moveTimer->isActive());
    // Made idle first so the move below can be seen clearing it.
    QVERIFY(idleTimer->fire());

    QSignalSpy posX(&view, &QML::View::windowPosXChanged);
    QSignalSpy posY(&view, &QML::View::windowPosYChanged);
    QSignalSpy onMove(&view, &QML::View::idleOnMoveChanged);

    // From (0, 0) to (17, 23) both coordinates change once, idle is cleared and the move timer
    // starts with 700 ms; idleOnMove was already false, so it does not signal.
    sendMouse(&view, QEvent::MouseMove, QPoint(17, 23));
    QCOMPARE(view.windowPosX(), 17);
    QCOMPARE(view.windowPosY(), 23);
    QCOMPARE(posX.count(), 1);
    QCOMPARE(posY.count(), 1);
    QVERIFY(!view.idle());
    QVERIFY(moveTimer->isActive());
    QCOMPARE(moveTimer->interval(), 700);
    QCOMPARE(onMove.count(), 0);

    // Expiry of the move timer sets idleOnMove.
    QVERIFY(moveTimer->fire());
    QVERIFY(view.idleOnMove());
    QCOMPARE(onMove.count(), 1);

    // The same position again: no position signals, but movement is seen.
    sendMouse(&view, QEvent::MouseMove, QPoint(17, 23));
    QCOMPARE(posX.count(), 1);
    QCOMPARE(posY.count(), 1);
    QVERIFY(!view.idleOnMove());
    // The repeated position still clears idleOnMove, the second change of that property.
    QCOMPARE(onMove.count(), 2);

    // Only y changes.
    sendMouse(&view, QEvent::MouseMove, QPoint(17, 40));
    // x stays 17, so only the y signal fires.
    QCOMPARE(posX.count(), 1);
    QCOMPARE(posY.count(), 2);
    QCOMPARE(view.windowPosY(), 40);
}

void TestQmlView::replacedTimerKeepsRunning()
{
    QML::View view(m_Style);
    auto* first = new ManualTimer;
    view.setTimers(first, nullptr);
    // Guards the first timer so its deletion on replacement can be seen.
    QPointer<ManualTimer> firstGuard(first);
    // 250 differs from the default, so the test can tell the interval was carried to the new
    // timer.
    view.setIdleTimeout(250);
    auto* second = new ManualTimer;
    view.setTimers(second, nullptr);
    // The old timer is gone, and the new one was started with 250 ms because the old one was
    // running.
    QVERIFY(!firstGuard);
    QVERIFY(second->isActive());
    QCOMPARE(second->interval(), 250);
    QCOMPARE(view.idleTimer(), second);
    QVERIFY(second->fire());
    QVERIFY(view.idle());
}

void TestQmlView::escapeIsReportedAndDelivered()
{
    QML::View view(m_Style);
    view.setSource(ProbeUrl);
    QQuickItem* root = view.rootObject();
    QVERIFY(root);
    view.show();
    view.activateWindow();
    // Key events go to the item with active focus, so the window must be active and the root
    // focused first.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_VERIFY(root->hasActiveFocus());

    // Escape both emits keyEscapePressed and still reaches the document, which counts it in
    // escapes.
    QSignalSpy escape(&view, &QML::View::keyEscapePressed);
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(escape.count(), 1);
    QCOMPARE(root->property("escapes").toInt(), 1);

    QTest::keyClick(&view, Qt::Key_B);
    QCOMPARE(escape.count(), 1);
    // keys counts every key the document got, Escape included, so B makes it 2 without another
    // escape signal.
    QCOMPARE(root->property("keys").toInt(), 2);
}

void TestQmlView::styleEditorChord()
{
    // The shortcut is Ctrl+Shift+Alt with a key code of 0x96: 'A' (0x41)
    // and 'U' (0x55) held together.
    int opened = 0;
    // The opener is static and shared by all views; the lambda counts how often the chord opens
    // the editor.
    QML::View::setStyleEditorOpener([&opened]() { ++opened; });
    QML::View view(m_Style);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // A alone with the modifiers opens nothing; U pressed while A is still held opens the editor
    // once.
    QTest::keyPress(&view, Qt::Key_A, chord);
    QCOMPARE(opened, 0);
    QTest::keyPress(&view, Qt::Key_U, chord);
    QCOMPARE(opened, 1);
    // Both keys are released so that the presses below start with no key held.
    QTest::keyRelease(&view, Qt::Key_U, chord);
    QTest::keyRelease(&view, Qt::Key_A, chord);

    // The letters alone, without the modifiers, are no chord.
    QTest::keyPress(&view, Qt::Key_A);
    QTest::keyPress(&view, Qt::Key_U);
    QCOMPARE(opened, 1);
    QTest::keyRelease(&view, Qt::Key_U);
    QTest::keyRelease(&view, Qt::Key_A);
}

void TestQmlView::styleEditorChordBrokenByRelease()
{
    int opened = 0;
    QML::View::setStyleEditorOpener([&opened]() { ++opened; });
    QML::View view(m_Style);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Each letter released before the next: never a chord.
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // keyClick presses and releases each key, so A is up before U goes down.
    QTest::keyClick(&view, Qt::Key_A, chord);
    QTest::keyClick(&view, Qt::Key_U, chord);
    QCOMPARE(opened, 0);
}

void TestQmlView::languageChangeReevaluatesBindings()
{
    QML::View view(m_Style);
    view.setSource(ProbeUrl);
    QQuickItem* root = view.rootObject();
    QVERIFY(root);
    QVariant before;
    // textEvaluations is a document function counting runs of the text binding; its result is read
    // as a QVariant, as a QML function returns var.
    QVERIFY(QMetaObject::invokeMethod(root, "textEvaluations", Q_RETURN_ARG(QVariant, before)));

    QSignalSpy languageChanged(&view, &QML::View::languageChanged);
    QEvent change(QEvent::LanguageChange);
    // Sent straight to the view: it emits languageChanged once and accepts the event.
    QCoreApplication::sendEvent(&view, &change);
    QCOMPARE(languageChanged.count(), 1);
    QVERIFY(change.isAccepted());
    // The text binding ran again (its value stayed the same).
    QVariant after;
    QVERIFY(QMetaObject::invokeMethod(root, "textEvaluations", Q_RETURN_ARG(QVariant, after)));
    // The count must grow even though the text value itself stays "text".
    QVERIFY(after.toInt() > before.toInt());
    QCOMPARE(root->property("text").toString(), QStringLiteral("text"));
}

void TestQmlView::visibleChangedOnShowAndHide()
{
    QML::View view(m_Style);
    QSignalSpy visibleChanged(&view, &QML::View::visibleChanged);
    view.show();
    // Each show or hide signals once and the visible property follows.
    QCOMPARE(visibleChanged.count(), 1);
    QVERIFY(view.property("visible").toBool());
    view.hide();
    QCOMPARE(visibleChanged.count(), 2);
    QVERIFY(!view.property("visible").toBool());
    // Writable from QML as a property.
    view.setProperty("visible", true);
    QVERIFY(view.isVisible());
    QCOMPARE(visibleChanged.count(), 3);
}

void TestQmlView::preferredSizesEmitOnChangeOnly()
{
    QML::View view(m_Style);
    QSignalSpy minChanged(&view, &QML::View::preferredMinSizeChanged);
    QSignalSpy maxChanged(&view, &QML::View::preferredMaxSizeChanged);
    // Repeated equal sizes are ignored: min changes once, and max changes twice, to 300x400 and
    // back to (-1, -1).
    view.setPreferredMinSize(QSize(10, 20));
    view.setPreferredMinSize(QSize(10, 20));
    view.setPreferredMaxSize(QSize(300, 400));
    view.setPreferredMaxSize(QSize(300, 400));
    view.setPreferredMaxSize(QSize(-1, -1));
    QCOMPARE(minChanged.count(), 1);
    QCOMPARE(maxChanged.count(), 2);
    QCOMPARE(view.preferredMinSize(), QSize(10, 20));
    QCOMPARE(view.preferredMaxSize(), QSize(-1, -1));

    QSignalSpy xChanged(&view, &QML::View::windowPosXChanged);
    // windowPosX is already 0, so setting 0 is silent; a write through the property system signals
    // once.
    view.setWindowPosX(0);
    QCOMPARE(xChanged.count(), 0);
    view.setProperty("windowPosX", 8);
    QCOMPARE(xChanged.count(), 1);
}

void TestQmlView::calcTextWidth()
{
    QML::View view(m_Style);
    QFont font;
    font.setPixelSize(14);
    int width = -1;
    // Called by name, as QML calls it; the width must equal QFontMetrics' advance for the same
    // 14-pixel font.
    QVERIFY(QMetaObject::invokeMethod(&view, "calcTextWidth", Q_RETURN_ARG(int, width),
                                      Q_ARG(QString, QStringLiteral("Hello there")), Q_ARG(QFont, font)));
    QCOMPARE(width, QFontMetrics(font).horizontalAdvance(QStringLiteral("Hello there")));
    QVERIFY(width > 0);
}

void TestQmlView::alwaysOnTopOfTopLevelView()
{
    QML::View view(m_Style);
    view.resize(100, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Qt's setWindowFlags hides a shown widget, so the checks after it require the view to be
    // visible again and at the same place.
    const QPoint pos = view.pos();

    view.setAlwaysOnTop();
    QVERIFY(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The hint must reach the native window as well as the widget's own flags.
    QVERIFY(view.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(view.isVisible());
    QCOMPARE(view.pos(), pos);

    view.setAlwaysOnTop(false);
    QVERIFY(!view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!view.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(view.isVisible());
}

void TestQmlView::brokenDocumentReportedAndViewUsable()
{
    QML::View view(m_Style);
    // The Qt warning naming Broken.qml is expected; QtTest fails the test if it is never printed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Broken\\.qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/windows/TestWindow/Broken.qml")));
    QCOMPARE(view.status(), QQuickWidget::Error);
    QVERIFY(!view.rootObject());
    const QString text = view.errorText();
    QVERIFY2(text.contains(QStringLiteral("qrc:/windows/TestWindow/Broken.qml:9")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("colour")), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1Char('\n')));

    // Still a working widget: it shows, paints and loads a good document.
    view.resize(80, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // grab paints the widget, so a non-null image shows the view still renders after the error.
    QVERIFY(!view.grab().isNull());
    view.setSource(ProbeUrl);
    QVERIFY(view.rootObject());
    // A good document afterwards clears the old error text.
    QVERIFY(view.errorText().isEmpty());
}

void TestQmlView::runtimeErrorsLoggedWithFileAndLine()
{
    LogCapture log;
    QML::View view(m_Style);
    view.setSource(QUrl(QStringLiteral("qrc:/windows/TestWindow/RuntimeError.qml")));
    QVERIFY(view.rootObject());
    const auto warnings = log.find(ApacheLogger::EWarning, QStringLiteral("RuntimeError.qml:7"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().message.contains(QStringLiteral("noSuchThing")), qPrintable(warnings.first().message));
}

// A document loaded in passes: the call returns before any of its objects
// exist (the document compiles on the engine's loading thread), the view
// gets its root item in a later pass of the event loop and says so once.
// One that cannot be made (broken, no such file, a name that cannot be
// read) is reported the same way, false, with its errors in the log once.
void TestQmlView::loadInPasses_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("logged");
    // Each row gives the source, whether a root item is expected, and a substring the one error
    // record must contain.
    QTest::newRow("document") << QStringLiteral("qrc:/windows/TestWindow/ViewProbe.qml") << true << QString();
    QTest::newRow("broken document") << QStringLiteral("qrc:/windows/TestWindow/Broken.qml") << false
                                     << QStringLiteral("qrc:/windows/TestWindow/Broken.qml:9");
    QTest::newRow("missing document") << QStringLiteral("qrc:/windows/TestWindow/NoSuch.qml") << false
                                      << QStringLiteral("NoSuch.qml");
    // A file name with a newline and a control character, which cannot be read as a document.
    QTest::newRow("control characters") << QStringLiteral("qrc:/windows/TestWindow/\n\x01.qml") << false
                                        << QStringLiteral(".qml");
}

void TestQmlView::loadInPasses()
{
    QFETCH(QString, source);
    QFETCH(bool, made);
    QFETCH(QString, logged);
    QML::View view(m_Style);
    QSignalSpy loaded(&view, &QML::View::documentLoaded);
    LogCapture log;
    // Counts error records holding the row's substring; the document row never calls it, as its
    // substring is empty.
    const auto errorsLogged = [&log, &logged] {
        return log.count([&logged](const LogCapture::Record& r) {
            return r.level == ApacheLogger::EError && r.message.contains(logged);
        });
    };
    // false means refused at once; true means a documentLoaded signal follows later.
    const bool started = view.loadInPasses(QUrl(source));
    if (!started) {
        // The engine's loader thread can find a missing or unreadable
        // document before the call returns: refused at once, the errors
        // logged, no signal.
        QVERIFY(!made);
        QVERIFY(!view.rootObject());
        QVERIFY(!view.isLoadingInPasses());
        QCOMPARE(errorsLogged(), 1);
        QCOMPARE(loaded.count(), 0);
        return;
    }
    QVERIFY(!view.rootObject());
    QVERIFY(view.isLoadingInPasses());
    QCOMPARE(loaded.count(), 0);
    // Waits up to 5000 ms for the event loop to finish the load; the signal's first argument says
    // whether a root was made.
    QVERIFY(loaded.wait(5000));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().first().toBool(), made);
    QVERIFY(!view.isLoadingInPasses());
    if (!made) {
        QVERIFY(!view.rootObject());
        QCOMPARE(errorsLogged(), 1);
        return;
    }
    QVERIFY(view.rootObject());
    QCOMPARE(view.status(), QQuickWidget::Ready);
    // The pass-wise path still gives the document the view's theme.
    QCOMPARE(view.rootObject()->property("style"), QVariant::fromValue<QObject*>(m_Style));
}

// A view taken down while its document still compiles: nothing of it is
// reported afterwards, and nothing is left behind.
void TestQmlView::destroyedWhileCompiling_data()
{
    QTest::addColumn<bool>("sharedEngine");
    QTest::newRow("engine of its own") << false;
    QTest::newRow("shared engine") << true;
}

void TestQmlView::destroyedWhileCompiling()
{
    QFETCH(bool, sharedEngine);
    QQmlEngine engine;
    // The engine is declared first, so it is destroyed last and outlives a view made on it;
    // unique_ptr lets reset take the view down mid-compile.
    std::unique_ptr<QML::View> view(sharedEngine ? new QML::View(m_Style, &engine, nullptr) : new QML::View(m_Style));
    QSignalSpy loaded(view.get(), &QML::View::documentLoaded);
    QVERIFY(view->loadInPasses(QUrl(QStringLiteral("qrc:/windows/TestWindow/Rows.qml"))));
    QVERIFY(view->isLoadingInPasses());
    // The view is destroyed while isLoadingInPasses is still true, and no documentLoaded may
    // follow.
    view.reset();
    QCOMPARE(loaded.count(), 0);
    // The engine still makes the same document for another view.
    QML::View other(m_Style, &engine, nullptr);
    QSignalSpy otherLoaded(&other, &QML::View::documentLoaded);
    QVERIFY(other.loadInPasses(QUrl(QStringLiteral("qrc:/windows/TestWindow/ViewProbe.qml"))));
    QVERIFY(otherLoaded.wait(5000));
    QCOMPARE(otherLoaded.first().first().toBool(), true);
    QVERIFY(other.rootObject());
}

void TestQmlView::objectsMadeInPasses_data()
{
    QTest::addColumn<bool>("inPasses");
    QTest::addColumn<bool>("sharedEngine");
    QTest::newRow("engine of its own, at once") << false << false;
    QTest::newRow("engine of its own, in passes") << true << false;
    QTest::newRow("shared engine, driven by nobody") << true << true;
}

void TestQmlView::objectsMadeInPasses()
{
    QFETCH(bool, inPasses);
    QFETCH(bool, sharedEngine);
    QQmlEngine engine;
    std::unique_ptr<QML::View> view(sharedEngine ? new QML::View(m_Style, &engine, nullptr) : new QML::View(m_Style));
    // Only a view with its own engine can make objects in passes; on a shared engine the call
    // returns false.
    if (inPasses)
        QCOMPARE(view->makeObjectsInPasses(), !sharedEngine);
    QVERIFY(view->load(QUrl(QStringLiteral("qrc:/windows/TestWindow/Rows.qml"))));
    QObject* root = view->rootObject();
    QVERIFY(root);
    if (!inPasses || sharedEngine) {
        // Without a controller the engine makes every row at once.
        QCOMPARE(root->property("made").toInt(), 20);
        QCOMPARE(root->property("loading").toInt(), 0);
        return;
    }
    // The rows wait for the event loop, and then are all made.
    QCOMPARE(root->property("loading").toInt(), 20);
    // Straight after load fewer than 20 exist; QTRY_COMPARE runs the event loop until all 20 are
    // made.
    QVERIFY(root->property("made").toInt() < 20);
    QTRY_COMPARE(root->property("made").toInt(), 20);
    // Asking again changes nothing.
    QVERIFY(view->makeObjectsInPasses());
}

// Makes the application object the widgets need and runs the private slots in declaration order,
// between initTestCase and cleanupTestCase.
QTEST_MAIN(TestQmlView)
#include "tst_qml_view.moc"
