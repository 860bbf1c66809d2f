/*
 * Qt Test cases for QML::Window: how it builds its QML view, finds its theme, loads and sizes
 * documents, applies size limits, asks before closing, and handles always-on-top, full screen,
 * aspect ratio, titles, menus, cursors, menu bars and layouts. TestWindow overrides the limits,
 * the close veto and the help context, so each test can set them through plain fields.
 * initTestCase makes two Style objects before any window exists, and each test compares against
 * them. Most tests keep the window on the stack and turn off delete-on-close. LogCapture gathers
 * the logger's entries so tests can count errors and read their text.
 */
#include "test_support.h"

#include "test_helpers.h"

#include "Utils/Menu/text_field_actions_handler.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using Hyl::Core::Logging::ApacheLogger;

namespace {

const QString Sized = QStringLiteral("qrc:/windows/TestWindow/Sized.qml");
const QString NoSize = QStringLiteral("qrc:/windows/TestWindow/NoSize.qml");
const QString WidthOnly = QStringLiteral("qrc:/windows/TestWindow/WidthOnly.qml");
const QString Broken = QStringLiteral("qrc:/windows/TestWindow/Broken.qml");
const QString Pixels = QStringLiteral("qrc:/windows/TestWindow/Pixels.qml");

// A window as the program's windows make them: its own limits, veto and
// help page.
class TestWindow : public QML::Window
{
public:
    // A top-level window in a context of the test's theme and no shell.
    explicit TestWindow(QML::Style* theme, bool alwaysOnTop = false)
        : QML::Window(alwaysOnTop, Utils::WindowContext(nullptr, theme))
    {}

    // (-1, -1) means "not set" and defers to the base class, which lifeCycle shows also reports
    // (-1, -1).
    QSize minimum{-1, -1};
    // Defaults to the same unbounded maximum that lifeCycle expects from a window with no limits
    // of its own.
    QSize maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    bool allowClose = true;
    // Counts calls to canClose, so tests can check that one close() asks exactly once.
    int closeQuestions = 0;

    QSize minimumWindowSize() const override
    {
        return minimum == QSize(-1, -1) ? QML::Window::minimumWindowSize() : minimum;
    }
    QSize maximumWindowSize() const override { return maximum; }
    // Returning false makes close() return false and leaves the window alive and shown
    // (closeVeto).
    bool canClose() override
    {
        ++closeQuestions;
        return allowClose;
    }
    // A fixed string that lifeCycle reads through the Utils::HelpInterface base.
    QString helpContext() const override { return QStringLiteral("test_window"); }
};

// A window made under another widget, as dialogs of a window are.
class ChildWindow : public QML::Window
{
public:
    // Passes only a parent widget and no context, so any theme must come from a window above it in
    // the widget tree.
    explicit ChildWindow(QWidget* parent)
        : QML::Window(false, parent)
    {}
};

// A window whose creator hands it a theme object.
class ThemedWindow : public QML::Window
{
public:
    // Hands the theme over directly with an empty context; themeFromEnclosingWindow puts
    // m_OtherStyle here to tell it apart from the instance.
    explicit ThemedWindow(QML::Style* theme)
        : QML::Window(false, theme, Utils::WindowContext())
    {}
};

} // namespace

// Qt Test runs each private slot as a test case in the order declared, initTestCase first; each
// foo_data slot supplies the rows for foo.
class TestQmlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lifeCycle();
    void viewTakesApplicationTheme();
    void themeFromEnclosingWindow_data();
    void themeFromEnclosingWindow();
    void loadSizesFromRootItem();
    void loadWithoutSizeUsesMinimum();
    void loadWidthOnly();
    void contextPropertiesSeenFromQml();
    void brokenDocumentLoggedAndWindowUsable();
    void missingDocument();
    void pixelsOfLoadedDocument();
    void sizeLimits();
    void resizableOffFixesSize();
    void closeVeto();
    void closeAllowedDeletes();
    void alwaysOnTopFromConstructor();
    void alwaysOnTopToggleKeepsPlaceAndFocus();
    void fullScreen();
    void aspectRatio();
    void aspectRatioWhileFullScreen();
    void windowTitle2();
    void languageAndStateChanges();
    void positionChanged();
    void moveBy();
    void openMenu();
    void setItemCursor();
    void boundSizeToLimit_data();
    void boundSizeToLimit();
    void elideToFitWithOtherText();
    void menuBarAboveView();
    void viewSizedOncePerResize_data();
    void viewSizedOncePerResize();
    void setLayoutAfterView();
    void setLayoutBelowMenuBar();
    void textFieldActionsHandler();

private:
    // The application's theme (the instance) and a second theme object that
    // is not the instance: made first, so that the application's takes over.
    QML::Style* m_Style = nullptr;
    // Used only as the theme of a ThemedWindow, so a child that finds it must have taken it from
    // that window and not from the instance.
    QML::Style* m_OtherStyle = nullptr;
};

void TestQmlWindow::initTestCase()
{
    // Every event of a window is traced; the tests do not need that.
    ApacheLogger::setMinimumLevel(ApacheLogger::EDebug);
    // Both objects are parented to the test object and are deleted with it.
    m_OtherStyle = new QML::Style(this);
    m_Style = new QML::Style(this);
}

void TestQmlWindow::viewTakesApplicationTheme()
{
    // Precondition: the Style made last in initTestCase is the instance; the checks below could
    // not tell the themes apart otherwise.
    QCOMPARE(QML::Style::instance(), m_Style);
    QScopedPointer<TestWindow> window(new TestWindow(m_Style));
    QCOMPARE(window->theme(), m_Style);
    QCOMPARE(window->view()->style(), static_cast<QObject*>(m_Style));
    QVERIFY(window->loadQML(Sized));
    // The theme is also exposed to QML as the root context property "tavoStyle" once a document is
    // loaded.
    QCOMPARE(window->view()->rootContext()->contextProperty("tavoStyle").value<QObject*>(), m_Style);
}

void TestQmlWindow::themeFromEnclosingWindow_data()
{
    QTest::addColumn<bool>("themedAbove");
    QTest::addColumn<bool>("widgetBetween");
    QTest::addColumn<bool>("expectOther");

    // A row's columns: whether the top widget is a ThemedWindow, whether a plain widget sits
    // between it and the child, and whether m_OtherStyle is expected.
    QTest::newRow("under a themed window") << true << false << true;
    QTest::newRow("in a widget of a themed window") << true << true << true;
    // No window above: no theme at all, never the one registered for the
    // items QML makes itself.
    QTest::newRow("under a plain widget") << false << true << false;
}

void TestQmlWindow::themeFromEnclosingWindow()
{
    QFETCH(bool, themedAbove);
    QFETCH(bool, widgetBetween);
    QFETCH(bool, expectOther);

    // The scoped pointer owns the top widget, which in turn owns the in-between widget and the
    // child window, so all three are deleted at scope end.
    QScopedPointer<QWidget> top(themedAbove ? static_cast<QWidget*>(new ThemedWindow(m_OtherStyle)) : new QWidget);
    QWidget* parent = widgetBetween ? new QWidget(top.data()) : top.data();
    // The child is never deleted directly; its parent chain owns it.
    auto* child = new ChildWindow(parent);
    // When there is no themed window above, all three places must hold null rather than the
    // instance.
    QML::Style* expected = expectOther ? m_OtherStyle : nullptr;
    QCOMPARE(child->theme(), expected);
    QCOMPARE(child->view()->style(), static_cast<QObject*>(expected));
    QCOMPARE(child->view()->rootContext()->contextProperty("tavoStyle").value<QObject*>(), expected);
}

void TestQmlWindow::lifeCycle()
{
    // On the heap with delete-on-close left on, and held by QPointer so the deletion at close can
    // be seen as the pointer going null.
    QPointer<TestWindow> window = new TestWindow(m_Style);
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!window->isVisible());
    QPointer<QML::View> view = window->view();
    QVERIFY(view);
    // The view is the window's child and stays hidden until a document loads.
    QCOMPARE(view->parent(), window.data());
    QVERIFY(view->isHidden());
    QCOMPARE(view->resizeMode(), QQuickWidget::SizeRootObjectToView);
    // The root context exposes the window as "rootWindow", and the Q_PROPERTY "view" returns the
    // same view.
    QCOMPARE(view->rootContext()->contextProperty("rootWindow").value<QObject*>(), window.data());
    QCOMPARE(window->property("view").value<QML::View*>(), view.data());
    QVERIFY(window->isResizable());
    QVERIFY(!window->isAlwaysOnTop());
    QVERIFY(!window->wantsFullscreen());
    QCOMPARE(window->aspectRatio(), 0.0);
    QCOMPARE(window->minimumWindowSize(), QSize(-1, -1));
    QCOMPARE(window->maximumWindowSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(static_cast<Utils::HelpInterface*>(window.data())->helpContext(), QStringLiteral("test_window"));
    // The view fills the window because the window's own layout has no margins and no spacing.
    QVERIFY(window->layout());
    QCOMPARE(window->layout()->contentsMargins(), QMargins());
    QCOMPARE(window->layout()->spacing(), 0);

    QVERIFY(window->loadQML(Sized));
    // A successful load is what unhides the view.
    QVERIFY(!view->isHidden());
    window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // canClose allows it, so close() returns true and schedules deletion.
    QVERIFY(window->close());
    // Runs the deferred deletes; after that the window and, as its child, the view are gone.
    TestSupport::flushDeferredDeletes();
    QVERIFY(!window);
    QVERIFY(!view);
}

void TestQmlWindow::loadSizesFromRootItem()
{
    TestWindow window(m_Style);
    // The window lives on the stack, so delete-on-close is turned off; the same line in later
    // tests has the same reason.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    // The window takes the root item's size at load, before it is shown, and keeps it once
    // exposed.
    QCOMPARE(window.size(), QSize(200, 150));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(200, 150));
    QCOMPARE(window.view()->size(), QSize(200, 150));
    QCOMPARE(window.view()->rootObject()->width(), 200.0);
}

void TestQmlWindow::loadWithoutSizeUsesMinimum()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // NoSize declares no size, so both the window's size and its minimum come from
    // minimumWindowSize, here 290x210.
    window.minimum = QSize(290, 210);
    QVERIFY(window.loadQML(NoSize));
    QCOMPARE(window.size(), QSize(290, 210));
    QCOMPARE(window.minimumSize(), QSize(290, 210));
}

void TestQmlWindow::loadWidthOnly()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.minimum = QSize(100, 100);
    QVERIFY(window.loadQML(WidthOnly));
    // (250, 0), then held to the minimum height.
    QCOMPARE(window.size(), QSize(250, 100));
}

void TestQmlWindow::contextPropertiesSeenFromQml()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // A title set before loading is visible to the document through its "title" property.
    window.setWindowTitle2(QStringLiteral("Probe"));
    QVERIFY(window.loadQML(Sized));
    QQuickItem* root = window.view()->rootObject();
    QVERIFY(root->property("seesRootWindow").toBool());
    QVERIFY(root->property("seesRootView").toBool());
    QVERIFY(root->property("windowViewIsRootView").toBool());
    QCOMPARE(root->property("title").toString(), QStringLiteral("Probe"));

    // A language change evaluates the translated texts again.
    QVariant before;
    // titleEvaluations is a function of the Sized document; comparing its count before and after
    // the event shows the re-evaluation.
    QVERIFY(QMetaObject::invokeMethod(root, "titleEvaluations", Q_RETURN_ARG(QVariant, before)));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    QVariant after;
    QVERIFY(QMetaObject::invokeMethod(root, "titleEvaluations", Q_RETURN_ARG(QVariant, after)));
    QVERIFY(after.toInt() > before.toInt());

    // Later title changes reach the bound property as well.
    window.setWindowTitle2(QStringLiteral("Renamed"));
    QCOMPARE(root->property("title").toString(), QStringLiteral("Renamed"));
}

void TestQmlWindow::brokenDocumentLoggedAndWindowUsable()
{
    LogCapture log;
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.minimum = QSize(120, 90);
    // ignoreMessage hides the QML engine's warning naming the document and fails the test if that
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Broken\\.qml"));
    QVERIFY(!window.loadQML(Broken));

    // One error entry with every error, each followed by a line break.
    const auto errors = log.find(ApacheLogger::EError, QStringLiteral("qrc:/windows/TestWindow/Broken.qml:9"));
    // Exactly one entry for the error location, so all errors of the document share one entry.
    QCOMPARE(errors.size(), 1);
    const auto& entry = errors.first();
    QVERIFY2(entry.message.contains(QStringLiteral("colour")), qPrintable(entry.message));
    QVERIFY(entry.message.endsWith(QLatin1Char('\n')));
    // The entry records the loading method as its function and "AppLogger" as its category.
    QCOMPARE(QString::fromLatin1(entry.function), QStringLiteral("QML::Window::loadQML"));
    QCOMPARE(entry.category, QByteArray("AppLogger"));
    // A second error comes from the check on the null root object.
    QCOMPARE(log.find(ApacheLogger::EError,
                      QStringLiteral("m_DeclarativeView->rootObject() failed. Returning from failed assertion with "
                                     "return value"))
                 .size(),
             1);

    // An empty window of the minimum size that shows, paints and closes.
    QVERIFY(!window.view()->rootObject());
    // With no root item the window falls back to its minimum, 120x90.
    QCOMPARE(window.size(), QSize(120, 90));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A null grab would mean the empty window could not paint.
    QVERIFY(!window.grab().isNull());

    // A good document can still be loaded into it.
    QVERIFY(window.loadQML(Sized));
    QCOMPARE(window.size(), QSize(200, 150));
    // Reloading replaces the view's content rather than adding a widget, so the layout still holds
    // one item.
    QCOMPARE(window.layout()->count(), 1);
}

void TestQmlWindow::missingDocument()
{
    LogCapture log;
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NoSuchDocument\\.qml"));
    // A missing file makes loadQML return false and logs one error naming the file.
    QVERIFY(!window.loadQML(QStringLiteral("qrc:/windows/TestWindow/NoSuchDocument.qml")));
    QCOMPARE(log.find(ApacheLogger::EError, QStringLiteral("NoSuchDocument.qml")).size(), 1);
}

void TestQmlWindow::pixelsOfLoadedDocument()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Pixels));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The scene renders asynchronously to the expose; wait for a true frame.
    QImage image;
    // Retries for up to 5000 ms, grabbing and converting to RGB32 each time, until (50, 40) is
    // red, i.e. until a rendered frame has arrived.
    QTRY_VERIFY_WITH_TIMEOUT((image = window.grab().toImage().convertToFormat(QImage::Format_RGB32),
                              image.pixelColor(50, 40) == QColor(255, 0, 0)),
                             5000);
    // The image is in device pixels; dividing by the ratio gives logical size, e.g. a ratio of 2
    // turns 400x200 into 200x100.
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(200, 100));
    const qreal dpr = image.devicePixelRatio();
    // Maps logical coordinates to device pixels, e.g. with a ratio of 1.5, (99, 79) reads pixel
    // (148, 118).
    auto at = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    // The samples at x = 99 and x = 101 sit on either side of x = 100 without reading that column
    // itself.
    QCOMPARE(at(10, 10), QColor(255, 0, 0));
    QCOMPARE(at(99, 79), QColor(255, 0, 0));
    QCOMPARE(at(150, 40), QColor(0, 0, 255));
    QCOMPARE(at(101, 10), QColor(0, 0, 255));
    // The strip in the theme's "errorText" colour.
    QCOMPARE(at(150, 90), QColor(0xc0, 0, 0));
    // The strip covers only the right half; below the left half it is still red.
    QCOMPARE(at(50, 90), QColor(255, 0, 0));
}

void TestQmlWindow::sizeLimits()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.minimum = QSize(150, 120);
    window.maximum = QSize(400, 300);
    QVERIFY(window.loadQML(Sized));
    QCOMPARE(window.minimumSize(), QSize(150, 120));
    QCOMPARE(window.maximumSize(), QSize(400, 300));
    // Resizes are clamped by the limits: 1000x1000 becomes 400x300 and 10x10 becomes 150x120.
    window.resize(1000, 1000);
    QCOMPARE(window.size(), QSize(400, 300));
    window.resize(10, 10);
    QCOMPARE(window.size(), QSize(150, 120));

    // The limits follow the subclass when they are set again.
    window.maximum = QSize(500, 500);
    // Called by name through the meta-object, as QML or a queued call would, so the window reads
    // the subclass's limits again.
    QMetaObject::invokeMethod(&window, "setMinMaxSizes");
    QCOMPARE(window.maximumSize(), QSize(500, 500));

    // Windows that keep one fixed size.
    TestWindow fixed(m_Style);
    fixed.setAttribute(Qt::WA_DeleteOnClose, false);
    // With minimum equal to maximum, NoSize loads at 285x425 and later resizes cannot change it.
    fixed.minimum = QSize(285, 425);
    fixed.maximum = QSize(285, 425);
    QVERIFY(fixed.loadQML(NoSize));
    QCOMPARE(fixed.size(), QSize(285, 425));
    fixed.resize(500, 500);
    QCOMPARE(fixed.size(), QSize(285, 425));
}

void TestQmlWindow::resizableOffFixesSize()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.minimum = QSize(100, 100);
    QVERIFY(window.loadQML(Sized));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint pos = window.pos();

    // resizableChanged fires only when the value actually changes, as the repeated call below
    // shows.
    QSignalSpy resizable(&window, &QML::Window::resizableChanged);
    window.setResizable(false);
    QCOMPARE(resizable.count(), 1);
    // Turning resizing off fixes both limits to the current size, 200x150 from Sized.
    QCOMPARE(window.minimumSize(), QSize(200, 150));
    QCOMPARE(window.maximumSize(), QSize(200, 150));
    // The frame loses its maximize button through a customized set of hints.
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    // The flags changed in place: the window is still shown where it was.
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), pos);

    // Setting the same value again emits nothing.
    window.setResizable(false);
    QCOMPARE(resizable.count(), 1);

    window.setResizable(true);
    QCOMPARE(resizable.count(), 2);
    // Turning resizing back on restores the subclass minimum and the unbounded maximum.
    QCOMPARE(window.minimumSize(), QSize(100, 100));
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The maximize button does not come back after resizing is turned on again.
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

void TestQmlWindow::closeVeto()
{
    // Delete-on-close stays on so the test can show that a veto prevents the deletion too.
    QPointer<TestWindow> window = new TestWindow(m_Style);
    window->allowClose = false;
    QVERIFY(window->loadQML(Sized));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The veto makes close() return false after asking canClose once.
    QVERIFY(!window->close());
    QCOMPARE(window->closeQuestions, 1);
    // Flushing deferred deletes proves none was scheduled: the window survives and stays visible.
    TestSupport::flushDeferredDeletes();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The veto kept the window alive, so the test deletes it itself.
    delete window;
}

void TestQmlWindow::closeAllowedDeletes()
{
    QPointer<TestWindow> window = new TestWindow(m_Style);
    // No document is loaded; a window without QML still closes and deletes itself.
    window->resize(100, 80);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->close());
    QCOMPARE(window->closeQuestions, 1);
    TestSupport::flushDeferredDeletes();
    QVERIFY(!window);
}

void TestQmlWindow::alwaysOnTopFromConstructor()
{
    TestWindow window(m_Style, true);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The getter reports the constructor's value at once, while the window flag is only set once
    // the event loop runs.
    QVERIFY(window.isAlwaysOnTop());
    // The window system is told once the event loop runs.
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.loadQML(Sized));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // After showing, the native window carries the flag too.
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestQmlWindow::alwaysOnTopToggleKeepsPlaceAndFocus()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    window.move(120, 90);
    window.showAndActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QPoint pos = window.pos();

    QSignalSpy changed(&window, &QML::Window::alwaysOnTopChanged);
    // Both calls return true, but only the first changes the state, so the signal fires once with
    // true.
    QVERIFY(window.setAlwaysOnTop(true));
    QVERIFY(window.setAlwaysOnTop(true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), true);
    QVERIFY(window.isAlwaysOnTop());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Runs posted work so any re-show or move caused by the flag change has happened before place
    // and focus are checked.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), pos);
    QVERIFY(window.isActiveWindow());

    // Through the property, as QML writes it.
    QVERIFY(window.setProperty("alwaysOnTop", false));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toBool(), false);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), pos);
    QVERIFY(window.isActiveWindow());
}

void TestQmlWindow::fullScreen()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // One signal is for the request and one for the actual state; both are counted.
    QSignalSpy wants(&window, &QML::Window::wantsFullscreenChanged);
    QSignalSpy is(&window, &QML::Window::isFullscreenChanged);
    window.setWantsFullscreen(true);
    // The window is full screen right after the call, and the isFullscreen property agrees.
    QVERIFY(window.isFullScreen());
    QVERIFY(window.property("isFullscreen").toBool());
    QVERIFY(window.wantsFullscreen());
    QCOMPARE(wants.count(), 1);
    QCOMPARE(is.count(), 1);

    // A repeated request emits nothing.
    window.setWantsFullscreen(true);
    QCOMPARE(wants.count(), 1);

    window.setWantsFullscreen(false);
    QVERIFY(!window.isFullScreen());
    QVERIFY(!window.wantsFullscreen());
    // Leaving full screen keeps the window shown, and each signal fires a second time.
    QVERIFY(window.isVisible());
    QCOMPARE(wants.count(), 2);
    QCOMPARE(is.count(), 2);
}

void TestQmlWindow::aspectRatio()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    QSignalSpy changed(&window, &QML::Window::aspectRatioChanged);
    // With the 200x150 of Sized and ratio 1.5, the height stays at 150 and the width becomes 150 ×
    // 1.5 = 225.
    window.setAspectRatio(1.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(window.aspectRatio(), 1.5);
    QCOMPARE(window.size(), QSize(225, 150));
    // The same ratio again emits nothing.
    window.setAspectRatio(1.5);
    QCOMPARE(changed.count(), 1);
    // Truncated towards zero.
    window.setAspectRatio(1.337);
    // 150 × 1.337 = 200.55, which gives a width of 200.
    QCOMPARE(window.width(), 200);
}

void TestQmlWindow::aspectRatioWhileFullScreen()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWantsFullscreen(true);
    const QSize full = window.size();
    QSignalSpy changed(&window, &QML::Window::aspectRatioChanged);
    // In full screen the ratio is stored and signalled, but the size stays that of the screen.
    window.setAspectRatio(0.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(window.aspectRatio(), 0.5);
    QCOMPARE(window.size(), full);
}

void TestQmlWindow::windowTitle2()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy changed(&window, &QML::Window::windowTitle2Changed);
    // The signal fires on every call, even with an unchanged title, so two calls count two.
    window.setWindowTitle2(QStringLiteral("Tavo"));
    window.setWindowTitle2(QStringLiteral("Tavo"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tavo"));
    // The icon text follows the title, and so does the windowTitle2 property.
    QCOMPARE(window.windowIconText(), QStringLiteral("Tavo"));
    QCOMPARE(window.property("windowTitle2").toString(), QStringLiteral("Tavo"));
}

void TestQmlWindow::languageAndStateChanges()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy language(&window, &QML::Window::languageChanged);
    QSignalSpy state(&window, &QML::Window::windowStateChanged);
    // A language change emits languageChanged only, not windowStateChanged.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    QCOMPARE(language.count(), 1);
    QCOMPARE(state.count(), 0);
    window.resize(100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Minimizing emits windowStateChanged later, via the window system, so the check retries; the
    // language count stays at 1.
    window.showMinimized();
    QTRY_VERIFY(state.count() >= 1);
    QCOMPARE(language.count(), 1);
}

void TestQmlWindow::positionChanged()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy moved(&window, &QML::Window::positionChanged);
    window.move(window.pos() + QPoint(13, 7));
    // The signal may come only once the window system reports the move, so the check retries.
    QTRY_VERIFY(moved.count() >= 1);
}

void TestQmlWindow::moveBy()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    // moveBy moves relative to the current position; the window system may report it later, hence
    // the retry.
    window.moveBy(15, -5);
    QTRY_COMPARE(window.pos(), start + QPoint(15, -5));

    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    // A move takes effect on the widget at once: compared right away, no
    // geometry arriving from the window system in between can blur it.
    const QPoint maximised = window.pos();
    // A maximized window keeps its position under moveBy.
    window.moveBy(30, 30);
    QCOMPARE(window.pos(), maximised);
}

void TestQmlWindow::openMenu()
{
    LogCapture log;
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A null menu is logged.
    QVERIFY(QMetaObject::invokeMethod(&window, "openMenu", Q_ARG(QMenu*, nullptr)));
    QCOMPARE(log.find(ApacheLogger::EError, QStringLiteral("null")).size(), 1);
    // The record names the window's handler and holds the two words only.
    const QList<TestSupport::LogCapture::Record> nullRecords = log.byFunction("QML::Window::openMenu");
    QCOMPARE(nullRecords.size(), 1);
    // Exactly one record comes from the window's handler, and its message is "nullmenu".
    QCOMPARE(nullRecords.first().message, QStringLiteral("nullmenu"));

    // An empty menu is deleted at once and never shown.
    QPointer<QMenu> empty = new QMenu;
    // The empty menu is deleted before the call returns, so the QPointer is already null.
    QVERIFY(QMetaObject::invokeMethod(&window, "openMenu", Q_ARG(QMenu*, empty.data())));
    QVERIFY(!empty);
    QCOMPARE(log.find(ApacheLogger::EError, QStringLiteral("empty")).size(), 1);
    QCOMPARE(log.byFunction("QML::Window::openMenu").size(), 2);
    // The handler's second record holds "emptymenu".
    QCOMPARE(log.byFunction("QML::Window::openMenu").last().message, QStringLiteral("emptymenu"));

    // A menu with a hidden action only counts as empty.
    QPointer<QMenu> hiddenOnly = new QMenu;
    hiddenOnly->addAction(QStringLiteral("Hidden"))->setVisible(false);
    // Actions that are all hidden make the menu count as empty, so it is deleted at once.
    QVERIFY(QMetaObject::invokeMethod(&window, "openMenu", Q_ARG(QMenu*, hiddenOnly.data())));
    QVERIFY(!hiddenOnly);

    // A real menu pops up and deletes itself once it closes.
    QPointer<QMenu> menu = new QMenu;
    menu->addAction(QStringLiteral("Copy"));
    // A menu with a visible action survives the call and shows later; after it hides, flushing
    // deferred deletes removes it.
    QVERIFY(QMetaObject::invokeMethod(&window, "openMenu", Q_ARG(QMenu*, menu.data())));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    TestSupport::flushDeferredDeletes();
    QVERIFY(!menu);
}

void TestQmlWindow::setItemCursor()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    QQuickItem* root = window.view()->rootObject();
    // The cursor is set on the QML item itself.
    window.setItemCursor(root, Qt::PointingHandCursor);
    QCOMPARE(root->cursor().shape(), Qt::PointingHandCursor);

    // A null item only produces this exact Qt warning, which ignoreMessage requires.
    QTest::ignoreMessage(QtWarningMsg, "Window::setItemCursor invalid QGraphicsObject");
    window.setItemCursor(nullptr, Qt::ArrowCursor);
}

void TestQmlWindow::boundSizeToLimit_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("expected");
    // The original is scaled to fit the limit with its ratio kept: 400x200 into 100x100 scales by
    // 0.25 to 100x50, while 10x5 scales up by 10 to 100x50.
    QTest::newRow("wide into square") << QSize(400, 200) << QSize(100, 100) << QSize(100, 50);
    QTest::newRow("tall into square") << QSize(200, 400) << QSize(100, 100) << QSize(50, 100);
    QTest::newRow("small grows") << QSize(10, 5) << QSize(100, 100) << QSize(100, 50);
    QTest::newRow("same ratio") << QSize(640, 480) << QSize(320, 240) << QSize(320, 240);
}

void TestQmlWindow::boundSizeToLimit()
{
    QFETCH(QSize, original);
    QFETCH(QSize, limit);
    QFETCH(QSize, expected);
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(window.boundSizeToLimit(original, limit), expected);
}

void TestQmlWindow::elideToFitWithOtherText()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font;
    font.setPixelSize(12);
    QFont bold = font;
    bold.setBold(true);
    const QString name = QStringLiteral("Bartholomew Longname-Smythe");
    const QString other = QStringLiteral(" (away)");
    // The other text is measured in bold and the name in the plain font, as each is drawn in its
    // own font.
    const int otherWidth = QFontMetrics(bold).horizontalAdvance(other);
    const int nameWidth = QFontMetrics(font).horizontalAdvance(name);

    // Room enough: unchanged.
    QCOMPARE(window.elideToFitWithOtherText(name, font, Qt::ElideRight, other, bold, nameWidth + otherWidth + 5), name);

    // Too narrow: elided to the room the other text leaves.
    const int total = otherWidth + nameWidth / 2;
    const QString elided = window.elideToFitWithOtherText(name, font, Qt::ElideRight, other, bold, total);
    QCOMPARE(elided, QFontMetrics(font).elidedText(name, Qt::ElideRight, total - otherWidth));
    // Right elision ends the name with the horizontal ellipsis.
    QVERIFY(elided.endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(font).horizontalAdvance(elided) <= total - otherWidth);
}

void TestQmlWindow::menuBarAboveView()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* menuBar = new QMenuBar(&window);
    menuBar->addMenu(QStringLiteral("&File"));
    // Setting null afterwards leaves the first bar in place; the layout still holds that one item.
    window.setMenuBar(menuBar);
    window.setMenuBar(nullptr);
    QCOMPARE(window.layout()->count(), 1);
    // The bar is one pixel taller than its hint and vertically fixed.
    QCOMPARE(menuBar->minimumHeight(), menuBar->sizeHint().height() + 1);
    QCOMPARE(menuBar->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // With no minimum of its own, the window's minimum is the menu bar's size hint.
    QCOMPARE(window.minimumWindowSize(), menuBar->sizeHint());

    QVERIFY(window.loadQML(NoSize));
    // The view loaded later goes below the bar in the layout.
    QCOMPARE(window.layout()->itemAt(0)->widget(), menuBar);
    QCOMPARE(window.layout()->itemAt(1)->widget(), window.view());
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The view starts below the bar and spans the full window width.
    QVERIFY(window.view()->y() >= menuBar->sizeHint().height());
    QCOMPARE(window.view()->width(), 300);
}

namespace {

// The sizes a widget was given, in order.
class ResizeLog : public QObject
{
public:
    // Parented to the watched widget, so it is deleted with it.
    explicit ResizeLog(QWidget* widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    QList<QSize> sizes;

protected:
    // Records the size and then passes the event on without consuming it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            sizes.append(static_cast<QResizeEvent*>(event)->size());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TestQmlWindow::viewSizedOncePerResize_data()
{
    QTest::addColumn<bool>("withMenuBar");
    QTest::addColumn<QSize>("size");
    // Rows resize to sizes larger and smaller than the starting 300x200, with and without a menu
    // bar.
    QTest::newRow("menu bar, larger") << true << QSize(420, 560);
    QTest::newRow("menu bar, smaller") << true << QSize(260, 180);
    QTest::newRow("no menu bar") << false << QSize(420, 560);
}

// The window's view gets the size the layout gives it, once a resize: a
// view sized twice draws its whole document twice.
void TestQmlWindow::viewSizedOncePerResize()
{
    QFETCH(bool, withMenuBar);
    QFETCH(QSize, size);
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QMenuBar* menuBar = nullptr;
    if (withMenuBar) {
        menuBar = new QMenuBar(&window);
        menuBar->addMenu(QStringLiteral("&File"));
        window.setMenuBar(menuBar);
    }
    QVERIFY(window.loadQML(NoSize));
    // The log is installed after the first resize but before show, so it sees every size given
    // while showing.
    window.resize(300, 200);
    auto* log = new ResizeLog(window.view());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The bar's height is read after show, once the layout has placed it; 0 without a bar.
    const int barHeight = menuBar ? menuBar->height() : 0;
    // E.g. with a bar 25 pixels high, the view is 300x175.
    QCOMPARE(window.view()->size(), QSize(300, 200 - barHeight));
    // Every recorded size is the final one, so no size on the way was given to the view.
    QTRY_VERIFY(!log->sizes.isEmpty());
    for (const QSize& seen : log->sizes)
        QCOMPARE(seen, QSize(300, 200 - barHeight));

    log->sizes.clear();
    window.resize(size);
    // Runs posted layout requests so the view's new size is applied before the checks.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.view()->size(), QSize(size.width(), size.height() - barHeight));
    // Exactly one resize event, e.g. 420x560 with a 25-pixel bar gives 420x535.
    QCOMPARE(log->sizes, QList<QSize>() << window.view()->size());
}

void TestQmlWindow::setLayoutAfterView()
{
    LogCapture log;
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(window.loadQML(Sized));
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel(QStringLiteral("content")));
    // A layout set after the view is loaded logs this error.
    window.setLayout(layout);
    QCOMPARE(log.find(ApacheLogger::EError, QStringLiteral("Layout already set. Resetting is not allowed")).size(), 1);
    // Added below the view all the same.
    QCOMPARE(window.layout()->count(), 2);
    // The layout is wrapped in a content widget below the view; that widget carries a fixed object
    // name and holds the given layout.
    QWidget* content = window.layout()->itemAt(1)->widget();
    QVERIFY(content);
    QCOMPARE(content->objectName(), QStringLiteral("QML::Window::LayoutContentWidget"));
    QCOMPARE(content->layout(), layout);
}

void TestQmlWindow::setLayoutBelowMenuBar()
{
    LogCapture log;
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // With only a menu bar before it, setLayout logs nothing and the layout holds the bar and the
    // content widget.
    window.setMenuBar(new QMenuBar(&window));
    window.setLayout(new QVBoxLayout);
    QCOMPARE(log.find(ApacheLogger::EError, QStringLiteral("Layout already set")).size(), 0);
    QCOMPARE(window.layout()->count(), 2);
}

void TestQmlWindow::textFieldActionsHandler()
{
    TestWindow window(m_Style);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // A window starts with no handler; set and get are a plain store.
    QVERIFY(!window.textFieldActionsHandler());
    // A window with text fields keeps its handler here, made with the window as parent.
    QPointer<Utils::TextFieldActionsHandler> handler = new Utils::TextFieldActionsHandler(&window);
    window.setTextFieldActionsHandler(handler);
    QCOMPARE(window.textFieldActionsHandler(), handler.data());
    window.setTextFieldActionsHandler(nullptr);
    QVERIFY(!window.textFieldActionsHandler());
    // Clearing the handler does not delete it; the window, as its parent, still owns it.
    QVERIFY(handler);
}

// Generates main, which makes the application object and runs the slots; the .moc include is
// needed because the Q_OBJECT class is in this .cpp.
QTEST_MAIN(TestQmlWindow)
#include "tst_qml_window.moc"
