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

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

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
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_Dir.path()));
    }

    void damagedLinesLoseNothingElse_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("quote not closed") << QByteArray("Broken=\"C:\\\\Program Files");
        QTest::newRow("trailing backslash") << QByteArray("Broken=abc\\");
        QTest::newRow("no equals sign") << QByteArray("garbage line");
        QTest::newRow("header without bracket") << QByteArray("[Environment");
        QTest::newRow("NUL byte") << QByteArray("Bro\0ken=1", 9);
        QTest::newRow("control characters") << QByteArray("\x01\x02\x1b[2J=x");
    }
    void damagedLinesLoseNothingElse()
    {
        QFETCH(QByteArray, damaged);
        const QString file = Registry::fileName(Registry::CurrentUser);
        QVERIFY(writeFile(file, "[tavo]\nDefault=URL:TAVO Protocol\nURL%20Protocol=\n" + damaged
                                    + "\n[Environment]\nQDRN8_CLIENT_PATH=/opt/tavo/tavo\n"));
        const QByteArray before = readFile(file);
        QCOMPARE(Registry::value(Registry::CurrentUser, "tavo/URL Protocol", "missing").toString(), QString());
        QCOMPARE(Registry::value(Registry::CurrentUser, "Environment/QDRN8_CLIENT_PATH").toString(),
                 QStringLiteral("/opt/tavo/tavo"));

        // The next start's rewrite keeps every readable entry, and the old
        // bytes beside the file.
        TestSupport::LogCapture log;
        QVERIFY(Registry::setValue(Registry::CurrentUser, "tavo/DefaultIcon/Default", "tavo,1"));
        QCOMPARE(Registry::value(Registry::CurrentUser, "tavo/Default").toString(), QStringLiteral("URL:TAVO Protocol"));
        QVERIFY(Registry::contains(Registry::CurrentUser, "tavo/URL Protocol"));
        QCOMPARE(Registry::value(Registry::CurrentUser, "Environment/QDRN8_CLIENT_PATH").toString(),
                 QStringLiteral("/opt/tavo/tavo"));
        QCOMPARE(Registry::value(Registry::CurrentUser, "tavo/DefaultIcon/Default").toString(), QStringLiteral("tavo,1"));
        QCOMPARE(readFile(file + ".damaged"), before);
        QVERIFY(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QStringLiteral("is damaged")) >= 1);
        QFile::remove(file + ".damaged");
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("command line") << "tavo/shell/open/command/Default" << "\"/opt/my tavo/tavo\" --%l";
        QTest::newRow("newline") << "Environment/X" << "a\nb";
        QTest::newRow("separators") << "Environment/Y" << "a;b,c=d";
        QTest::newRow("non-ascii") << "Environment/Z" << QString::fromUtf8("/home/jürgen/中文");
        QTest::newRow("blank key part") << "URL Protocol" << "";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(Registry::setValue(Registry::ClassesRoot, key, value));
        QCOMPARE(Registry::value(Registry::ClassesRoot, key).toString(), value);
        QVERIFY(Registry::remove(Registry::ClassesRoot, key));
        QVERIFY(!Registry::contains(Registry::ClassesRoot, key));
    }

private:
    QTemporaryDir m_Dir;
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
