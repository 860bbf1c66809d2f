// A communications window's alerts on their own, over a plain window: the
// kinds gather in the mask, only a message alert plays its sound, an
// inactive window holds its newest title until the user comes back, an
// active one is not held, and a share's alert clears alone; coming to the
// window takes the alerts up (a waiting share maximizes it).
#include "Utils/communications_window_alerts.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using QML::CommsWindowAlerts;

class TestCommsWindowAlerts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kindsGatherAndOnlyMessagesSound_data();
    void kindsGatherAndOnlyMessagesSound();
    void titleHeldWhileAlerted();
    void activeWindowHoldsNoTitle();
    void shareAlertClearsAlone();
    void alertUnlessActive_data();
    void alertUnlessActive();
    void activationTakesTheAlertsUp_data();
    void activationTakesTheAlertsUp();

private:
    QPointer<QML::Window> m_Window;
    QPointer<QML::Window> m_Other;
};

void TestCommsWindowAlerts::init()
{
    m_Window = new QML::Window(false, Utils::WindowContext());
    m_Window->setWindowTitle2(QStringLiteral("Bob"));
    m_Window->show();
    // Another window has the focus: the alerted one is inactive.
    m_Other = new QML::Window(false, Utils::WindowContext());
    m_Other->show();
    QApplication::setActiveWindow(m_Other);
    QTRY_COMPARE(QApplication::activeWindow(), m_Other.data());
}

void TestCommsWindowAlerts::cleanup()
{
    delete m_Window.data();
    delete m_Other.data();
}

void TestCommsWindowAlerts::kindsGatherAndOnlyMessagesSound_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("sounds");
    QTest::newRow("a message") << QList<int>{1} << 1 << 1;
    QTest::newRow("a call") << QList<int>{2} << 2 << 0;
    QTest::newRow("a share") << QList<int>{4} << 4 << 0;
    QTest::newRow("call, then two messages") << QList<int>{2, 1, 1} << 3 << 2;
    QTest::newRow("every kind at once") << QList<int>{7} << 7 << 1;
}

void TestCommsWindowAlerts::kindsGatherAndOnlyMessagesSound()
{
    QFETCH(QList<int>, kinds);
    QFETCH(int, mask);
    QFETCH(int, sounds);
    CommsWindowAlerts alerts(m_Window);
    QSignalSpy sound(&alerts, &CommsWindowAlerts::messageAlerted);
    for (int kind : kinds)
        alerts.alert(kind);
    QCOMPARE(alerts.mask(), mask);
    QCOMPARE(sound.size(), sounds);
    QVERIFY(alerts.alerted());
    alerts.setAlerted(false);
    QCOMPARE(alerts.mask(), 0);
    QVERIFY(!alerts.alerted());
}

void TestCommsWindowAlerts::titleHeldWhileAlerted()
{
    CommsWindowAlerts alerts(m_Window);
    alerts.applyTitle(QStringLiteral("Bob - Call"));
    QCOMPARE(m_Window->windowTitle2(), QStringLiteral("Bob - Call"));
    QVERIFY(alerts.heldTitle().isEmpty());
    alerts.alert(CommsWindowAlerts::MessageAlert);
    QSignalSpy titled(m_Window.data(), &QML::Window::windowTitle2Changed);
    alerts.applyTitle(QStringLiteral("Bob - Chat"));
    alerts.applyTitle(QStringLiteral("<b>Bob</b>\n- Chat"));
    // The task bar keeps the old title; the newest waits.
    QCOMPARE(m_Window->Window::windowTitle2(), QStringLiteral("Bob - Call"));
    QCOMPARE(alerts.heldTitle(), QStringLiteral("<b>Bob</b>\n- Chat"));
    QCOMPARE(titled.size(), 2);
    alerts.setAlerted(false);
    QCOMPARE(m_Window->windowTitle2(), QStringLiteral("<b>Bob</b>\n- Chat"));
    QVERIFY(alerts.heldTitle().isEmpty());
}

void TestCommsWindowAlerts::activeWindowHoldsNoTitle()
{
    QApplication::setActiveWindow(m_Window);
    QTRY_COMPARE(QApplication::activeWindow(), m_Window.data());
    CommsWindowAlerts alerts(m_Window);
    alerts.alert(CommsWindowAlerts::CallAlert);
    QCOMPARE(alerts.mask(), int(CommsWindowAlerts::CallAlert));
    QVERIFY(!alerts.alerted());
    alerts.applyTitle(QStringLiteral("Bob - Call"));
    QCOMPARE(m_Window->windowTitle2(), QStringLiteral("Bob - Call"));
}

void TestCommsWindowAlerts::shareAlertClearsAlone()
{
    CommsWindowAlerts alerts(m_Window);
    alerts.alert(CommsWindowAlerts::ShareAlert | CommsWindowAlerts::CallAlert);
    alerts.clear(CommsWindowAlerts::ShareAlert);
    QCOMPARE(alerts.mask(), int(CommsWindowAlerts::CallAlert));
    QVERIFY(alerts.alerted());
}

void TestCommsWindowAlerts::alertUnlessActive_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("inactive window") << false;
    QTest::newRow("active window") << true;
}

// A share that became active in an inactive window alerts it; the active
// window is not alerted at all.
void TestCommsWindowAlerts::alertUnlessActive()
{
    QFETCH(bool, active);
    if (active) {
        QApplication::setActiveWindow(m_Window);
        QTRY_COMPARE(QApplication::activeWindow(), m_Window.data());
    }
    CommsWindowAlerts alerts(m_Window);
    alerts.alertUnlessActive(CommsWindowAlerts::ShareAlert);
    QCOMPARE(alerts.mask(), active ? 0 : int(CommsWindowAlerts::ShareAlert));
    QCOMPARE(alerts.alerted(), !active);
}

void TestCommsWindowAlerts::activationTakesTheAlertsUp_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("a message") << int(CommsWindowAlerts::MessageAlert) << false;
    QTest::newRow("a call") << int(CommsWindowAlerts::CallAlert) << false;
    QTest::newRow("a share") << int(CommsWindowAlerts::ShareAlert) << true;
    QTest::newRow("a share and a message")
        << int(CommsWindowAlerts::ShareAlert | CommsWindowAlerts::MessageAlert) << true;
}

// The user comes to an alerted window: a waiting share maximizes it, the
// held title shows and the alerts clear.
void TestCommsWindowAlerts::activationTakesTheAlertsUp()
{
    QFETCH(int, kinds);
    QFETCH(bool, maximized);
    CommsWindowAlerts alerts(m_Window);
    alerts.alert(kinds);
    alerts.applyTitle(QStringLiteral("Bob - Share"));
    QVERIFY(alerts.alerted());
    alerts.windowActivated();
    QCOMPARE(m_Window->isMaximized(), maximized);
    QVERIFY(!alerts.alerted());
    QCOMPARE(alerts.mask(), 0);
    QCOMPARE(m_Window->windowTitle2(), QStringLiteral("Bob - Share"));
}

QTEST_MAIN(TestCommsWindowAlerts)
#include "tst_comms_window_alerts.moc"
