// The desktop entry of the room-link scheme: the program's path cannot add
// lines, arguments or field codes, and a failed write keeps the old entry.

#include "application/url_protocols.h"

#include <Hyl/Io/CheckedWriter.h>

#include <Os/Registry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include "log_capture.h"

namespace {

// A file that cannot be opened reads as an empty array, so "no file" compares equal to empty
// content in the tests below.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, so tests can seed files in folders that do not exist yet. A
// failed QVERIFY returns only from this helper, but the test is still marked failed.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The native-separator form is the one the registry command is compared against.
QString programPath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// Counts the files the checked writer opens while it lives.
class WriteCounter
{
public:
    // The hook records the file name at every Open step and returns an empty message, so no step
    // fails. Compare the Sync fault further down, which returns a message to make that step fail.
    WriteCounter()
        : m_Fault([this](Hyl::Io::CheckedWriter::Step step, const QString& path) {
            if (step == Hyl::Io::CheckedWriter::Open)
                m_Paths << QFileInfo(path).fileName();
            return QString();
        })
    {}
    QStringList paths() const { return m_Paths; }

private:
    QStringList m_Paths;
    // Declared after m_Paths, so the list exists before the hook that writes to it is installed.
    // Members are destroyed in reverse order, so the hook is gone before the list.
    Hyl::Io::ScopedWriteFault m_Fault;
};

// Reads an "Exec" value back as the desktop does: string escapes, then
// quoting, then field codes. Returns the arguments; a field code other
// than "%%" or "%u" is reported in `codes`.
QStringList execArguments(const QString& value, QStringList* codes)
{
    // First pass: undo the desktop string escapes \n, \t, \r and \s. Any other escaped character
    // stands for itself, so a backslash pair gives one backslash. A lone backslash at the end is
    // kept as it is.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            unescaped += n == QLatin1Char('n')   ? QChar('\n')
                         : n == QLatin1Char('t') ? QChar('\t')
                         : n == QLatin1Char('r') ? QChar('\r')
                         : n == QLatin1Char('s') ? QChar(' ')
                                                 : n;
        } else {
            unescaped += value.at(i);
        }
    }
    // Second pass: split on spaces outside double quotes. Inside quotes, a backslash takes the
    // next character literally and a quote closes the quoting.
    QStringList arguments;
    QString current;
    bool quoted = false;
    // any records that a quote opened in the current word, so a quoted empty word ("") still gives
    // an empty argument.
    bool any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
                current += unescaped.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(' ')) {
            // Runs of spaces give no empty arguments unless a quote was seen in the word.
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        arguments << current;
    // Third pass: "%%" becomes "%". Any other code is dropped from the argument and recorded in
    // codes, so "%u" leaves an empty argument and adds "%u". A "%" that ends an argument stays as
    // text.
    for (QString& argument : arguments) {
        QString out;
        for (int i = 0; i < argument.size(); ++i) {
            if (argument.at(i) == QLatin1Char('%') && i + 1 < argument.size()) {
                const QChar code = argument.at(++i);
                if (code == QLatin1Char('%'))
                    out += QLatin1Char('%');
                else
                    *codes << QStringLiteral("%") + code;
            } else {
                out += argument.at(i);
            }
        }
        argument = out;
    }
    return arguments;
}

} // namespace

class TestUrlProtocols : public QObject
{
    Q_OBJECT

private slots:
    // Each path holds characters that could break the Exec line. A newline could start a second
    // Exec key, "%u" or "%f" would become field codes, and quotes, backslashes or blanks could
    // split the word.
    void theProgramPathStaysOneArgument_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/opt/tavo/tavo";
        QTest::newRow("blanks") << "/opt/my programs/tavo";
        QTest::newRow("newline") << "/opt/x\nExec=/bin/evil\n/tavo";
        QTest::newRow("carriage return and tab") << "/opt/x\r\t/tavo";
        QTest::newRow("field codes") << "/opt/100%u%f%%/tavo";
        QTest::newRow("quotes and backslashes") << "/opt/\"q\"\\b/tavo";
        QTest::newRow("shell characters") << "/opt/$HOME/`id`/tavo";
        QTest::newRow("non-ascii") << QString::fromUtf8("/opt/jürgen/中文/tavo");
    }
    void theProgramPathStaysOneArgument()
    {
        QFETCH(QString, path);
        // The same " %u" suffix that the registered entry carries, as the Exec check in
        // theSchemeIsDeclaredAndMadeTheUsersDefault shows.
        const QString value = UrlProtocols::desktopExecArgument(path) + QStringLiteral(" %u");
        // A raw line break would end the Exec value and start a new key in the entry.
        QVERIFY2(!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')), qPrintable(value));
        QStringList codes;
        const QStringList arguments = execArguments(value, &codes);
        // The path must come back whole as one argument. It is followed by the argument that "%u"
        // fills, which the parser leaves empty.
        QCOMPARE(arguments, (QStringList{path, QString()}));
        // The only field code left must be the program's own "%u". Any percent sign in the path
        // must therefore have been written as "%%".
        QCOMPARE(codes, QStringList{QStringLiteral("%u")});
    }

    // Runs after every test. It removes each file and registry store the tests write and restores
    // the application name, which some tests change to "Renamed".
    void cleanup()
    {
        QFile::remove(UrlProtocols::desktopEntryPath(QStringLiteral("tavo")));
        QFile::remove(UrlProtocols::desktopEntryPath(QStringLiteral("callto")));
        QFile::remove(UrlProtocols::mimeAppsPath());
        QFile::remove(UrlProtocols::environmentFilePath());
        QFile::remove(Os::Registry::fileName(Os::Registry::LocalMachine));
        QFile::remove(Os::Registry::fileName(Os::Registry::ClassesRoot));
        QCoreApplication::setApplicationName(QStringLiteral("tst_app_url_protocols"));
    }

    void theSchemeIsDeclaredAndMadeTheUsersDefault()
    {
        // true registers the scheme. The entry, the user's applications list and the registry are
        // then checked one by one.
        UrlProtocols::registerTavoProtocol(true);
        const QByteArray entry = readFile(UrlProtocols::desktopEntryPath(QStringLiteral("tavo")));
        QVERIFY(entry.contains("MimeType=x-scheme-handler/tavo;\n"));
        // The Exec line is the escaped program path followed by the "%u" code, on a line of its
        // own.
        QVERIFY(entry.contains("Exec=" + UrlProtocols::desktopExecArgument(programPath()).toUtf8() + " %u\n"));
        // With no earlier list, the file holds only the default group and this one key.
        QCOMPARE(readFile(UrlProtocols::mimeAppsPath()),
                 QByteArray("[Default Applications]\nx-scheme-handler/tavo=tavo-tavo-handler.desktop;\n"));
        // The Windows keys of the scheme, in the program's registry.
        QCOMPARE(Os::Registry::value(Os::Registry::ClassesRoot, QStringLiteral("tavo/Default")).toString(),
                 QStringLiteral("URL:TAVO Protocol"));
        // The Windows command is the quoted program path followed by "--%l", so the link arrives
        // as an option. This is the same form linkArguments makes of desktop links.
        QCOMPARE(Os::Registry::value(Os::Registry::ClassesRoot, QStringLiteral("tavo/shell/open/command/Default"))
                     .toString(),
                 QStringLiteral("\"%1\" --%l").arg(programPath()));
    }

    void registeringAgainWritesNothingAndAddsNoDuplicate()
    {
        // An unrelated group seeded beforehand must survive at the head of the list.
        writeFile(UrlProtocols::mimeAppsPath(), "[Added Associations]\ntext/html=browser.desktop;\n");
        UrlProtocols::registerTavoProtocol(true);
        UrlProtocols::updateClientPathEnvironment();
        const QByteArray mimeApps = readFile(UrlProtocols::mimeAppsPath());
        const QByteArray entry = readFile(UrlProtocols::desktopEntryPath(QStringLiteral("tavo")));
        // Snapshots after the first registration, which the repeated calls must leave unchanged.
        const QByteArray environment = readFile(UrlProtocols::environmentFilePath());
        {
            // The counter lives only in this block, so it sees only the repeated calls. Any file
            // opened for writing would appear in the list.
            WriteCounter writes;
            UrlProtocols::registerTavoProtocol(true);
            UrlProtocols::updateClientPathEnvironment();
            QCOMPARE(writes.paths(), QStringList());
        }
        QCOMPARE(readFile(UrlProtocols::mimeAppsPath()), mimeApps);
        // The scheme key appears once, not once per registration.
        QCOMPARE(mimeApps.count("x-scheme-handler/tavo="), 1);
        QVERIFY(mimeApps.startsWith("[Added Associations]\ntext/html=browser.desktop;\n"));
        QCOMPARE(readFile(UrlProtocols::desktopEntryPath(QStringLiteral("tavo"))), entry);
        QCOMPARE(readFile(UrlProtocols::environmentFilePath()), environment);

        // A changed name rewrites the entry alone.
        QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
        WriteCounter writes;
        UrlProtocols::registerTavoProtocol(true);
        QCOMPARE(writes.paths(), QStringList{QStringLiteral("tavo-tavo-handler.desktop")});
    }

    // Rows give the list before and after our default is set. The key is replaced in place,
    // keeping the other keys' order. Duplicates in the group collapse into one, even with blanks
    // around "=". The same key in another group is left alone. A new key goes at the end of the
    // default group, even when other groups follow. A missing final newline is added first. A key
    // that only starts like ours is not matched.
    void schemeDefaultInTheApplicationsList_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray line = "x-scheme-handler/tavo=tavo-tavo-handler.desktop;";
        QTest::newRow("no file") << QByteArray() << "[Default Applications]\n" + line + "\n";
        QTest::newRow("another group only")
            << QByteArray("[Added Associations]\na/b=x.desktop;\n")
            << "[Added Associations]\na/b=x.desktop;\n\n[Default Applications]\n" + line + "\n";
        QTest::newRow("another handler was the default")
            << QByteArray("[Default Applications]\nx-scheme-handler/tavo=other.desktop;\ntext/plain=ed.desktop;\n")
            << "[Default Applications]\n" + line + "\ntext/plain=ed.desktop;\n";
        QTest::newRow("the key twice") << QByteArray(
            "[Default Applications]\nx-scheme-handler/tavo=a.desktop;\nx-scheme-handler/tavo = b.desktop;\n")
                                       << "[Default Applications]\n" + line + "\n";
        QTest::newRow("group in the middle")
            << QByteArray("[Default Applications]\ntext/plain=ed.desktop;\n\n[Added Associations]\na/b=x.desktop;\n")
            << "[Default Applications]\ntext/plain=ed.desktop;\n" + line + "\n\n[Added Associations]\na/b=x.desktop;\n";
        QTest::newRow("key of another group stays")
            << QByteArray("[Added Associations]\nx-scheme-handler/tavo=a.desktop;\n[Default Applications]\n")
            << "[Added Associations]\nx-scheme-handler/tavo=a.desktop;\n[Default Applications]\n" + line + "\n";
        QTest::newRow("no final newline, comments and odd lines")
            << QByteArray("# mine\n[Default Applications]\nnot a pair\n=x\u0001")
            << "# mine\n[Default Applications]\nnot a pair\n=x\u0001\n" + line + "\n";
        QTest::newRow("a similar scheme stays")
            << QByteArray("[Default Applications]\nx-scheme-handler/tavox=a.desktop;\n")
            << "[Default Applications]\nx-scheme-handler/tavox=a.desktop;\n" + line + "\n";
    }
    void schemeDefaultInTheApplicationsList()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString id = UrlProtocols::desktopEntryId(QStringLiteral("tavo"));
        const QByteArray set = UrlProtocols::withSchemeDefault(before, QStringLiteral("tavo"), id);
        QCOMPARE(set, after);
        // Applying the change to its own output must give the same bytes. This matches the
        // no-write check in registeringAgainWritesNothingAndAddsNoDuplicate.
        QCOMPARE(UrlProtocols::withSchemeDefault(set, QStringLiteral("tavo"), id), set);
    }

    void disablingRemovesOnlyOurDefault()
    {
        UrlProtocols::registerTavoProtocol(true);
        // Disabling right after enabling must remove the entry, our default and both registry
        // keys.
        UrlProtocols::registerTavoProtocol(false);
        QVERIFY(!QFile::exists(UrlProtocols::desktopEntryPath(QStringLiteral("tavo"))));
        QVERIFY(!readFile(UrlProtocols::mimeAppsPath()).contains("x-scheme-handler/tavo"));
        QVERIFY(!Os::Registry::contains(Os::Registry::ClassesRoot, QStringLiteral("tavo/Default")));
        QVERIFY(!Os::Registry::contains(Os::Registry::ClassesRoot, QStringLiteral("tavo/shell/open/command/Default")));

        // Another program's default for the scheme is not ours to remove.
        writeFile(UrlProtocols::mimeAppsPath(), "[Default Applications]\nx-scheme-handler/tavo=other.desktop;\n");
        UrlProtocols::registerTavoProtocol(false);
        QVERIFY(readFile(UrlProtocols::mimeAppsPath()).contains("x-scheme-handler/tavo=other.desktop;"));
    }

    void calltoOnlyWithTheServersClickToCall()
    {
        // The second argument decides. With it false, enabling writes no entry and no default for
        // callto.
        UrlProtocols::registerCalltoProtocol(true, false);
        QVERIFY(!QFile::exists(UrlProtocols::desktopEntryPath(QStringLiteral("callto"))));
        QVERIFY(!readFile(UrlProtocols::mimeAppsPath()).contains("callto"));

        UrlProtocols::registerCalltoProtocol(true, true);
        QVERIFY(readFile(UrlProtocols::desktopEntryPath(QStringLiteral("callto")))
                    .contains("MimeType=x-scheme-handler/callto;\n"));
        QVERIFY(
            readFile(UrlProtocols::mimeAppsPath()).contains("x-scheme-handler/callto=tavo-callto-handler.desktop;\n"));
        QCOMPARE(Os::Registry::value(Os::Registry::ClassesRoot, QStringLiteral("callto/Default")).toString(),
                 QStringLiteral("URL:Callto Protocol"));

        // Without click-to-call, disabling is not this operation's either.
        UrlProtocols::registerCalltoProtocol(false, false);
        QVERIFY(QFile::exists(UrlProtocols::desktopEntryPath(QStringLiteral("callto"))));
        UrlProtocols::registerCalltoProtocol(false, true);
        QVERIFY(!QFile::exists(UrlProtocols::desktopEntryPath(QStringLiteral("callto"))));
    }

    // Rows give the user file before, the machine value before, whether the user file is
    // rewritten, and the machine value after. For example, "only a stale machine value" leaves the
    // user file unwritten and sets the machine value to this program's path. "user value and a
    // machine value" rewrites the user file and keeps the machine value.
    void environmentValue_data()
    {
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<bool>("userWritten");
        QTest::addColumn<QString>("machineAfter");
        const QString here = programPath();
        QTest::newRow("clean machine") << QByteArray() << QString() << true << QString();
        QTest::newRow("program moved") << QByteArray("QDRN8_CLIENT_PATH=\"/old/place/tavo\"\n") << QString() << true
                                       << QString();
        QTest::newRow("user value and a machine value")
            << QByteArray("QDRN8_CLIENT_PATH=/old/tavo\n") << QStringLiteral("/elsewhere/tavo") << true
            << QStringLiteral("/elsewhere/tavo");
        QTest::newRow("only a stale machine value") << QByteArray() << QStringLiteral("/old/tavo") << false << here;
        QTest::newRow("only the machine value, current") << QByteArray() << here << false << here;
        QTest::newRow("hostile user file")
            << QByteArray("\x01\x02garbage\nQDRN8_CLIENT_PATH\n=\n") << QString() << true << QString();
    }
    void environmentValue()
    {
        QFETCH(QByteArray, userFile);
        QFETCH(QString, machine);
        QFETCH(bool, userWritten);
        QFETCH(QString, machineAfter);
        // Empty cells seed nothing, so cleanup's removals leave no file or value for those cases.
        if (!userFile.isEmpty())
            writeFile(UrlProtocols::environmentFilePath(), userFile);
        if (!machine.isEmpty())
            Os::Registry::setValue(Os::Registry::LocalMachine, UrlProtocols::machineEnvironmentKey(), machine);

        UrlProtocols::updateClientPathEnvironment();
        const QByteArray after = readFile(UrlProtocols::environmentFilePath());
        if (userWritten) {
            QCOMPARE(UrlProtocols::userEnvironmentValue(), programPath());
            // Exactly one assignment, ending in a newline, whatever the old file held. This
            // includes the broken key lines of the hostile row.
            QCOMPARE(after.count("QDRN8_CLIENT_PATH="), 1);
            QVERIFY(after.endsWith("\n"));
        } else {
            // When the user file is not written and none was seeded, the missing file reads as
            // empty and matches the empty cell.
            QCOMPARE(after, userFile);
        }
        QCOMPARE(Os::Registry::value(Os::Registry::LocalMachine, UrlProtocols::machineEnvironmentKey()).toString(),
                 machineAfter);
    }

    void environmentFileKeepsOddPathsWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks") << "/opt/my programs/tavo";
        QTest::newRow("quotes, dollar, backslash and backtick") << "/opt/\"a\"/$HOME/\\x/`id`/tavo";
        QTest::newRow("non-ascii") << QString::fromUtf8("/opt/jürgen/中文/tavo");
    }
    void environmentFileKeepsOddPathsWhole()
    {
        QFETCH(QString, path);
        // What the program writes reads back as the path, on one line.
        const QByteArray content = UrlProtocols::environmentFileContent(path);
        // The value is written inside double quotes.
        QVERIFY(content.startsWith("QDRN8_CLIENT_PATH=\""));
        // The whole content is one line, so no character of the path can start another assignment.
        QCOMPARE(content.count('\n'), 1);
        // Reading the content back through the program's own parser must give the path unchanged,
        // so quoting and escaping round-trip.
        QCOMPARE(UrlProtocols::environmentValueIn(content), path);
    }

    void environmentFileRefusesLineBreaks()
    {
        // A path with a newline, a carriage return or another control character gives empty
        // content, so nothing of it is written.
        QCOMPARE(UrlProtocols::environmentFileContent(QStringLiteral("/opt/x\nEVIL=1/tavo")), QByteArray());
        QCOMPARE(UrlProtocols::environmentFileContent(QStringLiteral("/opt/x\r/tavo")), QByteArray());
        QCOMPARE(UrlProtocols::environmentFileContent(QStringLiteral("/opt/\x01/tavo")), QByteArray());
    }

    void oversizedApplicationsListIsLeftAlone()
    {
        // 2 << 20 is 2 MiB of 'x'. The test expects the list to stay byte for byte while the entry
        // is still written and exactly one warning is logged.
        const QByteArray big = "[Default Applications]\n" + QByteArray(2 << 20, 'x') + "\n";
        writeFile(UrlProtocols::mimeAppsPath(), big);
        TestSupport::LogCapture log;
        UrlProtocols::registerTavoProtocol(true);
        QCOMPARE(readFile(UrlProtocols::mimeAppsPath()), big);
        QVERIFY(QFile::exists(UrlProtocols::desktopEntryPath(QStringLiteral("tavo"))));
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("too big to be rewritten")), 1);
    }

    void applicationsListThatIsAFolderIsLeftAlone()
    {
        // A folder stands at the list's path. Registration must leave it and still write the
        // entry.
        QVERIFY(QDir().mkpath(UrlProtocols::mimeAppsPath()));
        UrlProtocols::registerTavoProtocol(true);
        QVERIFY(QFileInfo(UrlProtocols::mimeAppsPath()).isDir());
        QVERIFY(QFile::exists(UrlProtocols::desktopEntryPath(QStringLiteral("tavo"))));
        // The folder is removed here because cleanup's QFile::remove does not remove folders.
        QVERIFY(QDir(UrlProtocols::mimeAppsPath()).removeRecursively());
    }

    // Rows give arguments in and out. The first argument is the program path and is never changed.
    // A later argument starting with tavo: or callto:, in any case, gets "--" and a lower-case
    // scheme. Options, other schemes, "tavoo:" and words with a blank stay as they are, and an
    // empty link is still converted.
    void desktopLinksBecomeTheProgramsOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("room link") << QStringList{"tavo", "tavo:abc"} << QStringList{"tavo", "--tavo:abc"};
        QTest::newRow("upper-case scheme") << QStringList{"tavo", "TAVO:abc"} << QStringList{"tavo", "--tavo:abc"};
        QTest::newRow("callto") << QStringList{"tavo", "callto:+123"} << QStringList{"tavo", "--callto:+123"};
        QTest::newRow("options stay") << QStringList{"tavo", "--tavo:x", "--disable-breakpad"}
                                      << QStringList{"tavo", "--tavo:x", "--disable-breakpad"};
        QTest::newRow("program path itself") << QStringList{"tavo:odd"} << QStringList{"tavo:odd"};
        QTest::newRow("other schemes and words stay") << QStringList{"tavo", "http://x", "tavoo:x", "a tavo:x"}
                                                      << QStringList{"tavo", "http://x", "tavoo:x", "a tavo:x"};
        QTest::newRow("empty link") << QStringList{"tavo", "tavo:"} << QStringList{"tavo", "--tavo:"};
        QTest::newRow("nothing") << QStringList() << QStringList();
    }
    void desktopLinksBecomeTheProgramsOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(UrlProtocols::linkArguments(arguments), expected);
    }

    void theEntryIsWrittenWholeOrNotAtAll()
    {
        UrlProtocols::registerTavoProtocol(true);
        const QString entry = UrlProtocols::desktopEntryPath(QStringLiteral("tavo"));
        const QByteArray before = readFile(entry);
        // The entry written before the fault is checked to be complete, so the later comparison
        // has a whole entry to keep.
        QVERIFY(before.startsWith("[Desktop Entry]\n"));
        QVERIFY(before.contains("MimeType=x-scheme-handler/tavo;\n"));
        QVERIFY(before.contains(" %u\n"));

        TestSupport::LogCapture log;
        // The new name forces a rewrite, which the fault then makes fail.
        QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
        {
            // Only the Sync step fails, with a disk-full message. The old entry must survive
            // whole, and an error naming the desktop entry is logged.
            Hyl::Io::ScopedWriteFault fault([](Hyl::Io::CheckedWriter::Step step, const QString&) {
                return step == Hyl::Io::CheckedWriter::Sync ? QStringLiteral("No space left on device") : QString();
            });
            UrlProtocols::registerTavoProtocol(true);
        }
        QCOMPARE(readFile(entry), before);
        QVERIFY(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QStringLiteral("Desktop entry")) >= 1);
        // Once the fault's scope has ended, the same call succeeds and the new name reaches the
        // entry.
        UrlProtocols::registerTavoProtocol(true);
        QVERIFY(readFile(entry).contains("Name=Renamed\n"));
    }
};

QTEST_GUILESS_MAIN(TestUrlProtocols)
#include "tst_url_protocols.moc"
