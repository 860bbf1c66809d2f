// The desktop entry of the room-link scheme: the program's path cannot add
// lines, arguments or field codes, and a failed write keeps the old entry.

#include "application/url_protocols.h"

#include <Hyl/Io/CheckedWriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

#include "log_capture.h"

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads an "Exec" value back as the desktop does: string escapes, then
// quoting, then field codes. Returns the arguments; a field code other
// than "%%" or "%u" is reported in `codes`.
QStringList execArguments(const QString& value, QStringList* codes)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            unescaped += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t')
                       : n == QLatin1Char('r') ? QChar('\r') : n == QLatin1Char('s') ? QChar(' ') : n;
        } else {
            unescaped += value.at(i);
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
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
        const QString value = UrlProtocols::desktopExecArgument(path) + QStringLiteral(" %u");
        QVERIFY2(!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')), qPrintable(value));
        QStringList codes;
        const QStringList arguments = execArguments(value, &codes);
        QCOMPARE(arguments, (QStringList{path, QString()}));
        QCOMPARE(codes, QStringList{QStringLiteral("%u")});
    }

    void theEntryIsWrittenWholeOrNotAtAll()
    {
        UrlProtocols::registerTavoProtocol(true);
        const QString entry = UrlProtocols::desktopEntryPath(QStringLiteral("tavo"));
        const QByteArray before = readFile(entry);
        QVERIFY(before.startsWith("[Desktop Entry]\n"));
        QVERIFY(before.contains("MimeType=x-scheme-handler/tavo;\n"));
        QVERIFY(before.contains(" %u\n"));

        TestSupport::LogCapture log;
        QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
        {
            Hyl::Io::ScopedWriteFault fault([](Hyl::Io::CheckedWriter::Step step, const QString&) {
                return step == Hyl::Io::CheckedWriter::Sync ? QStringLiteral("No space left on device") : QString();
            });
            UrlProtocols::registerTavoProtocol(true);
        }
        QCOMPARE(readFile(entry), before);
        QVERIFY(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError, QStringLiteral("Desktop entry")) >= 1);
        UrlProtocols::registerTavoProtocol(true);
        QVERIFY(readFile(entry).contains("Name=Renamed\n"));
    }
};

QTEST_GUILESS_MAIN(TestUrlProtocols)
#include "tst_url_protocols.moc"
