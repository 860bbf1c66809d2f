// Os::endProcess: the process ends with the code given, what it printed is
// out, and no exit handler runs (the test runs itself as the child).

#include <Os/ProcessEnd.h>

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

const char ChildVariable[] = "TAVO_PROCESS_END_CHILD";

void sayAtExit()
{
    std::fputs("exit handler ran\n", stdout);
}

} // namespace

class TestProcessEnd : public QObject
{
    Q_OBJECT

private slots:
    void endsWithTheCodeAndSkipsExitHandlers_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("success") << 0;
        QTest::newRow("failure") << 1;
        QTest::newRow("a test's count of failures") << 7;
    }

    void endsWithTheCodeAndSkipsExitHandlers()
    {
        QFETCH(int, code);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), QString::number(code));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), code);
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        // Written without a line end into buffered streams: flushed.
        QVERIFY2(out.contains("printed before the end"), out.constData());
        QVERIFY2(err.contains("said before the end"), err.constData());
        QVERIFY2(!out.contains("exit handler ran"), out.constData());
    }
};

int main(int argc, char* argv[])
{
    const QByteArray childCode = qgetenv(ChildVariable);
    if (!childCode.isEmpty()) {
        std::atexit(sayAtExit);
        // Fully buffered, as when the output goes to a pipe or a file.
        static char buffer[4096];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        std::fputs("printed before the end", stdout);
        std::fputs("said before the end", stderr);
        Os::endProcess(childCode.toInt());
    }
    QCoreApplication app(argc, argv);
    TestProcessEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_process_end.moc"
