// Files read from places a user can change must be plain files: a FIFO,
// a folder or a device is refused without blocking.

#include <Hyl/Io/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Hyl::Io::RegularFile;

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void onlyRegularFilesOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular") << "regular" << true << "";
        QTest::newRow("link to a regular file") << "link" << true << "";
        QTest::newRow("missing") << "missing" << false << "does not exist";
        QTest::newRow("fifo") << "fifo" << false << "is a FIFO";
        QTest::newRow("folder") << "folder" << false << "is a folder";
        QTest::newRow("device") << "device" << false << "is a device";
    }
    void onlyRegularFilesOpen()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scenario.txt"));
        if (kind == QLatin1String("regular") || kind == QLatin1String("link")) {
            const QString target = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("target")) : path;
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("content");
            f.close();
            if (kind == QLatin1String("link"))
                QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        QFile file;
        QString error;
        QCOMPARE(RegularFile::open(file, path, &error), opens);
        QCOMPARE(error, reason);
        if (opens)
            QCOMPARE(file.readAll(), QByteArray("content"));
        QString why;
        QCOMPARE(RegularFile::isMissingOrRegular(path, &why), opens || kind == QLatin1String("missing"));
        QCOMPARE(why, kind == QLatin1String("missing") ? QString() : reason);
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regular_file.moc"
