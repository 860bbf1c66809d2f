// The history's "Action failed" messages: one window per kind, shown after
// 1000 ms, raised again by a further failure while it is open, and a new
// one once it was closed.
#include "Utils/Windows/timeline_ui_helper.h"

#include "Dialogs/message_window.h"

#include <QElapsedTimer>
#include <QtTest>

using Utils::TimelineUiHelper;

class TestTimelineUiHelper : public QObject
{
    Q_OBJECT

private slots:
    void oneWindowPerKind_data();
    void oneWindowPerKind();
    void kindsKeepTheirOwnWindows();
};

void TestTimelineUiHelper::oneWindowPerKind_data()
{
    QTest::addColumn<bool>("deletion");
    QTest::addColumn<QString>("text");
    QTest::newRow("delete") << true
                            << "Unable to delete selected message(s). Please try again later or contact your "
                               "administrator.";
    QTest::newRow("read state") << false
                                << "Unable to set selected state for message(s). Please try again later or contact "
                                   "your administrator.";
}

void TestTimelineUiHelper::oneWindowPerKind()
{
    QFETCH(bool, deletion);
    QFETCH(QString, text);
    TimelineUiHelper helper(Utils::WindowContext(), nullptr);
    auto fail = [&] { deletion ? helper.showDeleteFailed(false) : helper.showReadStatusFailed(false); };
    auto window = [&] { return deletion ? helper.deleteFailedWindow() : helper.readStatusFailedWindow(); };
    QVERIFY(!window());
    QElapsedTimer clock;
    clock.start();
    fail();
    QPointer<Dialogs::MessageWindow> first = window();
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Action failed"));
    QCOMPARE(first->text(), text);
    // It shows after 1000 ms; a failure meanwhile makes no second one.
    QVERIFY(!first->isVisible());
    fail();
    QCOMPARE(window(), first.data());
    QTRY_VERIFY_WITH_TIMEOUT(first->isVisible(), 3000);
    QVERIFY(clock.elapsed() >= 1000);
    // Open and put aside: a second failure raises the same window.
    first->showMinimized();
    QTRY_VERIFY(first->isMinimized());
    fail();
    QCOMPARE(window(), first.data());
    QVERIFY(!first->isMinimized());
    QVERIFY(first->isVisible());
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        open += qobject_cast<Dialogs::MessageWindow*>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(open, 1);
    // Closed, the next failure opens a new one.
    first->close();
    QTRY_VERIFY(first.isNull());
    QVERIFY(!window());
    fail();
    QVERIFY(window());
    delete window();
}

void TestTimelineUiHelper::kindsKeepTheirOwnWindows()
{
    TimelineUiHelper helper(Utils::WindowContext(), nullptr);
    helper.showDeleteFailed(true);
    helper.showReadStatusFailed(true);
    QVERIFY(helper.deleteFailedWindow());
    QVERIFY(helper.readStatusFailedWindow());
    QVERIFY(helper.deleteFailedWindow() != helper.readStatusFailedWindow());
    delete helper.deleteFailedWindow();
    delete helper.readStatusFailedWindow();
}

QTEST_MAIN(TestTimelineUiHelper)
#include "tst_timeline_ui_helper.moc"
