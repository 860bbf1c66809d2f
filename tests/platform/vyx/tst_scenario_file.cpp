// The scenario file named by TAVO_SCENARIO: a FIFO, a folder or a device in
// its place is refused at once, never waited on.

#include <Vyx/Service/Scenario.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Checks that loading a scenario refuses a path that holds no regular file, returning false with a
// fixed error instead of blocking on it. Each row puts a FIFO, a folder or a symbolic link to
// /dev/zero at a path in a fresh temporary directory, or leaves the path absent.
class TestScenarioFile : public QObject
{
    Q_OBJECT

private slots:
    void aPlaceHoldingNoFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo"
                              << "is a FIFO";
        QTest::newRow("folder") << "folder"
                                << "is a folder";
        QTest::newRow("device") << "device"
                                << "is a device";
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
    }
    void aPlaceHoldingNoFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scenario.txt"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        // The missing row creates nothing at the path. In the device row the path is a link, so
        // the expected reason shows that load judges the link's target.
        Vyx::Service::Scenario scenario(nullptr);
        QString error;
        QVERIFY(!scenario.load(path, &error));
        QCOMPARE(error, QStringLiteral("%1 cannot be read: %2").arg(path, reason));
    }
};

QTEST_GUILESS_MAIN(TestScenarioFile)
#include "tst_scenario_file.moc"
