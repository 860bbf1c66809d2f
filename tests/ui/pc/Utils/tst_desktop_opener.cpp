// The one way to the desktop's opener: only web addresses (and, where asked,
// mail addresses) leave the program; everything else is refused before the
// desktop sees it. The desktop's side is caught with URL handlers for every
// scheme the table uses, so nothing really opens.

#include "Utils/browser_launcher.h"
#include "Utils/desktop_opener.h"

#include "log_capture.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Utils::DesktopOpener;

// Test fixture. Handlers cover every scheme in the data tables, so each address the opener lets
// through lands in m_Opened and no real program starts.
class TestDesktopOpener : public QObject
{
    Q_OBJECT

public slots:
    // Receives each address QDesktopServices would have passed to the desktop. Qt finds it by the
    // name "opened" that initTestCase registers, so it must stay a slot.
    void opened(const QUrl& url) { m_Opened << url; }

private:
    // Addresses that reached the desktop during the current run of a test function. init empties
    // it before each run, and each data row counts as a run.
    QList<QUrl> m_Opened;
    // Each scheme the rows use has a handler, so an address accepted by mistake is recorded
    // instead of opened. The list holds both "http" and "HTTP".
    const QStringList m_Schemes{"http", "https", "file", "mailto", "javascript", "data", "smb",
                                "sftp", "ftp",   "tavo", "callto", "vbscript",   "HTTP", "x-evil"};

private slots:
    // Runs once before any test function, so the handlers stay in place for every row of every
    // test.
    void initTestCase()
    {
        for (const QString& scheme : m_Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "opened");
    }
    // Unregisters each handler, so QDesktopServices no longer holds this object as a receiver once
    // the run ends.
    void cleanupTestCase()
    {
        for (const QString& scheme : m_Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { m_Opened.clear(); }

    // Each row states whether the address may leave with the default kinds (web) and whether it
    // may leave when mail addresses are allowed too (mail). Every row with web true also has mail
    // true.
    void onlyWebAddressesLeave_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");  // opened as a web address
        QTest::addColumn<bool>("mail"); // opened where mail addresses are welcome too
        QTest::newRow("https") << "https://demo.tavo/new" << true << true;
        QTest::newRow("http with query") << "http://demo.tavo/help?ctx=a&lang=en" << true << true;
        QTest::newRow("capital scheme") << "HTTPS://demo.tavo/x" << true << true;
        // A file address is refused even when its host names the local machine.
        QTest::newRow("desktop entry, localhost") << "file://localhost/tmp/evil.desktop" << false << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false << false;
        QTest::newRow("file without slashes") << "file:evil.desktop" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false << false;
        QTest::newRow("share") << "smb://server/share/run.exe" << false << false;
        QTest::newRow("sftp") << "sftp://host/x" << false << false;
        QTest::newRow("ftp") << "ftp://host/x" << false << false;
        // An unknown custom scheme is refused whatever follows the colon.
        QTest::newRow("own scheme") << "tavo:Y2hhdD0iYSI=" << false << false;
        QTest::newRow("call link") << "callto:123" << false << false;
        QTest::newRow("unknown scheme") << "x-evil://run" << false << false;
        // Without a scheme, QUrl reads this as a relative path, which is not a web address.
        QTest::newRow("no scheme") << "demo.tavo/page" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // A web scheme alone is not enough: an empty host is refused.
        QTest::newRow("web without host") << "https:///path" << false << false;
        QTest::newRow("web, only scheme") << "http:" << false << false;
        QTest::newRow("mail") << "mailto:bob@demo.tavo" << false << true;
        // Mail needs an addressee: a bare "mailto:" is refused even with MailAddress allowed.
        QTest::newRow("mail without addressee") << "mailto:" << false << false;
        // Neither the file address nor the web address after the line break may get through.
        QTest::newRow("control characters") << QString::fromUtf8("file:///tmp/a\nhttps://demo.tavo") << false << false;
        // A leading blank must not let the file address through.
        QTest::newRow("blank before scheme") << " file:///etc/passwd" << false << false;
        // Length alone is no reason to refuse: a 100000-character path is still accepted.
        QTest::newRow("huge web address") << "https://demo.tavo/" + QString(100000, QLatin1Char('a')) << true << true;
    }

    // For one address, this checks that refusal and open agree, that only accepted addresses reach
    // the handler, and that a refused one leaves a log record. The address is then opened again
    // with mail allowed, and finally passed through the help pages' launcher.
    void onlyWebAddressesLeave()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QFETCH(bool, mail);
        // The same QUrl object is used for every call, so the handler's record can be compared
        // with it for equality.
        const QUrl url(address);
        // Built before the first open call, so it holds the refusal record that open writes.
        TestSupport::LogCapture log;
        // An empty refusal means accepted, and any text is the reason. With no kinds given, only
        // web addresses are accepted, which is why this is compared with the web column.
        QCOMPARE(DesktopOpener::refusal(url).isEmpty(), web);
        QCOMPARE(DesktopOpener::open(url), web);
        QCOMPARE(m_Opened, web ? QList<QUrl>{url} : QList<QUrl>{});
        if (!web) // refused with a record that says so
            QVERIFY(!log.messages().filter(QStringLiteral("Not handed to the desktop")).isEmpty());
        // Emptied so that the second open is judged on its own.
        m_Opened.clear();
        // Kinds are flags combined with "|". Together these two admit a mailto address with an
        // addressee, as the "mail" row shows.
        const DesktopOpener::Kinds both = DesktopOpener::WebAddress | DesktopOpener::MailAddress;
        QCOMPARE(DesktopOpener::open(url, both), mail);
        QCOMPARE(m_Opened, mail ? QList<QUrl>{url} : QList<QUrl>{});

        // The help pages' launcher asks the same check: a refused address
        // starts no opener (a web address would start a real one: not here).
        if (web)
            return;
        // Both are emptied so the launcher must write its own refusal record, not pass on the
        // earlier one.
        log.clear();
        m_Opened.clear();
        Utils::BrowserLauncher::open(url, nullptr);
        // A started opener would be a QProcess child of the application object. None may exist
        // after a refused address.
        QVERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
        QCOMPARE(m_Opened, QList<QUrl>{});
        // The record is required only for non-empty, valid addresses. The empty row and any
        // address QUrl could not parse are checked only for no process and no opening.
        if (!url.isEmpty() && url.isValid())
            QVERIFY(!log.messages().filter(QStringLiteral("Not handed to the desktop")).isEmpty());
    }

    // A local file leaves only where the caller allows one, and then only a
    // plain file the desktop would show, never one it would run.
    void localFilesOnlyWhereAllowed_data()
    {
        // kind picks what the temporary path holds, allowed picks LocalFile over WebAddress, and
        // shown is the expected outcome.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a page, allowed") << "page" << true << true;
        QTest::newRow("a page, not allowed") << "page" << false << false;
        QTest::newRow("a missing file") << "missing" << true << false;
        QTest::newRow("a folder") << "folder" << true << false;
        QTest::newRow("a program") << "program" << true << false;
        // Desktop entries are recognised by the ".desktop" suffix, in either case, as the next row
        // shows.
        QTest::newRow("a desktop entry") << "launcher" << true << false;
        QTest::newRow("a desktop entry in capitals") << "LAUNCHER" << true << false;
        // An existing local file becomes unacceptable once its address names another host.
        QTest::newRow("a file on another machine") << "remote" << true << false;
    }

    // Builds the kind of file the row asks for in a fresh temporary folder. It then checks
    // refusal, open, the handler and the log, and finally checks that LocalFile alone still
    // refuses a web address.
    void localFilesOnlyWhereAllowed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, allowed);
        QFETCH(bool, shown);
        // Each row gets its own folder, which QTemporaryDir removes when the function returns.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // All kinds except the two launcher rows use the ".html" name, so the folder, program and
        // missing rows differ from the page only in what is on disk.
        QString name = QStringLiteral("help.html");
        if (kind == QLatin1String("launcher"))
            name = QStringLiteral("help.desktop");
        else if (kind == QLatin1String("LAUNCHER"))
            name = QStringLiteral("HELP.DESKTOP");
        const QString path = dir.filePath(name);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("[Desktop Entry]\nExec=false\n") > 0);
            file.close();
            // Same file as the page, plus the owner's execute bit, and it must be refused.
            if (kind == QLatin1String("program"))
                QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        }
        QUrl url = QUrl::fromLocalFile(path);
        // With a host set, the address now points at another machine although the file exists
        // locally.
        if (kind == QLatin1String("remote"))
            url.setHost(QStringLiteral("server.example"));
        // When not allowed, only WebAddress is passed, so a file address is refused for its scheme
        // before anything else is looked at.
        const DesktopOpener::Kinds kinds = allowed ? DesktopOpener::LocalFile : DesktopOpener::WebAddress;
        TestSupport::LogCapture log;
        QCOMPARE(DesktopOpener::refusal(url, kinds).isEmpty(), shown);
        QCOMPARE(DesktopOpener::open(url, kinds), shown);
        QCOMPARE(m_Opened, shown ? QList<QUrl>{url} : QList<QUrl>{});
        if (!shown)
            QVERIFY(!log.messages().filter(QStringLiteral("Not handed to the desktop")).isEmpty());
        // Web addresses stay refused where only a file is expected.
        QVERIFY(
            !DesktopOpener::refusal(QUrl(QStringLiteral("https://demo.tavo/")), DesktopOpener::LocalFile).isEmpty());
    }

    // The program's own folders: a folder is shown, anything else is not.
    void onlyFoldersAreShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("desktop entry") << "file" << false;
        QTest::newRow("empty path") << "empty" << false;
    }

    // openFolder takes a plain path. Only an existing folder reaches the handler, and it arrives
    // as the address fromLocalFile makes from that path.
    void onlyFoldersAreShown()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        // The "logs" folder inside is created only for the folder kind, so the missing kind points
        // at nothing.
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("logs"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("file")) {
            // The file kind uses a different name, so the path holds a desktop entry rather than a
            // folder.
            path = dir.filePath(QStringLiteral("evil.desktop"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nExec=false\n");
        } else if (kind == QLatin1String("empty")) {
            // An empty path must be refused before any conversion to an address.
            path.clear();
        }
        QCOMPARE(DesktopOpener::openFolder(path), shown);
        // The expected address is built the same way, so the comparison holds only if openFolder
        // passes on exactly fromLocalFile(path).
        QCOMPARE(m_Opened, shown ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
    }
};

QTEST_MAIN(TestDesktopOpener)
#include "tst_desktop_opener.moc"
