#include "libqml/components/calldebug/call_debug_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "application/ApplicationInfo.h"

#include "ui_driver.h"

#include <Vyx/MediaEngine/Call.h>

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using Vyx::MediaEngine::CallBasePtr;

class TestCallDebugWindow : public QObject
{
    Q_OBJECT

private slots:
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
        QPointer<QML::CallDebugWindow> window = QML::CallDebugWindow::create(call.get());
        QVERIFY(window->isVisible());
        QQuickItem* summary = TestSupport::findItem(window->view(), QStringLiteral("callSummary"));
        QVERIFY(summary);
        const QString text = summary->property("text").toString();
        for (const QString& part : shown)
            QVERIFY2(text.contains(part), qPrintable(text));
        QQuickItem* note = TestSupport::findItem(window->view(), QStringLiteral("statisticsNote"));
        QVERIFY(note && note->property("text").toString().contains(QStringLiteral("statistics")));
        PRESS(window->view(), "closeButton");
        QTRY_VERIFY(window.isNull());
    }

    void aGoneCallSaysSo()
    {
        QPointer<QML::CallDebugWindow> window = QML::CallDebugWindow::create(nullptr);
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
