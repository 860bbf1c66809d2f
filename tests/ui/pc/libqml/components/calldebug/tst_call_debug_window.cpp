/*
 * Drives the call-debug window over a hand-made call: a CallBasePtr is wrapped in a Call,
 * CallDebugWindow::create opens a window on it, and items are then found by object name in the
 * window's view. Data rows choose the peer, the direction and audio or video. The moving figures
 * come from the call's own clock, which the test sets and advances before each tick. Every test
 * ends by closing the window and waiting until the QPointer turns null, as the window is deleted
 * in a later pass after closing.
 */
#include "libqml/components/calldebug/call_debug_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "application/ApplicationInfo.h"

#include "ui_driver.h"

#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallDebugInfo.h>

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using Vyx::MediaEngine::CallBasePtr;

class TestCallDebugWindow : public QObject
{
    Q_OBJECT

private slots:
    // Resources and QML types are set up once, before any window is made; the style is parented to
    // the test object, so one style serves every test.
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
    }

    void showsTheCall_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QStringList>("shown");
        // Each row lists pieces that the summary text must contain, not its whole text; the markup
        // row wants the peer's tags shown as written.
        QTest::newRow("incoming audio") << QStringLiteral("bob") << true << false
                                        << QStringList{QStringLiteral("Peer: bob"), QStringLiteral("Audio call"),
                                                       QStringLiteral("incoming")};
        QTest::newRow("outgoing video") << QStringLiteral("carol") << false << true
                                        << QStringList{QStringLiteral("Video call"), QStringLiteral("outgoing")};
        QTest::newRow("markup peer stays text")
            << QStringLiteral("<b>eve</b>") << false << false << QStringList{QStringLiteral("Peer: <b>eve</b>")};
    }

    void showsTheCall()
    {
        QFETCH(QString, peer);
        QFETCH(bool, incoming);
        QFETCH(bool, video);
        QFETCH(QStringList, shown);
        Vyx::MediaEngine::Call call(new CallBasePtr(QStringLiteral("c1"), peer, incoming, video, {}));
        QPointer<QML::CallDebugWindow> window
            = QML::CallDebugWindow::create(call.get(), Utils::WindowContext(nullptr, m_Style));
        QVERIFY(window->isVisible());
        QQuickItem* summary = TestSupport::findItem(window->view(), QStringLiteral("callSummary"));
        QVERIFY(summary);
        const QString text = summary->property("text").toString();
        for (const QString& part : shown)
            QVERIFY2(text.contains(part), qPrintable(text));
        QCOMPARE(window->windowTitle(), QStringLiteral("Call Debug Info"));
        // The window is deleted in a later pass after this press, hence QTRY_VERIFY rather than a
        // single check.
        PRESS(window->view(), "closeButton");
        QTRY_VERIFY(window.isNull());
    }

    void engineKindsAndMovingFigures_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("webRtc");
        QTest::addColumn<QString>("engineOnly");
        // engineOnly names an item that only that engine's document has; the test also checks that
        // the other engine's item is absent.
        QTest::newRow("audio call: Spirit") << false << false << QStringLiteral("echoCancellation");
        QTest::newRow("video call: WebRTC") << true << true << QStringLiteral("frameRate");
    }

    void engineKindsAndMovingFigures()
    {
        QFETCH(bool, video);
        QFETCH(bool, webRtc);
        QFETCH(QString, engineOnly);
        // The clock lambda captures now by reference, so each later change to now is what the call
        // reads at its next tick.
        qint64 now = 1000000;
        Vyx::MediaEngine::Call call(new CallBasePtr(QStringLiteral("c2"), QStringLiteral("bob"), false, video, {}));
        call->setClock([&now] { return now; });
        call->setCallState(CallBasePtr::InACall);
        QPointer<QML::CallDebugWindow> window
            = QML::CallDebugWindow::create(call.get(), Utils::WindowContext(nullptr, m_Style));
        QVERIFY(window);
        QCOMPARE(window->isWebRtc(), webRtc);
        QCOMPARE(window->debugInfo()->engine(), webRtc ? QStringLiteral("WebRTC") : QStringLiteral("Spirit"));
        // Only the engine's own document has its rows.
        QVERIFY(TestSupport::findItem(window->view(), engineOnly));
        QVERIFY(!TestSupport::findItem(window->view(),
                                       webRtc ? QStringLiteral("echoCancellation") : QStringLiteral("frameRate")));
        auto shown = [&window](const char* name) {
            QQuickItem* value = TestSupport::findItem(window->view(), QLatin1String(name) + QStringLiteral("Value"));
            // A missing item yields "(none)", so a failed compare shows that the item was not
            // found instead of an empty text.
            return value ? value->property("text").toString() : QStringLiteral("(none)");
        };
        // No tick has run yet, so no packets are counted.
        QCOMPARE(shown("packetsSent"), QStringLiteral("0"));
        // Ten seconds in call by the call's clock: 50 packets a second, one
        // in 200 lost.
        now += 10000;
        call->tick();
        // Ten seconds at 50 a second gives 500 sent; one in 200 lost gives 2, leaving 498
        // received.
        QTRY_COMPARE(shown("packetsSent"), QStringLiteral("500"));
        QCOMPARE(shown("packetsLost"), QStringLiteral("2"));
        QCOMPARE(shown("packetsReceived"), QStringLiteral("498"));
        QVERIFY(shown("jitter").toInt() > 0);
        QVERIFY(shown("roundTrip").toInt() > 0);
        now += 5000;
        call->tick();
        // Fifteen seconds in all: 15 × 50 = 750.
        QTRY_COMPARE(shown("packetsSent"), QStringLiteral("750"));
        if (!webRtc) {
            // The Spirit engine's parameters are editable.
            auto* spirit = qobject_cast<Vyx::MediaEngine::Spirit::CallDebugInfo*>(window->debugInfo());
            QVERIFY(spirit && spirit->echoCancellation());
            QString problem = TestSupport::clickItem(window->view(), QStringLiteral("echoCancellation"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY(!spirit->echoCancellation());
        }
        // The window and its debug information go together.
        QPointer<QObject> info = window->debugInfo();
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(info.isNull());
    }

    void aGoneCallSaysSo()
    {
        // With no call at all, the window still opens and says that the call has ended.
        QPointer<QML::CallDebugWindow> window
            = QML::CallDebugWindow::create(nullptr, Utils::WindowContext(nullptr, m_Style));
        QQuickItem* summary = TestSupport::findItem(window->view(), QStringLiteral("callSummary"));
        QVERIFY(summary);
        QCOMPARE(summary->property("text").toString(), QStringLiteral("The call has ended."));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

private:
    QML::Style* m_Style = nullptr;
};

QTEST_MAIN(TestCallDebugWindow)
#include "tst_call_debug_window.moc"
