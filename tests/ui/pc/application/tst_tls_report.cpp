// The TLS back end's cipher list: written once, at the first encrypted
// connection of a watched network access manager, and not before.

#include "application/settings_folders.h"
#include "application/tls_report.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <memory>
#include <vector>

#include "log_capture.h"

class TestTlsReport : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the number of watched managers, the encrypted signals each one emits, whether
    // a null manager is also watched, and the reports expected. For example, two managers with two
    // connections each emit four signals but still expect one report.
    void reportsOnceAtTheFirstEncryptedConnection_data()
    {
        QTest::addColumn<int>("managers");
        QTest::addColumn<int>("connectionsEach");
        QTest::addColumn<bool>("nullManager");
        QTest::addColumn<int>("reports");
        QTest::newRow("nothing encrypted") << 1 << 0 << false << 0;
        QTest::newRow("one connection") << 1 << 1 << false << 1;
        QTest::newRow("three connections of one manager") << 1 << 3 << false << 1;
        QTest::newRow("two managers, two connections each") << 2 << 2 << false << 1;
        QTest::newRow("no manager at all") << 0 << 0 << true << 0;
        QTest::newRow("a null manager beside a real one") << 1 << 1 << true << 1;
    }

    void reportsOnceAtTheFirstEncryptedConnection()
    {
        QFETCH(int, managers);
        QFETCH(int, connectionsEach);
        QFETCH(bool, nullManager);
        QFETCH(int, reports);
        int written = 0;
        // The callback only counts its calls, so reports are checked directly and not through the
        // log.
        TlsReport report([&written] { ++written; });
        // Watching a null pointer must not count as a manager. The "no manager at all" row expects
        // no report from it.
        if (nullManager)
            report.watch(nullptr);
        std::vector<std::unique_ptr<QNetworkAccessManager>> watched;
        for (int i = 0; i < managers; ++i) {
            watched.push_back(std::make_unique<QNetworkAccessManager>());
            report.watch(watched.back().get());
            // Watching twice does not report twice.
            report.watch(watched.back().get());
        }
        // Watching alone writes nothing, even when the same manager is watched twice. The report
        // waits for an encrypted connection.
        QCOMPARE(written, 0);
        // What a manager says when a connection's TLS handshake is through.
        for (const auto& manager : watched)
            for (int c = 0; c < connectionsEach; ++c)
                emit manager->encrypted(nullptr);
        QCOMPARE(written, reports);
        // hasReported must agree with whether any report was made.
        QCOMPARE(report.hasReported(), reports > 0);
    }

    // The program's report: the one cipher-list record, at the connection.
    void writesTheCipherListRecord()
    {
        TestSupport::LogCapture log;
        // Here the real cipher-list function is the callback, so the result is checked as a log
        // record and not as a counter.
        TlsReport report(&SettingsFolders::log_SSL_TLS_SupportedCiphers);
        QNetworkAccessManager manager;
        report.watch(&manager);
        // Nothing is logged while the manager only has a watcher.
        QCOMPARE(log.records().size(), 0);
        emit manager.encrypted(nullptr);
        // The second encrypted signal stands for a later connection, which must add no second
        // record.
        emit manager.encrypted(nullptr);
        log.stop();
        int cipherRecords = 0;
        // The capture may hold records from other functions, so only those from the cipher-list
        // function are counted, and exactly one must be found.
        for (const auto& record : log.records())
            if (record.function == QByteArray("Application::log_SSL_TLS_SupportedCiphers"))
                ++cipherRecords;
        QCOMPARE(cipherRecords, 1);
    }
};

QTEST_GUILESS_MAIN(TestTlsReport)
#include "tst_tls_report.moc"
