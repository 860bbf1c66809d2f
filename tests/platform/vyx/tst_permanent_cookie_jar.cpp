// The cookie jar that keeps persistent cookies across runs: what it writes,
// what a new jar reads back, and what it does with files that are not its own.

#include <Vyx/Utils/Path.h>
#include <Vyx/Utils/PermanentCookieJar.h>

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Vyx::Utils::PermanentCookieJar;

namespace {

// Builds a cookie with the given name and value. An invalid QDateTime sets no expiration date,
// which leaves a session cookie; a valid one makes the cookie persistent.
QNetworkCookie cookie(const QByteArray& name, const QByteArray& value, const QDateTime& expires)
{
    QNetworkCookie c(name, value);
    if (expires.isValid())
        c.setExpirationDate(expires);
    return c;
}

// Returns the whole file, or an empty array when it cannot be opened. A missing file therefore
// reads as empty, so QTRY_VERIFY can poll with contains() before the jar has written anything.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and the write returned the full size; a short write counts as a
// failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Lists "name=value" for each cookie the jar would send to url. The list is sorted so that
// comparisons do not depend on the order the jar keeps its cookies in.
QStringList namesFor(const QNetworkCookieJar& jar, const QString& url)
{
    QStringList names;
    for (const QNetworkCookie& c : jar.cookiesForUrl(QUrl(url)))
        names << QString::fromLatin1(c.name() + '=' + c.value());
    names.sort();
    return names;
}

} // namespace

class TestPermanentCookieJar : public QObject
{
    Q_OBJECT

private slots:
    void persistentCookiesSurviveANewJar();
    void sessionAndExpiredCookiesAreNotKept();
    void deletionReachesTheFile();
    void relativeNameLivesInTheDataFolder();
    void foreignFilesAreMovedAside_data();
    void foreignFilesAreMovedAside();
    void badLinesAreSkipped_data();
    void badLinesAreSkipped();
    void unwritableFileIsLogged();

private:
    // Thirty days after the test object is built. Cookies given this date stay unexpired for the
    // whole run, so the jar treats them as persistent and writes them.
    const QDateTime m_Later = QDateTime::currentDateTimeUtc().addDays(30);
};

void TestPermanentCookieJar::persistentCookiesSurviveANewJar()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.dat"));
    {
        // The jar lives in its own block, so it is destroyed before the second jar opens the same
        // file.
        PermanentCookieJar jar(path);
        QNetworkCookie plain = cookie("plain", "1", m_Later);
        plain.setPath(QStringLiteral("/"));
        QNetworkCookie secure = cookie("token", "s3cret", m_Later);
        secure.setPath(QStringLiteral("/"));
        secure.setSecure(true);
        secure.setHttpOnly(true);
        QNetworkCookie pathed = cookie("pathed", "p", m_Later);
        pathed.setPath(QStringLiteral("/app"));
        // All three cookies come from an https URL under /app. The pathed cookie keeps /app, the
        // other two are set to /, and the token is also marked secure and HttpOnly.
        QVERIFY(
            jar.setCookiesFromUrl({plain, secure, pathed}, QUrl(QStringLiteral("https://example.org/app/index.html"))));
        // Written from the event loop, without waiting for the jar to go.
        QTRY_VERIFY(readFile(path).contains("plain=1"));
    }
    // A new jar on the same path starts from what the first one wrote. Under /app all three
    // cookies match.
    PermanentCookieJar again(path);
    QCOMPARE(namesFor(again, QStringLiteral("https://example.org/app/x")),
             (QStringList{"pathed=p", "plain=1", "token=s3cret"}));
    // Path, host and secure flag come back with the cookies.
    QCOMPARE(namesFor(again, QStringLiteral("https://example.org/")), (QStringList{"plain=1", "token=s3cret"}));
    // Over plain http the secure token is not offered, which shows that the secure flag was stored
    // and read back.
    QCOMPARE(namesFor(again, QStringLiteral("http://example.org/")), QStringList{"plain=1"});
    // A different host gets nothing, because the stored cookies are bound to the host they came
    // from.
    QCOMPARE(namesFor(again, QStringLiteral("https://other.example.org/")), QStringList());
    // HttpOnly does not show in the name list, so it is checked on the returned cookie itself.
    // Only the token entry is asserted.
    const QList<QNetworkCookie> token = again.cookiesForUrl(QUrl(QStringLiteral("https://example.org/")));
    for (const QNetworkCookie& c : token)
        if (c.name() == "token")
            QVERIFY(c.isHttpOnly());
}

void TestPermanentCookieJar::sessionAndExpiredCookiesAreNotKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.dat"));
    {
        PermanentCookieJar jar(path);
        // One cookie with no expiration date (a session cookie) and one that expires in thirty
        // days.
        jar.setCookiesFromUrl({cookie("session", "s", QDateTime()), cookie("kept", "k", m_Later)},
                              QUrl(QStringLiteral("http://example.org/")));
        // Both serve this run.
        QCOMPARE(namesFor(jar, QStringLiteral("http://example.org/")), (QStringList{"kept=k", "session=s"}));
    }
    // Read after the jar's block has ended, so whatever the jar writes on the way out is already
    // in the file.
    const QByteArray data = readFile(path);
    // The file starts with a versioned header line. The foreign-files rows show that a different
    // version number makes the file foreign.
    QVERIFY(data.startsWith("# Tavo cookies 1\n"));
    QVERIFY(!data.contains("session"));
    PermanentCookieJar again(path);
    QCOMPARE(namesFor(again, QStringLiteral("http://example.org/")), QStringList{"kept=k"});
}

void TestPermanentCookieJar::deletionReachesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.dat"));
    const QUrl url(QStringLiteral("http://example.org/"));
    {
        PermanentCookieJar jar(path);
        // The write comes from the event loop, so QTRY_VERIFY polls until the file holds the
        // second cookie.
        jar.setCookiesFromUrl({cookie("a", "1", m_Later), cookie("b", "2", m_Later)}, url);
        QTRY_VERIFY(readFile(path).contains("b=2"));
        // A server deletes a cookie by sending it already expired.
        jar.setCookiesFromUrl({cookie("b", "", QDateTime::currentDateTimeUtc().addDays(-1))}, url);
        // Polled again: the expired copy must remove b=2 from the file on a later write, and not
        // only from memory.
        QTRY_VERIFY(!readFile(path).contains("b=2"));
    }
    PermanentCookieJar again(path);
    QCOMPARE(namesFor(again, url.toString()), QStringList{"a=1"});
}

void TestPermanentCookieJar::relativeNameLivesInTheDataFolder()
{
    // A bare file name is resolved against the writable data folder. This test therefore writes to
    // the real data location.
    PermanentCookieJar jar(QStringLiteral("cookies.dat"));
    QCOMPARE(jar.filePath(), Vyx::Utils::Path::writableDataPath() + QStringLiteral("/cookies.dat"));
    jar.setCookiesFromUrl({cookie("here", "1", m_Later)}, QUrl(QStringLiteral("http://example.org/")));
    // save() writes at once and reports whether it succeeded, unlike the event-loop writes that
    // the other tests poll for.
    QVERIFY(jar.save());
    QVERIFY(readFile(jar.filePath()).contains("here=1"));
    // Removes the file from the real data folder so that later runs start without it.
    QFile::remove(jar.filePath());
}

void TestPermanentCookieJar::foreignFilesAreMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // Even an empty file counts as foreign: the test expects exactly one warning for every row.
    QTest::newRow("empty") << QByteArray();
    // The length is passed explicitly, so the embedded NUL bytes stay in the content instead of
    // ending the literal.
    QTest::newRow("random bytes") << QByteArray("\x00\xff\x13\x37garbage\x00", 12);
    // Valid cookie syntax does not help when the header line is missing; the whole file is
    // rejected.
    QTest::newRow("cookie lines without header")
        << QByteArray("a=1; expires=Fri, 01 Jan 2100 00:00:00 GMT; domain=example.org\n");
    QTest::newRow("json") << QByteArray("{\"cookies\": []}");
    // A header that differs only in its version number is treated as foreign too.
    QTest::newRow("another version") << QByteArray("# Tavo cookies 2\na=1\n");
    // A valid header followed by MaximumFileSize filler bytes makes the file larger than the
    // maximum. It is rejected for its size alone.
    QTest::newRow("too large") << QByteArray("# Tavo cookies 1\n")
                                      + QByteArray(PermanentCookieJar::MaximumFileSize, 'x');
}

// For each row the constructor finds a file it did not write. It logs one warning, renames the
// file to path plus ".bad", and starts with no cookies.
void TestPermanentCookieJar::foreignFilesAreMovedAside()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.dat"));
    QVERIFY(writeFile(path, content));

    TestSupport::LogCapture log;
    PermanentCookieJar jar(path);
    QCOMPARE(jar.cookiesForUrl(QUrl(QStringLiteral("http://example.org/"))).size(), 0);
    QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("is not a cookie file; it was moved to ")), 1);
    // Nothing of the old file is lost when the jar writes its own.
    QCOMPARE(readFile(path + QStringLiteral(".bad")), content);
    jar.setCookiesFromUrl({cookie("new", "1", m_Later)}, QUrl(QStringLiteral("http://example.org/")));
    QVERIFY(jar.save());
    // Saving writes to the original path and leaves the moved-aside copy unchanged.
    QCOMPARE(readFile(path + QStringLiteral(".bad")), content);
    QVERIFY(readFile(path).contains("new=1"));
}

void TestPermanentCookieJar::badLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    // The valid attributes shared by the rows that only need one field to be wrong.
    const QByteArray expires = "; expires=Fri, 01 Jan 2100 00:00:00 GMT; domain=example.org; path=/";
    QTest::newRow("garbage") << QByteArray("%%%%;;;===");
    QTest::newRow("control characters") << QByteArray("\x01\x02\x03\x7f");
    QTest::newRow("no name") << QByteArray("=value") + expires;
    // A stored line needs a domain and a future expiry. Session and expired lines are dropped on
    // reading, just as they are not written.
    QTest::newRow("no domain") << QByteArray("a=1; expires=Fri, 01 Jan 2100 00:00:00 GMT; path=/");
    QTest::newRow("session cookie") << QByteArray("a=1; domain=example.org; path=/");
    QTest::newRow("expired") << QByteArray("a=1; expires=Thu, 01 Jan 1970 00:00:00 GMT; domain=example.org; path=/");
    // A name of 100000 characters. It is skipped as one bad line, not treated as a reason to
    // reject the file.
    QTest::newRow("huge") << QByteArray(100000, 'z') + "=1" + expires;
    QTest::newRow("markup") << QByteArray("<script>alert(1)</script>");
}

// Each row puts one good line and one bad line under a valid header. The good cookie must load,
// the bad line must be counted as skipped, and no .bad copy may appear: a bad line does not make
// the file foreign.
void TestPermanentCookieJar::badLinesAreSkipped()
{
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.dat"));
    QVERIFY(
        writeFile(path, "# Tavo cookies 1\ngood=1; expires=Fri, 01 Jan 2100 00:00:00 GMT; domain=example.org; path=/\n"
                            + line + "\n"));
    TestSupport::LogCapture log;
    PermanentCookieJar jar(path);
    const QStringList names = namesFor(jar, QStringLiteral("http://example.org/"));
    QVERIFY2(names.contains(QStringLiteral("good=1")), qPrintable(names.join(',')));
    QCOMPARE(names.size(), 1);
    // The debug summary gives the count of loaded lines and the count of dropped lines, here one
    // of each.
    QCOMPARE(log.count(ApacheLogger::EDebug, QStringLiteral("1 cookies read, 1 skipped")), 1);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
}

void TestPermanentCookieJar::unwritableFileIsLogged()
{
    QTemporaryDir dir;
    // A folder where the file should be: it can be neither read nor written.
    const QString path = dir.filePath(QStringLiteral("cookies.dat"));
    // Creating a child inside makes cookies.dat a non-empty folder, so it cannot be opened as a
    // file.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    TestSupport::LogCapture log;
    {
        PermanentCookieJar jar(path);
        jar.setCookiesFromUrl({cookie("a", "1", m_Later)}, QUrl(QStringLiteral("http://example.org/")));
        // save() reports the failure through its return value. The error is logged, and the
        // in-memory cookie stays usable.
        QVERIFY(!jar.save());
        // The cookie still serves this run.
        QCOMPARE(namesFor(jar, QStringLiteral("http://example.org/")), QStringList{"a=1"});
    }
    // Checked after the jar is destroyed, so the log may hold errors from save() and from later
    // writes; hence at least one, not exactly one.
    QVERIFY(log.count(ApacheLogger::EError, QStringLiteral("cannot be written")) >= 1);
    // The jar must not have replaced the folder it found at its path.
    QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(TestPermanentCookieJar)
#include "tst_permanent_cookie_jar.moc"
