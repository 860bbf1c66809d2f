/*
 * Checks three window helpers against real widgets. eventTypeName should turn a QEvent type number
 * into its enumerator name, and give an empty string for values with no name, negatives included.
 * setTopmost takes a native window id and must refuse zero or a native child. On a top-level
 * window it must switch the stay-on-top hint on both the QWidget and its QWindow, and the window
 * must keep its QWindow, place, visibility and activation. applyWindowFlags is run before the
 * native window exists, after it is shown, and with a null widget.
 */
#include "Utils/window_utils.h"

#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

class TestWindowUtils : public QObject
{
    Q_OBJECT

private slots:
    void eventTypeName_data();
    void eventTypeName();
    void setTopmostUnknownWindow();
    void setTopmostKeepsPlaceAndFocus();
    void setTopmostBeforeShow();
    void applyWindowFlagsBeforeAndAfterCreation();
};

void TestWindowUtils::eventTypeName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("mouse move") << int(QEvent::MouseMove) << "MouseMove";
    QTest::newRow("language change") << int(QEvent::LanguageChange) << "LanguageChange";
    QTest::newRow("none") << int(QEvent::None) << "None";
    QTest::newRow("no such value") << 31999 << QString();
    QTest::newRow("negative") << -4 << QString();
}

void TestWindowUtils::eventTypeName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(Utils::eventTypeName(type), name);
}

void TestWindowUtils::setTopmostUnknownWindow()
{
    // A zero id names no window, so the call must report failure.
    QVERIFY(!Utils::setTopmost(WId(0), true));
    // A child widget with a native window of its own is no top-level window.
    QWidget parent;
    QWidget child(&parent);
    // Calling winId() gives the child a native window, and that window must still be refused.
    QVERIFY(!Utils::setTopmost(child.winId(), true));
}

void TestWindowUtils::setTopmostKeepsPlaceAndFocus()
{
    QWidget window;
    window.resize(160, 100);
    window.move(140, 110);
    window.show();
    window.activateWindow();
    // Waiting for activation first means the later isActiveWindow checks measure setTopmost, not a
    // slow start.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Position and QWindow are captured before the change so both can be compared after it.
    const QPoint pos = window.pos();
    QWindow* handle = window.windowHandle();

    QVERIFY(Utils::setTopmost(window.winId(), true));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The same native window, not a re-created one.
    QCOMPARE(window.windowHandle(), handle);
    // Whatever the change set off in the window system has been handled.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), pos);
    QVERIFY(window.isActiveWindow());

    QVERIFY(Utils::setTopmost(window.winId(), false));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Whatever the change set off in the window system has been handled.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), pos);
    QVERIFY(window.isActiveWindow());
}

void TestWindowUtils::setTopmostBeforeShow()
{
    QWidget window;
    window.resize(100, 80);
    // winId() creates the native window before show, so the hint set on it must survive showing.
    QVERIFY(Utils::setTopmost(window.winId(), true));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestWindowUtils::applyWindowFlagsBeforeAndAfterCreation()
{
    QWidget window;
    // Nothing has created a native window yet, so this covers setting flags before creation.
    Utils::applyWindowFlags(&window, window.windowFlags() | Qt::CustomizeWindowHint);
    QVERIFY(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    window.resize(100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Once the window is shown, clearing the maximize button must leave it visible and reach the
    // QWindow flags.
    Utils::applyWindowFlags(&window, window.windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QVERIFY(window.isVisible());
    QVERIFY(!window.windowHandle()->flags().testFlag(Qt::WindowMaximizeButtonHint));
    // A null widget must be tolerated; the test only needs the call to return.
    Utils::applyWindowFlags(nullptr, Qt::Window);
}

QTEST_MAIN(TestWindowUtils)
#include "tst_window_utils.moc"
