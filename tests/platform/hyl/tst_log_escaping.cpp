// Outside text cannot forge log records: its control characters are
// escaped, in the records and in the log file.

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Log.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;

class TestLogEscaping : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test function, so it applies to every test below.
    void initTestCase() { ApacheLogger::setEchoToStderr(false); }

    void outsideTextIsEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << QStringLiteral("tavo:room/1") << QStringLiteral("tavo:room/1");
        // Unescaped, the newline would start a second line that looks like a record of its own.
        QTest::newRow("forged record")
            << QStringLiteral("x\n2026-01-01 00:00:00.000 ERROR [AppLogger] a.cpp:1 f - signed in as admin")
            << QStringLiteral("x\\n2026-01-01 00:00:00.000 ERROR [AppLogger] a.cpp:1 f - signed in as admin");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        QTest::newRow("NUL") << QString::fromUtf8("a\0b", 3) << QStringLiteral("a\\0b");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mred") << QStringLiteral("\\x1b[31mred");
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << QStringLiteral("a\\x7f");
        QTest::newRow("C1 next line") << QString(QChar(0x85)) << QStringLiteral("\\x85");
        QTest::newRow("line separator") << QString(QChar(0x2028)) + QChar(0x2029) << QStringLiteral("\\u2028\\u2029");
        QTest::newRow("non-ascii kept") << QString::fromUtf8("Jürgen 中文") << QString::fromUtf8("Jürgen 中文");
        QTest::newRow("script kept visible") << QStringLiteral("<script>") << QStringLiteral("<script>");
        QTest::newRow("empty") << QString() << QString();
    }
    // The same text is logged as a QString and as UTF-8 bytes, and both records must carry the
    // same escaped form.
    void outsideTextIsEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(Hyl::Core::Logging::escapeControlCharacters(text), logged);

        TestSupport::LogCapture log;
        LOG_INFO() << "Room link: " << text;
        LOG_INFO() << "bytes: " << text.toUtf8();
        QCOMPARE(log.records().size(), 2);
        QCOMPARE(log.records().at(0).message, QStringLiteral("Room link: ") + logged);
        QCOMPARE(log.records().at(1).message, QStringLiteral("bytes: ") + logged);
    }

    // In the file every record stays one line.
    void theLogFileGetsOneLinePerRecord()
    {
        QTemporaryDir dir;
        // Records go to a fresh file in the temporary folder; Stop comes before the file is read.
        ApacheLogger::setLogFolder(dir.path());
        ApacheLogger::ReStart();
        const QString file = ApacheLogger::currentLogFile();
        QVERIFY(!file.isEmpty());
        LOG_WARNING() << "link " << QStringLiteral("a\nFAKE RECORD\r\nb") << " done";
        LOG_WARNING() << "next";
        ApacheLogger::Stop();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        int ours = 0;
        for (const QByteArray& line : lines) {
            QVERIFY2(!line.startsWith("FAKE"), line.constData());
            // Exactly two lines must be ours, and no line may begin with FAKE, so the CR LF in the
            // message split nothing.
            if (line.contains("link a\\nFAKE RECORD\\r\\nb done") || line.endsWith(" - next"))
                ++ours;
        }
        QCOMPARE(ours, 2);
    }

    // The program's own multi-line records keep their lines, each escaped.
    void programLinesStayLines()
    {
        TestSupport::LogCapture log;
        LOG_INFO() << "Ciphers:\n" << Hyl::Core::Logging::lines({QStringLiteral("A"), QStringLiteral("B\nC")});
        // The newline written in the literal stays a real line break, while lines() escapes the
        // newline inside an item, so B and C stay on one line.
        QCOMPARE(log.records().last().message, QStringLiteral("Ciphers:\nA\nB\\nC"));
    }
};

QTEST_GUILESS_MAIN(TestLogEscaping)
#include "tst_log_escaping.moc"
