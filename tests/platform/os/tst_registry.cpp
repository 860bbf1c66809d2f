// The INI files behind the registry: a damaged line loses no entry after it,
// neither when read nor when the file is next written.

#include <Os/Registry.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"

using Os::Registry;

namespace {

// Creates the parent folders first, so that the write also works when the config folder inside the
// temporary dir does not exist yet. Returns true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Returns an empty array when the file cannot be opened, so comparing a missing .damaged copy with
// the old bytes fails the test.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_Dir.isValid());
        // Points XDG_CONFIG_HOME at the temporary dir before each test, so Registry::fileName and
        // the files the tests write both land there. m_Dir is a member, so all test functions and
        // data rows share one directory.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_Dir.path()));
    }

    void damagedLinesLoseNothingElse_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("quote not closed") << QByteArray("Broken=\"C:\\\\Program Files");
        QTest::newRow("trailing backslash") << QByteArray("Broken=abc\\");
        QTest::newRow("no equals sign") << QByteArray("garbage line");
        QTest::newRow("header without bracket") << QByteArray("[Environment");
        // The explicit length 9 keeps the NUL byte inside the line.
        QTest::newRow("NUL byte") << QByteArray("Bro\0ken=1", 9);
        QTest::newRow("control characters") << QByteArray("\x01\x02\x1b[2J=x");
    }
    void damagedLinesLoseNothingElse()
    {
        QFETCH(QByteArray, damaged);
        const QString file = Registry::fileName(Registry::CurrentUser);
        // The damaged line sits between good entries of its own section and a whole section after
        // it, so a loss on either side would show.
        QVERIFY(writeFile(file, "[tavo]\nDefault=URL:TAVO Protocol\nURL%20Protocol=\n" + damaged
                                    + "\n[Environment]\nQDRN8_CLIENT_PATH=/opt/tavo/tavo\n"));
        const QByteArray before = readFile(file);
        // The file stores the key as URL%20Protocol with an empty value. Reading "tavo/URL
        // Protocol" must give that empty string, not the "missing" default.
        QCOMPARE(Registry::value(Registry::CurrentUser, "tavo/URL Protocol", "missing").toString(), QString());
        QCOMPARE(Registry::value(Registry::CurrentUser, "Environment/QDRN8_CLIENT_PATH").toString(),
                 QStringLiteral("/opt/tavo/tavo"));

        // The next start's rewrite keeps every readable entry, and the old
        // bytes beside the file.
        TestSupport::LogCapture log;
        // The first write after reading the damaged file rewrites it. The checks that follow
        // confirm that every readable entry survived and the new nested key was added.
        QVERIFY(Registry::setValue(Registry::CurrentUser, "tavo/DefaultIcon/Default", "tavo,1"));
        QCOMPARE(Registry::value(Registry::CurrentUser, "tavo/Default").toString(),
                 QStringLiteral("URL:TAVO Protocol"));
        QVERIFY(Registry::contains(Registry::CurrentUser, "tavo/URL Protocol"));
        QCOMPARE(Registry::value(Registry::CurrentUser, "Environment/QDRN8_CLIENT_PATH").toString(),
                 QStringLiteral("/opt/tavo/tavo"));
        QCOMPARE(Registry::value(Registry::CurrentUser, "tavo/DefaultIcon/Default").toString(),
                 QStringLiteral("tavo,1"));
        // The original bytes are kept, unchanged, in a copy with the ".damaged" suffix.
        QCOMPARE(readFile(file + ".damaged"), before);
        QVERIFY(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QStringLiteral("is damaged")) >= 1);
        // Removed so that the next data row does not find a leftover copy in the shared directory.
        QFile::remove(file + ".damaged");
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("command line") << "tavo/shell/open/command/Default"
                                      << "\"/opt/my tavo/tavo\" --%l";
        QTest::newRow("newline") << "Environment/X"
                                 << "a\nb";
        QTest::newRow("separators") << "Environment/Y"
                                    << "a;b,c=d";
        QTest::newRow("non-ascii") << "Environment/Z" << QString::fromUtf8("/home/jürgen/中文");
        // A key with no slash, and an empty value that must read back as an empty string.
        QTest::newRow("blank key part") << "URL Protocol"
                                        << "";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(Registry::setValue(Registry::ClassesRoot, key, value));
        QCOMPARE(Registry::value(Registry::ClassesRoot, key).toString(), value);
        // remove must report success, and the key must then be gone.
        QVERIFY(Registry::remove(Registry::ClassesRoot, key));
        QVERIFY(!Registry::contains(Registry::ClassesRoot, key));
    }

    // Several values go in one write, and a second call with the same values
    // leaves the file untouched (the registration on every start).
    void setValuesWritesOnlyWhenChanged()
    {
        const QList<QPair<QString, QVariant>> values{
            {QStringLiteral("tavo/Default"), QStringLiteral("URL:TAVO Protocol")},
            {QStringLiteral("tavo/URL Protocol"), QString()},
            {QStringLiteral("tavo/shell/open/command/Default"), QStringLiteral("\"/opt/tavo\" --%l")}};
        const QString path = Registry::fileName(Registry::ClassesRoot);
        // Starting with no file means the first setValues has to create it.
        QFile::remove(path);
        QVERIFY(Registry::setValues(Registry::ClassesRoot, values));
        for (const auto& entry : values)
            QCOMPARE(Registry::value(Registry::ClassesRoot, entry.first), entry.second);
        const QDateTime written = QFileInfo(path).lastModified();
        const QByteArray content = readFile(path);
        // Older than anything written now, so that a rewrite shows.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Backdates the file by 60 seconds, so a rewrite by the second call would move the time
        // forward and fail the next check.
        QVERIFY(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(Registry::setValues(Registry::ClassesRoot, values));
        QCOMPARE(QFileInfo(path).lastModified(), written.addSecs(-60));
        // The bytes are also unchanged, not only the timestamp.
        QCOMPARE(readFile(path), content);

        // A changed value must trigger a write that updates that entry and keeps the others.
        QVERIFY(
            Registry::setValues(Registry::ClassesRoot, {{QStringLiteral("tavo/URL Protocol"), QStringLiteral("x")}}));
        QVERIFY(QFileInfo(path).lastModified() > written.addSecs(-60));
        QCOMPARE(Registry::value(Registry::ClassesRoot, QStringLiteral("tavo/URL Protocol")).toString(),
                 QStringLiteral("x"));
        QCOMPARE(Registry::value(Registry::ClassesRoot, QStringLiteral("tavo/Default")).toString(),
                 QStringLiteral("URL:TAVO Protocol"));
    }

private:
    QTemporaryDir m_Dir;
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
