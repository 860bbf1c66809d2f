// The communications window over sessions built in the test: the widgets
// laid out by the layout pass match the arrangement computed as data for
// every media combination a session can reach; dividers are named and
// reused; groups open the left pane; the maximised window keeps its
// minimum size until a restored size fits the screen; the meet-me error;
// the title; the panes' documents show the session, its participants in
// the contact list's order, sorted again when that order changes.
#include "comms_arrangement_cases.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/CommsSessionParticipantsSort.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Settings.h>

#include "Utils/Menu/menu_bar_handler.h"

#include <QBoxLayout>
#include <QQmlContext>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using QML::CommsWindowAlerts;
using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace L = QML::CommsLayout;

namespace {

// The content row as the widgets show it: visible widgets by object name,
// dividers as "Border", the left pane box as "[...]" while it counts.
QString shownWidgets(CommunicationsWindow* window)
{
    // The row and the left pane box are read as window properties; if the row property is missing,
    // row is null, the loop below never runs, and the result is an empty string.
    auto* row = qobject_cast<QBoxLayout*>(window->property("contentLayout").value<QObject*>());
    auto* left = qobject_cast<QBoxLayout*>(window->property("leftPaneLayout").value<QObject*>());
    QStringList out;
    // The row is walked in layout order, so the string lists the parts left to right as they are
    // laid out.
    for (int i = 0; row && i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (QWidget* widget = item->widget()) {
            // isHidden rather than isVisible: most windows here are never shown, so isVisible
            // would be false for every child, while isHidden is true only after an explicit hide.
            if (!widget->isHidden())
                out << (window->panes()->borders()->contains(widget) ? QStringLiteral("Border") : widget->objectName());
        } else if (item->layout() == left) {
            QStringList inner;
            for (int j = 0; j < left->count(); ++j) {
                QWidget* widget = left->itemAt(j)->widget();
                if (widget && !widget->isHidden())
                    inner << widget->objectName();
            }
            // The brackets appear when the pane is on, even with nothing visible inside (giving
            // "[]"), or when it holds a visible widget while off; with both false the box is left
            // out entirely.
            if (window->leftPaneVisible() || !inner.isEmpty())
                out << QLatin1Char('[') + inner.join(QLatin1Char(',')) + QLatin1Char(']');
        }
    }
    // Parts are joined by "|" and the inner parts by ",", so a group chat reads
    // "[ParticipantsPane]|Border|ChatWidget", as groupOpensTheLeftPane expects.
    return out.join(QLatin1Char('|'));
}

// The same from the arrangement as data.
QString shownParts(const L::Inputs& in, const L::Boxes& boxes)
{
    QStringList out;
    // layoutFollowsTheArrangement compares this string with shownWidgets, so each shown divider's
    // partName has to read "Border" there for the two to be equal.
    for (L::Part part : L::withDividers(in, boxes)) {
        if (part == L::LeftPaneBox) {
            QStringList inner;
            for (L::Part p : boxes.leftPane) {
                if (L::isShown(p, in, boxes))
                    inner << L::partName(p);
            }
            // This is the same bracket rule as in shownWidgets, with in.leftPane in place of the
            // window's leftPaneVisible().
            if (in.leftPane || !inner.isEmpty())
                out << QLatin1Char('[') + inner.join(QLatin1Char(',')) + QLatin1Char(']');
        } else if (L::isShown(part, in, boxes)) {
            out << L::partName(part);
        }
    }
    return out.join(QLatin1Char('|'));
}

// A screen share as the window reads it.
class FakeShare : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state MEMBER state NOTIFY stateChanged)
    Q_PROPERTY(bool isFloorHolder MEMBER isFloorHolder)

public:
    using QObject::QObject;
    // Both are plain MEMBER properties: state notifies through stateChanged, but isFloorHolder has
    // no notifier, so session() sets it before the share reaches the session.
    int state = 6;
    // The default makes the user the floor holder; a "P" among the letters turns it off.
    bool isFloorHolder = true;

signals:
    // The footer's documents follow the share's state.
    void stateChanged();
};

} // namespace

// init gives each test a fresh contact store and a fresh owner for its sessions; windows made by
// window() are recorded and deleted in cleanup.
class TestCommunicationsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutFollowsTheArrangement_data();
    void layoutFollowsTheArrangement();
    void rearrangesAsMediaChange();
    void dividersAreNamedAndReused();
    void groupOpensTheLeftPane();
    void maximizedWindowKeepsItsMinimum();
    void meetMeError();
    void incomingMessageCountsOrAlerts_data();
    void incomingMessageCountsOrAlerts();
    void dismissedBox_data();
    void dismissedBox();
    void titleWithPresence();
    void comingToTheWindowTakesUpWhatWaited_data();
    void comingToTheWindowTakesUpWhatWaited();
    void panesShowTheSession();
    void panesTakeTheWindowTheme();

private:
    // A session from letters: A audio call, V video call, C chat, W share
    // (P: viewed as participant), G group.
    CommunicationSession* session(const QString& letters);
    // Builds a window over the session, keeps it alive when closed, records it for cleanup and
    // activates it before returning it.
    CommunicationsWindow* window(CommunicationSession* session);

    // Made once with the test object as parent, so it outlives every window; it is passed to each
    // window through its WindowContext, and the theme tests compare against it.
    QML::Style* m_Style = nullptr;
    // Reset in init and cleanup, so each test's temporary contact comes from a new store.
    std::unique_ptr<Vyx::Contacts::Contacts> m_Contacts;
    // Parent of every session made by session(); resetting it deletes them all.
    std::unique_ptr<QObject> m_Owner;
    // QPointer, so a window already deleted during a test reads as null and deleting it in cleanup
    // does nothing.
    QList<QPointer<CommunicationsWindow>> m_Windows;
};

void TestCommunicationsWindow::initTestCase()
{
    // Resources and QML types are registered once, before any window loads its panes.
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Style = new QML::Style(this);
}

void TestCommunicationsWindow::init()
{
    m_Contacts.reset(new Vyx::Contacts::Contacts);
    m_Owner.reset(new QObject);
}

void TestCommunicationsWindow::cleanup()
{
    // Windows go first, then the sessions through their owner, then the contacts, so no window
    // outlives the session it shows.
    for (const QPointer<CommunicationsWindow>& w : m_Windows)
        delete w.data();
    m_Windows.clear();
    m_Owner.reset();
    m_Contacts.reset();
}

// Each letter adds media and one state bit; "VCW" gives CallMedia|ChatMedia|ShareMedia, other
// letters are ignored, and an empty string gives state 0.
CommunicationSession* TestCommunicationsWindow::session(const QString& letters)
{
    // Every session gets a new temporary contact with the same address and name, so titles in the
    // tests start from that name.
    Vyx::Contacts::ContactPtr bob = m_Contacts->createTemporaryContact(QStringLiteral("sip:bob@demo.tavo"));
    bob->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Bob Baker"));
    auto* s = new CommunicationSession(QStringLiteral("session-1"), QStringLiteral("sip:bob@demo.tavo"),
                                       QStringLiteral("Bob Baker"), true, bob, nullptr);
    s->setParent(m_Owner.get());
    // The bits are collected and set in one setState at the end, so the window sees every media
    // object already attached when the state changes.
    uint state = 0;
    // A and V make the same single call; V only marks it as video, so "AV" is the same as "V".
    if (letters.contains(QLatin1Char('A')) || letters.contains(QLatin1Char('V'))) {
        const bool video = letters.contains(QLatin1Char('V'));
        auto* call = new CallBasePtr(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), true, video, {});
        // The call is already in InACall when attached, which is why panesShowTheSession reads "In
        // call" and a running time in the footer.
        call->setCallState(CallBasePtr::InACall);
        s->setCall(Vyx::MediaEngine::Call(call));
        state |= CommunicationSession::CallMedia;
    }
    if (letters.contains(QLatin1Char('C'))) {
        // The chat starts with one message from the remote side.
        s->ensureChat(QStringLiteral("chat-1"))->appendMessage(QStringLiteral("bob"), QStringLiteral("hello"));
        state |= CommunicationSession::ChatMedia;
    }
    if (letters.contains(QLatin1Char('W'))) {
        // The share is parented to the session and goes when the session is deleted.
        auto* share = new FakeShare(s);
        share->isFloorHolder = !letters.contains(QLatin1Char('P'));
        s->setWebCollab(share);
        state |= CommunicationSession::ShareMedia;
    }
    // G adds a flag only; no object is attached for a group.
    if (letters.contains(QLatin1Char('G')))
        state |= CommunicationSession::GroupMedia;
    s->setState(state);
    return s;
}

CommunicationsWindow* TestCommunicationsWindow::window(CommunicationSession* s)
{
    // The style goes in through the WindowContext, so the window's theme is the test's style.
    auto* w = new CommunicationsWindow(nullptr, s, nullptr, false, Utils::WindowContext(nullptr, m_Style));
    // A close in a test leaves the window for cleanup to delete, instead of deleting it at once.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Windows << w;
    // Activate prepares the window for the session; no window is shown unless a test shows it.
    w->Activate();
    return w;
}

void TestCommunicationsWindow::layoutFollowsTheArrangement_data()
{
    // Each row gives letters, whether the left pane is open, the expected arrangement row and the
    // expected shown string.
    CommsArrangementCases::addRows();
}

void TestCommunicationsWindow::layoutFollowsTheArrangement()
{
    QFETCH(QString, letters);
    QFETCH(bool, leftPane);
    QFETCH(int, row);
    QFETCH(QString, shown);

    // An empty session has nothing to lay out: it stands for one whose
    // media just ended.
    CommunicationSession* s = session(letters.isEmpty() ? QStringLiteral("C") : letters);
    // For the empty case the window is built over a chat, and only then is the state dropped to 0,
    // so the window goes through media ending rather than starting with none.
    CommunicationsWindow* w = window(s);
    if (letters.isEmpty())
        s->setState(0);
    // The left pane is set after the media, so the layout runs again with both inputs final.
    w->setLeftPaneVisible(leftPane);
    if (letters.isEmpty())
        w->setWindowState();

    // The inputs are read back from the window, so the data side is computed from exactly what the
    // layout pass used.
    const L::Inputs in = w->panes()->inputs();
    QCOMPARE(L::arrangementRow(in), row);
    // Three checks on one case: the row number, the widgets as laid out, and the parts from the
    // data, the last two against the same string.
    QCOMPARE(shownWidgets(w), shown);
    QCOMPARE(shownParts(in, w->panes()->boxes()), shown);

    // The sizes the pass set are on the widgets.
    const QMap<L::Part, L::Limits> limits = L::sizes(in);
    for (auto it = limits.begin(); it != limits.end(); ++it) {
        // The video part is reached through the views' video widget; every other part is looked up
        // as a pane by its part name.
        QWidget* widget = it.key() == L::VideoWidget ? static_cast<QWidget*>(w->views()->video())
                                                     : w->views()->pane(L::partName(it.key()));
        QVERIFY(widget);
        // A negative minimum width means the data sets no minimum for that part, so only its
        // maximum width is checked.
        if (it->minimum.width() >= 0)
            QCOMPARE(widget->minimumSize(), it->minimum);
        QCOMPARE(widget->maximumWidth(), it->maximum.width());
    }

    // The window's minimum is the content row's under the menu bar and the
    // footer, as the data gives it for the widgets' minimums.
    auto* rowBox = qobject_cast<QBoxLayout*>(w->property("contentLayout").value<QObject*>());
    const QSize rowMinimum = w->panes()->minimumOf(rowBox);
    // The call pane always starts with its fixed minimum; parts whose limits set a minimum are
    // added over it.
    QMap<L::Part, QSize> minimums{{L::CallPane, QSize(L::CallPaneMinimumWidth, L::CallPaneMinimumHeight)}};
    for (auto it = limits.begin(); it != limits.end(); ++it) {
        if (it->minimum.width() >= 0)
            minimums.insert(it.key(), it->minimum);
    }
    // For arrangement row 16 the row minimum is not compared and the row adds nothing to the base,
    // so the whole minimum height must be the menu bar plus the footer.
    if (row != 16)
        QCOMPARE(rowMinimum,
                 L::boxMinimum(L::withDividers(in, w->panes()->boxes()), true, in, w->panes()->boxes(), minimums));
    // The window's minimum height minus the row's must leave exactly the menu bar's hinted height
    // plus FooterHeight.
    const int base = w->minimumHeight() - (row == 16 ? 0 : rowMinimum.height());
    QCOMPARE(base, w->menus()->menuBarHandler()->menuBar()->sizeHint().height() + L::FooterHeight);
    if (row != 16) {
        // With an audio call and the left pane open, a row minimum narrower than
        // CallPaneMinimumWidth is raised to it; the AG case in groupOpensTheLeftPane shows the
        // same.
        const int width
            = in.audioCall && in.leftPane ? qMax(rowMinimum.width(), L::CallPaneMinimumWidth) : rowMinimum.width();
        QCOMPARE(w->minimumWidth(), width);
    }
    // A hidden window takes its minimum size.
    QCOMPARE(w->size(), w->minimumSize());
}

void TestCommunicationsWindow::rearrangesAsMediaChange()
{
    CommunicationSession* s = session(QStringLiteral("A"));
    CommunicationsWindow* w = window(s);
    QCOMPARE(shownWidgets(w), QStringLiteral("CallWidget"));
    // The call-only minimum is kept to check that it comes back once the chat ends.
    const QSize callOnly = w->minimumSize();
    // The call gains chat: the chat takes the window.
    s->ensureChat(QStringLiteral("chat-1"));
    s->setState(CommunicationSession::CallMedia | CommunicationSession::ChatMedia);
    QCOMPARE(shownWidgets(w), QStringLiteral("ChatWidget"));
    // With the chat shown, the minimum width is 420.
    QCOMPARE(w->minimumWidth(), 420);
    QVERIFY(w->minimumHeight() > callOnly.height());
    // The chat ends: back to the call pane, and to its size.
    s->setState(CommunicationSession::CallMedia);
    QCOMPARE(shownWidgets(w), QStringLiteral("CallWidget"));
    // Back to the call alone, the minimum is exactly the call-only one, so nothing from the chat
    // layout lingers.
    QCOMPARE(w->minimumSize(), callOnly);
}

void TestCommunicationsWindow::dividersAreNamedAndReused()
{
    CommunicationSession* s = session(QStringLiteral("VCW"));
    CommunicationsWindow* w = window(s);
    // Video, chat and share together use two dividers.
    QCOMPARE(w->panes()->borders()->used(), 2);
    // More dividers may exist than are in use; toggling the left pane three times must reuse them,
    // so the count stays the same.
    const int made = w->panes()->borders()->count();
    for (int i = 0; i < 3; ++i) {
        w->setLeftPaneVisible(true);
        w->setLeftPaneVisible(false);
    }
    QCOMPARE(w->panes()->borders()->count(), made);
    QStringList names;
    // Divider names must run Border1 to BorderN with no gap or duplicate, N being the number made.
    for (QWidget* child : w->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^Border\\d+$"))))
        names << child->objectName();
    names.sort();
    QStringList expected;
    for (int i = 1; i <= made; ++i)
        expected << QStringLiteral("Border%1").arg(i);
    expected.sort();
    QCOMPARE(names, expected);
    for (QWidget* child : w->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^Border\\d+$")))) {
        // Every divider is exactly one pixel wide.
        QCOMPARE(child->minimumWidth(), 1);
        QCOMPARE(child->maximumWidth(), 1);
    }
    // contains is false for a pane that is not a divider and for null.
    QVERIFY(!w->panes()->borders()->contains(w->views()->pane(QStringLiteral("ChatWidget"))));
    QVERIFY(!w->panes()->borders()->contains(nullptr));
}

void TestCommunicationsWindow::groupOpensTheLeftPane()
{
    CommunicationsWindow* w = window(session(QStringLiteral("CG")));
    QVERIFY(w->leftPaneVisible());
    QCOMPARE(shownWidgets(w), QStringLiteral("[ParticipantsPane]|Border|ChatWidget"));
    // Without configuration values 305 and 306 a group without chat opens it too.
    CommunicationsWindow* audio = window(session(QStringLiteral("AG")));
    QVERIFY(audio->leftPaneVisible());
    QCOMPARE(shownWidgets(audio), QStringLiteral("[ParticipantsPane]"));
    // A group with an audio call alone is as wide as the call pane's minimum.
    QCOMPARE(audio->minimumWidth(), L::CallPaneMinimumWidth);
}

void TestCommunicationsWindow::maximizedWindowKeepsItsMinimum()
{
    CommunicationSession* s = session(QStringLiteral("A"));
    CommunicationsWindow* w = window(s);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The minimum is taken while the window is shown normal, before it is maximized.
    const QSize callOnly = w->minimumSize();
    w->showMaximized();
    // QTRY waits because maximizing goes through the window system and the pass sees it later.
    QTRY_VERIFY(w->layoutPass()->wasMaximized());
    s->ensureChat(QStringLiteral("chat-1"));
    s->setState(CommunicationSession::CallMedia | CommunicationSession::ChatMedia);
    QCOMPARE(shownWidgets(w), QStringLiteral("ChatWidget"));
    // While maximized the minimum keeps its call-only value even though the chat is now shown.
    QCOMPARE(w->minimumSize(), callOnly);
    w->showNormal();
    QTRY_VERIFY(!w->layoutPass()->wasMaximized());
    // Restored: the minimum waits for a size that fits the screen.
    QVERIFY(w->layoutPass()->restoredFromMaximized() || w->minimumSize() != callOnly);
    // 500 by 400 is a size that fits; after it the restored flag clears and the chat's minimum
    // width of 420 applies.
    w->resize(500, 400);
    QTRY_VERIFY(!w->layoutPass()->restoredFromMaximized());
    QTRY_COMPARE(w->minimumWidth(), 420);
}

void TestCommunicationsWindow::meetMeError()
{
    CommunicationsWindow* w = window(session(QStringLiteral("A")));
    QSignalSpy changed(w, &CommunicationsWindow::meetMeErrorChanged);
    QCOMPARE(w->property("meetMeError").toString(), QString());
    const QStringList texts{QStringLiteral("Dismiss participant failed"), QStringLiteral("Lock conference failed"),
                            QStringLiteral("Unlock conference failed"), QStringLiteral("Mute participant failed"),
                            QStringLiteral("Unmute participant failed")};
    // Kinds 0 to 4 map to the texts in order.
    for (int kind = 0; kind < texts.size(); ++kind) {
        w->sessionState()->setMeetMeError(kind);
        QCOMPARE(w->property("meetMeError").toString(), texts.at(kind));
    }
    // 5 is one past the last kind and reads as no error.
    w->sessionState()->setMeetMeError(5);
    QCOMPARE(w->property("meetMeError").toString(), QString());
    changed.clear();
    // Any text written clears it, also an empty one onto an empty error.
    w->sessionState()->setMeetMeError(1);
    QVERIFY(w->setProperty("meetMeError", QStringLiteral("anything")));
    QCOMPARE(w->property("meetMeError").toString(), QString());
    QVERIFY(w->setProperty("meetMeError", QString()));
    // Three signals after the clear: setting kind 1, the text that clears it, and the empty write
    // onto an already empty error, which still notifies.
    QCOMPARE(changed.size(), 3);
}

// A message counts only while the chat part is not shown (even in the
// active window); an inactive window is alerted.
void TestCommunicationsWindow::incomingMessageCountsOrAlerts_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("alerted");
    QTest::newRow("chat shown, window active") << QStringLiteral("C") << true << 0 << false;
    QTest::newRow("chat shown, window inactive") << QStringLiteral("C") << false << 0 << true;
    QTest::newRow("no chat part, window active") << QStringLiteral("A") << true << 1 << false;
    QTest::newRow("no chat part, window inactive") << QStringLiteral("A") << false << 1 << true;
}

void TestCommunicationsWindow::incomingMessageCountsOrAlerts()
{
    QFETCH(QString, letters);
    QFETCH(bool, active);
    QFETCH(int, count);
    QFETCH(bool, alerted);
    CommunicationsWindow* w = window(session(letters));
    w->show();
    if (active) {
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
    } else {
        // The inactive case hides the window rather than activating another one.
        w->hide();
    }
    // The alert starts off, so alerted() shows only what this message did.
    w->alerts()->setAlerted(false);
    QSignalSpy counted(w, &CommunicationsWindow::newMessageCountChanged);
    w->incomingMessage();
    QCOMPARE(w->newMessageCount(), count);
    // One newMessageCountChanged per counted message, and none when the chat part is shown.
    QCOMPARE(counted.size(), count);
    QCOMPARE(w->alerts()->alerted(), alerted);
    w->incomingMessage();
    // A second message doubles the count: 0 stays 0 and 1 becomes 2.
    QCOMPARE(w->newMessageCount(), 2 * count);
}

// The dismissed box shows the kicker's name as plain text; a second kick
// only changes the text of the open box; with a share the title names it.
void TestCommunicationsWindow::dismissedBox_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("kicker");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString chat = QStringLiteral("Dismissed from Chat");
    QTest::newRow("plain") << QStringLiteral("C") << QStringLiteral("Carol") << chat
                           << QStringLiteral("You have been dismissed from chat by Carol.");
    QTest::newRow("with a share") << QStringLiteral("CW") << QStringLiteral("Carol")
                                  << QStringLiteral("Dismissed from Chat and Share")
                                  << QStringLiteral("You have been dismissed from chat and share by Carol.");
    QTest::newRow("markup") << QStringLiteral("C") << QStringLiteral("<b>Eve</b><img src=x>") << chat
                            << QStringLiteral("You have been dismissed from chat by <b>Eve</b><img src=x>.");
    QTest::newRow("line breaks and control characters")
        << QStringLiteral("C") << QStringLiteral("Eve\n\r\x01") << chat
        << QStringLiteral("You have been dismissed from chat by Eve\n\r\x01.");
    QTest::newRow("empty") << QStringLiteral("C") << QString() << chat
                           << QStringLiteral("You have been dismissed from chat by .");
    QTest::newRow("10,000 characters") << QStringLiteral("C") << QString(10000, QLatin1Char('k')) << chat
                                       << QStringLiteral("You have been dismissed from chat by ")
                                              + QString(10000, QLatin1Char('k')) + QStringLiteral(".");
}

void TestCommunicationsWindow::dismissedBox()
{
    QFETCH(QString, letters);
    QFETCH(QString, kicker);
    QFETCH(QString, title);
    QFETCH(QString, text);
    CommunicationsWindow* w = window(session(letters));
    w->show();
    w->onKickedFromChat(kicker);
    // The box is found by object name among the window's children; exactly one must exist.
    QList<QMessageBox*> boxes = w->findChildren<QMessageBox*>(QStringLiteral("dismissedBox"));
    QCOMPARE(boxes.size(), 1);
    QPointer<QMessageBox> box = boxes.first();
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    // Plain text, so markup in the name is shown as written, as the markup row expects.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->windowModality(), Qt::WindowModal);

    // A second kick reuses the open box: the same QPointer stays valid, only its text changes and
    // its title is kept.
    w->onKickedFromChat(QStringLiteral("Dave"));
    QCOMPARE(w->findChildren<QMessageBox*>(QStringLiteral("dismissedBox")).size(), 1);
    QVERIFY(box);
    QVERIFY(box->text().endsWith(QStringLiteral(" by Dave.")));
    QCOMPARE(box->windowTitle(), title);

    box->close();
    // Closing the box destroys it; QTRY waits because the deletion may come later through the
    // event loop.
    QTRY_VERIFY(box.isNull());
}

void TestCommunicationsWindow::titleWithPresence()
{
    CommunicationSession* s = session(QStringLiteral("C"));
    CommunicationsWindow* w = window(s);
    // Without the presence helper the state reads "Unknown".
    QCOMPARE(w->windowTitle2(), QStringLiteral("\u2068Bob Baker\u2069 (Unknown)"));
    // The name is wrapped in Unicode isolate marks, and renaming the contact changes the computed
    // title at once.
    s->getContact()->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Robert Baker"));
    QCOMPARE(w->windowTitle2(), QStringLiteral("\u2068Robert Baker\u2069 (Unknown)"));
    s->setHasAssociatedFirstCall(true);
    // An associated first call adds the "Transfer Call: " prefix in front of the name.
    QCOMPARE(w->windowTitle2(), QStringLiteral("Transfer Call: \u2068Robert Baker\u2069 (Unknown)"));
    // While alerted the new title waits for the activation.
    w->alerts()->alert(CommsWindowAlerts::MessageAlert);
    QVERIFY(w->alerts()->alerted());
    s->getContact()->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Bob"));
    // windowTitle is the title shown and windowTitle2 the one computed; while alerted they differ.
    QCOMPARE(w->windowTitle(), QStringLiteral("Transfer Call: \u2068Robert Baker\u2069 (Unknown)"));
    QCOMPARE(w->windowTitle2(), QStringLiteral("Transfer Call: \u2068Bob\u2069 (Unknown)"));
    w->alerts()->setAlerted(false);
    // Clearing the alert puts the waiting title in place.
    QCOMPARE(w->windowTitle(), QStringLiteral("Transfer Call: \u2068Bob\u2069 (Unknown)"));
    QCOMPARE(w->windowTitle2(), QStringLiteral("Transfer Call: \u2068Bob\u2069 (Unknown)"));
    // A group's title comes from the session texts, which need the
    // session's contacts (none here).
    CommunicationsWindow* group = window(session(QStringLiteral("CG")));
    QCOMPARE(group->windowTitle2(), QString());
}

void TestCommunicationsWindow::comingToTheWindowTakesUpWhatWaited_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("maximized");
    // Only the share case expects the window maximized once the user comes to it.
    QTest::newRow("an incoming call") << int(CommsWindowAlerts::CallAlert) << false;
    QTest::newRow("a message") << int(CommsWindowAlerts::MessageAlert) << false;
    QTest::newRow("a share") << int(CommsWindowAlerts::ShareAlert) << true;
}

void TestCommunicationsWindow::comingToTheWindowTakesUpWhatWaited()
{
    QFETCH(int, kind);
    QFETCH(bool, maximized);
    CommunicationSession* s = session(QStringLiteral("AC"));
    CommunicationsWindow* w = window(s);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Another window has the user's attention when the window is flagged.
    QWidget other;
    other.show();
    QVERIFY(TestSupport::activate(&other));
    // The kind is passed as an int, so each row raises one alert kind.
    w->alerts()->alert(kind);
    QVERIFY(w->alerts()->alerted());
    s->getContact()->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Robert Baker"));
    // While alerted the shown title keeps the old name.
    QCOMPARE(w->windowTitle(), QStringLiteral("\u2068Bob Baker\u2069 (Unknown)"));

    QVERIFY(TestSupport::activate(w));
    // Activation applies the waiting title, clears the alert and its mask, and for a share
    // maximizes the window.
    QTRY_COMPARE(w->windowTitle(), QStringLiteral("\u2068Robert Baker\u2069 (Unknown)"));
    QVERIFY(!w->alerts()->alerted());
    QCOMPARE(w->alerts()->mask(), 0);
    QTRY_COMPARE(w->isMaximized(), maximized);
}

void TestCommunicationsWindow::panesTakeTheWindowTheme()
{
    CommunicationsWindow* w = window(session(QStringLiteral("A")));
    // The window's theme is the style passed in through its context.
    QCOMPARE(w->theme(), m_Style);
    for (const char* name : {"CallWidget", "ChatWidget", "Footer", "DetailsPane", "ParticipantsPane", "VideoHeader",
                             "ChatHeader", "SecurityBar", "WebCollabWidget", "NotificationsWidget"}) {
        QML::View* pane = w->views()->pane(QString::fromLatin1(name));
        QVERIFY2(pane, name);
        // Each pane's QML sees the same style as the context property "tavoStyle".
        QCOMPARE(pane->context()->contextProperty(QStringLiteral("tavoStyle")).value<QObject*>(), m_Style);
    }
    // The dialpad and the window's own view get it too.
    QCOMPARE(w->views()->dialpad()->context()->contextProperty(QStringLiteral("tavoStyle")).value<QObject*>(), m_Style);
    QCOMPARE(w->view()->rootContext()->contextProperty(QStringLiteral("tavoStyle")).value<QObject*>(), m_Style);
}

void TestCommunicationsWindow::panesShowTheSession()
{
    CommunicationSession* s = session(QStringLiteral("A"));
    CommunicationsWindow* w = window(s);
    for (const char* name : {"CallWidget", "ChatWidget", "Footer", "DetailsPane", "ParticipantsPane", "VideoHeader",
                             "ChatHeader", "SecurityBar", "WebCollabWidget", "NotificationsWidget"}) {
        QML::View* pane = w->views()->pane(QString::fromLatin1(name));
        // Every named pane exists and has loaded its root object.
        QVERIFY2(pane && pane->rootObject(), name);
        // Every pane's context gets the window as "rootWindow" and the window's helper as
        // "commsSessionUiHelper".
        QCOMPARE(pane->context()->contextProperty(QStringLiteral("rootWindow")).value<QObject*>(), w);
        QCOMPARE(pane->context()->contextProperty(QStringLiteral("commsSessionUiHelper")).value<QObject*>(),
                 w->commsSessionUiHelperObject());
    }
    QVERIFY(w->views()->dialpad()->rootObject());
    // One engine for every view of the window.
    QCOMPARE(w->views()->dialpad()->engine(), w->views()->pane(QStringLiteral("CallWidget"))->engine());
    QCOMPARE(w->views()->pane(QStringLiteral("Footer"))->engine(),
             w->views()->pane(QStringLiteral("ChatWidget"))->engine());
    // The dialpad starts hidden.
    QVERIFY(!w->property("dialpadVisible").toBool());
    // The footer tells the call's time while it goes on, else its state.
    QML::View* footer = w->views()->pane(QStringLiteral("Footer"));
    QCOMPARE(w->stateText(), QStringLiteral("In call"));
    QCOMPARE(TestSupport::findItem(footer, QStringLiteral("footerCallInfo"))->property("text").toString(),
             QStringLiteral("0:00"));
    s->getCall()->setCallState(CallBasePtr::OnHold);
    // On hold, the footer reads "On Hold" while stateText reads "On hold", with different case.
    QCOMPARE(TestSupport::findItem(footer, QStringLiteral("footerCallInfo"))->property("text").toString(),
             QStringLiteral("On Hold"));
    QCOMPARE(w->stateText(), QStringLiteral("On hold"));
    // There is no participants model until setParticipants is called.
    QCOMPARE(w->property("participants").value<QAbstractItemModel*>(), nullptr);
    w->setParticipants(s->getParticipants());
    // The documents' rows: the session's participants, sorted.
    auto* rows = w->property("participants").value<QAbstractItemModel*>();
    QVERIFY(rows);
    QCOMPARE(rows, w->participantsModel());
    QCOMPARE(w->participants(), s->getParticipants());
    // The chain runs from the session's participants through the sort proxy to the rows, and the
    // selection works over the rows.
    QCOMPARE(w->participantsPart()->sort()->sourceModel(), s->getParticipants());
    QCOMPARE(rows->rowCount(), s->getParticipants()->rowCount());
    QCOMPARE(w->participantsPart()->selection()->model(), rows);
    // The contact list sorts by another field: the rows follow, and the own
    // name is read again.
    QSignalSpy ownName(w, &CommunicationsWindow::ownNameChanged);
    // The setting is read when primarySortFieldChanged is called, and each call emits
    // ownNameChanged once.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("contactlist/sort"), QStringLiteral("first name"));
    w->primarySortFieldChanged();
    QCOMPARE(w->participantsPart()->sort()->primarySortField(), int(Vyx::Models::ContactListModel::FirstName));
    QCOMPARE(ownName.size(), 1);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("contactlist/sort"), QStringLiteral("last name"));
    w->primarySortFieldChanged();
    QCOMPARE(w->participantsPart()->sort()->primarySortField(), int(Vyx::Models::ContactListModel::LastName));
    QCOMPARE(ownName.size(), 2);
    // The setting is removed, so later tests start without a sort field set.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("contactlist/sort"));
    QVERIFY(!w->property("xmppConnected").toBool());
    // The window reports the same session it was built with.
    QCOMPARE(w->getSession(), s);
}

// QTEST_MAIN creates the application and runs the slots in their declared order, with init and
// cleanup around each.
QTEST_MAIN(TestCommunicationsWindow)
#include "tst_communications_window.moc"
