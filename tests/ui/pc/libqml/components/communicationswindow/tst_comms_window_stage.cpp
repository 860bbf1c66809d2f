// Where a communications window shows, on its own over plain windows: it is
// placed once, at its first show of its own (not at a show of the window
// system's, nor full screen or maximized); new media bring a visible window
// that is not the active one to the front, and nothing else; full screen is
// toggled and left.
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
    void placedOnceAtItsFirstShow_data();
    void placedOnceAtItsFirstShow();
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

void TestCommsWindowStage::placedOnceAtItsFirstShow_data()
{
    QTest::addColumn<bool>("spontaneous");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("placed");
    QTest::newRow("its own first show") << false << "normal" << true;
    QTest::newRow("the window system's show") << true << "normal" << false;
    QTest::newRow("maximized") << false << "maximized" << false;
    QTest::newRow("full screen") << false << "full screen" << false;
}

void TestCommsWindowStage::placedOnceAtItsFirstShow()
{
    QFETCH(bool, spontaneous);
    QFETCH(QString, state);
    QFETCH(bool, placed);
    CommsWindowStage stage(m_Window);
    if (state == QLatin1String("maximized"))
        m_Window->setWindowState(Qt::WindowMaximized);
    else if (state == QLatin1String("full screen"))
        m_Window->setWindowState(Qt::WindowFullScreen);
    stage.showing(spontaneous);
    QCOMPARE(stage.placed(), placed);
    // Once placed, a later show leaves the window where the user put it.
    m_Window->setWindowState(Qt::WindowNoState);
    stage.showing(false);
    QVERIFY(stage.placed());
    m_Window->move(m_Window->pos() + QPoint(13, 17));
    const QPoint moved = m_Window->pos();
    stage.showing(false);
    QCOMPARE(m_Window->pos(), moved);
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
    orphan.showing(false);
    orphan.cascade();
    orphan.raiseForNewMedia();
    orphan.backgroundActivate();
    orphan.toggleFullScreen();
    orphan.exitFullScreen();
    QVERIFY(!orphan.placed());
}

QTEST_MAIN(TestCommsWindowStage)
#include "tst_comms_window_stage.moc"
