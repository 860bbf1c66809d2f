/*
 * Tests the QML logger's round trip. encode writes a level, a message and an optional file, line
 * and function as a JSON object behind a fixed marker, and canDecode and decode recognise and
 * parse that text back into a Context. Context::fill completes a missing position from Qt's
 * message context, and logQmlMessage writes the decoded record to the log under the category
 * "QtLogger". A LogCapture in each test collects what is written, so a test can check the record
 * and any failed-check messages written before it at the error level. Levels that are missing or
 * out of range fall back to the info level after such a check, and text without the marker is left
 * to the caller.
 */
#include "libqml/items/qml_logger.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using QML::Logger;
using TestSupport::LogCapture;

namespace {

// Puts the marker the encoder writes in front of raw JSON, so table rows can give decode broken or
// partial records; marked("") yields the bare marker alone.
QString marked(const QByteArray& json)
{
    return QStringLiteral("5SKawX38bP") + QString::fromUtf8(json);
}

// What the program's Qt message handler does with a message: offer it to the
// decoder first, otherwise keep it as a plain message.
QStringList g_PlainMessages;
// The Qt context is passed on so that a decoded record without its own position can take Qt's
// file, line and function.
void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (!Logger::logQmlMessage(message, &context))
        g_PlainMessages.append(message);
}

// Exact texts the logger writes at the error level when one of its checks fails; the tables list
// them in the order they are written.
const char AssertUndefined[]
    = "m_Level != Logger::EUndefined failed. Returning from failed assertion with return value";
const char AssertSetUndefined[] = "level != Logger::EUndefined failed";
const char AssertRange[] = "m_Level >= Logger::ETrace && m_Level <= Logger::EFatal failed. Returning from failed "
                           "assertion with return value";

} // namespace

// Each _data slot fills a table that QFETCH reads in the slot of the same name, and that slot runs
// once per row.
class TestQmlLogger : public QObject
{
    Q_OBJECT

private slots:
    void encodeShortForm();
    void encodeLongForm();
    void decode_data();
    void decode();
    void decodeWithoutMarker();
    void fill();
    void fillWithoutContext();
    void logQmlMessage_data();
    void logQmlMessage();
    void getProperties();
    void fromQml();
};

void TestQmlLogger::encodeShortForm()
{
    Logger logger;
    // The short form is given no file, line or function, so those keys are left out of the JSON
    // entirely.
    const QString text = logger.encode(Logger::EInfo, QStringLiteral("x"));
    QVERIFY(text.startsWith(QLatin1String("5SKawX38bP")));
    QVERIFY(Logger::canDecode(text));
    // mid(10) drops the ten-character marker, leaving only the JSON after it.
    const QJsonObject json = QJsonDocument::fromJson(text.mid(10).toUtf8()).object();
    QCOMPARE(json.keys(), (QStringList{"Level", "Message"}));
    // The level is stored as its number: EInfo is 2.
    QCOMPARE(json.value("Level").toInt(), 2);
    QCOMPARE(json.value("Message").toString(), QStringLiteral("x"));

    bool ok = false;
    const Logger::Context context = Logger::decode(text, &ok);
    QVERIFY(ok);
    QCOMPARE(context.getLevel(), int(Logger::EInfo));
    QCOMPARE(context.getMessage(), QStringLiteral("x"));
    QCOMPARE(context.getFile(), QByteArray());
    QCOMPARE(context.getLine(), 0);
    QCOMPARE(context.getFunction(), QByteArray());
}

void TestQmlLogger::encodeLongForm()
{
    Logger logger;
    // A quote, a backslash, a non-ASCII character and a newline must all survive JSON escaping and
    // UTF-8 conversion unchanged.
    const QString message = QString::fromUtf8("quotes \" and \\ and \xc3\xa9 and \n newline");
    const QString text = logger.encode(Logger::EError, message, QStringLiteral("qrc:/windows/Main.qml"), 42,
                                       QStringLiteral("onClicked"));
    const QJsonObject json = QJsonDocument::fromJson(text.mid(10).toUtf8()).object();
    // QJsonObject::keys returns the keys sorted, so they show in alphabetical order, not in the
    // order they were written.
    QCOMPARE(json.keys(), (QStringList{"File", "Function", "Level", "Line", "Message"}));

    bool ok = false;
    const Logger::Context context = Logger::decode(text, &ok);
    QVERIFY(ok);
    QCOMPARE(context.getLevel(), int(Logger::EError));
    QCOMPARE(context.getMessage(), message);
    QCOMPARE(context.getFile(), QByteArray("qrc:/windows/Main.qml"));
    QCOMPARE(context.getLine(), 42);
    QCOMPARE(context.getFunction(), QByteArray("onClicked"));
}

void TestQmlLogger::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QStringList>("assertions");

    QTest::newRow("complete") << marked(R"({"Level":0,"Message":"m","File":"f.qml","Line":7,"Function":"g"})") << true
                              << 0 << "m" << QByteArray("f.qml") << 7 << QByteArray("g") << QStringList();
    // Without Level, decode still succeeds but the level reads back as 2 after one check. The
    // missing File stays empty while Line and Function are kept.
    QTest::newRow("no level") << marked(R"({"Message":"m","Line":12,"Function":"g"})") << true << 2 << "m"
                              << QByteArray() << 12 << QByteArray("g") << QStringList{AssertUndefined};
    // 6 counts as undefined: storing it fails one check and reading it back fails another, giving
    // 2.
    QTest::newRow("undefined level") << marked(R"({"Level":6,"Message":"m"})") << true << 2 << "m" << QByteArray() << 0
                                     << QByteArray() << QStringList{AssertSetUndefined, AssertUndefined};
    // 42 and -1 fall outside ETrace..EFatal, so reading the level fails the range check and gives
    // 2.
    QTest::newRow("level out of range") << marked(R"({"Level":42,"Message":"m"})") << true << 2 << "m" << QByteArray()
                                        << 0 << QByteArray() << QStringList{AssertRange};
    QTest::newRow("negative level") << marked(R"({"Level":-1,"Message":"m"})") << true << 2 << "m" << QByteArray() << 0
                                    << QByteArray() << QStringList{AssertRange};
    // Without Message, decode reports failure, yet the level and line that were present are still
    // read, and no check fails.
    QTest::newRow("no message") << marked(R"({"Level":3,"Line":5})") << false << 3 << "" << QByteArray() << 5
                                << QByteArray() << QStringList();
    // Text that is not a JSON object fails and leaves the level undefined, so reading it writes
    // one check and gives 2.
    QTest::newRow("not json") << marked("{Level: 3") << false << 2 << "" << QByteArray() << 0 << QByteArray()
                              << QStringList{AssertUndefined};
    QTest::newRow("json array") << marked(R"([1,2,3])") << false << 2 << "" << QByteArray() << 0 << QByteArray()
                                << QStringList{AssertUndefined};
    QTest::newRow("marker only") << marked("") << false << 2 << "" << QByteArray() << 0 << QByteArray()
                                 << QStringList{AssertUndefined};
    // Extra keys neither fail the decode nor write a check.
    QTest::newRow("unknown keys ignored") << marked(R"({"Level":1,"Message":"m","Extra":true})") << true << 1 << "m"
                                          << QByteArray() << 0 << QByteArray() << QStringList();
}

void TestQmlLogger::decode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, function);
    QFETCH(QStringList, assertions);

    // The capture must exist before decode runs so that the checks written during the call are
    // collected.
    LogCapture log;
    // Starting the flag at the opposite of the expected value proves that decode set it, rather
    // than left it as it was.
    bool decoded = !ok;
    const Logger::Context context = Logger::decode(text, &decoded);
    QCOMPARE(decoded, ok);
    QCOMPARE(context.getLevel(), level);
    QCOMPARE(context.getMessage(), message);
    QCOMPARE(context.getFile(), file);
    QCOMPARE(context.getLine(), line);
    QCOMPARE(context.getFunction(), function);

    QStringList written;
    for (const Record& r : log.records()) {
        // Every record written while decoding is a failed check at the error level.
        QCOMPARE(r.level, quint16(ApacheLogger::EError));
        written.append(r.message);
    }
    QCOMPARE(written, assertions);
}

void TestQmlLogger::decodeWithoutMarker()
{
    LogCapture log;
    bool ok = true;
    // The marker in the wrong case is refused: decode fails its canDecode check, writes that one
    // message and returns an empty context.
    const Logger::Context context = Logger::decode(QStringLiteral("5skawx38bp{\"Level\":2,\"Message\":\"m\"}"), &ok);
    QVERIFY(!ok);
    QCOMPARE(context.getMessage(), QString());
    QCOMPARE(log.records().size(), 1);
    QCOMPARE(log.records().first().level, quint16(ApacheLogger::EError));
    QCOMPARE(log.records().first().message,
             QStringLiteral("canDecode( message ) failed. Returning from failed assertion with return value"));
}

void TestQmlLogger::fill()
{
    // Arguments are file, line, function and category, in that order.
    const QMessageLogContext qt("file.qml", 17, "onCompleted", "qml");

    // An empty context takes all three position fields from Qt.
    Logger::Context empty;
    empty.fill(&qt);
    QCOMPARE(empty.getFile(), QByteArray("file.qml"));
    QCOMPARE(empty.getLine(), 17);
    QCOMPARE(empty.getFunction(), QByteArray("onCompleted"));

    // A context with a full position of its own keeps every field.
    Logger::Context own;
    own.setFile(QStringLiteral("own.qml"));
    own.setLine(3);
    own.setFunction(QStringLiteral("ownFunction"));
    own.fill(&qt);
    QCOMPARE(own.getFile(), QByteArray("own.qml"));
    QCOMPARE(own.getLine(), 3);
    QCOMPARE(own.getFunction(), QByteArray("ownFunction"));

    Logger::Context partly;
    partly.setLine(9);
    partly.fill(&qt);
    QCOMPARE(partly.getFile(), QByteArray("file.qml"));
    QCOMPARE(partly.getLine(), 9);
    QCOMPARE(partly.getFunction(), QByteArray("onCompleted"));
}

void TestQmlLogger::fillWithoutContext()
{
    LogCapture log;
    Logger::Context context;
    context.setFile(QStringLiteral("a.qml"));
    // A null Qt context changes nothing and writes one failed check.
    context.fill(nullptr);
    QCOMPARE(context.getFile(), QByteArray("a.qml"));
    QCOMPARE(log.records().size(), 1);
    QCOMPARE(log.records().first().message, QStringLiteral("ctx failed. Returning from failed assertion"));
}

void TestQmlLogger::logQmlMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("level"); // of the "QtLogger" record, -1: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QStringList>("checks"); // failed checks written before it

    // Same position as the Qt context built in logQmlMessage, so rows that expect these values
    // show that fill took them over.
    const QByteArray qtFile("qrc:/Ctx.qml");
    const QByteArray qtFunction("ctxFunction");
    const QStringList none;

    // Text that does not begin with the exact, case-matching marker is not taken, and nothing at
    // all is logged.
    QTest::newRow("plain text") << "hello" << true << false << -1 << "" << QByteArray() << 0 << QByteArray() << none;
    QTest::newRow("marker in other case")
        << "5skawx38bp{}" << true << false << -1 << "" << QByteArray() << 0 << QByteArray() << none;
    QTest::newRow("marker not at start") << " 5SKawX38bP{}" << true << false << -1 << "" << QByteArray() << 0
                                         << QByteArray() << none;
    QTest::newRow("short record, context fills in")
        << marked(R"({"Level":2,"Message":"x"})") << true << true << 2 << "x" << qtFile << 31 << qtFunction << none;
    QTest::newRow("short record, no context") << marked(R"({"Level":4,"Message":"x"})") << false << true << 4 << "x"
                                              << QByteArray() << 0 << QByteArray() << none;
    // Every position field the record carries overrides the Qt context's.
    QTest::newRow("own position wins") << marked(
        R"({"Level":3,"Message":"y","File":"own.qml","Line":5,"Function":"own"})")
                                       << true << true << 3 << "y" << QByteArray("own.qml") << 5 << QByteArray("own")
                                       << none;
    // The record's Line and Function are kept and only the file comes from the Qt context.
    QTest::newRow("no level") << marked(R"({"Message":"z","Line":8,"Function":"f"})") << true << true << 2 << "z"
                              << qtFile << 8 << QByteArray("f") << QStringList{AssertUndefined};
    QTest::newRow("undefined level") << marked(R"({"Level":6,"Message":"u"})") << true << true << 2 << "u" << qtFile
                                     << 31 << qtFunction << QStringList{AssertSetUndefined, AssertUndefined};
    // 5 is fatal, a valid level, so it is logged as given with no check.
    QTest::newRow("fatal from QML") << marked(R"({"Level":5,"Message":"f"})") << true << true << 5 << "f" << qtFile
                                    << 31 << qtFunction << none;
    // A number that is no log level is written at the info level.
    QTest::newRow("level above fatal") << marked(R"({"Level":99,"Message":"h"})") << true << true << 2 << "h" << qtFile
                                       << 31 << qtFunction << QStringList{AssertRange};
    QTest::newRow("negative level") << marked(R"({"Level":-1,"Message":"n"})") << true << true << 2 << "n" << qtFile
                                    << 31 << qtFunction << QStringList{AssertRange};
    // What does not parse is an empty record: an empty message at the info
    // level, after the check of its undefined level.
    QTest::newRow("not json") << marked("{oops") << true << true << 2 << "" << qtFile << 31 << qtFunction
                              << QStringList{AssertUndefined};
    // Without a Qt context, a record that does not parse keeps an empty position.
    QTest::newRow("not json, no context") << marked("{oops") << false << true << 2 << "" << QByteArray() << 0
                                          << QByteArray() << QStringList{AssertUndefined};
    QTest::newRow("array") << marked("[]") << true << true << 2 << "" << qtFile << 31 << qtFunction
                           << QStringList{AssertUndefined};
    QTest::newRow("marker only") << marked("") << true << true << 2 << "" << qtFile << 31 << qtFunction
                                 << QStringList{AssertUndefined};
    // Without "Message" the rest of the record still counts.
    QTest::newRow("no message") << marked(R"({"Level":3,"Line":5})") << true << true << 3 << "" << qtFile << 5
                                << qtFunction << none;
    // The record's Function is kept while the file and line come from the Qt context.
    QTest::newRow("no message, no level") << marked(R"({"Function":"g"})") << true << true << 2 << "" << qtFile << 31
                                          << QByteArray("g") << QStringList{AssertUndefined};
}

void TestQmlLogger::logQmlMessage()
{
    QFETCH(QString, text);
    QFETCH(bool, withContext);
    QFETCH(bool, taken);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, function);
    QFETCH(QStringList, checks);

    const QMessageLogContext qt("qrc:/Ctx.qml", 31, "ctxFunction", "qml");
    LogCapture log;
    // A null context exercises the path in which fill is skipped.
    QCOMPARE(Logger::logQmlMessage(text, withContext ? &qt : nullptr), taken);

    // Rows with level -1 expect nothing logged at all.
    if (level < 0) {
        QCOMPARE(log.records().size(), 0);
        return;
    }
    QStringList written;
    // Failed checks are written before the QtLogger record, so the loop collects them until that
    // record appears.
    for (const Record& r : log.records()) {
        if (r.category == "QtLogger")
            break;
        QCOMPARE(r.level, quint16(ApacheLogger::EError));
        written.append(r.message);
    }
    QCOMPARE(written, checks);
    const QList<Record> records = log.inCategory("QtLogger");
    QCOMPARE(records.size(), 1);
    // The total count proves that nothing else was written besides the checks and the one record.
    QCOMPARE(log.records().size(), checks.size() + 1);
    const Record& r = records.first();
    // The record's level is compared as a plain number with the Logger level in the row, so the
    // test relies on both enumerations giving these levels the same numbers.
    QCOMPARE(int(r.level), level);
    QCOMPARE(r.message, message);
    QCOMPARE(r.file, file);
    QCOMPARE(r.line, line);
    QCOMPARE(r.function, function);
}

void TestQmlLogger::getProperties()
{
    Logger logger;
    // A null item gives an empty string.
    QCOMPARE(logger.getProperties(nullptr), QString());

    QQuickItem item;
    item.setObjectName(QStringLiteral("probe"));
    item.setWidth(12);
    // A dynamic property, set by a name the item does not declare.
    item.setProperty("zzzDynamic", QStringLiteral("dynamic value"));
    // objectName is a declared property, so setting it this way must not add a second line.
    item.setProperty("objectName", QStringLiteral("probe"));

    // The text begins and ends with a newline and holds one "name: value" line per property
    // between them.
    const QString text = logger.getProperties(&item);
    QVERIFY(text.startsWith(QLatin1Char('\n')));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.mid(1, text.size() - 2).split(QLatin1Char('\n'));
    // The dynamic property is listed first, ahead of all declared ones.
    QCOMPARE(lines.first(), QStringLiteral("zzzDynamic: dynamic value"));
    QVERIFY(lines.contains(QStringLiteral("objectName: probe")));
    QVERIFY(lines.contains(QStringLiteral("width: 12")));
    // One line for each declared property plus one for the single dynamic property.
    QCOMPARE(lines.size(), 1 + item.metaObject()->propertyCount());

    QStringList names;
    for (const QString& l : lines)
        names.append(l.section(QStringLiteral(": "), 0, 0));
    // No name appears twice, and objectName, QObject's first declared property, follows the
    // dynamic line.
    QCOMPARE(names.removeDuplicates(), 0);
    QCOMPARE(names.at(1), QStringLiteral("objectName"));
}

void TestQmlLogger::fromQml()
{
    // Logger is registered before the engine loads the document.
    Logger::registerType();
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/logging_document.qml")));
    QScopedPointer<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));

    LogCapture log;
    g_PlainMessages.clear();
    // The handler is installed only while the three functions run and the previous one is restored
    // afterwards, so later Qt messages go their usual way.
    const QtMessageHandler previous = qInstallMessageHandler(handler);
    QMetaObject::invokeMethod(item.data(), "speak");
    QMetaObject::invokeMethod(item.data(), "shortForm");
    QMetaObject::invokeMethod(item.data(), "plain");
    qInstallMessageHandler(previous);

    // Only the plain message reaches the fallback list; the two encoded ones were taken by
    // logQmlMessage.
    QCOMPARE(g_PlainMessages.join('|'), QStringLiteral("just text"));
    const QList<Record> records = log.inCategory("QtLogger");
    // Records are kept in call order, so index 0 comes from speak and index 1 from shortForm.
    QCOMPARE(records.size(), 2);

    QCOMPARE(records.at(0).message, QStringLiteral("hello from QML"));
    QCOMPARE(records.at(0).level, quint16(ApacheLogger::EWarning));
    QCOMPARE(records.at(0).file, QByteArray("qrc:/logging_document.qml"));
    QCOMPARE(records.at(0).line, 9);
    QCOMPARE(records.at(0).function, QByteArray("speak"));

    // Without a position of its own the record takes Qt's.
    QCOMPARE(records.at(1).message, QStringLiteral("short form"));
    QCOMPARE(records.at(1).level, quint16(ApacheLogger::EError));
    QCOMPARE(records.at(1).file, QByteArray("qrc:/logging_document.qml"));
    QCOMPARE(records.at(1).line, 13);
    QCOMPARE(records.at(1).function, QByteArray("shortForm"));
}

// QTEST_MAIN creates the application and runs the slots in the order they are declared. The moc
// include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestQmlLogger)
#include "tst_qml_logger.moc"
