/*
 * Checks IniFile against QSettings' own INI format, with QSettings run either on
 * QSettings::IniFormat or on IniFile::format(). Each value is written both ways and read back both
 * ways, so files made by either side must agree. Damaged and hostile input must be reported per
 * line and skipped without harming neighbouring entries. Whatever a parse returns must serialize
 * and parse again to the same keys. Files over 4 MiB are refused, and repeated reads are counted
 * through clearCache() and readCount().
 */
#include <Hyl/Io/IniFile.h>

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

using Hyl::Io::IniFile;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file parses as
// empty input.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; Truncate drops any longer content
// left from before.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

// Each private slot is one test function; a slot ending in _data supplies the rows that QtTest
// runs the slot of the same name with.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    // Files written by QSettings' own INI format read the same with ours,
    // and ours read the same with QSettings': old files and older programs
    // go on working.
    void valuesTravelBothWays_data()
    {
        // Each row pairs a key, where slashes separate groups, with a value of one kind QSettings
        // stores: plain text with blanks, separators, escapes and control characters, binary
        // bytes, lists, geometry types, nested variants and keys with blanks, separators and
        // non-ASCII letters.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plain") << "login/username" << QVariant(QStringLiteral("alice"));
        QTest::newRow("root key") << "remembered" << QVariant(QStringLiteral("x"));
        QTest::newRow("deep key") << "settings/themes/active" << QVariant(QStringLiteral("default"));
        QTest::newRow("bool") << "login/savePassword" << QVariant(true);
        QTest::newRow("int") << "window/x" << QVariant(-42);
        QTest::newRow("empty") << "a/empty" << QVariant(QString());
        QTest::newRow("blanks around") << "a/blanks" << QVariant(QStringLiteral("  two blanks  "));
        QTest::newRow("separators") << "a/sep" << QVariant(QStringLiteral("a;b,c=d"));
        QTest::newRow("quotes and backslash") << "a/q" << QVariant(QStringLiteral("say \"hi\" \\ there"));
        QTest::newRow("control characters") << "a/ctl" << QVariant(QStringLiteral("line1\nline2\r\t\a\x01z"));
        QTest::newRow("NUL inside") << "a/nul" << QVariant(QString::fromUtf8("a\0b", 3));
        QTest::newRow("latin-1 and beyond") << "a/intl" << QVariant(QString::fromUtf8("Zoë 中文 xn--bcher-kva"));
        QTest::newRow("hex digit after escape") << "a/hex" << QVariant(QString::fromUtf8("é1f"));
        QTest::newRow("at sign") << "a/at" << QVariant(QStringLiteral("@ByteArray(not really)"));
        QTest::newRow("bytes") << "a/bytes" << QVariant(QByteArray("\x00\x01\xff binary", 11));
        QTest::newRow("string list") << "a/list" << QVariant(QStringList{"one", "two, three", ""});
        QTest::newRow("empty list") << "a/nolist" << QVariant(QStringList());
        QTest::newRow("size") << "a/size" << QVariant(QSize(3, 4));
        QTest::newRow("point") << "a/point" << QVariant(QPoint(-1, 2));
        QTest::newRow("rect") << "a/rect" << QVariant(QRect(1, 2, 3, 4));
        QTest::newRow("variant") << "a/map" << QVariant(QVariantMap{{"k", 1}});
        QTest::newRow("nested variant")
            << "a/nested"
            << QVariant(QVariantMap{{"list", QVariantList{1, QStringLiteral("two"), QByteArray("3"), 4.5, true}},
                                    {"strings", QStringList{"a", "b"}},
                                    {"when", QDateTime(QDate(2026, 12, 15), QTime(3, 4, 5), Qt::UTC)},
                                    {"day", QDate(2026, 12, 15)},
                                    {"big", qlonglong(1) << 40},
                                    {"empty", QVariant()},
                                    {"hash", QVariantHash{{"h", 2u}}}});
        QTest::newRow("one-item list") << "a/one" << QVariant(QVariantList{QStringLiteral("x")});
        QTest::newRow("odd key") << "we ird/k=ey;é中" << QVariant(QStringLiteral("v"));
        // QSettings writes root keys under [General], so a real group of that name must stay apart
        // from them.
        QTest::newRow("general section") << "General/k" << QVariant(QStringLiteral("v"));
        QTest::newRow("registry default")
            << "tavo/shell/open/command/Default" << QVariant(QStringLiteral("\"/opt/tavo/tavo\" --%l"));
    }
    // Writes the value and a second entry in both formats, then crosses them: IniFile parses
    // QSettings' file and QSettings reads IniFile's, and both must match what QSettings reads back
    // from its own file.
    void valuesTravelBothWays()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString qtFile = dir.filePath(QStringLiteral("qt.ini"));
        const QString ourFile = dir.filePath(QStringLiteral("ours.ini"));
        {
            // Both writers must leave scope at the closing brace, so QSettings writes them to disk
            // before the files are copied.
            QSettings qt(qtFile, QSettings::IniFormat);
            qt.setValue(key, value);
            // A second entry beside the tested one must still read as kept, so writing the value
            // cannot run over the lines around it.
            qt.setValue(QStringLiteral("other/after"), QStringLiteral("kept"));
            QSettings ours(ourFile, IniFile::format());
            ours.setValue(key, value);
            ours.setValue(QStringLiteral("other/after"), QStringLiteral("kept"));
        }
        // Fresh copies: QSettings keeps what it wrote in memory for a while.
        const QString qtCopy = dir.filePath(QStringLiteral("qt-copy.ini"));
        const QString ourCopy = dir.filePath(QStringLiteral("ours-copy.ini"));
        QVERIFY(QFile::copy(qtFile, qtCopy));
        QVERIFY(QFile::copy(ourFile, ourCopy));
        // The file on disk is parsed; any reported damage fails the test, with IniFile's problem
        // texts as the message.
        const IniFile::Parsed fromQt = IniFile::parse(readFile(qtFile));
        QVERIFY2(!fromQt.damaged(), qPrintable(fromQt.problems.join(QLatin1Char('\n'))));
        // What QSettings reads from its own file is the expected value, so whatever QSettings does
        // to a type on reading counts as correct for IniFile too.
        const QVariant expected = QSettings(qtCopy, QSettings::IniFormat).value(key);
        QCOMPARE(fromQt.values.value(key), expected);
        QCOMPARE(QSettings(ourCopy, QSettings::IniFormat).value(key), expected);
        QCOMPARE(QSettings(ourCopy, QSettings::IniFormat).value(QStringLiteral("other/after")).toString(),
                 QStringLiteral("kept"));
        // IniFile must also read its own file back to the same value.
        QCOMPARE(IniFile::parse(readFile(ourFile)).values.value(key), expected);
        // For string lists only agreement with QSettings is asked, not equality with the value
        // written; every other row must survive the round trip unchanged.
        if (value.userType() != QMetaType::QStringList)
            QCOMPARE(expected, value);
    }

    // A damaged line is reported and skipped; the entries after it stay.
    void aDamagedLineSwallowsNothing_data()
    {
        // Each row gives one damaged line, a fragment that the problem text must contain (empty
        // skips that check), and whether the key broken still ends up with a value.
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("kept");
        QTest::newRow("quote not closed") << QByteArray("broken=\"abc") << "a quote is not closed" << false;
        QTest::newRow("trailing backslash") << QByteArray("broken=abc\\") << "is read on its own" << true;
        QTest::newRow("no equals sign") << QByteArray("just some words") << "no \"=\"" << false;
        QTest::newRow("section without bracket") << QByteArray("[sec") << "without \"]\"" << false;
        QTest::newRow("NUL byte") << QByteArray("bro\0ken=1", 9) << "binary data" << false;
        QTest::newRow("empty key") << QByteArray("=value") << "an empty key" << false;
        // With an empty fragment no report is demanded, so these rows check only that the
        // neighbours survive and that broken is kept.
        QTest::newRow("lone escape") << QByteArray("broken=\\x") << "" << true;
        QTest::newRow("huge hex") << QByteArray("broken=\\xffffffffffffffffffffff") << "" << true;
        // A value the program never writes, or one that claims more than
        // the line holds, is refused before anything is made of it.
        QTest::newRow("list of 2^31-1 items")
            << QByteArray("broken=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)") << "claims more than it holds" << false;
        QTest::newRow("string list of 2^31-1 items")
            << QByteArray("broken=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)") << "claims more than it holds" << false;
        QTest::newRow("map of 2^32-1 items")
            << QByteArray("broken=@Variant(\\0\\0\\0\\b\\xff\\xff\\xff\\xfe)") << "claims more than it holds" << false;
        QTest::newRow("string of 4 GB") << QByteArray("broken=@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)")
                                        << "claims more than it holds" << false;
        QTest::newRow("bytes of 2 GB") << QByteArray("broken=@Variant(\\0\\0\\0\\f\\x7f\\xff\\xff\\xff)")
                                       << "claims more than it holds" << false;
        QTest::newRow("huge list inside a list")
            << QByteArray("broken=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)")
            << "claims more than it holds" << false;
        QTest::newRow("polygon") << QByteArray("broken=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)")
                                 << "a type this program does not write" << false;
        QTest::newRow("user type") << QByteArray("broken=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4QPen)")
                                   << "a type this program does not write" << false;
        QTest::newRow("cut short") << QByteArray("broken=@Variant(\\0\\0\\0\\x2\\0\\0)") << "damaged value" << false;
        QTest::newRow("typed list with a huge item")
            << QByteArray("broken=@Invalid(), @Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)")
            << "claims more than it holds" << false;
        // One fragment repeated 2000 times makes the value nest as deep as the row name says, so
        // the reader must refuse the depth and report it.
        QByteArray deep = "broken=@Variant(";
        for (int i = 0; i < 2000; ++i)
            deep += "\\0\\0\\0\\t\\0\\0\\0\\x1";
        deep += "\\0\\0\\0\\x2\\0\\0\\0\\x1)";
        QTest::newRow("lists 2000 deep") << deep << "nested too deeply" << false;
    }
    void aDamagedLineSwallowsNothing()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, problem);
        QFETCH(bool, kept);
        const QByteArray data = "[tavo]\nbefore=1\n" + damaged + "\n[tavo]\nafter=2\nlast=3\n";
        const IniFile::Parsed parsed = IniFile::parse(data);
        QCOMPARE(parsed.values.value(QStringLiteral("tavo/before")).toString(), QStringLiteral("1"));
        QCOMPARE(parsed.values.value(QStringLiteral("tavo/after")).toString(), QStringLiteral("2"));
        QCOMPARE(parsed.values.value(QStringLiteral("tavo/last")).toString(), QStringLiteral("3"));
        // A value that cannot be read whole is not taken in part.
        QCOMPARE(parsed.values.contains(QStringLiteral("tavo/broken")), kept);
        // When a fragment is given, exactly one problem must be reported, and it must begin with
        // the line number of the damaged line.
        if (!problem.isEmpty()) {
            QCOMPARE(parsed.problems.size(), 1);
            QVERIFY2(parsed.problems.first().startsWith(QStringLiteral("line 3: ")),
                     qPrintable(parsed.problems.first()));
            QVERIFY2(parsed.problems.first().contains(problem), qPrintable(parsed.problems.first()));
        }
    }

    void hostileInputNeverBreaksTheReader_data()
    {
        // Empty, binary, malformed and large inputs; from them only a result that survives a
        // consistent round trip is asked.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only newlines") << QByteArray(1000, '\n');
        QTest::newRow("only brackets") << QByteArray(1000, '[');
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01\x02=\x03", 7);
        QTest::newRow("bad variant") << QByteArray("a=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)");
        QTest::newRow("huge variant length") << QByteArray("a=@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)");
        QTest::newRow("list of 2^31 items") << QByteArray("a=@Variant(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)");
        QTest::newRow("map of 2^32 items") << QByteArray("a=@Variant(\\0\\0\\0\\b\\0\\xff\\xff\\xff\\xff)");
        QTest::newRow("nested huge list")
            << QByteArray("a=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\x1\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)");
        QTest::newRow("bad rect") << QByteArray("a=@Rect(1 x)");
        QTest::newRow("script") << QByteArray("<script>alert(1)</script>=\"<b>\"");
        QTest::newRow("long line") << QByteArray("k=") + QByteArray(1 << 20, 'v');
        QTest::newRow("crlf") << QByteArray("[s]\r\nk=v\r\n");
    }
    void hostileInputNeverBreaksTheReader()
    {
        QFETCH(QByteArray, data);
        // What was parsed is written with serialize and parsed again: the keys must match and the
        // second pass must report nothing, so anything the first pass accepted is something
        // IniFile can write. Empty input gives two empty key lists.
        const IniFile::Parsed parsed = IniFile::parse(data);
        // Whatever was read writes out and reads back the same.
        const IniFile::Parsed again = IniFile::parse(IniFile::serialize(parsed.values));
        QCOMPARE(again.values.keys(), parsed.values.keys());
        QVERIFY(!again.damaged());
    }

    // A file over 4 MiB is reported and not read; one within it is read.
    void aFileOverTheLimitIsNotRead_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("read");
        const int limit = 4 * 1024 * 1024;
        // last=1 comes first, so whether QSettings sees it shows whether the file was read at all.
        QByteArray lines = "last=1\n";
        // Each chunk adds a [g] entry keyed by the current size, so keys never repeat. Near the
        // end a chunk is 21 bytes (7 size digits), so the loop stops with the text 43 to 64 bytes
        // short of 4 MiB.
        while (lines.size() < limit - 64)
            lines += "[g]\nkey" + QByteArray::number(lines.size()) + "=value\n";
        QTest::newRow("many lines within 4 MiB") << lines << true;
        // 64 more newlines bring the same text to at least 4 MiB.
        QTest::newRow("many lines over 4 MiB") << lines + QByteArray(64, '\n') << false;
        // The value alone is 4 MiB, so the file is 4 MiB plus 12 bytes.
        QTest::newRow("one value of 4 MiB") << "last=1\nbig=" + QByteArray(limit, 'v') + "\n" << false;
        QTest::newRow("one value of 20 MiB") << "last=1\nbig=" + QByteArray(20 * 1024 * 1024, 'v') << false;
    }
    void aFileOverTheLimitIsNotRead()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        // The row's bytes go to a real file, because the size limit is checked on files read from
        // disk.
        QVERIFY(writeFile(path, data));
        // Clearing the cache first means no earlier read can answer for this row's file.
        IniFile::clearCache();
        const IniFile::Parsed parsed = IniFile::inspect(path);
        // Through QSettings the refused file shows no last at all, while an accepted one shows 1.
        QCOMPARE(QSettings(path, IniFile::format()).value(QStringLiteral("last")).toString(),
                 read ? QStringLiteral("1") : QString());
        if (read) {
            QVERIFY2(!parsed.damaged(), qPrintable(parsed.problems.join(QLatin1Char('\n'))));
        } else {
            // A refused file yields exactly this one problem and no values, never a partial read.
            QCOMPARE(parsed.problems, QStringList{QStringLiteral("the file is larger than 4 MiB and is not read")});
            QVERIFY(parsed.values.isEmpty());
        }
    }

    // A file is read once, and again only after it changed.
    void aFileIsReadOncePerChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        QVERIFY(writeFile(path, "[a]\nb=1\n"));
        // Clearing the cache starts the count of reads for this path from zero.
        IniFile::clearCache();
        // Seventeen separate QSettings objects read the same unchanged file, yet readCount must
        // stay at 1.
        for (int i = 0; i < 17; ++i) {
            QSettings settings(path, IniFile::format());
            QCOMPARE(settings.value(QStringLiteral("a/b")).toInt(), 1);
        }
        QCOMPARE(IniFile::readCount(path), 1);
        {
            // Writing through QSettings changes the file; across the five reads below at most one
            // more read from disk is allowed.
            QSettings settings(path, IniFile::format());
            settings.setValue(QStringLiteral("a/b"), 2);
        }
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QSettings(path, IniFile::format()).value(QStringLiteral("a/b")).toInt(), 2);
        QVERIFY2(IniFile::readCount(path) <= 2, qPrintable(QString::number(IniFile::readCount(path))));
        // A change made outside QSettings must still be noticed: the next read sees 3.
        QVERIFY(writeFile(path, "[a]\nb=3\nc=4\n"));
        QCOMPARE(QSettings(path, IniFile::format()).value(QStringLiteral("a/b")).toInt(), 3);
    }
};

// Runs every test slot under a QCoreApplication, since no GUI is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
