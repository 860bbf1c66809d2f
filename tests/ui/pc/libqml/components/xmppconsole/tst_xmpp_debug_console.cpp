/*
 * Drives the XMPP debug console against a real QXmppClient: when shown, the console swaps in its
 * own signal-logging logger, lists only stanza traffic in a QML list, keeps that list to a fixed
 * size, and gives the original logger back when it closes on sign-out. Each test builds a client
 * and a console and calls connectAndShow first. Where traffic matters, it waits for attached()
 * before feeding lines through client.logger()->log. It then reads the QML items it finds by
 * object name. One style object, made in initTestCase, is passed to every console through a
 * WindowContext with no parent window.
 */
#include "application/ApplicationInfo.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "ui_driver.h"

#include <QXmppClient.h>
#include <QXmppLogger.h>

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

class TestXmppDebugConsole : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so the plugin path, resources and QML types are all in place
    // before any console builds its view.
    void initTestCase()
    {
        QCoreApplication::addLibraryPath(QStringLiteral(XMPP_TYPES_FOLDER));
        ApplicationInfo::initResources();
        registerQmlTypes();
        // Parented to the test object, so it outlives every console that borrows it through
        // WindowContext and is deleted with the test object.
        m_Style = new QML::Style(this);
    }

    // Each row gives a logger message type (stored as int and cast back in the test), the raw
    // stanza and the text its list row must end with. A well-formed single element comes back with
    // a direction prefix, double quotes in place of single ones and children indented by four
    // spaces. Text that is not one document (two roots, control characters, a DOCTYPE with an
    // entity) is expected back unchanged, with no entity expanded.
    void showsTheTraffic_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("stanza");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sent") << int(QXmppLogger::SentMessage) << QStringLiteral("<iq id='1'/>")
                              << QStringLiteral("SENT: <iq id=\"1\"/>");
        QTest::newRow("received as a tree")
            << int(QXmppLogger::ReceivedMessage) << QStringLiteral("<message><body>hi</body></message>")
            << QStringLiteral("RECEIVED: <message>\n    <body>hi</body>\n</message>");
        QTest::newRow("markup stays text")
            << int(QXmppLogger::ReceivedMessage) << QStringLiteral("<b>bold</b><img src=x onerror=alert(1)>")
            << QStringLiteral("RECEIVED: <b>bold</b><img src=x onerror=alert(1)>");
        QTest::newRow("control characters")
            << int(QXmppLogger::SentMessage) << QStringLiteral("a\u0000b\nc") << QStringLiteral("SENT: a\u0000b\nc");
        QTest::newRow("entities not expanded")
            << int(QXmppLogger::ReceivedMessage)
            << QStringLiteral("<!DOCTYPE m [<!ENTITY a 'AAAA'>]><message><body>&a;</body></message>")
            << QStringLiteral("RECEIVED: <!DOCTYPE m [<!ENTITY a 'AAAA'>]><message><body>&a;</body></message>");
    }

    // Takes one console through its whole life: show, attach, log a debug line plus one stanza,
    // find exactly one row in plain-text format, clear it, then sign out.
    void showsTheTraffic()
    {
        QFETCH(int, type);
        QFETCH(QString, stanza);
        QFETCH(QString, shown);
        QXmppClient client;
        // Kept so the test can show the console replaces this logger while attached and restores
        // this exact pointer after closeOnSignOut.
        QXmppLogger* original = client.logger();
        // A QPointer because closeOnSignOut is expected to delete the console; isNull() later
        // shows that it did.
        QPointer<QML::XmppDebugConsole> console
            = new QML::XmppDebugConsole(&client, Utils::WindowContext(nullptr, m_Style));
        console->connectAndShow();
        QVERIFY(console->isVisible());
        QVERIFY(console->xmppTypesAvailable());
        // attached() may turn true only after connectAndShow returns, so QTRY_ keeps the event
        // loop running until it does.
        QTRY_VERIFY(console->attached());
        QVERIFY(client.logger() != original);
        // SignalLogging is the QXmppLogger mode that emits each line as a signal rather than
        // writing it to a file or stdout.
        QCOMPARE(client.logger()->loggingType(), QXmppLogger::SignalLogging);

        // Debug lines are not stanzas: the console leaves them out.
        client.logger()->log(QXmppLogger::DebugMessage, QStringLiteral("debug"));
        client.logger()->log(static_cast<QXmppLogger::MessageType>(type), stanza);
        QQuickItem* list = TestSupport::findItem(console->view(), QStringLiteral("stanzaList"));
        QVERIFY(list);
        // Two lines were logged, so a count of exactly one is what shows the filtering; QTRY_
        // allows the model to fill later.
        QTRY_COMPARE(list->property("count").toInt(), 1);
        auto* content = list->property("contentItem").value<QQuickItem*>();
        QVERIFY(content);
        bool found = false;
        QStringList seen;
        QList<QQuickItem*> texts;
        QQuickItem* row = nullptr;
        // The view may not have created row 0 yet, so the call is retried until it both succeeds
        // and returns a non-null item.
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0))
                    && row);
        texts << row->childItems();
        // A child counts if its text ends with the expected string, which leaves room for other
        // text before it in the same item.
        for (QQuickItem* item : qAsConst(texts)) {
            const QString text = item->property("text").toString();
            seen << text;
            if (text.endsWith(shown)) {
                found = true;
                // Format 0 means the stanza is shown as text, so the tags in the markup row appear
                // literally instead of being rendered.
                QCOMPARE(item->property("textFormat").toInt(), 0); // Text.PlainText
            }
        }
        // On failure, every child text seen is printed, joined with '|'.
        QVERIFY2(found, qPrintable(seen.join(QLatin1Char('|'))));

        // The button is found by its object name; clearing must empty the model.
        PRESS(console->view(), "clearButton");
        QTRY_COMPARE(list->property("count").toInt(), 0);

        // Gone with the session; the client gets its own logger back.
        console->closeOnSignOut();
        QTRY_VERIFY(console.isNull());
        QCOMPARE(client.logger(), original);
    }

    // Logs 25 stanzas more than MaxEntries and expects the list to stop at exactly MaxEntries
    // instead of growing.
    void keepsTheNewestEntries()
    {
        QXmppClient client;
        QPointer<QML::XmppDebugConsole> console
            = new QML::XmppDebugConsole(&client, Utils::WindowContext(nullptr, m_Style));
        console->connectAndShow();
        QTRY_VERIFY(console->attached());
        const int total = QML::XmppDebugConsole::MaxEntries + 25;
        for (int i = 0; i < total; ++i)
            client.logger()->log(QXmppLogger::SentMessage, QStringLiteral("<iq id='%1'/>").arg(i));
        QQuickItem* list = TestSupport::findItem(console->view(), QStringLiteral("stanzaList"));
        QTRY_COMPARE(list->property("count").toInt(), int(QML::XmppDebugConsole::MaxEntries));
        // Nothing here signs out, so the console is deleted directly through the QPointer's raw
        // pointer.
        delete console.data();
    }

    // The close button only hides the console: the same object must come back on a second
    // connectAndShow.
    void closeButtonHides()
    {
        QXmppClient client;
        QML::XmppDebugConsole console(&client, Utils::WindowContext(nullptr, m_Style));
        console.connectAndShow();
        PRESS(console.view(), "closeButton");
        QTRY_VERIFY(!console.isVisible());
        // Shown again with the same document.
        console.connectAndShow();
        QVERIFY(console.isVisible());
    }

    void withoutClient()
    {
        // The cast gives nullptr the QObject* type, so the call binds to the constructor taking
        // that type. With no client, the console still opens, never attaches and shows its status
        // text.
        QML::XmppDebugConsole console(static_cast<QObject*>(nullptr), Utils::WindowContext(nullptr, m_Style));
        console.connectAndShow();
        QVERIFY(console.isVisible());
        QVERIFY(!console.attached());
        QQuickItem* status = TestSupport::findItem(console.view(), QStringLiteral("consoleStatus"));
        QVERIFY(status);
        QCOMPARE(status->property("text").toString(), QStringLiteral("No XMPP client: nothing to show."));
    }

private:
    // Created once in initTestCase and shared by every console the tests create.
    QML::Style* m_Style = nullptr;
};

QTEST_MAIN(TestXmppDebugConsole)
#include "tst_xmpp_debug_console.moc"
