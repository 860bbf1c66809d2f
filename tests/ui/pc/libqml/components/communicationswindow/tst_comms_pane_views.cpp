// The panes of a communications window on their own: each made hidden
// with its name, the window as its parent and its "rootWindow", the fixed
// heights of the footer and the security bar, the strip's limits, the dial
// pad a window of its own; found by name (nothing for another name); all
// of them gone at once. Placed into the window's arrangement; the own
// video's preview; once activated, what the widgets ask of the window
// comes as the views' signals.
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "Utils/communications_pane_arrangement.h"
#include "Utils/communications_window_layout.h"
#include "Widgets/Custom/video_call.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <QPointer>
#include <QSignalSpy>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

using QML::CommsPaneViews;
namespace L = QML::CommsLayout;

// Every test builds its own window, QML engine and CommsPaneViews on the stack, so nothing carries
// over between rows. Only the style is shared; it is made once in initTestCase. The three trailing
// constructor arguments are null in every test.
class TestCommsPaneViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panesByName_data();
    void panesByName();
    void sizesAndPlaces();
    void allGoAtOnce();
    void placedIntoTheArrangement();
    void ownVideoShown_data();
    void ownVideoShown();
    void activatedViewsAskTheWindow_data();
    void activatedViewsAskTheWindow();
    void windowStateHidesTheDialpad();

private:
    // The style is parented to the test object, so it lives for the whole run and is handed to
    // every CommsPaneViews built here.
    QML::Style* m_Theme = nullptr;
};

// Runs once before any row. The resources and the registered QML types must exist before a pane
// loads a document, so they come before the style and before any view is made.
void TestCommsPaneViews::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
}

void TestCommsPaneViews::panesByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    // Ten names, each expected to resolve to a pane. sizesAndPlaces expects the same count from
    // panes().
    for (const char* name : {"CallWidget", "ChatWidget", "Footer", "DetailsPane", "ParticipantsPane", "VideoHeader",
                             "ChatHeader", "SecurityBar", "WebCollabWidget", "NotificationsWidget"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // The video widget has an object name but is not a QML::View, so pane() must not return it.
    // The empty name and the name wrapped in markup also find nothing, which shows the lookup
    // matches the object name exactly.
    QTest::newRow("the video widget is no pane") << "VideoCallWidget" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("markup") << "<b>Footer</b>" << false;
}

void TestCommsPaneViews::panesByName()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QWidget window;
    QQmlEngine engine;
    // activate() is never called here, so these checks cover only what the constructor sets up.
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    QML::View* pane = views.pane(name);
    // Comparing the null test with found checks both directions: a known name must resolve and an
    // unknown one must not.
    QCOMPARE(pane != nullptr, found);
    if (!found)
        return;
    QCOMPARE(pane->objectName(), name);
    QCOMPARE(pane->parentWidget(), &window);
    QVERIFY(!pane->acceptDrops());
    // rootWindow is how a pane's document reaches the window, so it must be exactly the widget
    // given to the constructor.
    QCOMPARE(pane->context()->contextProperty(QStringLiteral("rootWindow")).value<QObject*>(),
             static_cast<QObject*>(&window));
}

void TestCommsPaneViews::sizesAndPlaces()
{
    QWidget window;
    QQmlEngine engine;
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    QCOMPARE(views.panes().size(), 10);
    // Because the minimum and maximum are equal, the footer keeps this height whatever room the
    // arrangement offers. The security bar below only has its minimum checked.
    QCOMPARE(views.footer()->minimumHeight(), L::FooterHeight);
    QCOMPARE(views.footer()->maximumHeight(), L::FooterHeight);
    QCOMPARE(views.securityBar()->minimumHeight(), L::SecurityBarHeight);
    QCOMPARE(views.call()->minimumSize(), QSize(L::CallPaneMinimumWidth, L::CallPaneMinimumHeight));
    // The strip may grow between 70 and 150 pixels high. Both the strip and the call pane start
    // hidden after construction.
    QCOMPARE(views.strip()->minimumHeight(), 70);
    QCOMPARE(views.strip()->maximumHeight(), 150);
    QVERIFY(views.strip()->isHidden());
    QVERIFY(views.call()->isHidden());
    QCOMPARE(views.video()->objectName(), QStringLiteral("VideoCallWidget"));
    QCOMPARE(views.video()->parentWidget(), &window);
    // The dial pad has no parent, so it is a top-level window of its own. The window's destructor
    // would not delete it.
    QCOMPARE(views.dialpad()->parentWidget(), nullptr);
    QCOMPARE(views.dialpad()->windowTitle(), QStringLiteral("Dial Pad"));
    // Each test ends with deleteViews(), so the views, including the parentless dial pad, go
    // before the stack window and engine leave scope.
    views.deleteViews();
}

void TestCommsPaneViews::allGoAtOnce()
{
    QWidget window;
    QQmlEngine engine;
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    // A QPointer clears itself when its widget is destroyed. After deleteViews() each entry reads
    // null only if that widget was really deleted, not just detached.
    QList<QPointer<QWidget>> all;
    for (QML::View* view : views.panes())
        all << view;
    all << views.dialpad();
    views.deleteViews();
    for (const QPointer<QWidget>& view : all)
        QVERIFY(view.isNull());
    // The views also drop their own pointers: the getters give null, and panes() keeps its ten
    // entries, every one of them null.
    QVERIFY(!views.dialpad());
    QVERIFY(!views.pane(QStringLiteral("Footer")));
    QCOMPARE(views.panes().count(nullptr), 10);
}

void TestCommsPaneViews::placedIntoTheArrangement()
{
    QWidget window;
    QQmlEngine engine;
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    QML::CommsPaneArrangement arrangement(&window, m_Theme, nullptr);
    // placeInto fills each slot of the arrangement. The video widget also gets its slot even
    // though pane() does not list it.
    views.placeInto(&arrangement);
    QCOMPARE(arrangement.widget(L::CallPane), views.call());
    QCOMPARE(arrangement.widget(L::ChatPane), views.chat());
    QCOMPARE(arrangement.widget(L::Footer), views.footer());
    QCOMPARE(arrangement.widget(L::DetailsPane), views.details());
    QCOMPARE(arrangement.widget(L::ParticipantsPane), views.participants());
    QCOMPARE(arrangement.widget(L::VideoHeader), views.videoHeader());
    QCOMPARE(arrangement.widget(L::ChatHeader), views.chatHeader());
    QCOMPARE(arrangement.widget(L::SecurityBar), views.securityBar());
    QCOMPARE(arrangement.widget(L::SharePane), views.share());
    // video() returns the custom video type, so it is cast to QWidget to give QCOMPARE two
    // operands of the same type.
    QCOMPARE(arrangement.widget(L::VideoWidget), static_cast<QWidget*>(views.video()));
    views.deleteViews();
}

void TestCommsPaneViews::ownVideoShown_data()
{
    // asked lists the successive setOwnVideoShown arguments. changed lists each call's expected
    // return value, which is true only when the state actually flips.
    QTest::addColumn<QList<bool>>("asked");
    QTest::addColumn<QList<bool>>("changed");
    QTest::newRow("hidden at first") << QList<bool>{false} << QList<bool>{false};
    QTest::newRow("shown") << QList<bool>{true} << QList<bool>{true};
    // Example: asked {true, true} gives {true, false}, because the second true repeats the state
    // already set and the setter reports no change.
    QTest::newRow("shown twice") << QList<bool>{true, true} << QList<bool>{true, false};
    QTest::newRow("shown and hidden") << QList<bool>{true, false} << QList<bool>{true, true};
}

// The own video's preview changes only when asked for another state.
void TestCommsPaneViews::ownVideoShown()
{
    QFETCH(QList<bool>, asked);
    QFETCH(QList<bool>, changed);
    QWidget window;
    QQmlEngine engine;
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    // The preview starts hidden, so asking for false first returns false.
    QVERIFY(!views.ownVideoShown());
    for (int i = 0; i < asked.size(); ++i) {
        QCOMPARE(views.setOwnVideoShown(asked.at(i)), changed.at(i));
        QCOMPARE(views.ownVideoShown(), asked.at(i));
    }
    views.deleteViews();
}

void TestCommsPaneViews::activatedViewsAskTheWindow_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("signal");
    // Each row names an action and the views' signal it should produce. SIGNAL() gives the string
    // form that QSignalSpy takes.
    QTest::newRow("video double-clicked") << "double click" << QByteArray(SIGNAL(fullScreenToggled()));
    QTest::newRow("escape in the video") << "escape" << QByteArray(SIGNAL(fullScreenLeft()));
    QTest::newRow("strip resized") << "strip" << QByteArray(SIGNAL(layoutWanted()));
    QTest::newRow("dial pad shown") << "dial pad" << QByteArray(SIGNAL(dialpadVisibleChanged()));
}

// Once activated (the documents loaded), the video widget, the strip and
// the dial pad reach the window through the views' signals; not before.
void TestCommsPaneViews::activatedViewsAskTheWindow()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, signal);
    QWidget window;
    QQmlEngine engine;
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    QSignalSpy asked(&views, signal.constData());
    // The spy is invalid if the views have no signal with the name given in the row.
    QVERIFY(asked.isValid());
    // For the dial pad, the action is any change of its visibility, so it flips whatever state the
    // pad is in.
    const auto act = [&] {
        if (what == QLatin1String("double click"))
            emit views.video()->videoDoubleClicked();
        else if (what == QLatin1String("escape"))
            emit views.video()->videoEscapePressed();
        else if (what == QLatin1String("strip"))
            emit views.strip()->resizeWindow();
        else
            views.dialpad()->setVisible(!views.dialpad()->isVisible());
    };
    // The first act() comes before activate() and must reach none of the views' signals.
    act();
    QCOMPARE(asked.size(), 0);
    // activate() loads the documents; the chat pane then having a root object shows the loading
    // happened.
    views.activate(nullptr);
    QVERIFY(views.chat()->rootObject());
    asked.clear();
    act();
    // The check only needs at least one emission, not an exact count.
    QVERIFY(asked.size() >= 1);
    views.deleteViews();
}

void TestCommsPaneViews::windowStateHidesTheDialpad()
{
    QWidget window;
    QQmlEngine engine;
    CommsPaneViews views(&window, m_Theme, &engine, nullptr, nullptr, nullptr);
    // Called when the dial pad was never shown, the pad must stay hidden.
    views.windowStateChanged();
    QVERIFY(!views.dialpad()->isVisible());
    views.dialpad()->show();
    QVERIFY(views.dialpad()->isVisible());
    // A dial pad that is shown is hidden by the next window-state change.
    views.windowStateChanged();
    QVERIFY(!views.dialpad()->isVisible());
    views.deleteViews();
}

// For a widget test, QTEST_MAIN creates the QApplication that every QWidget here needs.
QTEST_MAIN(TestCommsPaneViews)
#include "tst_comms_pane_views.moc"
