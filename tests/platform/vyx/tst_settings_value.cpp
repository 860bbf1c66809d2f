// One yes-or-no setting: read from the settings file of its type with a
// default for what is missing, damaged or no flag; written at once and
// announced when it changes; seen by the next reader.

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/SettingsValue.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Settings;
using Vyx::Utils::SettingsValue;

// Each row of reads gets its own settings folder through useFile, so no row sees a file another
// row wrote; writesAtOnceAndSaysSo also starts from a folder of its own with no file in it.
class TestSettingsValue : public QObject
{
    Q_OBJECT

private:
    // Root of every round's folder; QTemporaryDir removes it, with all the rounds' files, when the
    // test object is destroyed.
    QTemporaryDir m_Dir;
    // Counts useFile calls; its next value names the next folder, so the third call uses
    // "<root>/3".
    int m_Round = 0;

    // A fresh folder for the user settings holding `content`.
    void useFile(const QByteArray& content)
    {
        // Pre-increment: the first folder is "1", and no folder is used twice in one run.
        const QString folder = m_Dir.filePath(QString::number(++m_Round));
        QVERIFY(QDir().mkpath(folder));
        // The user settings path is set before filePath is asked for it, so the file lands in the
        // folder just made.
        Settings::setPath(Settings::User, folder);
        // A null array (QByteArray()) means no file at all, so the default must be read; an empty
        // but non-null array would still create an empty file.
        if (content.isNull())
            return;
        // QFile closes and flushes when it goes out of scope at the end of this function, so the
        // content is on disk before the caller builds its SettingsValue.
        QFile file(Settings::filePath(Settings::User));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void initTestCase()
    {
        // Keeps the logger's lines off stderr during the run.
        Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false);
        // The temporary root must exist before any round can make its folder in it.
        QVERIFY(m_Dir.isValid());
    }

    // Wherever the file holds a readable flag, the row's default is the opposite value, so a value
    // read from the file cannot pass by matching the default; the rows that expect their default
    // show what is not taken as a flag.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");

        QTest::newRow("no file, default true") << QByteArray() << true << true;
        QTest::newRow("no file, default false") << QByteArray() << false << false;
        QTest::newRow("true") << QByteArray("[settings]\nflag=true\n") << false << true;
        QTest::newRow("false") << QByteArray("[settings]\nflag=false\n") << true << false;
        // Quoted " yes " with blanks is still read as true, while 2, banana, an empty value, a
        // list, markup and 10,000 x's fall back to the default.
        QTest::newRow("yes with blanks") << QByteArray("[settings]\nflag=\" yes \"\n") << false << true;
        QTest::newRow("0") << QByteArray("[settings]\nflag=0\n") << true << false;
        QTest::newRow("a number that is no flag") << QByteArray("[settings]\nflag=2\n") << true << true;
        QTest::newRow("a word that is no flag") << QByteArray("[settings]\nflag=banana\n") << false << false;
        QTest::newRow("empty") << QByteArray("[settings]\nflag=\n") << true << true;
        QTest::newRow("a list") << QByteArray("[settings]\nflag=true, false\n") << false << false;
        // A damaged line ahead of the key does not stop flag=true from being read.
        QTest::newRow("damaged line before")
            << QByteArray("[settings]\n=\x01\x02garbage\nflag=true\n") << false << true;
        QTest::newRow("damaged line in place of the key") << QByteArray("[settings]\nflag\x01true\n") << true << true;
        QTest::newRow("10,000 characters") << QByteArray("[settings]\nflag=") + QByteArray(10000, 'x') + "\n"
                                           << false << false;
        QTest::newRow("markup") << QByteArray("[settings]\nflag=<b>true</b>\n") << false << false;
    }

    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        useFile(file);
        // The key names the [settings] group and flag entry that the rows write.
        const SettingsValue value(Settings::User, QStringLiteral("settings/flag"), defaultValue);
        QCOMPARE(value.getValue(), expected);
    }

    void writesAtOnceAndSaysSo()
    {
        useFile(QByteArray());
        // A second object on the same key, created before the write; it must see the new value
        // afterwards.
        SettingsValue value(Settings::User, QStringLiteral("settings/confirmations/deleteChatRoom"), true);
        SettingsValue other(Settings::User, QStringLiteral("settings/confirmations/deleteChatRoom"), true);
        QSignalSpy changed(&value, &SettingsValue::valueChanged);
        // No file exists, so true is already in effect: setting it emits nothing.
        value.setValue(true); // the default already: nothing changes
        QCOMPARE(changed.count(), 0);
        value.setValue(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        QCOMPARE(other.getValue(), false);
        // A fresh Settings reads false, so the write reached storage at once, with no explicit
        // sync.
        QCOMPARE(Settings(Settings::User).value(QStringLiteral("settings/confirmations/deleteChatRoom")).toBool(),
                 false);
        // Setting false again leaves the count at 1.
        value.setValue(false);
        QCOMPARE(changed.count(), 1);
    }

    // The meta-object must carry the namespaced class name, setValue as a slot and valueChanged as
    // a signal; indexOfSlot and indexOfSignal return -1 when absent.
    void isARealMetaObject()
    {
        const SettingsValue value(Settings::User, QStringLiteral("k"), false);
        QCOMPARE(QByteArray(value.metaObject()->className()), QByteArray("Vyx::Utils::SettingsValue"));
        QVERIFY(value.metaObject()->indexOfSlot("setValue(bool)") >= 0);
        QVERIFY(value.metaObject()->indexOfSignal("valueChanged(bool)") >= 0);
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSettingsValue)
#include "tst_settings_value.moc"
