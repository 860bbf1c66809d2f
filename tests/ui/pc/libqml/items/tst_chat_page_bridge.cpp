// The chat page's bridge: what the program hands over comes back unchanged,
// and each of the page's calls becomes its signal with the id as text.
#include "libqml/items/chat_page_bridge.h"

#include <QSignalSpy>
#include <QtTest>

using QML::ChatPageBridge;

class TestChatPageBridge : public QObject
{
    Q_OBJECT

private slots:
    void handsBackWhatItWasGiven_data();
    void handsBackWhatItWasGiven();
    void pageCallsBecomeSignals_data();
    void pageCallsBecomeSignals();
    void onlyTheDeleteCommandDeletes_data();
    void onlyTheDeleteCommandDeletes();
};

// The values include an empty QString, text that would close a quoted script string, a control
// character with a right-to-left override, and 1 << 20 = 1048576 characters; each must come back
// unchanged.
void TestChatPageBridge::handsBackWhatItWasGiven_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("block") << QStringLiteral("<div class='remote_content'>hi</div>");
    QTest::newRow("empty") << QString();
    QTest::newRow("script text") << QStringLiteral("\");alert(1);//");
    QTest::newRow("controls") << QStringLiteral("a\x01"
                                                "b\u202E");
    QTest::newRow("one megabyte") << QString(1 << 20, QLatin1Char('x'));
}

// Writes once through the Qt property system and once through the setter; both paths must read
// back through getLatestMessage and lastMessage.
void TestChatPageBridge::handsBackWhatItWasGiven()
{
    QFETCH(QString, value);
    ChatPageBridge bridge;
    // A new bridge starts with an empty latest message.
    QCOMPARE(bridge.getLatestMessage().toString(), QString());
    QSignalSpy changed(&bridge, &ChatPageBridge::lastMessageChanged);
    bridge.setProperty("lastMessage", value);
    QCOMPARE(bridge.getLatestMessage().toString(), value);
    // The same value again is another hand-over.
    bridge.setLastMessage(value);
    // Two writes of the same value give two emissions: the bridge does not skip a write that
    // changes nothing.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(bridge.lastMessage().toString(), value);
}

void TestChatPageBridge::pageCallsBecomeSignals_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("text");
    // Parallel arrays: methods[i] is the page-side call whose signal is signals_[i]. The trailing
    // underscore is needed because Qt defines signals as a keyword macro.
    const QByteArray methods[] = {"acceptClicked", "cancelClicked", "openFileClicked", "showInFolderClicked"};
    const QByteArray signals_[] = {"accept", "cancel", "openFile", "showInFolder"};
    // Four ids per method give 16 rows: a string, the number 7 (expected as "7"), text with quotes
    // and parentheses, and an invalid QVariant, which must arrive as an empty string.
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("%s text", methods[i].constData())
            << methods[i] << signals_[i] << QVariant(QStringLiteral("ft-1")) << QStringLiteral("ft-1");
        QTest::addRow("%s number", methods[i].constData())
            << methods[i] << signals_[i] << QVariant(7) << QStringLiteral("7");
        QTest::addRow("%s hostile", methods[i].constData())
            << methods[i] << signals_[i] << QVariant(QStringLiteral("');x('")) << QStringLiteral("');x('");
        QTest::addRow("%s nothing", methods[i].constData()) << methods[i] << signals_[i] << QVariant() << QString();
    }
}

void TestChatPageBridge::pageCallsBecomeSignals()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, id);
    QFETCH(QString, text);
    ChatPageBridge bridge;
    const QMetaObject* meta = bridge.metaObject();
    // The signal is looked up by name plus "(QString)", so a signal with any other argument type
    // fails the index check.
    const int index = meta->indexOfSignal(QByteArray(signal + "(QString)").constData());
    QVERIFY(index >= 0);
    QSignalSpy spy(&bridge, meta->method(index));
    // Calling by name works only for a slot or Q_INVOKABLE method that takes a QVariant; otherwise
    // invokeMethod returns false.
    QVERIFY(QMetaObject::invokeMethod(&bridge, method.constData(), Q_ARG(QVariant, id)));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), text);
}

// Only the exact lower-case "delete" deletes; upper case, another command and an empty string emit
// nothing.
void TestChatPageBridge::onlyTheDeleteCommandDeletes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("delete") << QStringLiteral("delete") << true;
    QTest::newRow("other") << QStringLiteral("edit") << false;
    QTest::newRow("capitals") << QStringLiteral("DELETE") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestChatPageBridge::onlyTheDeleteCommandDeletes()
{
    QFETCH(QString, command);
    QFETCH(bool, deletes);
    ChatPageBridge bridge;
    QSignalSpy deleted(&bridge, &ChatPageBridge::deleteMessage);
    QSignalSpy prohibited(&bridge, &ChatPageBridge::showProhibitedExtensions);
    // "m-1" is the id the delete signal must carry when it fires.
    bridge.performHtmlCommand(command, QStringLiteral("m-1"));
    QCOMPARE(deleted.size(), deletes ? 1 : 0);
    if (deletes)
        QCOMPARE(deleted.at(0).at(0).toString(), QStringLiteral("m-1"));
    // Whatever the command was, this call still emits its own signal exactly once.
    bridge.showProhibitedExtensionsClicked();
    QCOMPARE(prohibited.size(), 1);
}

QTEST_GUILESS_MAIN(TestChatPageBridge)
#include "tst_chat_page_bridge.moc"
