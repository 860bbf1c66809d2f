// The store of server certificates the user trusted by hand: what it keeps
// and reads back, and what it makes of files it did not write (damaged,
// hostile, no file at all): reported, ignored, never trusted, kept aside.

#include <Vyx/Utils/CertificatePins.h>

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Vyx::Utils::CertificatePins;

namespace {

// Builds a fingerprint in the shape the store accepts: 32 pairs of the given letter and a digit,
// joined by colons. For 'A' the pairs run A0 to A9 and around again, 95 characters in all. Letters
// A to F make it hexadecimal; 'G' does not.
QString fingerprint(char first)
{
    QStringList pairs;
    for (int i = 0; i < 32; ++i)
        pairs << QStringLiteral("%1%2").arg(QLatin1Char(first)).arg(i % 10);
    return pairs.join(QLatin1Char(':'));
}

// True only when the file opened and every byte went out. An empty array writes zero bytes and
// still counts, which the empty-file row needs.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// No init or cleanup: each test makes its own QTemporaryDir, which removes the directory and its
// files when the test returns.
class TestCertificatePins : public QObject
{
    Q_OBJECT

private slots:
    void keptAndReadBack();
    void changedCertificateReplacesTheOld();
    void refusesWhatIsNoServerOrFingerprint_data();
    void refusesWhatIsNoServerOrFingerprint();
    void hostileFiles_data();
    void hostileFiles();
    void damagedFileKeptAsideAtTheNextSave();
};

void TestCertificatePins::keptAndReadBack()
{
    QTemporaryDir dir;
    // The data folder does not exist yet; save() below must create it for the test to pass.
    const QString path = dir.filePath(QStringLiteral("data/trusted-certificates.json"));
    CertificatePins pins(path);
    QVERIFY(pins.load()); // no file yet: nothing trusted, nothing wrong
    QVERIFY(pins.all().isEmpty());
    QVERIFY(pins.problem().isEmpty());
    // Pinned in mixed case, the server is found below under any letter case, and all() lists it in
    // lower case.
    QVERIFY(pins.pin(QStringLiteral("Tavo.TEST"), fingerprint('A')));
    // An ASCII-encoded international name is kept and found as written.
    QVERIFY(pins.pin(QStringLiteral("xn--bcher-kva.example"), fingerprint('B')));
    QString error;
    QVERIFY2(pins.save(&error), qPrintable(error));
    // The user's alone.
    QCOMPARE(int(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), 0);

    // A second store reading the same file must see both pins.
    CertificatePins again(path);
    QVERIFY(again.load());
    QCOMPARE(again.all().size(), 2);
    QCOMPARE(again.fingerprintFor(QStringLiteral("tavo.test")), fingerprint('A'));
    QCOMPARE(again.fingerprintFor(QStringLiteral("TAVO.test")), fingerprint('A'));
    QCOMPARE(again.fingerprintFor(QStringLiteral("xn--bcher-kva.example")), fingerprint('B'));
    // A server never pinned yields an empty fingerprint, not an error.
    QVERIFY(again.fingerprintFor(QStringLiteral("other.test")).isEmpty());
}

void TestCertificatePins::changedCertificateReplacesTheOld()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pins.json"));
    CertificatePins pins(path);
    // Pinning the same server again replaces its fingerprint rather than adding an entry, so all()
    // holds a single pair.
    QVERIFY(pins.pin(QStringLiteral("tavo.test"), fingerprint('A')));
    QVERIFY(pins.save());
    QVERIFY(pins.pin(QStringLiteral("tavo.test"), fingerprint('C')));
    QVERIFY(pins.save());
    CertificatePins again(path);
    QVERIFY(again.load());
    QCOMPARE(again.all(), (QMap<QString, QString>{{QStringLiteral("tavo.test"), fingerprint('C')}}));
}

void TestCertificatePins::refusesWhatIsNoServerOrFingerprint_data()
{
    // Each row pairs one sound value with one bad one, and pin() must refuse the pair.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("sha256");
    QTest::newRow("empty server") << "" << fingerprint('A');
    QTest::newRow("blank in the server") << "tavo .test" << fingerprint('A');
    QTest::newRow("control character") << QStringLiteral("tavo\x01.test") << fingerprint('A');
    QTest::newRow("line break") << QStringLiteral("tavo.test\nevil.test") << fingerprint('A');
    QTest::newRow("bidirectional override") << QStringLiteral("tavo\u202e.test") << fingerprint('A');
    QTest::newRow("huge server") << QString(256, QLatin1Char('a')) << fingerprint('A');
    QTest::newRow("empty fingerprint") << "tavo.test"
                                       << "";
    // Lower-case hex is refused when pinning, though a file holding it is read (see the lower-case
    // row in hostileFiles_data).
    QTest::newRow("lower case") << "tavo.test" << fingerprint('A').toLower();
    // left(59) keeps 20 pairs, 20 × 2 characters and 19 colons, the length of a SHA-1 fingerprint.
    QTest::newRow("SHA-1 length") << "tavo.test" << fingerprint('A').left(59);
    // Without colons: 64 hex digits, refused.
    QTest::newRow("no separators") << "tavo.test" << fingerprint('A').remove(QLatin1Char(':'));
    QTest::newRow("not hexadecimal") << "tavo.test" << fingerprint('G');
    // A single trailing blank is enough to refuse it; nothing is trimmed.
    QTest::newRow("trailing text") << "tavo.test" << fingerprint('A') + QStringLiteral(" ");
}

void TestCertificatePins::refusesWhatIsNoServerOrFingerprint()
{
    QFETCH(QString, server);
    QFETCH(QString, sha256);
    QTemporaryDir dir;
    CertificatePins pins(dir.filePath(QStringLiteral("pins.json")));
    // A refused pin leaves the store empty.
    QVERIFY(!pins.pin(server, sha256));
    QVERIFY(pins.all().isEmpty());
}

void TestCertificatePins::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // "<fifo>", "<folder>": no file
    QTest::addColumn<bool>("sound");         // load() reports no damage
    QTest::addColumn<int>("kept");           // entries trusted after it
    QTest::addColumn<QString>("problem");    // in problem(), empty for none

    // One valid fingerprint as bytes, reused in the JSON rows.
    const QByteArray good = fingerprint('A').toLatin1();
    QTest::newRow("empty file") << QByteArray() << false << 0 << "no JSON";
    QTest::newRow("not JSON") << QByteArray("tavo.test=" + good) << false << 0 << "no JSON";
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5) << false << 0 << "no JSON";
    QTest::newRow("array") << QByteArray("[1,2,3]") << false << 0 << "no JSON object";
    QTest::newRow("no version") << QByteArray("{\"servers\":{\"tavo.test\":\"" + good + "\"}}") << false << 0
                                << "version";
    QTest::newRow("future version") << QByteArray("{\"version\":2,\"servers\":{}}") << false << 0 << "version";
    QTest::newRow("servers a list") << QByteArray("{\"version\":1,\"servers\":[\"tavo.test\"]}") << false << 0
                                    << "no servers";
    QTest::newRow("truncated") << QByteArray("{\"version\":1,\"servers\":{\"tavo.test\":\"" + good.left(20)) << false
                               << 0 << "no JSON";
    // 100,000 opening brackets are refused as no JSON, with nothing kept.
    QTest::newRow("deeply nested") << QByteArray(100000, '[') << false << 0 << "no JSON";
    // Over 300 KiB: refused for its size, however sound the JSON inside.
    QTest::newRow("huge file") << QByteArray("{\"version\":1,\"servers\":{},\"x\":\"" + QByteArray(300 * 1024, 'x')
                                             + "\"}")
                               << false << 0 << "larger than";
    QByteArray many("{\"version\":1,\"servers\":{");
    // One entry above MaxServers rejects the whole file. Nothing is kept, not even the first
    // MaxServers entries.
    for (int i = 0; i < CertificatePins::MaxServers + 1; ++i)
        many += (i ? "," : "") + QByteArray("\"h") + QByteArray::number(i) + ".test\":\"" + good + "\"";
    many += "}}";
    QTest::newRow("too many servers") << many << false << 0 << "more than";
    // Bad entries alone are dropped; the sound ones stay.
    QTest::newRow("bad entries among good ones")
        << QByteArray("{\"version\":1,\"servers\":{\"tavo.test\":\"" + good
                      + "\",\"bad.test\":\"AB:CD\",\"num.test\":42,\"ev\\u0000il.test\":\"" + good
                      + "\",\"<script>\":\"" + good + "\"}}")
        << true << 2 << "3 entries";
    // Unlike pin(), reading takes a lower-case fingerprint; the check below finds it under the
    // upper-case value fingerprint('A').
    QTest::newRow("fingerprint in lower case is read")
        << QByteArray("{\"version\":1,\"servers\":{\"tavo.test\":\"" + good.toLower() + "\"}}") << true << 1 << "";
    // Sentinels, not contents: the test puts a FIFO or a folder at the path instead of a file.
    QTest::newRow("FIFO") << QByteArray("<fifo>") << false << 0 << "FIFO";
    QTest::newRow("folder") << QByteArray("<folder>") << false << 0 << "folder";
}

void TestCertificatePins::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sound);
    QFETCH(int, kept);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pins.json"));
    // A FIFO with owner-only rights. A blocking open for reading would wait for a writer that
    // never comes, so this row finishes only if load() does not do that.
    if (content == "<fifo>")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (content == "<folder>")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(writeFile(path, content));

    // Made before the store, so the warning load() writes is caught.
    TestSupport::LogCapture log;
    CertificatePins pins(path);
    QCOMPARE(pins.load(), sound);
    QCOMPARE(pins.all().size(), kept);
    if (problem.isEmpty()) {
        QVERIFY2(pins.problem().isEmpty(), qPrintable(pins.problem()));
    } else {
        QVERIFY2(pins.problem().contains(problem, Qt::CaseInsensitive), qPrintable(pins.problem()));
        // Exactly one warning under the certificates category per damaged file. Rows without a
        // problem do not check the log.
        QCOMPARE(log.count(ApacheLogger::EWarning, "certificates"), 1);
    }
    // Whatever survived must be the good fingerprint under its lower-case server name.
    if (kept)
        QCOMPARE(pins.fingerprintFor(QStringLiteral("tavo.test")), fingerprint('A'));
    // A file that is no regular file stays as it is, and so does the store's
    // answer: nothing from it is trusted.
    if (content == "<folder>")
        QVERIFY(QFileInfo(path).isDir());
}

void TestCertificatePins::damagedFileKeptAsideAtTheNextSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pins.json"));
    // Cut off after the server name, so it is not JSON.
    const QByteArray damaged("{\"version\":1,\"servers\":{\"tavo.test\":");
    QVERIFY(writeFile(path, damaged));
    CertificatePins pins(path);
    QVERIFY(!pins.load());
    // Pinning still works after a failed load, starting from an empty store.
    QVERIFY(pins.pin(QStringLiteral("tavo.test"), fingerprint('B')));
    QString error;
    QVERIFY2(pins.save(&error), qPrintable(error));
    // The damaged bytes must sit unchanged under the same name with .damaged added, while the path
    // itself now holds the new store.
    QFile aside(path + QStringLiteral(".damaged"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), damaged);
    CertificatePins again(path);
    QVERIFY(again.load());
    QCOMPARE(again.fingerprintFor(QStringLiteral("tavo.test")), fingerprint('B'));
}

// Qt's test entry point with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestCertificatePins)

#include "tst_certificate_pins.moc"
