// The XMPP console over a session's debug stream, pressed and typed into as
// a developer does: Send, Receive and Run script reach the session once
// however often the console opens; the filters turn stanzas into
// information rows; scripts from outside are checked before they are read.

#include "Dialogs/file_dialog.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Controllers/XmppDebugStream.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
using Vyx::Controllers::XmppDebugStream;

class TestXmppConsoleStream : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object as parent and shared by every console window.
    QML::Style* m_Style = nullptr;
    // The signed-in demo session whose debug stream each console reads.
    TestSupport::DemoSignIn m_Alice;
    // A second client on m_Alice's service, so both accounts run on the same scheduler.
    Vyx::Client* m_BobClient = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Bob = nullptr;
    // Texts of chat messages that reach m_Bob's channel, in arrival order; filled by the
    // connection in initTestCase and cleared by init.
    QStringList m_AtBob;

    // One scheduler serves both accounts, so a single run delivers sent messages to m_Bob.
    void runService() { m_Alice.service->scheduler()->runUntilIdle(); }

    // The rows as the list shows them, first to last.
    static QStringList rows(QML::XmppDebugConsole* console)
    {
        // Returns an empty list when the list item is missing.
        QStringList out;
        QQuickItem* list = TestSupport::findItem(console->view(), QStringLiteral("stanzaList"));
        if (!list)
            return out;
        const int count = list->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* row = nullptr;
            // itemAtIndex is invoked by name; an index without a created delegate gives null and
            // is skipped, so only created rows are counted.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            if (!row)
                continue;
            // Only children named "stanzaRow" give text, so other parts of a delegate are left
            // out.
            for (QQuickItem* text : row->childItems())
                if (text->objectName() == QLatin1String("stanzaRow"))
                    out << text->property("text").toString();
        }
        return out;
    }

    QPointer<QML::XmppDebugConsole> openConsole()
    {
        // The console has no parent; each test deletes it.
        QPointer<QML::XmppDebugConsole> console
            = new QML::XmppDebugConsole(m_Alice.session->xmppDebugStream(), Utils::WindowContext(nullptr, m_Style));
        // The first connectAndShow; openedTwiceInjectsOnce calls it again on the same console.
        console->connectAndShow();
        TestSupport::activate(console);
        return console;
    }

    // Clicks the input to focus it, clears it with Ctrl+A and Backspace, types the text and clicks
    // the button; returns the first non-empty problem text.
    static QString typeAndPress(QML::XmppDebugConsole* console, const QString& text, const QString& button)
    {
        QString problem = TestSupport::clickItem(console->view(), QStringLiteral("stanzaInput"));
        if (!problem.isEmpty())
            return problem;
        QTest::keyClick(console->view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(console->view(), Qt::Key_Backspace);
        QTest::keyClicks(console->view(), text);
        return TestSupport::clickItem(console->view(), button);
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        m_Alice = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Alice.session);
        m_BobClient = new Vyx::Client(nullptr, nullptr, QString(), m_Alice.service);
        QVERIFY(m_BobClient->signin(TestSupport::credentialsFor(QStringLiteral("bob@demo.tavo")), nullptr,
                                    QStringLiteral("demo.tavo"), nullptr));
        // Sign-in completes only after the scheduler runs, so currentSession is read afterwards.
        runService();
        m_Bob = m_BobClient->currentSession();
        QVERIFY(m_Bob && m_Bob->isSignedIn());
        // Only chat message events are recorded; with this as the context object, the connection
        // ends when the test object is destroyed.
        connect(m_Bob->channel(), &Vyx::Backend::Channel::eventReceived, this,
                [this](const Vyx::Backend::Event& event) {
                    if (event.area == ChatsWords::Area && event.kind == ChatsWords::Event::Message)
                        m_AtBob << event.data.value(Vyx::Backend::Keys::Text).toString();
                });
    }

    void init() { m_AtBob.clear(); }

    // The total number of connectAndShow calls on one console: 1, 2 or 3.
    void openedTwiceInjectsOnce_data()
    {
        QTest::addColumn<int>("opened");
        QTest::newRow("once") << 1;
        QTest::newRow("twice") << 2;
        QTest::newRow("three times") << 3;
    }

    void openedTwiceInjectsOnce()
    {
        QFETCH(int, opened);
        QPointer<QML::XmppDebugConsole> console = openConsole();
        // Runs opened - 1 times, since openConsole already made the first call.
        for (int i = 1; i < opened; ++i)
            QVERIFY(console->connectAndShow());
        QVERIFY(console->isVisible());
        QVERIFY(console->injectionAvailable());
        const QString problem = typeAndPress(
            console, QStringLiteral("<message to='bob@demo.tavo'><body>from the console</body></message>"),
            QStringLiteral("sendButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        runService();
        // Exactly one copy reaches m_Bob, however many times the console was connected.
        QCOMPARE(m_AtBob, QStringList{QStringLiteral("from the console")});
        QTRY_COMPARE(rows(console).filter(QStringLiteral("from the console")).size(), 1);
        // The first row is the sent stanza with its "SENT: " prefix.
        QVERIFY(rows(console).first().startsWith(QLatin1String("SENT: <message")));

        // A chat of alice's own shows once as well.
        m_Alice.session->commsSessionController()->chatsController()->createChat(QStringLiteral("bob@demo.tavo"),
                                                                                 QStringLiteral("typed by alice"));
        runService();
        QTRY_COMPARE(rows(console).filter(QStringLiteral("typed by alice")).size(), 1);
        delete console.data();
    }

    void receiveFeedsTheClient()
    {
        QPointer<QML::XmppDebugConsole> console = openConsole();
        const QString problem = typeAndPress(
            console,
            QStringLiteral("<message from='carol@demo.tavo' type='chat'><body>as if from carol</body></message>"),
            QStringLiteral("receiveButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Receive passes the stanza to the client as incoming, so a session for the sender exists
        // afterwards, looked up through sessionOf.
        QVERIFY(m_Alice.session->commsSessionController()->findSession(
            XmppDebugStream::sessionOf(QStringLiteral("carol@demo.tavo"))));
        QTRY_COMPARE(rows(console).filter(QStringLiteral("as if from carol")).size(), 1);
        QVERIFY(rows(console).first().startsWith(QLatin1String("RECEIVED: ")));
        delete console.data();
    }

    void refusedStanzasSayWhy_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        // Each row pairs the typed text with a phrase the warning row must contain.
        QTest::newRow("malformed") << "<message to='bob@demo.tavo'><body>x</message>"
                                   << "malformed XML";
        QTest::newRow("entities") << "<!DOCTYPE m [<!ENTITY a 'b'>]><message/>"
                                  << "document types";
        QTest::newRow("iq") << "<iq type='get'/>"
                            << "only <message> and <presence>";
        // A null QString stands for an empty input.
        QTest::newRow("empty") << QString() << "no stanza";
        // The message wraps 40 nested a elements, which the console refuses as nested too deep.
        QTest::newRow("deep") << "<message to='a@b'>" + QString("<a>").repeated(40) + QString("</a>").repeated(40)
                                     + "</message>"
                              << "nested deeper";
    }

    void refusedStanzasSayWhy()
    {
        QFETCH(QString, typed);
        QFETCH(QString, why);
        QPointer<QML::XmppDebugConsole> console = openConsole();
        const QString problem = typeAndPress(console, typed, QStringLiteral("sendButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        runService();
        // Nothing is delivered, and the only row is the warning; no SENT row appears.
        QVERIFY(m_AtBob.isEmpty());
        QTRY_COMPARE(rows(console).size(), 1);
        QVERIFY2(rows(console).first().startsWith(QLatin1String("WARNING: Not sent: ")),
                 qPrintable(rows(console).first()));
        QVERIFY2(rows(console).first().contains(why), qPrintable(rows(console).first()));
        delete console.data();
    }

    void filtersDropStanzas_data()
    {
        QTest::addColumn<QString>("stanza");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("row");
        // Each row gives a stanza, the object name of the filter checkbox that drops it, and the
        // single info row expected in its place.
        QTest::newRow("vcard") << "<iq type='result'><vCard xmlns='vcard-temp'/></iq>"
                               << "vcardFilter"
                               << "INFO: Dropped vcard stanza.";
        // Element and namespace are matched regardless of case.
        QTest::newRow("vcard, other case") << "<iq><VCARD xmlns='VCARD-TEMP'/></iq>"
                                           << "vcardFilter"
                                           << "INFO: Dropped vcard stanza.";
        QTest::newRow("private storage") << "<iq><query xmlns='jabber:iq:private-storage'/></iq>"
                                         << "privateStorageFilter"
                                         << "INFO: Dropped private-storage stanza.";
        QTest::newRow("disco items") << "<iq><query xmlns='http://jabber.org/protocol/disco#items'/></iq>"
                                     << "discoFilter"
                                     << "INFO: Dropped disco#info & disco#items stanzas.";
        QTest::newRow("pubsub") << "<iq><pubsub xmlns='http://jabber.org/protocol/pubsub'/></iq>"
                                << "pubsubFilter"
                                << "INFO: Dropped pubsub stanza.";
        // The stanza has text for both vcard and private-storage; the expected row is the
        // private-storage drop.
        QTest::newRow("first filter wins") << "<iq><vCard xmlns='vcard-temp'/><x>private-storage</x></iq>"
                                           << "privateStorageFilter"
                                           << "INFO: Dropped private-storage stanza.";
    }

    void filtersDropStanzas()
    {
        QFETCH(QString, stanza);
        QFETCH(QString, filter);
        QFETCH(QString, row);
        QPointer<QML::XmppDebugConsole> console = openConsole();
        // Feeds a stanza as received traffic directly, with no server involved.
        console->handleTrafficUpdate(XmppDebugStream::ReceivedMessage, stanza);
        QTRY_COMPARE(rows(console), QStringList{row});
        // With the filter off the stanza shows.
        QQuickItem* box = TestSupport::findItem(console->view(), filter);
        QVERIFY(box);
        // The click unchecks the box, turning that filter off.
        QString problem = TestSupport::clickItem(console->view(), filter);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!box->property("checked").toBool());
        // Ctrl+Shift+C clears the list.
        QTest::keyClick(console->view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(TestSupport::findItem(console->view(), QStringLiteral("stanzaList"))->property("count").toInt(),
                     0);
        console->handleTrafficUpdate(XmppDebugStream::ReceivedMessage, stanza);
        QTRY_COMPARE(rows(console).size(), 1);
        // Only these three filters are checked for the raw stanza; the privateStorageFilter rows
        // stop at the row count.
        if (filter == QLatin1String("vcardFilter") || filter == QLatin1String("pubsubFilter")
            || filter == QLatin1String("discoFilter"))
            QTRY_VERIFY2(rows(console).value(0).startsWith(QLatin1String("RECEIVED: <iq")),
                         qPrintable(rows(console).join(QLatin1Char('|'))));
        delete console.data();
    }

    // Columns: the file's bytes, whether the file is created at all, the texts m_Bob must receive
    // in order, and the prefix of the first row.
    void scripts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("atBob");
        QTest::addColumn<QString>("row");
        QTest::newRow("two messages") << QByteArray("<message to='bob@demo.tavo'><body>first</body></message>\n"
                                                    "<message to='bob@demo.tavo'><body>second</body></message>\n")
                                      << true << QStringList{"first", "second"} << "INFO: Running script script.xml";
        QTest::newRow("size 0") << QByteArray() << true << QStringList() << "WARNING: Not file or size 0";
        QTest::newRow("missing") << QByteArray() << false << QStringList() << "WARNING: Not file or size 0";
        // One byte over 256 KiB, i.e. 262145 bytes.
        QTest::newRow("too large") << QByteArray(256 * 1024 + 1, 'x') << true << QStringList()
                                   << "WARNING: Script file too large";
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << true << QStringList()
                                << "WARNING: Script script.xml not run";
        // The explicit length keeps the bytes after the zero byte that follows the stanza.
        QTest::newRow("binary after a stanza")
            << QByteArray("<message to='bob@demo.tavo'><body>x</body></message>\x00\x01", 54) << true << QStringList()
            << "WARNING: Script script.xml not run";
        QTest::newRow("entities") << QByteArray("<!DOCTYPE m [<!ENTITY a 'x'>]><message to='bob@demo.tavo'>"
                                                "<body>&a;</body></message>")
                                  << true << QStringList() << "WARNING: Script script.xml not run";
    }

    void scripts()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QStringList, atBob);
        QFETCH(QString, row);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("script.xml"));
        // The QFile is closed at the end of this block, before the console reads the script.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QPointer<QML::XmppDebugConsole> console = openConsole();
        // Collects log records while the script runs; the size-0 rows must leave at least one.
        TestSupport::LogCapture log;
        QString problem = TestSupport::clickItem(console->view(), QStringLiteral("runScriptButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QFileDialog* chooser = nullptr;
        // The script dialog exists only after the click is handled, so it is polled until its
        // chooser is visible.
        QTRY_VERIFY((chooser = console->scriptDialog() ? console->scriptDialog()->chooser() : nullptr)
                    && chooser->isVisible());
        QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptOpen);
        if (exists) {
            auto* nameEdit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            nameEdit->setFocus();
            QTest::keyClicks(nameEdit, path);
            QTest::keyClick(nameEdit, Qt::Key_Return);
        } else {
            // A file gone between the choice and the reading.
            console->runScript(path);
        }
        // Waits until the console has written a row before running the scheduler.
        QTRY_VERIFY(!rows(console).isEmpty());
        // Runs the scheduler so that messages sent by the script reach m_Bob.
        runService();
        QCOMPARE(m_AtBob, atBob);
        QVERIFY2(rows(console).first().startsWith(row), qPrintable(rows(console).first()));
        // Both the "size 0" and the "missing" rows expect this warning, and both must log.
        if (row.contains(QLatin1String("size 0")))
            QVERIFY(!log.records().isEmpty());
        delete console.data();
    }

    void aClickSelectsARow()
    {
        QPointer<QML::XmppDebugConsole> console = openConsole();
        console->handleTrafficUpdate(XmppDebugStream::SentMessage, QStringLiteral("<message to='a@b'/>"));
        console->handleTrafficUpdate(XmppDebugStream::ReceivedMessage, QStringLiteral("<message from='a@b'/>"));
        QTRY_COMPARE(rows(console).size(), 2);
        QQuickItem* list = TestSupport::findItem(console->view(), QStringLiteral("stanzaList"));
        // The same itemAtIndex lookup as rows(), but returns the delegate itself so that its color
        // can be read.
        auto rowItem = [list](int i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            return row;
        };
        // Nothing is selected at first.
        QCOMPARE(rowItem(0)->property("color").value<QColor>(), QColor(Qt::transparent));
        QCOMPARE(rowItem(1)->property("color").value<QColor>(), QColor(Qt::transparent));
        // The click goes to the centre of the second row.
        const QPoint centre = TestSupport::centreOf(rowItem(1));
        QTest::mouseClick(console->view(), Qt::LeftButton, {}, centre);
        // A selected row turns blue while the other stays transparent, so only one row is
        // selected.
        QTRY_COMPARE(rowItem(1)->property("color").value<QColor>(), QColor(Qt::blue));
        QCOMPARE(rowItem(0)->property("color").value<QColor>(), QColor(Qt::transparent));
        delete console.data();
    }

    // A well-formed stanza is re-indented with four spaces and double-quoted attributes; malformed
    // input, an entity reference and a 70000-character body come back unchanged.
    void formatStanza_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tree") << "<a x='1'><b>t</b></a>"
                              << "<a x=\"1\">\n    <b>t</b>\n</a>";
        QTest::newRow("malformed as it came") << "<a><b></a>"
                                              << "<a><b></a>";
        QTest::newRow("entity as it came") << "<a>&x;</a>"
                                           << "<a>&x;</a>";
        QTest::newRow("huge as it came") << "<a>" + QString(70000, QLatin1Char('y')) + "</a>"
                                         << "<a>" + QString(70000, QLatin1Char('y')) + "</a>";
    }

    void formatStanza()
    {
        QFETCH(QString, xml);
        QFETCH(QString, shown);
        // formatStanza is static, so this test needs no console window.
        QCOMPARE(QML::XmppDebugConsole::formatStanza(xml), shown);
    }
};

QTEST_MAIN(TestXmppConsoleStream)
#include "tst_xmpp_console_stream.moc"
