// Notification pop-ups: window kind, the auto-close count-down and its pause
// while hovered, closing by click, close button and time-out, and what a
// text pop-up shows of hostile texts.

#include "Widgets/Notifications/notification.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Widgets::Notifications::Base;
using Widgets::Notifications::Notification;

namespace {

// Notification that counts its retranslate() calls, so a test can check that a language-change
// event reaches retranslate() once.
class Counting : public Notification
{
public:
    using Notification::Notification;
    void retranslate() override { ++retranslations; }
    int retranslations = 0;
};

// Takes the first QTimer child as the pop-up's auto-close count-down; returns null if the pop-up
// has none.
QTimer* timerOf(QWidget* popup)
{
    return popup->findChild<QTimer*>();
}

} // namespace

// Lets QSignalSpy hold the Base* argument of closed() in a QVariant, so clickCloses can read it
// back with value<Base*>().
Q_DECLARE_METATYPE(Widgets::Notifications::Base*)

class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    // Registers the same type at run time, before any spy on closed() is made.
    void initTestCase() { qRegisterMetaType<Widgets::Notifications::Base*>(); }

    void isAFramelessToolWindowOnTop()
    {
        auto* popup = new Notification(7500);
        // The scoped pointer deletes the pop-up at the end of the test, because it is never shown
        // or closed here and has no parent to delete it.
        QScopedPointer<Notification> guard(popup);
        const Qt::WindowFlags flags = popup->windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!popup->parent());
        QVERIFY(!popup->isVisible()); // the manager shows it
        // No compositing manager draws offscreen windows: opaque.
        QVERIFY(!Base::compositingManagerRunning());
        QVERIFY(!popup->testAttribute(Qt::WA_TranslucentBackground));

        // The close button is found by its objectName; beside it there are exactly two QLabel
        // children, the text and the icon place named in clickCloses.
        auto* button = popup->findChild<QPushButton*>(QStringLiteral("notificationCloseButton"));
        QVERIFY(button);
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->isEnabled());
        QCOMPARE(popup->findChildren<QLabel*>().size(), 2);
    }

    void countDownRunsFromConstruction()
    {
        // The count-down starts in the constructor, before any show(), so right after construction
        // more than 7000 of the 7500 ms remain.
        Notification popup(7500);
        QTimer* timer = timerOf(&popup);
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7500);
        QVERIFY(timer->remainingTime() > 7000);
    }

    void closesByItselfOnce()
    {
        // QPointer because the pop-up deletes itself: the 20 ms time-out closes it, closed() fires
        // once, and WA_DeleteOnClose destroys it.
        QPointer<Notification> popup = new Notification(20);
        QSignalSpy closed(popup.data(), &Base::closed);
        QSignalSpy destroyed(popup.data(), &QObject::destroyed);
        // Waiting on the spy runs the event loop, so the timer and the deferred delete can happen
        // within 5000 ms.
        QVERIFY(destroyed.wait(5000));
        QCOMPARE(closed.size(), 1);
        QVERIFY(popup.isNull());
    }

    void hoverPausesTheCountDown()
    {
        Notification popup(7500);
        QTimer* timer = timerOf(&popup);
        // Enter stops the timer rather than pausing it. After Leave the interval is still 7500 and
        // more than 7000 ms remain, so the count-down starts over rather than resuming.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&popup, &enter);
        QVERIFY(!timer->isActive());

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&popup, &leave);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7500);
        QVERIFY(timer->remainingTime() > 7000); // a full time-out again
    }

    void hoveredPopupStaysUntilLeft()
    {
        QPointer<Notification> popup = new Notification(30);
        QSignalSpy destroyed(popup.data(), &QObject::destroyed);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(popup, &enter);
        // Nothing left to close it while the mouse rests on it.
        QVERIFY(!timerOf(popup)->isActive());
        // Lets pending events run; the 30 ms pop-up must still exist, because its timer is
        // stopped.
        QCoreApplication::processEvents();
        QVERIFY(popup);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(popup, &leave);
        // After Leave the 30 ms count-down runs again and closes the pop-up.
        QVERIFY(destroyed.wait(5000));
    }

    // Rows name the clicked child by objectName; an empty name means the pop-up itself, as chosen
    // in clickCloses.
    void clickCloses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("text") << QStringLiteral("notificationText");
        QTest::newRow("icon place") << QStringLiteral("notificationIcon");
        QTest::newRow("close button") << QStringLiteral("notificationCloseButton");
        QTest::newRow("pop-up") << QString();
    }

    void clickCloses()
    {
        QFETCH(QString, target);
        // A 60000 ms time-out cannot run out during the test, so only the click can close the
        // pop-up.
        QPointer<Notification> popup = new Notification(60000);
        popup->setText(QStringLiteral("a call was diverted"));
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QWidget* widget = target.isEmpty() ? popup.data() : popup->findChild<QWidget*>(target);
        QVERIFY(widget);
        QSignalSpy closed(popup.data(), &Base::closed);
        QSignalSpy destroyed(popup.data(), &QObject::destroyed);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        // closed() is emitted during the click itself and carries the pop-up as Base*. The pop-up
        // hides at once but is destroyed later from the event loop.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().value<Base*>(), static_cast<Base*>(popup.data()));
        QVERIFY(!popup->isVisible());
        QVERIFY(destroyed.wait(5000));
        // Destruction emits no second closed().
        QCOMPARE(closed.size(), 1);
    }

    void languageChangeRetranslates()
    {
        Counting popup(7500);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&popup, &change);
        QCOMPARE(popup.retranslations, 1);
    }

    // Each row pairs the text given to setText with what text() returns. Escape, bell and tab each
    // become a space while the newline stays, and 100000 characters are cut to 399 plus an
    // ellipsis, 400 in all.
    void showsTextsAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("a call was diverted") << QStringLiteral("a call was diverted");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("markup") << QStringLiteral("<b>bold</b> <img src=x>")
                                << QStringLiteral("<b>bold</b> <img src=x>");
        QTest::newRow("script") << QStringLiteral("<script>alert(1)</script>")
                                << QStringLiteral("<script>alert(1)</script>");
        QTest::newRow("control characters") << QStringLiteral("a\x1b[2Jb\x07\tc\nd") << QStringLiteral("a [2Jb  c\nd");
        QTest::newRow("huge") << QString(100000, QLatin1Char('x')) << QString(399, QLatin1Char('x')) + QChar(0x2026);
    }

    void showsTextsAsTheyAre()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Notification popup(7500);
        popup.setText(text);
        QCOMPARE(popup.text(), shown);
        auto* label = popup.findChild<QLabel*>(QStringLiteral("notificationText"));
        // The label shows markup as characters. Width is fixed at 300, and height stays between 20
        // and 400, even for the 100000-character row.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(popup.width(), 300);
        QVERIFY(popup.height() > 20);
        QVERIFY(popup.height() < 400);
    }

    void isDrawnOpaque()
    {
        Notification popup(60000);
        popup.setText(QStringLiteral("a call was diverted"));
        // grab() renders the widget without showing it.
        const QImage image = popup.grab().toImage();
        // Samples half the width and 6 pixels above the bottom edge, inside the background; the
        // pixel must be light and fully opaque.
        const QColor inside = image.pixelColor(image.width() / 2, image.height() - 6);
        QVERIFY2(inside.lightness() > 200, qPrintable(inside.name()));
        QCOMPARE(inside.alpha(), 255);
    }

    // Under a plain X server (tst_notifications_x11): no compositing
    // manager, so the pop-up must be opaque on screen, not a black box.
    void isOpaqueOnAPlainXServer()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs in tst_notifications_x11 under Xvfb");
        QVERIFY(!Base::compositingManagerRunning());
        Notification popup(60000);
        popup.setText(QStringLiteral("a call was diverted"));
        QVERIFY(!popup.testAttribute(Qt::WA_TranslucentBackground));
        popup.move(100, 100);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QScreen* screen = QGuiApplication::primaryScreen();
        // Grabs one screen pixel at global coordinates; window 0 means the whole screen.
        const auto lightness = [screen](int x, int y) {
            return screen->grabWindow(0, x, y, 1, 1).toImage().pixelColor(0, 0).lightness();
        };
        // Retries until the shown pop-up has been painted at its place, moved to 100,100.
        QTRY_VERIFY(lightness(100 + popup.width() / 2, 100 + popup.height() - 6) > 200);
        // The rounded corner, which the background leaves unpainted: the
        // window's own colour, not black.
        QVERIFY(lightness(100, 100) > 150);
    }

    void iconKindIsKept()
    {
        Notification popup(7500);
        popup.setIcon(Notification::Warning);
        // icon() returns the kind as an int. The icon label holds no pixmap in the offscreen run.
        QCOMPARE(popup.icon(), int(Notification::Warning));
        auto* label = popup.findChild<QLabel*>(QStringLiteral("notificationIcon"));
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
    }
};

// Builds main() with the QApplication that the widgets need.
QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
