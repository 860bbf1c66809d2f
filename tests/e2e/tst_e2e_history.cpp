// The history view in the running program, driven as a person does: the
// tabs switch calls, chats and voice mail and count what was not seen;
// leaving the calls clears the missed calls (and the history button's
// badge); the history button's menu marks calls as viewed; a deletion the
// service refuses shows "Action failed" once, and a second refusal raises
// the same window; names and texts from outside show as plain text.
#include "Dialogs/message_window.h"
#include "Utils/Windows/menu_handler.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/qml_tool_tip.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/MediaEngine/Call.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QtTest>

#include <memory>

namespace {

const QString Alice = QStringLiteral("alice@demo.tavo");

// The count a tab's badge shows; empty while it is hidden.
QString tabBadge(QML::MainWindow* main, int filterType)
{
    QQuickItem* badge = TestSupport::findItem(main->view(), QStringLiteral("timelineTabBadge%1").arg(filterType));
    return badge && badge->isVisible() ? badge->property("text").toString() : QString();
}

QString historyBadge(QML::MainWindow* main)
{
    QQuickItem* badge = TestSupport::findItem(main->view(), QStringLiteral("historyBadge"));
    return badge && badge->isVisible() ? badge->property("text").toString() : QString();
}

QQuickItem* historyList(QML::MainWindow* main)
{
    return TestSupport::findItem(main->view(), QStringLiteral("historyList"));
}

// The text of a part ("historyEntryName", "historyEntryDetails",
// "historyEntrySnippet") of the list's row.
QQuickItem* entryPart(QML::MainWindow* main, int row, const QString& part)
{
    QQuickItem* list = historyList(main);
    QQuickItem* entry = list ? TestSupport::findVisualChild(list, QStringLiteral("historyEntry%1").arg(row)) : nullptr;
    return entry ? TestSupport::findVisualChild(entry, part) : nullptr;
}

QString entryText(QML::MainWindow* main, int row, const QString& part)
{
    QQuickItem* item = entryPart(main, row, part);
    return item ? item->property("text").toString() : QStringLiteral("<no row %1>").arg(row);
}

// The image of a row's status button (its direction for a call).
QString statusImage(QML::MainWindow* main, int row)
{
    QQuickItem* status = entryPart(main, row, QStringLiteral("historyEntryStatus"));
    return status && status->isVisible() ? status->property("image_base").toString() : QString();
}

QML::CommunicationsWindow* callWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QML::CommunicationsWindow*>(widget))
            return window;
    return nullptr;
}

QList<Dialogs::MessageWindow*> shownBoxes(const QString& title)
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible() && box->windowTitle() == title)
                boxes << box;
    return boxes;
}

} // namespace

class TestHistoryView : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestHistoryView(Application* app)
        : ProgramTest(app)
    {}

private:
    std::unique_ptr<TestSupport::LogCapture> m_Log;

    // Whether the Window menu's entry is enabled, read while the menu is
    // open (-1: no such entry shown).
    static int windowEntryEnabled(QMenuBar* bar, const QString& entry)
    {
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Window"));
        if (!menu)
            return -1;
        const QPoint title = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return -1;
        int enabled = -1;
        for (QAction* action : menu->actions())
            if (action->isVisible()
                && action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == entry)
                enabled = action->isEnabled() ? 1 : 0;
        menu->close();
        (void)QTest::qWaitFor([menu] { return !menu->isVisible(); });
        return enabled;
    }

    QPointer<QML::MainWindow> openHistory()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main)
            return main;
        const QString pressed = TestSupport::clickItem(main->view(), QStringLiteral("historyButton"));
        if (!pressed.isEmpty()) {
            qWarning() << pressed;
            return nullptr;
        }
        (void)QTest::qWaitFor([&main] { return main->activeView() == QLatin1String("historyView"); });
        // The tabs laid out side by side before anyone clicks them.
        (void)QTest::qWaitFor([&main] {
            QList<qreal> lefts;
            for (int type : {0, 1, 2}) {
                QQuickItem* tab = TestSupport::findItem(main->view(), QStringLiteral("timelineTab%1").arg(type));
                if (!tab || !tab->isVisible() || tab->width() <= 0 || lefts.contains(tab->x()))
                    return false;
                lefts << tab->x();
            }
            return true;
        });
        return main;
    }

    void signOut(QML::MainWindow* main) { QCOMPARE(TestSupport::signOutFrom(main, m_App), QString()); }

    // Selects the list's row with the mouse, presses Delete and answers Yes.
    void deleteRowByKeys(QML::MainWindow* main, int row)
    {
        const QString pressed = TestSupport::clickItem(main->view(), QStringLiteral("historyEntry%1").arg(row));
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTest::keyClick(main->view(), Qt::Key_Delete);
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        Dialogs::MessageWindow* question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        QCOMPARE(question->text(), QStringLiteral("Are you sure you want to delete this message?"));
        QPushButton* yes = question->buttonBox()->button(QDialogButtonBox::Yes);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init() { m_Log.reset(new TestSupport::LogCapture); }

    void cleanup()
    {
        // The documents ran without a QML warning (TypeError, unknown type,
        // binding loop).
        const QStringList qml = TestSupport::LogCapture::messagesOf(m_Log->where(
            [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QLatin1String("qrc:/")); }));
        m_Log.reset();
        for (Dialogs::MessageWindow* box : shownBoxes(QStringLiteral("Action failed")))
            box->close();
        QVERIFY(play(QStringLiteral("history-fail none\n")));
        QVERIFY(serviceIdle());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
        QVERIFY2(qml.isEmpty(), qPrintable(qml.join(QLatin1Char('\n'))));
    }

    // The window opens on the contacts: the history's rows are made when
    // the history is first shown, then kept.
    void rowsMadeWhenFirstShown()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("missed-call sip:carol@demo.tavo\n")));
        QTRY_VERIFY(!historyBadge(main).isEmpty());
        QQuickItem* list = historyList(main);
        QVERIFY(list);
        QVERIFY(!TestSupport::findVisualChild(list, QStringLiteral("historyEntry0")));

        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("historyButton")).isEmpty());
        QTRY_COMPARE(main->activeView(), QStringLiteral("historyView"));
        QTRY_VERIFY(TestSupport::findVisualChild(list, QStringLiteral("historyEntry0")));
        QTRY_VERIFY(!entryText(main, 0, QStringLiteral("historyEntryName")).isEmpty());

        // Back to the contacts and again: the same rows.
        QQuickItem* row = TestSupport::findVisualChild(list, QStringLiteral("historyEntry0"));
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("contactsButton")).isEmpty());
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("historyButton")).isEmpty());
        QTRY_COMPARE(main->activeView(), QStringLiteral("historyView"));
        QCOMPARE(TestSupport::findVisualChild(list, QStringLiteral("historyEntry0")), row);
    }

    // A call to bob that his profile answers, and a missed call: the tabs
    // show and count them; leaving the calls clears the missed calls.
    void tabsSwitchAndCount()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        for (int type : {0, 1, 2})
            QVERIFY2(TestSupport::findItem(main->view(), QStringLiteral("timelineTabButton%1").arg(type)),
                     qPrintable(QString::number(type)));
        // Hovering shows each tab's tool tip.
        for (int type : {0, 1, 2}) {
            QQuickItem* tab = TestSupport::findItem(main->view(), QStringLiteral("timelineTabButton%1").arg(type));
            QTest::mouseMove(main->view(), tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint());
        }
        // The calls first (nothing stored yet).
        QCOMPARE(main->getTimelineFilterFlag(), 1);
        const int before = Vyx::Service::HistoryArea::count(service(), Alice);

        // alice calls bob; his profile answers after 3 s; the toolbar's call
        // button ends it and the window's close closes the window.
        QVERIFY(play(QStringLiteral("call bob\n")));
        QPointer<QML::CommunicationsWindow> window;
        QTRY_VERIFY((window = callWindow()));
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), 10000);
        QVERIFY2(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                        QStringLiteral("toolbarButton_call"))
                     .isEmpty(),
                 "toolbarButton_call");
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
        QTRY_COMPARE(Vyx::Service::HistoryArea::count(service(), Alice), before + 1);
        QTRY_COMPARE(entryText(main, 0, QStringLiteral("historyEntryName")), QStringLiteral("Bob Baker"));
        QVERIFY(statusImage(main, 0).endsWith(QStringLiteral("/history_outgoing")));

        // A missed call counts on the calls tab and the history button.
        QCOMPARE(tabBadge(main, 1), QString());
        QVERIFY(play(QStringLiteral("missed-call sip:carol@demo.tavo\n")));
        QTRY_COMPARE(tabBadge(main, 1), QStringLiteral("1"));
        QTRY_COMPARE(historyBadge(main), QStringLiteral("1"));
        QTRY_VERIFY(statusImage(main, 0).endsWith(QStringLiteral("/history_missed")));

        // The chat tab: its entries, and the calls are seen.
        const QString chatBadge = tabBadge(main, 0);
        QVERIFY(!chatBadge.isEmpty());
        PRESS(main->view(), "timelineTabButton0");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 0);
        QTRY_COMPARE(tabBadge(main, 1), QString());
        QTRY_COMPARE(historyBadge(main), QString());
        // A chat row has no status image.
        QTRY_VERIFY(entryPart(main, 0, QStringLiteral("historyEntryStatus"))
                    && !entryPart(main, 0, QStringLiteral("historyEntryStatus"))->isVisible());
        QCOMPARE(tabBadge(main, 0), chatBadge);
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("timeline/filterFlag")).toString(),
                 QStringLiteral("chat"));

        // Voice mail: every message kind, counted apart.
        PRESS(main->view(), "timelineTabButton2");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 2);
        QVERIFY(!tabBadge(main, 2).isEmpty());
        const int rows = historyList(main)->property("count").toInt();
        int messages = 0;
        for (const QVariant& item : Vyx::Service::HistoryArea::entries(service(), Alice)) {
            const QString type = item.toMap().value(QStringLiteral("type")).toString();
            messages
                += type == QLatin1String("voice") || type == QLatin1String("video") || type == QLatin1String("fax");
        }
        QCOMPARE(rows, messages);
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("timeline/filterFlag")).toString(),
                 QStringLiteral("voicemail"));

        // Back to the calls.
        PRESS(main->view(), "timelineTabButton1");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 1);
        QTRY_VERIFY(statusImage(main, 0).endsWith(QStringLiteral("/history_missed")));
    }

    // A history entry's menu copies the party's phone number; a paste into
    // the search field shows it.
    void copyPhoneNumberThenPaste()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        // The entry's party is looked up in the roster, which comes in slices.
        Vyx::Contacts::Contacts* roster = m_App->session() ? m_App->session()->contactsManager().data() : nullptr;
        QVERIFY(roster);
        QTRY_VERIFY(roster->rosterReceived()
                    && roster->getContactByAddress(QStringLiteral("sip:carol@demo.tavo"), false, false));
        QVERIFY(play(QStringLiteral("missed-call sip:carol@demo.tavo\n")));
        QTRY_COMPARE(entryText(main, 0, QStringLiteral("historyEntryName")), QStringLiteral("Carol Chen"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("historyEntry0"), Qt::RightButton).isEmpty());
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        const QString chosen = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("Copy Phone Number"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        // Carol's number, as the directory gives it.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+1 555 0103"));

        PRESS(main->view(), "contactsButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        PRESS(main->view(), "searchInput");
        QTest::keyClick(main->view(), Qt::Key_V, Qt::ControlModifier);
        QQuickItem* input = TestSupport::findItem(main->view(), QStringLiteral("searchInput"));
        QVERIFY(input);
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("+1 555 0103"));
        QTest::keyClick(main->view(), Qt::Key_Escape);
        QTRY_COMPARE(input->property("text").toString(), QString());
    }

    // The history button's menu: Mark Calls as Viewed empties the calls' badge.
    void historyMenuMarksCallsViewed()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        const int missed = Vyx::Service::HistoryArea::missedCalls(service(), Alice);
        QVERIFY(play(QStringLiteral("missed-call sip:erin@demo.tavo\nmissed-call sip:frank@demo.tavo\n")));
        QTRY_COMPARE(tabBadge(main, 1), QString::number(missed + 2));
        QTRY_COMPARE(historyBadge(main), QString::number(missed + 2));
        auto* menus = qobject_cast<Utils::MenuHandler*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("menuHandler")).value<QObject*>());
        QVERIFY(menus);
        const QString pressed = TestSupport::clickItem(main->view(), QStringLiteral("historyButton"), Qt::RightButton);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_VERIFY(menus->currentMenu() && menus->currentMenu()->isVisible());
        const QString problem
            = TestSupport::clickMenuEntry(menus->currentMenu(), QStringLiteral("Mark Calls as Viewed"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(tabBadge(main, 1), QString());
        QTRY_COMPARE(historyBadge(main), QString());
        // The other kinds keep their counts.
        QVERIFY(!tabBadge(main, 0).isEmpty());
        QVERIFY(!tabBadge(main, 2).isEmpty());
    }

    // Window > Mark All Messages as Viewed empties every tab's badge.
    void menuBarMarksAllViewed()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        QVERIFY(play(QStringLiteral("missed-call sip:erin@demo.tavo\nhistory-entry chat sip:bob@demo.tavo\n"
                                    "history-entry fax sip:bob@demo.tavo\n")));
        for (int type : {0, 1, 2})
            QTRY_VERIFY2(!tabBadge(main, type).isEmpty(), qPrintable(QString::number(type)));
        const QString problem = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("Window"),
                                                             QStringLiteral("Mark All Messages as Viewed"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (int type : {0, 1, 2})
            QTRY_VERIFY2(tabBadge(main, type).isEmpty(), qPrintable(QString::number(type)));
        QTRY_COMPARE(historyBadge(main), QString());
    }

    // Window > Mark All Messages as Viewed is offered only while something
    // is new: greyed once everything is viewed, offered again by a missed
    // call, which it then marks viewed.
    void markAllOfferedOnlyWhileSomethingIsNew()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        main->resize(qMax(main->width(), 700), main->height());
        QMenuBar* bar = TestSupport::menuBarOf(main);
        const QString entry = QStringLiteral("Mark All Messages as Viewed");
        QVERIFY(play(QStringLiteral("missed-call sip:dave@demo.tavo\n")));
        QTRY_VERIFY(!tabBadge(main, 1).isEmpty());
        CHOOSE(bar, "Window", "Mark All Messages as Viewed");
        for (int type : {0, 1, 2})
            QTRY_VERIFY2(tabBadge(main, type).isEmpty(), qPrintable(QString::number(type)));
        QTRY_COMPARE(windowEntryEnabled(bar, entry), 0);
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Window"), entry),
                 QStringLiteral("Window: ") + entry + QStringLiteral(" is not available"));
        QVERIFY(play(QStringLiteral("missed-call sip:erin@demo.tavo\n")));
        QTRY_VERIFY(!tabBadge(main, 1).isEmpty());
        QTRY_COMPARE(windowEntryEnabled(bar, entry), 1);
        CHOOSE(bar, "Window", "Mark All Messages as Viewed");
        QTRY_COMPARE(tabBadge(main, 1), QString());
        QTRY_COMPARE(windowEntryEnabled(bar, entry), 0);
    }

    // A refused deletion: "Action failed" once; a second refusal raises the
    // same window; nothing is lost.
    void refusedDeletionShowsOneWindow()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        PRESS(main->view(), "timelineTabButton2");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 2);
        QTRY_VERIFY(historyList(main)->property("count").toInt() > 0);
        const int rows = historyList(main)->property("count").toInt();
        QVERIFY(play(QStringLiteral("history-fail delete\n")));
        QVERIFY(serviceIdle());
        deleteRowByKeys(main, 0);
        QTRY_COMPARE(shownBoxes(QStringLiteral("Action failed")).size(), 1);
        QPointer<Dialogs::MessageWindow> failed = shownBoxes(QStringLiteral("Action failed")).first();
        QCOMPARE(failed->text(), QStringLiteral("Unable to delete selected message(s). Please try again later or "
                                                "contact your administrator."));
        QCOMPARE(historyList(main)->property("count").toInt(), rows);
        // Put aside, then a second refusal brings the same window back.
        failed->showMinimized();
        QTRY_VERIFY(failed->isMinimized());
        QVERIFY(TestSupport::activate(main));
        deleteRowByKeys(main, 0);
        QTRY_VERIFY(!failed->isMinimized());
        QCOMPARE(shownBoxes(QStringLiteral("Action failed")), QList<Dialogs::MessageWindow*>{failed.data()});
        QCOMPARE(historyList(main)->property("count").toInt(), rows);
        // Working again, the row goes.
        failed->close();
        QVERIFY(play(QStringLiteral("history-fail none\n")));
        QVERIFY(serviceIdle());
        QVERIFY(TestSupport::activate(main));
        deleteRowByKeys(main, 0);
        QTRY_COMPARE(historyList(main)->property("count").toInt(), rows - 1);
        QVERIFY(shownBoxes(QStringLiteral("Action failed")).isEmpty());
    }

    // A missed call shows red; a double click on it calls the party back
    // (bob's own client rings) and clears it.
    void missedCallDoubleClickCallsBack()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        // The calls' tab (the tab chosen last comes back at sign-in).
        PRESS(main->view(), "timelineTabButton1");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 1);
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        Vyx::Controllers::CommsSessionController* atBob = bob->commsSessionController();
        QVERIFY(atBob);
        QVERIFY(atBob->getSessions().isEmpty());
        QVERIFY(play(QStringLiteral("missed-call sip:bob@demo.tavo\n")));
        QTRY_COMPARE(entryText(main, 0, QStringLiteral("historyEntryName")), QStringLiteral("Bob Baker"));
        QTRY_VERIFY(statusImage(main, 0).endsWith(QStringLiteral("/history_missed")));
        QCOMPARE(entryPart(main, 0, QStringLiteral("historyEntryName"))->property("color").value<QColor>(),
                 QColor(QStringLiteral("#FF0000")));
        QQuickItem* row = TestSupport::findVisualChild(historyList(main), QStringLiteral("historyEntry0"));
        QVERIFY(row);
        QObject* entry = row->property("entry").value<QObject*>();
        QVERIFY(entry);
        const QString id = entry->property("identifier").toString();
        QCOMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("unread"));
        const QString missed = tabBadge(main, 1);
        QVERIFY(!missed.isEmpty());

        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseMove(main->view(), centre);
        QTest::mouseDClick(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
        // Bob's client rings with alice's call.
        QTRY_COMPARE(atBob->getSessions().size(), 1);
        QPointer<Vyx::Controllers::CommunicationSession> ringing = atBob->getSessions().first();
        QTRY_VERIFY(ringing->getCall());
        QTRY_COMPARE(int(ringing->getCall()->getCallState()), int(Vyx::MediaEngine::CallBasePtr::Incoming));
        QTRY_VERIFY(callWindow());
        // The missed call is seen.
        QTRY_COMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("read"));
        QTRY_COMPARE(tabBadge(main, 1), missed.toInt() > 1 ? QString::number(missed.toInt() - 1) : QString());
        // Alice hangs up with her call window's call button; bob's call ends.
        QPointer<QML::CommunicationsWindow> window = callWindow();
        QVERIFY2(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                        QStringLiteral("toolbarButton_call"))
                     .isEmpty(),
                 "toolbarButton_call");
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(!ringing || !ringing->getCall()
                    || ringing->getCall()->getCallState() == Vyx::MediaEngine::CallBasePtr::NotInACall);
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
    }

    // With Alt held, a click on an entry that was not read shows its
    // message id as a tool tip; a read entry shows none.
    void altClickShowsUnreadIds()
    {
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        // The calls' tab (the tab chosen last comes back at sign-in).
        PRESS(main->view(), "timelineTabButton1");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 1);
        QVERIFY(play(QStringLiteral("missed-call sip:carol@demo.tavo\n")));
        QTRY_COMPARE(entryText(main, 0, QStringLiteral("historyEntryName")), QStringLiteral("Carol Chen"));
        QTRY_VERIFY(statusImage(main, 0).endsWith(QStringLiteral("/history_missed")));
        auto* tip
            = qobject_cast<QML::QmlToolTip*>(TestSupport::findItem(main->view(), QStringLiteral("leftPaneToolTip")));
        QVERIFY(tip);
        QQuickItem* row = TestSupport::findVisualChild(historyList(main), QStringLiteral("historyEntry0"));
        QVERIFY(row);
        const QString id = row->property("entry").value<QObject*>()->property("identifier").toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(!tip->view()->isVisible());
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("historyEntry0"), Qt::LeftButton, Qt::AltModifier)
                    .isEmpty());
        QTRY_VERIFY(tip->view()->isVisible());
        QCOMPARE(tip->view()->text(), QStringLiteral("Unread message IDs:\n") + id);
        // Leaving the row hides it.
        QTest::mouseMove(main->view(), QPoint(2, 2));
        QTRY_VERIFY(!tip->view()->isVisible());

        // Read, the entry has no unread ids: no tool tip.
        QVERIFY(play(QStringLiteral("history-entry call sip:bob@demo.tavo\n")));
        QTRY_COMPARE(entryText(main, 0, QStringLiteral("historyEntryName")), QStringLiteral("Bob Baker"));
        QObject* read = TestSupport::findVisualChild(historyList(main), QStringLiteral("historyEntry0"))
                            ->property("entry")
                            .value<QObject*>();
        QTRY_VERIFY(read->property("read").toBool());
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("historyEntry0"), Qt::LeftButton, Qt::AltModifier)
                    .isEmpty());
        // No tool tip is on its way (one would wait on the show timer).
        QVERIFY(!tip->showTimer()->isActive());
        QVERIFY(!tip->view()->isVisible());
    }

    void outsideTextsShowPlainly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("<b>Mallory</b> <img src=\"x\">");
        QTest::newRow("script") << QStringLiteral("<script>alert(1)</script>");
        QTest::newRow("control characters") << QStringLiteral("eve\x01\x07\x1b[31m\tx");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('m'));
    }

    void outsideTextsShowPlainly()
    {
        QFETCH(QString, text);
        QPointer<QML::MainWindow> main = openHistory();
        QVERIFY(main);
        PRESS(main->view(), "timelineTabButton0");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 0);
        service()->scheduler()->advance(1000);
        Vyx::Service::HistoryArea::record(service(), Alice, QStringLiteral("chat"), QStringLiteral("incoming"), text, 0,
                                          text);
        QTRY_COMPARE(entryText(main, 0, QStringLiteral("historyEntryName")), text);
        QCOMPARE(entryText(main, 0, QStringLiteral("historyEntryAddress")), text);
        for (const QString& part : {QStringLiteral("historyEntryName"), QStringLiteral("historyEntryAddress")}) {
            QQuickItem* item = entryPart(main, 0, part);
            QVERIFY(item);
            QCOMPARE(item->property("textFormat").toInt(), 0); // Text.PlainText
            // One line, inside the row.
            QVERIFY(item->height() < 60);
        }
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestHistoryView>(argc, argv);
}

#include "tst_e2e_history.moc"
