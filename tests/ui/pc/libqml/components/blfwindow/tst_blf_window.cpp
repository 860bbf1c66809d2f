// The team-telephony window over a signed-in demo session (alice, who
// watches bob, carol, dave, erin and frank): where it stands (beside the
// main window, always inside the available area, also on screens that do
// not start at the origin), its height from its rows, the sorted list under
// QAbstractItemModelTester, the close question and Ctrl+W / Ctrl+M, what a
// ringing line does to the window by the two settings, the caller's name
// as plain text, and "Answer" picking the line up.

#include "Dialogs/team_telephony_close_dialog.h"
#include "Providers/Factory/factory.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/BlfContactsSort.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Areas/BlfArea.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/World.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QStandardItemModel>
#include <QtTest>

namespace {
QStringList g_Warnings;
QtMessageHandler g_Previous = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.contains(QLatin1String("qml")) || message.contains(QLatin1String("QML"))
            || message.contains(QLatin1String("TypeError")) || message.contains(QLatin1String("Binding loop"))))
        g_Warnings << message;
    if (g_Previous)
        g_Previous(type, context, message);
}

QList<Dialogs::TeamTelephonyCloseDialog*> closeDialogs()
{
    QList<Dialogs::TeamTelephonyCloseDialog*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialogs::TeamTelephonyCloseDialog*>(widget))
            if (dialog->isVisible())
                out << dialog;
    return out;
}
} // namespace

class TestBlfWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;

    void run() { m_Demo.service->scheduler()->runUntilIdle(); }
    bool play(const QString& line)
    {
        Vyx::Service::Script script(m_Demo.service);
        QString error;
        const bool ok = script.run(line, nullptr, &error);
        if (!ok)
            qWarning() << error;
        run();
        return ok;
    }
    static void setUserValue(const QString& key, const QVariant& value)
    {
        Vyx::Settings(Vyx::Settings::User).setValue(key, value);
    }
    QAbstractItemModel* lines() const
    {
        return m_Demo.session->contactsManager()->getModel(Vyx::Contacts::Contacts::BlfContactsModel);
    }
    // A window with its document made (it is made over the passes after
    // the constructor); null when it never gets there.
    QML::BlfWindow* newWindow(QAbstractItemModel* model = nullptr, bool drops = true)
    {
        QPointer<QML::BlfWindow> window
            = new QML::BlfWindow(model ? model : lines(), m_Demo.session, nullptr, m_Factory, nullptr, false, drops,
                                 Utils::WindowContext(nullptr, m_Theme));
        if (!QTest::qWaitFor([&window] { return !window || window->isReady(); }, 10000) || !window) {
            delete window.data();
            return nullptr;
        }
        return window.data();
    }
    int rowOf(QML::BlfWindow* window, const QString& name) const
    {
        QAbstractItemModel* list = window->listModel();
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, 0).data().toString() == name)
                return row;
        return -1;
    }

    // A part of the row of `name` as the view shows it now: found again at
    // each look, as the list may make its rows anew while a test waits (the
    // lines set again once the roster's slices resolve).
    QQuickItem* rowPart(QML::BlfWindow* window, const QString& name, const QString& part) const
    {
        const int row = rowOf(window, name);
        QQuickItem* item
            = row >= 0 ? TestSupport::findItem(window->view(), QStringLiteral("blfRow%1").arg(row)) : nullptr;
        return item && !part.isEmpty() ? TestSupport::findVisualChild(item, part) : item;
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        g_Previous = qInstallMessageHandler(collectWarnings);
    }

    void init()
    {
        g_Warnings.clear();
        Vyx::Settings(Vyx::Settings::User).clear();
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
    }

    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<Dialogs::TeamTelephonyCloseDialog*>(widget) || qobject_cast<QML::BlfWindow*>(widget))
                delete widget;
        delete m_Factory;
        m_Factory = nullptr;
        QVERIFY2(g_Warnings.isEmpty(), qPrintable(g_Warnings.join(QLatin1Char('\n'))));
    }

    // The window is pushed into the available area, whatever its origin.
    void clampedIntoTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QPoint>("clamped");
        // The window's frame is 250 by 300 in every row.
        const QRect origin(0, 0, 1280, 800);
        QTest::newRow("inside stays") << origin << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("past the right edge") << origin << QPoint(1200, 100) << QPoint(1030, 100);
        QTest::newRow("past the bottom") << origin << QPoint(100, 700) << QPoint(100, 500);
        QTest::newRow("above the top") << origin << QPoint(100, -40) << QPoint(100, 0);
        QTest::newRow("left of the left edge") << origin << QPoint(-30, 100) << QPoint(0, 100);
        // A task bar on the top: the area starts below it.
        QTest::newRow("below a top task bar") << QRect(0, 40, 1280, 760) << QPoint(100, 10) << QPoint(100, 40);
        // The second of two screens side by side.
        const QRect right(1280, 0, 1920, 1080);
        QTest::newRow("side by side: inside stays") << right << QPoint(1500, 200) << QPoint(1500, 200);
        QTest::newRow("side by side: on the first screen") << right << QPoint(1100, 200) << QPoint(1280, 200);
        QTest::newRow("side by side: past the right edge") << right << QPoint(3100, 900) << QPoint(2950, 780);
        // A screen left of the primary one: negative x.
        const QRect left(-1920, 0, 1920, 1080);
        QTest::newRow("negative origin: inside stays") << left << QPoint(-1000, 300) << QPoint(-1000, 300);
        QTest::newRow("negative origin: past the right edge") << left << QPoint(-100, 300) << QPoint(-250, 300);
        QTest::newRow("negative origin: past the left edge") << left << QPoint(-2000, 300) << QPoint(-1920, 300);
        // A screen above the primary one: negative y.
        const QRect above(0, -1024, 1280, 1024);
        QTest::newRow("stacked above: inside stays") << above << QPoint(10, -900) << QPoint(10, -900);
        QTest::newRow("stacked above: past its bottom") << above << QPoint(10, -100) << QPoint(10, -300);
        QTest::newRow("stacked above: above its top") << above << QPoint(10, -1100) << QPoint(10, -1024);
        // A screen below the primary one.
        const QRect below(0, 800, 1280, 1024);
        QTest::newRow("stacked below: inside stays") << below << QPoint(10, 900) << QPoint(10, 900);
        QTest::newRow("stacked below: on the upper screen") << below << QPoint(10, 500) << QPoint(10, 800);
        QTest::newRow("stacked below: past its bottom") << below << QPoint(10, 1800) << QPoint(10, 1524);
        // Larger than the area: the left and top edges show.
        QTest::newRow("too large") << QRect(100, 100, 200, 200) << QPoint(500, 500) << QPoint(100, 100);
    }
    void clampedIntoTheAvailableArea()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, position);
        QFETCH(QPoint, clamped);
        QCOMPARE(QML::BlfWindow::clampedPosition(position, QSize(250, 300), available), clamped);
    }

    // Beside the main window: right of it when there is room, else left of
    // it; top-aligned; inside the area.
    void besideTheMainWindow_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("mainFrame");
        QTest::addColumn<QPoint>("expected");
        const QRect origin(0, 0, 1280, 800);
        QTest::newRow("room on the right") << origin << QRect(100, 50, 400, 600) << QPoint(500, 50);
        QTest::newRow("main window at the right edge") << origin << QRect(880, 50, 400, 600) << QPoint(630, 50);
        QTest::newRow("just fits on the right") << origin << QRect(630, 50, 400, 600) << QPoint(1030, 50);
        QTest::newRow("main window above the screen") << origin << QRect(100, -80, 400, 600) << QPoint(500, 0);
        QTest::newRow("main window low") << origin << QRect(100, 700, 400, 600) << QPoint(500, 500);
        const QRect right(1280, 0, 1920, 1080);
        QTest::newRow("second screen side by side") << right << QRect(1400, 30, 400, 600) << QPoint(1800, 30);
        QTest::newRow("second screen, at its right edge") << right << QRect(2800, 30, 400, 600) << QPoint(2550, 30);
        const QRect left(-1920, 0, 1920, 1080);
        QTest::newRow("negative origin") << left << QRect(-1900, 30, 400, 600) << QPoint(-1500, 30);
        QTest::newRow("negative origin, at its right edge") << left << QRect(-400, 30, 400, 600) << QPoint(-650, 30);
        const QRect below(0, 800, 1280, 1024);
        QTest::newRow("stacked below") << below << QRect(100, 900, 400, 600) << QPoint(500, 900);
        QTest::newRow("stacked below, main window high") << below << QRect(100, 700, 400, 600) << QPoint(500, 800);
        // No room on either side: the left edge of the area.
        QTest::newRow("no room either side") << QRect(0, 0, 500, 800) << QRect(100, 50, 350, 600) << QPoint(0, 50);
    }
    void besideTheMainWindow()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, mainFrame);
        QFETCH(QPoint, expected);
        QCOMPARE(QML::BlfWindow::besidePosition(mainFrame, QSize(250, 300), available), expected);
    }

    // 26 pixels a row, at most ten and a half rows, 250 wide.
    void heightFromTheRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("none: one row's room") << 0 << 26;
        QTest::newRow("one") << 1 << 26;
        QTest::newRow("five") << 5 << 130;
        QTest::newRow("ten") << 10 << 260;
        QTest::newRow("eleven") << 11 << 273;
        QTest::newRow("twenty") << 20 << 273;
    }
    void heightFromTheRows()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        QStandardItemModel model;
        for (int i = 0; i < rows; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("Colleague %1").arg(i)));
        QPointer<QML::BlfWindow> window = newWindow(&model);
        QCOMPARE(window->minimumSize(), QSize(250, height));
        QCOMPARE(window->size(), QSize(250, height));
        delete window;
    }

    // The document is made over the passes after the constructor, not in
    // its pass: the window tells once it is there, then has its size.
    void documentMadeOverLaterPasses()
    {
        QStandardItemModel model;
        for (int i = 0; i < 3; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("Colleague %1").arg(i)));
        QPointer<QML::BlfWindow> window = new QML::BlfWindow(&model, m_Demo.session, nullptr, m_Factory, nullptr, false,
                                                             true, Utils::WindowContext(nullptr, m_Theme));
        QSignalSpy ready(window.data(), &QML::BlfWindow::ready);
        QVERIFY(!window->isReady());
        QVERIFY(!window->view()->rootObject());
        // Rows arriving meanwhile are taken once the document is there.
        model.appendRow(new QStandardItem(QStringLiteral("Colleague 3")));
        QVERIFY(ready.wait(10000));
        QCOMPARE(ready.count(), 1);
        QVERIFY(window->isReady());
        QVERIFY(window->view()->rootObject());
        QCOMPARE(window->size(), QSize(250, 4 * 26));
        delete window;
    }

    // Lines arriving later grow the window.
    void rowsArrivingGrowTheWindow()
    {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("First")));
        QPointer<QML::BlfWindow> window = newWindow(&model);
        QCOMPARE(window->height(), 26);
        for (int i = 0; i < 19; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("More %1").arg(i)));
        QCOMPARE(window->height(), 273);
        delete window;
    }

    // The list: alice's five lines, sorted by last name unless
    // "contactlist/sort" says "first name"; under the model tester.
    void sortedList_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by last name (default)")
            << QString() << QStringList{"Carol Chen", "Dave Dunn", "Erin Ellis", "Frank Fischer", "Bob Zulu"};
        QTest::newRow("by first name") << "first name"
                                       << QStringList{"Bob Zulu", "Carol Chen", "Dave Dunn", "Erin Ellis",
                                                      "Frank Fischer"};
        QTest::newRow("anything else: last name")
            << "<b>first name</b>" << QStringList{"Carol Chen", "Dave Dunn", "Erin Ellis", "Frank Fischer", "Bob Zulu"};
    }
    void sortedList()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, order);
        const Vyx::Contacts::ContactPtr bob = m_Demo.session->contactsManager()->getContact(2);
        QVERIFY(bob);
        bob->setDisplayName(QStringLiteral("Bob Zulu"));
        bob->setProperty(Vyx::Contacts::Properties::LastName, QStringLiteral("Zulu"));
        setUserValue(QStringLiteral("contactlist/sort"), sort);
        QPointer<QML::BlfWindow> window = newWindow();
        QAbstractItemModelTester tester(window->listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList names;
        for (int row = 0; row < window->listModel()->rowCount(); ++row) {
            names << window->listModel()->index(row, 0).data().toString();
            QCOMPARE(window->listModel()->index(row, 0).data(317).toInt(), 1);
        }
        QCOMPARE(names, order);
        // The main window's sort command turns it round.
        window->changePrimarySortField(sort == QLatin1String("first name") ? 1 : 0);
        QVERIFY(window->listModel()->index(0, 0).data().toString() != order.first()
                || window->listModel()->index(4, 0).data().toString() != order.last());
        delete window;
    }

    // A click selects a row; Tab and Backtab move the selection.
    void clickAndTabSelect()
    {
        QPointer<QML::BlfWindow> window = newWindow();
        window->applySettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAbstractItemModel* list = window->listModel();
        auto idAt = [list](int row) { return QString::number(list->index(row, 0).data(296).toInt()); };
        // The rows are made a pass or two after the list has them.
        QTRY_VERIFY(TestSupport::findItem(window->view(), QStringLiteral("blfRow1")));
        QVERIFY2(TestSupport::clickItem(window->view(), QStringLiteral("blfRow1")).isEmpty(), "blfRow1");
        QTRY_COMPARE(window->selectionHandler()->selectionAsString(), idAt(1));
        QTest::keyClick(window->view(), Qt::Key_Tab);
        QTRY_COMPARE(window->selectionHandler()->selectionAsString(), idAt(2));
        QTest::keyClick(window->view(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(window->selectionHandler()->selectionAsString(), idAt(1));
        // The selected row takes the selection colour.
        QQuickItem* row = TestSupport::findItem(window->view(), QStringLiteral("blfRow1"));
        QVERIFY(row);
        QVERIFY(row->property("selected").toBool());
        delete window;
    }

    // Closing asks once: the close button twice gives one question,
    // raised again; Yes hides the window and remembers it.
    void closingTwiceGivesOneQuestion()
    {
        QPointer<QML::BlfWindow> window = newWindow();
        window->applySettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
        window->close();
        QTRY_COMPARE(closeDialogs().size(), 1);
        QVERIFY(window->isVisible());
        Dialogs::TeamTelephonyCloseDialog* dialog = closeDialogs().first();
        QPushButton* yes = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Yes"))
                yes = button;
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(window); // hidden, never closed
        QCOMPARE(
            Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/showTeamTelephonyWindow"), true).toBool(),
            false);
        delete window;
    }

    // Ctrl+W and Ctrl+M ask as the close button does; without the question
    // they hide the window at once.
    void shortcutsCloseTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ask");
        QTest::newRow("Ctrl+W asks") << int(Qt::Key_W) << true;
        QTest::newRow("Ctrl+M asks") << int(Qt::Key_M) << true;
        QTest::newRow("Ctrl+W, no question: hides") << int(Qt::Key_W) << false;
        QTest::newRow("Ctrl+M, no question: hides") << int(Qt::Key_M) << false;
    }
    void shortcutsCloseTheWindow()
    {
        QFETCH(int, key);
        QFETCH(bool, ask);
        setUserValue(QStringLiteral("settings/closeTeamTelephonyWindow"), ask);
        QPointer<QML::BlfWindow> window = newWindow();
        window->applySettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(TestSupport::activate(window));
        QTest::keyClick(window->view(), Qt::Key(key), Qt::ControlModifier);
        if (ask) {
            QTRY_COMPARE(closeDialogs().size(), 1);
            QVERIFY(window->isVisible());
        } else {
            QTRY_VERIFY(!window->isVisible());
            QCOMPARE(closeDialogs().size(), 0);
        }
        delete window;
    }

    // A ring while the user had hidden the window shows it; its end hides
    // it again. With the open-when-ringing setting off it stays hidden.
    void ringWhileHidden_data()
    {
        QTest::addColumn<bool>("openWhenRings");
        QTest::newRow("opens for the ring") << true;
        QTest::newRow("open-when-ringing off") << false;
    }
    void ringWhileHidden()
    {
        QFETCH(bool, openWhenRings);
        setUserValue(QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings"), openWhenRings);
        QPointer<QML::BlfWindow> window = newWindow();
        window->hideWindow();
        QVERIFY(!window->isVisible());
        QVERIFY(play(QStringLiteral("line bob ringing")));
        if (openWhenRings)
            QTRY_VERIFY(window->isVisible());
        else
            QVERIFY(!window->isVisible());
        QVERIFY(play(QStringLiteral("line bob idle")));
        QTRY_VERIFY(!window->isVisible());
        delete window;
    }

    // A ring brings the shown window forward (a minimised one comes back)
    // unless the bring-to-front setting is off: then nothing moves.
    void ringBringsToFront_data()
    {
        QTest::addColumn<bool>("bringToFront");
        QTest::newRow("brought forward") << true;
        QTest::newRow("bring-to-front off") << false;
    }
    void ringBringsToFront()
    {
        QFETCH(bool, bringToFront);
        setUserValue(QStringLiteral("settings/bringTeamTelephonyWindowToFrontWhenRings"), bringToFront);
        QPointer<QML::BlfWindow> window = newWindow();
        window->applySettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint before = window->pos();
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        QVERIFY(play(QStringLiteral("line bob ringing")));
        if (bringToFront) {
            QTRY_VERIFY(!window->isMinimized());
        } else {
            QVERIFY(window->isMinimized());
            QCOMPARE(window->pos(), before);
        }
        delete window;
    }

    // The caller of a ringing line, as plain text on one line, in the row
    // and its tool tip; none without value 160 or without a ring.
    void callerNameIsPlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Zoe"
                               << "Zoe";
        QTest::newRow("markup") << "<b>Zoe</b><img src=x>"
                                << "<b>Zoe</b><img src=x>";
        QTest::newRow("control characters") << QStringLiteral("Zo\ne\r\u0007Z") << QStringLiteral("Zo e Z");
        QTest::newRow("direction overrides") << QStringLiteral("\u202EZoe\u202C") << QStringLiteral("Zoe");
        QTest::newRow("no name: the address") << QString() << QStringLiteral("sip:zoe@elsewhere.example");
    }
    void callerNameIsPlainText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QPointer<QML::BlfWindow> window = newWindow();
        window->applySettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(Vyx::Service::BlfArea::setLineState(m_Demo.service, 2, 3, name,
                                                    QStringLiteral("sip:zoe@elsewhere.example")));
        run();
        QCOMPARE(window->getBlfAlertedContactTooltip(2), shown);
        const QString bob = QStringLiteral("Bob Baker");
        QVERIFY(rowOf(window, bob) >= 0);
        QTRY_VERIFY(rowPart(window, bob, QString()));
        QTRY_COMPARE(rowPart(window, bob, QString())->property("toolTipText").toString(),
                     QStringLiteral("%1 is calling").arg(shown));
        QQuickItem* caller = rowPart(window, bob, QStringLiteral("blfRowCaller"));
        QVERIFY(caller);
        QCOMPARE(caller->property("text").toString(), shown);
        QCOMPARE(caller->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(play(QStringLiteral("line bob idle")));
        QTRY_VERIFY(rowPart(window, bob, QString())
                    && rowPart(window, bob, QString())->property("toolTipText").toString().isEmpty());
        QCOMPARE(window->getBlfAlertedContactTooltip(2), QString());
        delete window;
    }

    // "Answer" on a ringing row picks the line up: the caller's call is
    // the user's, the colleague's line goes idle.
    void answerPicksTheLineUp()
    {
        QPointer<QML::BlfWindow> window = newWindow();
        QVERIFY(window->allowPickup());
        window->applySettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString bob = QStringLiteral("Bob Baker");
        const QString button = QStringLiteral("blfAnswerButton");
        QVERIFY(rowOf(window, bob) >= 0);
        QTRY_VERIFY(rowPart(window, bob, button));
        QVERIFY(!rowPart(window, bob, button)->isVisible());
        QVERIFY(play(QStringLiteral("line bob ringing caller \"Zoe\" sip:zoe@elsewhere.example")));
        QTRY_VERIFY(rowPart(window, bob, button) && rowPart(window, bob, button)->isVisible());
        QQuickItem* answer = rowPart(window, bob, button);
        const QPoint centre = answer->mapToScene(QPointF(answer->width() / 2, answer->height() / 2)).toPoint();
        QVERIFY(TestSupport::activate(window));
        QTest::mouseClick(window->view(), Qt::LeftButton, Qt::NoModifier, centre);
        run();
        QTRY_COMPARE(m_Demo.service->world().lineState(2), 2);
        int calls = 0;
        for (const Vyx::Service::WorldObject& object : m_Demo.service->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo")
                && object.data.value(QStringLiteral("peer")).toString() == QLatin1String("sip:zoe@elsewhere.example"))
                ++calls;
        QCOMPARE(calls, 1);
        QTRY_VERIFY(rowPart(window, bob, button) && !rowPart(window, bob, button)->isVisible());
        delete window;
    }
};

QTEST_MAIN(TestBlfWindow)
#include "tst_blf_window.moc"
