// Where a communications window shows, on its own over plain windows: it
// cascades (the first of its kind one pixel up and left of the middle of the
// available area, the next 20 pixels right of and below it) and shows where
// it was put; new media bring a visible window that is not the active one to
// the front, and nothing else; full screen is toggled and left.
#include "Utils/window_geometry.h"
#include "Utils/communications_window_stage.h"
#include "libqml/window/qml_window.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using QML::CommsWindowStage;

namespace {

// Counts the raises of the window it filters (QWidget::raise sends a
// ZOrderChange to the raised window).
class ZOrderCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

class TestCommsWindowStage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cascadesFromItsSiblings_data();
    void cascadesFromItsSiblings();
    void newMediaRaiseAWindowElsewhere_data();
    void newMediaRaiseAWindowElsewhere();
    void fullScreenInAndOut();
    void withoutAWindow();

private:
    QPointer<QML::Window> m_Window;
    QPointer<QML::Window> m_Other;
};

void TestCommsWindowStage::init()
{
    m_Window = new QML::Window(false, Utils::WindowContext());
    m_Other = new QML::Window(false, Utils::WindowContext());
}

void TestCommsWindowStage::cleanup()
{
    delete m_Window.data();
    delete m_Other.data();
}

void TestCommsWindowStage::cascadesFromItsSiblings_data()
{
    QTest::addColumn<bool>("siblingCascaded");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("the first of its kind") << false << QPoint(-1, -1);
    QTest::newRow("the second of its kind") << true << QPoint(19, 19);
}

void TestCommsWindowStage::cascadesFromItsSiblings()
{
    QFETCH(bool, siblingCascaded);
    QFETCH(QPoint, offset);
    const QRect area = Utils::WindowGeometry::availableGeometry();
    m_Window->resize(300, 200);
    m_Other->resize(300, 200);
    m_Other->move(area.topLeft());
    if (siblingCascaded)
        CommsWindowStage(m_Other).cascade();
    CommsWindowStage stage(m_Window);
    stage.cascade();
    const QPoint candidate = Utils::WindowGeometry::placeInArea(area, QSize(300, 200)).topLeft();
    QCOMPARE(m_Window->pos(), candidate + offset);
    // Shown, it stays where the cascade put it.
    m_Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    QCOMPARE(m_Window->pos(), candidate + offset);
}

void TestCommsWindowStage::newMediaRaiseAWindowElsewhere_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("raised");
    QTest::newRow("shown, the user elsewhere") << true << false << true;
    QTest::newRow("shown and active") << true << true << false;
    QTest::newRow("hidden") << false << false << false;
}

// New media: a shown window the user is not in comes to the front (raised
// and asked to become the active one); an active or a hidden one is left
// as it is.
void TestCommsWindowStage::newMediaRaiseAWindowElsewhere()
{
    QFETCH(bool, shown);
    QFETCH(bool, active);
    QFETCH(bool, raised);
    CommsWindowStage stage(m_Window);
    if (shown)
        m_Window->show();
    m_Other->show();
    QML::Window* first = active && shown ? m_Window.data() : m_Other.data();
    QApplication::setActiveWindow(first);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(first));
    ZOrderCounter raises;
    m_Window->installEventFilter(&raises);
    stage.raiseForNewMedia();
    QCOMPARE(raises.count > 0, raised);
    QCOMPARE(m_Window->isVisible(), shown);
}

void TestCommsWindowStage::fullScreenInAndOut()
{
    CommsWindowStage stage(m_Window);
    m_Window->show();
    stage.exitFullScreen();
    QVERIFY(!m_Window->wantsFullscreen());
    stage.toggleFullScreen();
    QVERIFY(m_Window->wantsFullscreen());
    QTRY_VERIFY(m_Window->isFullScreen());
    stage.exitFullScreen();
    QVERIFY(!m_Window->wantsFullscreen());
    QTRY_VERIFY(!m_Window->isFullScreen());
    stage.toggleFullScreen();
    QTRY_VERIFY(m_Window->isFullScreen());
    stage.toggleFullScreen();
    QTRY_VERIFY(!m_Window->isFullScreen());
}

// The window went first: the stage does nothing.
void TestCommsWindowStage::withoutAWindow()
{
    auto* stage = new CommsWindowStage(m_Window);
    QPointer<CommsWindowStage> alive(stage);
    delete m_Window.data();
    QVERIFY(!alive);
    CommsWindowStage orphan(nullptr);
    orphan.cascade();
    orphan.raiseForNewMedia();
    orphan.backgroundActivate();
    orphan.toggleFullScreen();
    orphan.exitFullScreen();
}

QTEST_MAIN(TestCommsWindowStage)
#include "tst_comms_window_stage.moc"
