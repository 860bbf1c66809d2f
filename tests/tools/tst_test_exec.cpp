// The developer's test runner: the two programs beside the program, each
// failure reported with the program's name; nothing taken from PATH.

#include "test_exec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A test program: a shell script that ends as the body says.
bool writeProgram(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The shebang makes /bin/sh run the body.
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    // Only the owner may read, write and execute; the result of setting these is the function's
    // result.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestTestExec : public QObject
{
    Q_OBJECT

private slots:
    void reports_data()
    {
        QTest::addColumn<QByteArray>("vyx");
        QTest::addColumn<QByteArray>("ui");
        QTest::addColumn<QStringList>("reports");
        // An empty body means no program file is written at all.
        const QByteArray missing; // no program
        QTest::newRow("both missing") << missing << missing
                                      << QStringList{"Error running test vyx_unit_tests - Failed to start",
                                                     "Error running test Telvano_tests - Failed to start"};
        QTest::newRow("both pass") << QByteArray("exit 0") << QByteArray("exit 0") << QStringList();
        // The exit code becomes the failing count: "exit 3" gives "3 Vyx test(s) failing".
        QTest::newRow("exit code 3") << QByteArray("exit 3") << QByteArray("exit 0")
                                     << QStringList{"3 Vyx test(s) failing"};
        QTest::newRow("ui failing") << QByteArray("exit 0") << QByteArray("exit 12")
                                    << QStringList{"12 UI test(s) failing"};
        // The shell sends SIGSEGV to itself, so it ends by a crash rather than an exit code.
        QTest::newRow("a crash") << QByteArray("exit 0") << QByteArray("kill -SEGV $$")
                                 << QStringList{"Error running test Telvano_tests - Tests crashed"};
        // A marker handled in reports(): the file gets a valid script but no execute permission.
        QTest::newRow("not executable") << QByteArray("exit 0") << QByteArray("not executable")
                                        << QStringList{"Error running test Telvano_tests - Failed to start"};
    }

    void reports()
    {
        QFETCH(QByteArray, vyx);
        QFETCH(QByteArray, ui);
        QFETCH(QStringList, reports);
        QTemporaryDir dir;
        if (!vyx.isEmpty())
            QVERIFY(writeProgram(dir.filePath(TestExec::VyxTests), vyx));
        if (ui == "not executable") {
            // Written without writeProgram(), so the owner's execute bit is never set and starting
            // it fails.
            QFile file(dir.filePath(TestExec::UiTests));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nexit 0\n");
        } else if (!ui.isEmpty()) {
            QVERIFY(writeProgram(dir.filePath(TestExec::UiTests), ui));
        }
        QStringList seen;
        int done = 0;
        auto* runner = new TestExec(this, dir.path(), [&seen](const QString& title, const QString& text) {
            QCOMPARE(title, QStringLiteral("Attention!"));
            seen << text;
        });
        // Both programs have ended (or failed to start).
        const QList<QProcess*> processes = runner->findChildren<QProcess*>();
        QCOMPARE(processes.size(), 2);
        for (QProcess* process : processes) {
            // A crash also ends in finished(); only FailedToStart counts among errors, since a
            // process that fails to start never finishes.
            connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, [&done] { ++done; });
            connect(process, &QProcess::errorOccurred, this, [&done](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart)
                    ++done;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);
        // A crash may add its failing count; the crash itself is named.
        for (const QString& report : reports)
            QVERIFY2(seen.contains(report), qPrintable(seen.join(QLatin1Char('|'))));
        // The exact count is checked only where no crash is expected, as a crash may add a
        // failing-count report.
        if (!reports.join(QString()).contains(QLatin1String("crashed")))
            QCOMPARE(seen.size(), reports.size());
        // The runner is deleted here, before seen and done go out of scope, because its lambdas
        // hold them by reference.
        delete runner;
    }

    void notLookedUpOnPath()
    {
        // Programs of the same names on PATH are never started.
        QTemporaryDir onPath;
        QTemporaryDir beside;
        const QString marker = onPath.filePath(QStringLiteral("ran"));
        // Either program on PATH would create the marker file if it ever ran.
        QVERIFY(writeProgram(onPath.filePath(TestExec::VyxTests), "touch '" + marker.toUtf8() + "'; exit 0"));
        QVERIFY(writeProgram(onPath.filePath(TestExec::UiTests), "touch '" + marker.toUtf8() + "'; exit 0"));
        const QByteArray path = qgetenv("PATH");
        // PATH is set only around the constructor and restored right after, so the test relies on
        // the runner starting its programs there.
        qputenv("PATH", onPath.path().toUtf8() + ":" + path);
        QStringList seen;
        TestExec runner(nullptr, beside.path(), [&seen](const QString&, const QString& text) { seen << text; });
        qputenv("PATH", path);
        // The beside folder is empty, so both reports are failures to start.
        QTRY_COMPARE(seen.size(), 2);
        QVERIFY(seen.at(0).endsWith(QLatin1String("Failed to start")));
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(runner.programPath(TestExec::VyxTests), beside.filePath(TestExec::VyxTests));
    }

    void defaultReportIsAMessageBox()
    {
        QTemporaryDir dir;
        QVERIFY(writeProgram(dir.filePath(TestExec::VyxTests), "exit 3"));
        QVERIFY(writeProgram(dir.filePath(TestExec::UiTests), "exit 0"));
        // Without a report callback the runner shows its own message box.
        TestExec runner(nullptr, dir.path());
        QMessageBox* box = nullptr;
        // The lambda runs on each retry; box keeps the last top-level message box it looked at.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&box] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if ((box = qobject_cast<QMessageBox*>(w)) && box->isVisible())
                        return true;
                return false;
            }(),
            10000);
        QCOMPARE(box->windowTitle(), QStringLiteral("Attention!"));
        QCOMPARE(box->text(), QStringLiteral("3 Vyx test(s) failing"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        // The QPointer turns null once the box is deleted, proving the Ok click closes and frees
        // it.
        QPointer<QMessageBox> guard(box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestTestExec)
#include "tst_test_exec.moc"
