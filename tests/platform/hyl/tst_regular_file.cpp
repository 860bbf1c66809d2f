// Files read from places a user can change must be plain files: a FIFO,
// a folder or a device is refused without blocking, for reading and for
// appending (the log).

#include <Hyl/Io/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Hyl::Io::RegularFile;

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    // Every row builds its kind at the same path; reason is the exact error text expected, empty
    // when the open succeeds.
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
        // In link rows the content goes to a separate target and the tested path is a symbolic
        // link to it, so the check must follow the link.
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
            // A symbolic link to a device is refused as a device, so the type is taken from what
            // the link points to.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        QFile file;
        QString error;
        // error must match the row's reason word for word, and it stays empty on success.
        QCOMPARE(RegularFile::open(file, path, &error), opens);
        QCOMPARE(error, reason);
        if (opens)
            QCOMPARE(file.readAll(), QByteArray("content"));
        QString why;
        // isMissingOrRegular accepts everything that opens plus a missing path; for a missing path
        // it leaves why null, otherwise why carries the same reason as open.
        QCOMPARE(RegularFile::isMissingOrRegular(path, &why), opens || kind == QLatin1String("missing"));
        QCOMPARE(why, kind == QLatin1String("missing") ? QString() : reason);
    }

    // The log writer's open: a FIFO is refused at once, with or without a
    // reader on its other end (a reader would let a plain open succeed, no
    // reader would make it wait for ever).
    void onlyRegularFilesOpenForAppending_data()
    {
        // Unlike reading, a missing file is created and the open succeeds, while a missing parent
        // folder fails with the system's error text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular") << "regular" << true << "";
        QTest::newRow("link to a regular file") << "link" << true << "";
        QTest::newRow("missing: made") << "missing" << true << "";
        QTest::newRow("fifo without reader") << "fifo" << false << "is a FIFO";
        QTest::newRow("fifo with a reader") << "fifo-read" << false << "is a FIFO";
        QTest::newRow("folder") << "folder" << false << "is a folder";
        QTest::newRow("device") << "device" << false << "is a device";
        QTest::newRow("in a missing folder") << "no-folder" << false << "No such file or directory";
    }
    void onlyRegularFilesOpenForAppending()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("tavo.log"));
        int reader = -1;
        if (kind == QLatin1String("regular") || kind == QLatin1String("link")) {
            const QString target = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("target")) : path;
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("before\n");
            f.close();
            if (kind == QLatin1String("link"))
                QVERIFY(QFile::link(target, path));
        } else if (kind.startsWith(QLatin1String("fifo"))) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            if (kind == QLatin1String("fifo-read")) {
                // Opened non-blocking, since a blocking read-only open of a FIFO would wait for a
                // writer; this end gives openForAppend a reader to find.
                reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
                QVERIFY(reader >= 0);
            }
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("device")) {
            // /dev/null accepts writes, so only the type check can refuse it.
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        } else if (kind == QLatin1String("no-folder")) {
            // The parent folder does not exist, and the open must not create it.
            path = dir.filePath(QStringLiteral("gone/tavo.log"));
        }
        QFile file;
        QString error;
        // A regression would wait for a reader for ever: the alarm ends the
        // test instead.
        ::alarm(20);
        const bool opened = RegularFile::openForAppend(file, path, &error);
        ::alarm(0);
        QCOMPARE(opened, opens);
        QCOMPARE(error, reason);
        if (reader >= 0) {
            char buffer[16];
            // A read of 0 means end of file: no writer is attached to the FIFO and no bytes went
            // in, so openForAppend left nothing open on it.
            QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0)); // nothing went into it
            ::close(reader);
        }
        if (!opens)
            return;
        // Six bytes are appended through the handle that openForAppend returned.
        QCOMPARE(file.write("after\n"), qint64(6));
        file.close();
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // An existing file keeps its old line in front, showing the open appends rather than
        // truncates, and through a link the target receives the line; a missing file holds only
        // the new line.
        QCOMPARE(back.readAll(), QByteArray(kind == QLatin1String("missing") ? "after\n" : "before\nafter\n"));
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regular_file.moc"
