// The chat pane's page functions: what each hands to the bridge and which
// script it runs, with ids, names and numbers from outside kept inside
// their string literals.
#include "libqml/items/chat_page_bridge.h"
#include "libqml/items/chat_pane.h"
#include "libqml/items/webview/webview_plugin.h"

#include "log_capture.h"

#include <QJSEngine>
#include <QtTest>

using QML::ChatPageBridge;
using QML::ChatPane;

namespace {

// Stands in for the web view item: keeps the scripts it is asked to run.
class ScriptRecorder : public QObject, public QML::PageScripts
{
    Q_OBJECT
    Q_INTERFACES(QML::PageScripts)

public:
    // Returns an invalid QVariant for every script; the tests look only at the recorded text.
    QVariant runScript(const QString& script) override
    {
        scripts.append(script);
        return QVariant();
    }
    // Kept in call order, so a test can compare the exact sequence of scripts.
    QStringList scripts;
};

} // namespace

class TestChatPane : public QObject
{
    Q_OBJECT

private slots:
    void nothingRunsBeforeThePageIsThere();
    void messagesHandOverThenAdd_data();
    void messagesHandOverThenAdd();
    void transferAndNameScripts();
    void progressNumbers_data();
    void progressNumbers();
    void literalsReadBackWhole_data();
    void literalsReadBackWhole();
    void aPageThatRunsNoScriptsIsReported();
};

// A call made with no page, or with a page but no bridge, must neither run a script nor hand
// anything over. setBridge and setPage are interleaved to cover both gaps.
void TestChatPane::nothingRunsBeforeThePageIsThere()
{
    ChatPane pane;
    ChatPageBridge bridge;
    ScriptRecorder page;
    pane.addMessage(QStringLiteral("<div>x</div>"), false);
    pane.ftProgressChanged(QStringLiteral("ft"), 5, QStringLiteral("1 KB"));
    pane.setBridge(&bridge);
    pane.contactNameChanged(QStringLiteral("id"), QStringLiteral("Ann"));
    // A bridge is set but no page is, so the name is not handed over yet.
    QCOMPARE(bridge.getLatestMessage().toString(), QString());
    pane.setPage(&page);
    pane.setBridge(nullptr);
    pane.ftStateChanged(QStringLiteral("ft"), QStringLiteral("<b>inner</b>"));
    // The page is set but the bridge is cleared, so the state change runs nothing.
    QVERIFY(page.scripts.isEmpty());
}

void TestChatPane::messagesHandOverThenAdd_data()
{
    QTest::addColumn<bool>("prepend");
    QTest::addColumn<QString>("script");
    QTest::newRow("at the end") << false << QStringLiteral("addMessage(false);");
    QTest::newRow("at the start") << true << QStringLiteral("addMessage(true);");
}

// The block goes to the bridge unchanged and the script only says where to add it, so the block's
// text never appears in any script.
void TestChatPane::messagesHandOverThenAdd()
{
    QFETCH(bool, prepend);
    QFETCH(QString, script);
    ChatPane pane;
    ChatPageBridge bridge;
    ScriptRecorder page;
    pane.setPage(&page);
    pane.setBridge(&bridge);
    // Holds a quote and a parenthesis that would end a script string if the block were spliced
    // into one.
    const QString block = QStringLiteral("<div class='remote_content'>\");alert(1);//</div>");
    pane.addMessage(block, prepend);
    QCOMPARE(bridge.getLatestMessage().toString(), block);
    QCOMPARE(page.scripts, QStringList{script});
}

void TestChatPane::transferAndNameScripts()
{
    ChatPane pane;
    ChatPageBridge bridge;
    ScriptRecorder page;
    pane.setPage(&page);
    pane.setBridge(&bridge);
    pane.ftStateChanged(QStringLiteral("ft-1"), QStringLiteral("<span>done</span>"));
    QCOMPARE(bridge.getLatestMessage().toString(), QStringLiteral("<span>done</span>"));
    pane.contactNameChanged(QStringLiteral("sipanndemotavo"), QStringLiteral("Ann <A>"));
    QCOMPARE(bridge.getLatestMessage().toString(), QStringLiteral("Ann <A>"));
    // Progress leaves the hand-over alone.
    pane.ftProgressChanged(QStringLiteral("ft-1"), 40, QStringLiteral("1.5 MB"));
    QCOMPARE(bridge.getLatestMessage().toString(), QStringLiteral("Ann <A>"));
    // Each id appears inside a double-quoted literal; the markup and the display name travel only
    // through the bridge.
    QCOMPARE(page.scripts,
             (QStringList{QStringLiteral("updateFt(\"ft-1\");"), QStringLiteral("changeName(\"sipanndemotavo\");"),
                          QStringLiteral("setFtProgress(\"ft-1\", 40, \"1.5 MB\");")}));
}

// Finite numbers are written in shortest form (50.0 as 50, 12.5 as 12.5, -3.0 as -3); both
// infinities and NaN are written as 0.
void TestChatPane::progressNumbers_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 50.0 << QStringLiteral("50");
    QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
    QTest::newRow("infinite") << qInf() << QStringLiteral("0");
    QTest::newRow("minus infinite") << -qInf() << QStringLiteral("0");
    QTest::newRow("not a number") << qQNaN() << QStringLiteral("0");
}

// No bridge is set: progress scripts need only a page.
void TestChatPane::progressNumbers()
{
    QFETCH(double, percent);
    QFETCH(QString, shown);
    ChatPane pane;
    ScriptRecorder page;
    pane.setPage(&page);
    pane.ftProgressChanged(QStringLiteral("ft"), percent, QStringLiteral("0 B"));
    // %1 takes the expected number text, so each row checks the whole script.
    QCOMPARE(page.scripts, QStringList{QStringLiteral("setFtProgress(\"ft\", %1, \"0 B\");").arg(shown)});
}

// Covers quotes, backslashes, a closing script tag, the line terminators \n, \r, U+2028 and
// U+2029, C0 and DEL controls, a surrogate pair, an unpaired high surrogate and the empty string.
void TestChatPane::literalsReadBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("ft-1");
    QTest::newRow("quotes") << QStringLiteral("a\"b'c");
    QTest::newRow("backslashes") << QStringLiteral("\\\"\\");
    QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>");
    QTest::newRow("line ends") << QStringLiteral("a\nb\rc\u2028d\u2029e");
    QTest::newRow("controls") << QStringLiteral("\x01\x1F\x7F");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    QTest::newRow("empty") << QString();
}

// Every literal parses as one string that equals the text, whatever it holds.
void TestChatPane::literalsReadBackWhole()
{
    QFETCH(QString, text);
    // scriptLiteral must return a complete quoted literal, quotes included, because the test only
    // wraps it in parentheses.
    const QString literal = ChatPane::scriptLiteral(text);
    // No raw newline, '<' or U+2028 may remain: this keeps the literal on one line and stops it
    // from forming a closing tag.
    QVERIFY(!literal.contains(QLatin1Char('\n')));
    QVERIFY(!literal.contains(QLatin1Char('<')));
    QVERIFY(!literal.contains(QChar(0x2028)));
    QJSEngine engine;
    // The parentheses make the engine read the text as an expression; an error value means the
    // literal did not parse.
    const QJSValue value = engine.evaluate(QStringLiteral("(") + literal + QStringLiteral(")"));
    QVERIFY2(!value.isError(), qPrintable(value.toString()));
    QVERIFY(value.isString());
    // The parsed string must equal the input exactly, even for the lone surrogate, so escaping
    // loses nothing.
    QCOMPARE(value.toString(), text);
}

// Handing the pane an object that does not implement PageScripts must log one error, yet the pane
// keeps that object, and a later addMessage must run through without a script target.
void TestChatPane::aPageThatRunsNoScriptsIsReported()
{
    ChatPane pane;
    ChatPageBridge bridge;
    QObject notAPage;
    TestSupport::LogCapture log;
    pane.setPage(&notAPage);
    // The predicate counts only error-level records that mention "runs no scripts".
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& record) {
        return record.level == Hyl::Core::Logging::ApacheLogger::EError
               && record.message.contains(QLatin1String("runs no scripts"));
    }),
             1);
    pane.setBridge(&bridge);
    pane.addMessage(QStringLiteral("x"), false);
    QCOMPARE(pane.page(), &notAPage);
}

QTEST_MAIN(TestChatPane)
#include "tst_chat_pane.moc"
