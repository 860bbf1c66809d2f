// The hover pop-up of a window's lists on its own: made once and hidden,
// never without the factory, shown beside the pointer only while its window
// is the active one, placed on the screen, gone with its owner.

#include "Providers/Factory/factory.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/contact_hover_popup.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QtTest>

// Tests ContactHoverPopup, which lazily makes the ContactMouseOver window and shows it for a row
// under the pointer, over the shared demo session.
class TestContactHoverPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void placement_data();
    void placement();
    void withoutTheFactoryThereIsNoPopUp();
    void madeOnceHiddenAndGoneWithItsOwner();
    void showsOnlyWhileTheWindowIsActive();
    void nothingShowsForWhatIsNoRow_data();
    void nothingShowsForWhatIsNoRow();

private:
    // Returns the first contact of the session's contact manager, or null when there are none.
    QObject* someContact() const;

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
};

// Resources and QML types are registered before any style or QML window is made. The factory is
// built only after the sign-in is verified.
void TestContactHoverPopup::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
}

QObject* TestContactHoverPopup::someContact() const
{
    const QList<Vyx::Contacts::ContactPtr> contacts = m_Demo.session->contactsManager()->contacts();
    // The raw pointer is what the tests wrap with QVariant::fromValue.
    return contacts.isEmpty() ? nullptr : contacts.first().data();
}

// position() depends only on the pointer, the screen's available area and the pop-up size, so
// these rows need no window.
void TestContactHoverPopup::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("placed");

    const QRect one(0, 0, 1280, 800);
    const QSize popup(300, 120);
    // Room on both sides, so the pop-up is 5 px right of the pointer with its top at pointer
    // height: 100 + 5 = 105.
    QTest::newRow("right of and below the pointer") << one << popup << QPoint(100, 100) << QPoint(105, 100);
    // 1200 + 5 + 300 passes the edge at 1280, so it goes left of the pointer: 1200 − 5 − 300 =
    // 895.
    QTest::newRow("right edge: left of the pointer") << one << popup << QPoint(1200, 100) << QPoint(895, 100);
    // 790 + 120 passes the bottom at 800, so it goes above: 790 − 120 = 670.
    QTest::newRow("bottom edge: above the pointer") << one << popup << QPoint(100, 790) << QPoint(105, 670);
    // A 1200-wide pop-up fits on neither side of x = 640, so it is placed 5 px in from the
    // screen's left edge and 5 px below the pointer.
    QTest::newRow("wider than either side: 5 from the left, 5 lower")
        << one << QSize(1200, 100) << QPoint(640, 100) << QPoint(5, 105);
    // A screen starting at x = 1280 ends at 2080. 2000 + 5 + 300 passes that, so the pop-up goes
    // to 2000 − 5 − 300 = 1695.
    QTest::newRow("screen to the right") << QRect(1280, 0, 800, 600) << popup << QPoint(2000, 100) << QPoint(1695, 100);
    // An empty available rectangle still gives a definite position, (5, −115).
    QTest::newRow("empty screen") << QRect() << popup << QPoint(10, 10) << QPoint(5, -115);
}

void TestContactHoverPopup::placement()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, placed);
    QCOMPARE(QML::ContactHoverPopup::position(cursor, available, size), placed);
}

// Without a factory no pop-up is ever made. show and hide with a real contact and an active window
// create nothing.
void TestContactHoverPopup::withoutTheFactoryThereIsNoPopUp()
{
    QWidget window;
    QML::ContactHoverPopup hover(nullptr, m_Theme, m_Demo.session, &window);
    QCOMPARE(hover.popup(), nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    // Activation goes through the window system, so the test waits on the event loop until it
    // takes effect.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    hover.show(QVariant::fromValue(someContact()));
    hover.hide();
    QCOMPARE(hover.popup(), nullptr);
}

void TestContactHoverPopup::madeOnceHiddenAndGoneWithItsOwner()
{
    // Made on the heap so the test can delete the owner and watch what goes with it.
    auto* window = new QWidget;
    auto* hover = new QML::ContactHoverPopup(m_Factory, m_Theme, m_Demo.session, window);
    // The hover object takes the window as its QObject parent.
    QCOMPARE(hover->parent(), window);
    QPointer<QML::ContactMouseOver> popup = hover->popup();
    QVERIFY(popup);
    // Once made, popup() hands back the same object on each call.
    QCOMPARE(hover->popup(), popup.data());
    QVERIFY(!popup->isVisible());
    // A window of its own, not a child of the one whose lists hover.
    QVERIFY(popup->isWindow());
    // deletePopup destroys the pop-up, and the QPointer shows it is gone.
    hover->deletePopup();
    QVERIFY(!popup);
    // Made again when asked for again; the owner takes it along.
    popup = hover->popup();
    QVERIFY(popup);
    // Deleting the window deletes its child, the hover object, and the pop-up goes with it.
    delete window;
    QVERIFY(!popup);
}

void TestContactHoverPopup::showsOnlyWhileTheWindowIsActive()
{
    QObject* contact = someContact();
    QVERIFY(contact);
    QWidget window;
    QML::ContactHoverPopup hover(m_Factory, m_Theme, m_Demo.session, &window);
    QML::ContactMouseOver* popup = hover.popup();
    QVERIFY(popup);

    // The window is neither shown nor active yet, so show() leaves the pop-up hidden.
    hover.show(QVariant::fromValue(contact));
    QVERIFY(!popup->isVisible());

    window.show();
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    // Puts the pointer at a known spot. The pop-up's position is then checked against position()
    // for the screen under the pointer.
    QCursor::setPos(QPoint(120, 90));
    hover.show(QVariant::fromValue(contact));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->contact(), contact);
    // A contact was given, not a history entry, so the timeline entry stays null.
    QCOMPARE(popup->timelineEntry(), nullptr);
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(screen);
    QCOMPARE(popup->pos(),
             QML::ContactHoverPopup::position(QCursor::pos(), screen->availableGeometry(), popup->size()));

    hover.hide();
    QVERIFY(!popup->isVisible());
}

// Values that are not a contact object: invalid, a null object, a number and a string.
void TestContactHoverPopup::nothingShowsForWhatIsNoRow_data()
{
    QTest::addColumn<QVariant>("row");
    QTest::newRow("empty") << QVariant();
    QTest::newRow("null object") << QVariant::fromValue<QObject*>(nullptr);
    QTest::newRow("a number") << QVariant(42);
    QTest::newRow("markup text") << QVariant(QStringLiteral("<b>x</b>"));
}

void TestContactHoverPopup::nothingShowsForWhatIsNoRow()
{
    QFETCH(QVariant, row);
    QWidget window;
    QML::ContactHoverPopup hover(m_Factory, m_Theme, m_Demo.session, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    // Even with the window active, none of these may show the pop-up.
    hover.show(row);
    QVERIFY(!hover.popup()->isVisible());
}

QTEST_MAIN(TestContactHoverPopup)
#include "tst_contact_hover_popup.moc"
