// The layout pass of a communications window on its own, over the embedded
// service and a plain window with the window's panes and arrangement: the
// two panel flags (told once per change) and the inputs they make, a call
// that sizes the window's minimum, a room that opens the left pane first,
// maximizing and restoring (a pass follows the return inside the screen),
// and no pass without a session.
#include "libqml/components/communicationswindow/communications_layout_pass.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/communications_pane_arrangement.h"
#include "Utils/communications_session_state.h"
#include "Widgets/Custom/video_call.h"
#include "application/ApplicationInfo.h"
#include "comms_service_fixture.h"
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using QML::CommsLayoutPass;
using Vyx::Controllers::CommunicationSession;
namespace L = QML::CommsLayout;

class TestCommsLayoutPass : public QObject
{
    Q_OBJECT

private slots:
    // Resources, QML types, one style and one engine are set up once, parented to the test object
    // and shared by every test.
    void initTestCase();
    void init();
    void cleanup();
    void panelFlagsToldOnce();
    void callSizesTheWindow();
    void roomOpensTheLeftPaneFirst();
    void restoredWindowRunsAPassLater();
    void noPassWithoutASession();

private:
    CommsLayoutPass* make(CommunicationSession* session);

    TestSupport::CommsServiceFixture m_Service;
    QML::Style* m_Theme = nullptr;
    QQmlEngine* m_Engine = nullptr;
    QPointer<QML::Window> m_Window;
    QML::CommsPaneViews* m_Views = nullptr;
};

void TestCommsLayoutPass::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Engine = new QQmlEngine(this);
}

void TestCommsLayoutPass::init()
{
    QVERIFY(m_Service.start());
    // Each test gets a new window over the shared style; the service is started first.
    m_Window = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
}

void TestCommsLayoutPass::cleanup()
{
    // The views are torn down only while the window still exists; the QPointer is null if the
    // window is already gone.
    if (m_Window && m_Views)
        m_Views->deleteViews();
    delete m_Window.data();
    // m_Views is a raw pointer, so clearing it stops a later test that never calls make from
    // calling deleteViews on freed views.
    m_Views = nullptr;
    m_Service.reset();
}

CommsLayoutPass* TestCommsLayoutPass::make(CommunicationSession* session)
{
    // make wires up the objects a window builds: views, texts, session state, pane arrangement and
    // pass, all given the window as parent so its deletion in cleanup frees them.
    m_Views = new QML::CommsPaneViews(m_Window, m_Theme, m_Engine, session, nullptr, nullptr);
    auto* texts = new Utils::CommunicationSessionUiHelper(m_Service.alice->contactsManager(), m_Window);
    auto* state = new QML::CommsSessionState(m_Service.alice, session, texts, nullptr, m_Window);
    auto* panes = new QML::CommsPaneArrangement(m_Window, m_Theme, m_Window);
    const QList<QPair<L::Part, QWidget*>> parts{{L::CallPane, m_Views->call()},
                                                {L::ChatPane, m_Views->chat()},
                                                {L::Footer, m_Views->footer()},
                                                {L::DetailsPane, m_Views->details()},
                                                {L::ParticipantsPane, m_Views->participants()},
                                                {L::VideoHeader, m_Views->videoHeader()},
                                                {L::ChatHeader, m_Views->chatHeader()},
                                                {L::SecurityBar, m_Views->securityBar()},
                                                {L::SharePane, m_Views->share()},
                                                {L::VideoWidget, m_Views->video()}};
    // Each of the ten parts gets its view widget before makeContent, so the content is built with
    // every part known.
    for (const auto& part : parts)
        panes->setWidget(part.first, part.second);
    // The arrangement's content, with the views' strip, becomes the window's layout, and the pass
    // sizes the window from it.
    m_Window->setLayout(panes->makeContent(m_Views->strip()));
    // The pass gets the session, state, panes and views it reads and places; a null session is
    // passed through as is.
    auto* pass = new CommsLayoutPass(session, state, panes, m_Views, m_Window);
    // As the window does: a flag's change runs the pass.
    CONNECT4(pass, &CommsLayoutPass::leftPaneVisibleChanged, pass, &CommsLayoutPass::run);
    CONNECT4(pass, &CommsLayoutPass::videoPanelVisibleChanged, pass, &CommsLayoutPass::run);
    // The state is started last, once the pass and its connections exist.
    state->start();
    return pass;
}

void TestCommsLayoutPass::panelFlagsToldOnce()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    CommsLayoutPass* pass = make(session);
    QSignalSpy left(pass, &CommsLayoutPass::leftPaneVisibleChanged);
    QSignalSpy video(pass, &CommsLayoutPass::videoPanelVisibleChanged);
    // A fresh call starts with the video panel flag set.
    QVERIFY(pass->videoPanelVisible());
    // Setting the value the flag already has emits nothing.
    pass->setVideoPanelVisible(true);
    QCOMPARE(video.size(), 0);
    // A real change emits once, carrying the new value, and through the connection in make it runs
    // a pass.
    pass->setVideoPanelVisible(false);
    QCOMPARE(video.size(), 1);
    QCOMPARE(video.first().first().toBool(), false);
    // The pass that followed found no video panel to hide in an audio
    // call: the flag is back, silently.
    QVERIFY(pass->videoPanelVisible());
    pass->setLeftPaneVisible(true);
    // The second identical call emits nothing, so one signal is counted for two calls.
    pass->setLeftPaneVisible(true);
    QCOMPARE(left.size(), 1);
    const L::Inputs in = pass->inputs();
    QVERIFY(in.leftPane);
    // In this call the pass's inputs record no strip height.
    QCOMPARE(in.stripHeight, 0);
}

void TestCommsLayoutPass::callSizesTheWindow()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    CommsLayoutPass* pass = make(session);
    QSignalSpy done(pass, &CommsLayoutPass::done);
    // One run emits done exactly once.
    pass->run();
    QCOMPARE(done.size(), 1);
    QVERIFY(pass->inputs().audioCall);
    QVERIFY(m_Views->call()->isVisibleTo(m_Window));
    // The window's minimum height must exceed the footer alone, and its width must allow at least
    // the call pane's minimum.
    QVERIFY(m_Window->minimumHeight() > L::FooterHeight);
    QVERIFY(m_Window->minimumWidth() >= L::CallPaneMinimumWidth);
    // Left alone, the hidden window takes its minimum size.
    QCOMPARE(m_Window->size(), m_Window->minimumSize());
}

void TestCommsLayoutPass::roomOpensTheLeftPaneFirst()
{
    CommunicationSession* room = m_Service.aliceJoinsARoom();
    QVERIFY(room);
    CommsLayoutPass* pass = make(room);
    QSignalSpy left(pass, &CommsLayoutPass::leftPaneVisibleChanged);
    QSignalSpy done(pass, &CommsLayoutPass::done);
    // In a room the run turns the left pane flag on; that change runs its own pass through the
    // connection in make.
    pass->run();
    QCOMPARE(left.size(), 1);
    QVERIFY(pass->leftPaneVisible());
    // The flag's own pass did the layout, once.
    QCOMPARE(done.size(), 1);
}

void TestCommsLayoutPass::restoredWindowRunsAPassLater()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    CommsLayoutPass* pass = make(session);
    QSignalSpy done(pass, &CommsLayoutPass::done);
    // Maximizing records the state without yet marking a restore.
    pass->windowStateChanged(true);
    QVERIFY(pass->wasMaximized());
    QVERIFY(!pass->restoredFromMaximized());
    // Going back from maximized marks the window as restored.
    pass->windowStateChanged(false);
    QVERIFY(!pass->wasMaximized());
    QVERIFY(pass->restoredFromMaximized());
    // Still as large as the screen: nothing yet.
    pass->resized(QSize(100000, 100000));
    QVERIFY(pass->restoredFromMaximized());
    // A size back inside the screen clears the mark.
    pass->resized(QSize(500, 400));
    QVERIFY(!pass->restoredFromMaximized());
    // No done right away: the pass is deferred, and QTRY_COMPARE spins the event loop until it
    // arrives or the default timeout runs out.
    QCOMPARE(done.size(), 0);
    QTRY_COMPARE(done.size(), 1);
}

void TestCommsLayoutPass::noPassWithoutASession()
{
    // make is built with a null session, so the pass has nothing to lay out.
    CommsLayoutPass* pass = make(nullptr);
    QSignalSpy done(pass, &CommsLayoutPass::done);
    pass->run();
    QCOMPARE(done.size(), 0);
}

QTEST_MAIN(TestCommsLayoutPass)
#include "tst_comms_layout_pass.moc"
