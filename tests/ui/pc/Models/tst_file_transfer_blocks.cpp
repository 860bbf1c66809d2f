// A file transfer's block in the chat transcript: what is drawn for each
// state and direction, what an in-place update says, the size limits (and
// the cancel of a waiting outgoing file over its limit), hostile names,
// the file opened from the block, and the line of a file not offered.
#include "Models/Chat/chat_html.h"
#include "Models/Chat/file_transfer_blocks.h"
#include "Utils/string_helper.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Data/FTAdapter.h>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Models::Chat::FileTransferBlocks;
using Vyx::Data::FTAdapter;
namespace Html = Models::Chat::Html;

namespace {

// Both limits at 4096 bytes.
const char* const kLimits
    = "<configuration version=\"1\"><value id=\"1010\">4096</value><value id=\"1011\">4096</value></configuration>";

const QString kCancel = QStringLiteral(
    "<span class='ft_button' onclick='window.qml.cancelClicked(\"ft1\"); return false;'>Cancel Transfer</span>");

} // namespace

class TestFileTransferBlocks : public QObject
{
    Q_OBJECT

public slots:
    void opened(const QUrl& url) { m_Opened << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void drawnByState_data();
    void drawnByState();
    void updatedByState_data();
    void updatedByState();
    void waitingOutgoingOverTheLimitIsCancelled_data();
    void waitingOutgoingOverTheLimitIsCancelled();
    void underway_data();
    void underway();
    void hostileNamesAndIds_data();
    void hostileNamesAndIds();
    void openAndShowInFolder_data();
    void openAndShowInFolder();
    void notSentText_data();
    void notSentText();

private:
    FTAdapter* transfer(int state, int direction, qint64 size = 2048);

    std::unique_ptr<QTemporaryDir> m_Dir;
    std::unique_ptr<Vyx::Configuration::Config> m_Limits;
    QList<std::shared_ptr<FTAdapter>> m_Transfers;
    QList<QUrl> m_Opened;
};

void TestFileTransferBlocks::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened");
    m_Limits = std::make_unique<Vyx::Configuration::Config>(kLimits, QString());
}

void TestFileTransferBlocks::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestFileTransferBlocks::init()
{
    m_Transfers.clear();
    m_Opened.clear();
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
}

FTAdapter* TestFileTransferBlocks::transfer(int state, int direction, qint64 size)
{
    auto ft = std::make_shared<FTAdapter>(QStringLiteral("ft1"));
    ft->setFileName(QStringLiteral("report.pdf"));
    ft->setFileSize(size);
    ft->setDirection(direction);
    ft->setState(FTAdapter::State(state));
    ft->setLocalFilePath(m_Dir->filePath(QStringLiteral("report.pdf")));
    m_Transfers << ft;
    return ft.get();
}

void TestFileTransferBlocks::drawnByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rejectedForType");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("details"); // "-": nothing drawn
    const QString size = Utils::StringHelper::formatSize(2048);
    const QString big = Utils::StringHelper::formatSize(5000);
    QTest::newRow("incoming offer") << 12 << 0 << true << false << false << qint64(2048)
                                    << QStringLiteral("File Size ") + size;
    QTest::newRow("outgoing offer") << 3 << 1 << true << false << false << qint64(2048)
                                    << QStringLiteral("Waiting... | ") + kCancel;
    QTest::newRow("invalid offer") << 1 << 0 << false << false << false << qint64(2048)
                                   << QStringLiteral("Transfer failed");
    QTest::newRow("receiving") << 6 << 0 << true << false << false << qint64(2048)
                               << QStringLiteral("Receiving file <span id='ft_loaded-ft1'>0</span> of %1 | ").arg(size)
                                      + kCancel;
    QTest::newRow("sending") << 6 << 1 << true << false << false << qint64(2048)
                             << QStringLiteral("Sending file <span id='ft_loaded-ft1'>0</span> of %1 | ").arg(size)
                                    + kCancel;
    QTest::newRow("sent") << 7 << 1 << true << false << false << qint64(2048) << QStringLiteral("File sent");
    QTest::newRow("cancelled") << 8 << 0 << true << false << false << qint64(2048)
                               << QStringLiteral("Transfer cancelled");
    QTest::newRow("incoming too large")
        << 8 << 0 << true << false << false << qint64(5000)
        << QStringLiteral("File Size %1. The incoming file is too large. The transfer has been cancelled.").arg(big);
    QTest::newRow("invalid incoming too large: plain cancel")
        << 8 << 0 << false << false << false << qint64(5000) << QStringLiteral("Transfer cancelled");
    // Drawn, an invalid outgoing one over the limit still says why.
    QTest::newRow("invalid outgoing too large")
        << 8 << 1 << false << false << false << qint64(5000)
        << QStringLiteral("File Size %1. The outgoing file is too large. The transfer has been cancelled.").arg(big);
    QTest::newRow("type not allowed") << 8 << 0 << true << true << false << qint64(2048)
                                      << Html::ftTypeNotAllowed(QStringLiteral("Transfer cancelled, file type not "
                                                                               "allowed."),
                                                                QStringLiteral("Read more..."));
    QTest::newRow("failed") << 9 << 0 << true << false << false << qint64(2048) << QStringLiteral("Transfer failed");
    QTest::newRow("timed out") << 10 << 0 << true << false << false << qint64(2048)
                               << QStringLiteral("Transfer timed out");
    QTest::newRow("encryption") << 18 << 1 << true << false << false << qint64(2048)
                                << QStringLiteral("Transfer failed. Incompatible encryption level.");
    QTest::newRow("received, file there")
        << 19 << 0 << true << false << true << qint64(2048)
        << QStringLiteral("<span class='ft_button' onclick='window.qml.openFileClicked(\"ft1\"); return false;'>File "
                          "received, click to open</span> | <span class='ft_button' "
                          "onclick='window.qml.showInFolderClicked(\"ft1\"); return false;'>Show in Folder</span>");
    QTest::newRow("received, file gone") << 19 << 0 << true << false << false << qint64(2048)
                                         << QStringLiteral("The file does not exist");
    QTest::newRow("created: nothing") << 0 << 0 << true << false << false << qint64(2048) << QStringLiteral("-");
    QTest::newRow("negotiating: nothing") << 14 << 1 << true << false << false << qint64(2048) << QStringLiteral("-");
}

void TestFileTransferBlocks::drawnByState()
{
    QFETCH(int, state);
    QFETCH(int, direction);
    QFETCH(bool, valid);
    QFETCH(bool, rejectedForType);
    QFETCH(bool, fileThere);
    QFETCH(qint64, size);
    QFETCH(QString, details);
    FTAdapter* ft = transfer(state, direction, size);
    ft->setValid(valid);
    ft->setRejectedForType(rejectedForType);
    if (fileThere) {
        QFile file(ft->getLocalFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const Vyx::Configuration::Config* limits = m_Limits.get();
    const FileTransferBlocks blocks([limits] { return limits; });
    const QString block = blocks.block(ft);
    if (details == QLatin1String("-")) {
        QVERIFY2(block.isEmpty(), qPrintable(block));
        return;
    }
    QVERIFY2(block.startsWith(QStringLiteral("<div class='filetransfer' id='filetransfer-ft1'>")), qPrintable(block));
    QVERIFY2(block.endsWith(QStringLiteral("<div class='filedetails'>%1</div></div>").arg(details)), qPrintable(block));
    QVERIFY(block.contains(QStringLiteral("<bdi>report.pdf</bdi>")));
}

void TestFileTransferBlocks::updatedByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rejectedForType");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("details"); // "-": nothing to update
    const QString size = Utils::StringHelper::formatSize(2048);
    const QString big = Utils::StringHelper::formatSize(5000);
    const QString none;
    // Running starts the bar again at 0, whatever was moved before.
    QTest::newRow("running") << 6 << 0 << true << false << qint64(2048) << Html::ftProgress(QStringLiteral("ft1"), 0)
                             << QStringLiteral("Receiving file <span id='ft_loaded-ft1'>0</span> of %1 | ").arg(size)
                                    + kCancel;
    QTest::newRow("sent") << 7 << 1 << true << false << qint64(2048) << none << QStringLiteral("File sent");
    QTest::newRow("cancelled") << 8 << 0 << true << false << qint64(2048) << none
                               << QStringLiteral("Transfer cancelled");
    QTest::newRow("outgoing too large")
        << 8 << 1 << true << false << qint64(5000) << none
        << QStringLiteral("File Size %1. The outgoing file is too large. The transfer has been cancelled.").arg(big);
    // Updated, an invalid one over the limit is just cancelled.
    QTest::newRow("invalid outgoing too large")
        << 8 << 1 << false << false << qint64(5000) << none << QStringLiteral("Transfer cancelled");
    QTest::newRow("type, outgoing") << 8 << 1 << true << true << qint64(2048) << none
                                    << QStringLiteral("Transfer cancelled, file type not allowed.");
    QTest::newRow("type, incoming: empty status") << 8 << 0 << true << true << qint64(2048) << none << QString();
    QTest::newRow("received") << 19 << 0 << true << false << qint64(2048) << none
                              << QStringLiteral("<span class='ft_button' onclick='window.qml.openFileClicked(\"ft1\"); "
                                                "return false;'>File received, click to open</span> | <span "
                                                "class='ft_button' onclick='window.qml.showInFolderClicked(\"ft1\"); "
                                                "return false;'>Show in Folder</span>");
    QTest::newRow("timed out") << 10 << 0 << true << false << qint64(2048) << none
                               << QStringLiteral("Transfer timed out");
    QTest::newRow("back to pending") << 1 << 0 << true << false << qint64(2048) << none << QStringLiteral("-");
    QTest::newRow("accepted") << 4 << 0 << true << false << qint64(2048) << none << QStringLiteral("-");
}

void TestFileTransferBlocks::updatedByState()
{
    QFETCH(int, state);
    QFETCH(int, direction);
    QFETCH(bool, valid);
    QFETCH(bool, rejectedForType);
    QFETCH(qint64, size);
    QFETCH(QString, progress);
    QFETCH(QString, details);
    FTAdapter* ft = transfer(FTAdapter::Running, direction, size);
    ft->setValid(valid);
    ft->setRejectedForType(rejectedForType);
    // The transfer has moved when it says so.
    ft->setState(FTAdapter::State(state));
    const Vyx::Configuration::Config* limits = m_Limits.get();
    const FileTransferBlocks blocks([limits] { return limits; });
    QString inner = QStringLiteral("untouched");
    const bool shown = blocks.update(ft, FTAdapter::State(state), &inner);
    if (details == QLatin1String("-")) {
        QVERIFY(!shown);
        QCOMPARE(inner, QStringLiteral("untouched"));
        return;
    }
    QVERIFY(shown);
    QCOMPARE(inner, QStringLiteral("<div class='filename'><span><bdi>report.pdf</bdi></span><span>%1</span></div><div "
                                   "class='filedetails'>%2</div>")
                        .arg(progress, details));
}

void TestFileTransferBlocks::waitingOutgoingOverTheLimitIsCancelled_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("withLimits");
    QTest::addColumn<int>("cancels");
    QTest::newRow("offered, over") << 3 << 1 << qint64(4097) << true << 1;
    QTest::newRow("pending, over") << 1 << 1 << qint64(5000) << true << 1;
    QTest::newRow("offered, at the limit") << 3 << 1 << qint64(4096) << true << 0;
    QTest::newRow("offered, no configuration") << 3 << 1 << qint64(5000) << false << 0;
    QTest::newRow("incoming offer over the limit") << 12 << 0 << qint64(5000) << true << 0;
    QTest::newRow("running, over") << 6 << 1 << qint64(5000) << true << 0;
}

void TestFileTransferBlocks::waitingOutgoingOverTheLimitIsCancelled()
{
    QFETCH(int, state);
    QFETCH(int, direction);
    QFETCH(qint64, size);
    QFETCH(bool, withLimits);
    QFETCH(int, cancels);
    FTAdapter* ft = transfer(state, direction, size);
    QList<bool> notified;
    ft->setCanceller([&notified](FTAdapter*, bool notifyPeer) { notified << notifyPeer; });
    const Vyx::Configuration::Config* limits = withLimits ? m_Limits.get() : nullptr;
    const FileTransferBlocks blocks([limits] { return limits; });
    QVERIFY(!blocks.block(ft).isEmpty());
    QList<bool> expected;
    for (int i = 0; i < cancels; ++i)
        expected << false; // the peer is not told
    QCOMPARE(notified, expected);
    // An empty lookup is no configuration: nothing is over a limit.
    const FileTransferBlocks unlimited{FileTransferBlocks::ConfigLookup()};
    notified.clear();
    QVERIFY(!unlimited.block(ft).isEmpty());
    QVERIFY(notified.isEmpty());
}

void TestFileTransferBlocks::underway_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("underway");
    const QMetaEnum states = QMetaEnum::fromType<FTAdapter::State>();
    const QList<int> live{3, 4, 5, 6, 12, 14};
    for (int i = 0; i < states.keyCount(); ++i)
        QTest::newRow(states.key(i)) << states.value(i) << live.contains(states.value(i));
}

void TestFileTransferBlocks::underway()
{
    QFETCH(int, state);
    QFETCH(bool, underway);
    QCOMPARE(FileTransferBlocks::isUnderway(transfer(state, 0)), underway);
    QVERIFY(!FileTransferBlocks::isUnderway(nullptr));
}

void TestFileTransferBlocks::hostileNamesAndIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::newRow("script id, offer") << QStringLiteral("x\");alert(1);(\"") << QStringLiteral("a.pdf") << 12;
    QTest::newRow("markup name, offer") << QStringLiteral("ft1") << QStringLiteral("<img src=x onerror=alert(1)>")
                                        << 12;
    QTest::newRow("quotes, received") << QStringLiteral("'\"><b>") << QStringLiteral("\"'<script>") << 19;
    QTest::newRow("control characters, running")
        << QStringLiteral("id\x01\x1b") << QStringLiteral("n\x07\u202eame") << 6;
    QTest::newRow("huge name, cancelled") << QStringLiteral("ft1") << QString(100000, QLatin1Char('<')) << 8;
    QTest::newRow("empty id and name") << QString() << QString() << 3;
}

void TestFileTransferBlocks::hostileNamesAndIds()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(int, state);
    FTAdapter ft(id);
    ft.setFileName(name);
    ft.setState(FTAdapter::State(state));
    ft.setLocalFilePath(m_Dir->filePath(QStringLiteral("gone")));
    const FileTransferBlocks blocks({});
    QString inner;
    QVERIFY(blocks.update(&ft, FTAdapter::Received, &inner));
    const QString block = blocks.block(&ft);
    for (const QString& html : {block, inner, FileTransferBlocks::missingFileInner(&ft)}) {
        QVERIFY(!html.isEmpty());
        QVERIFY2(html.contains(QStringLiteral("<bdi>") + Html::escape(name) + QStringLiteral("</bdi>")),
                 qPrintable(html.left(300)));
        for (const char* raw : {"<img src", "<script", "<b>", "\x01", "\x07", "\x1b"})
            QVERIFY2(!html.contains(QLatin1String(raw)), raw);
        if (name.contains(QLatin1Char('<')))
            QVERIFY(!html.contains(name));
    }
}

void TestFileTransferBlocks::openAndShowInFolder_data()
{
    QTest::addColumn<QString>("file"); // relative to the test's folder; "" for no path
    QTest::addColumn<bool>("there");
    QTest::newRow("file there") << QStringLiteral("sub/report.pdf") << true;
    QTest::newRow("file gone") << QStringLiteral("sub/gone.pdf") << false;
    QTest::newRow("no path") << QString() << false;
}

void TestFileTransferBlocks::openAndShowInFolder()
{
    QFETCH(QString, file);
    QFETCH(bool, there);
    FTAdapter* ft = transfer(FTAdapter::Received, FTAdapter::Incoming);
    const QString path = file.isEmpty() ? QString() : m_Dir->filePath(file);
    ft->setLocalFilePath(path);
    if (there) {
        QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("sub")));
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
    }
    QCOMPARE(FileTransferBlocks::openFile(ft), there);
    QCOMPARE(FileTransferBlocks::showInFolder(ft), there);
    if (!there) {
        QVERIFY(m_Opened.isEmpty());
        QCOMPARE(FileTransferBlocks::missingFileInner(ft),
                 QStringLiteral("<div class='filename'><span><bdi>report.pdf</bdi></span><span></span></div><div "
                                "class='filedetails'>The file does not exist</div>"));
        return;
    }
    // The file itself, then the folder that holds it (not a file's name).
    QCOMPARE(m_Opened, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_Dir->filePath("sub"))}));
}

void TestFileTransferBlocks::notSentText_data()
{
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("party signed out")
        << QStringLiteral("Bob") << QStringLiteral("bob@demo.tavo")
        << QStringLiteral("bob@demo.tavo cannot receive files now")
        << QStringLiteral("The file \"a.pdf\" could not be sent because Bob cannot receive files now. Send it again "
                          "once Bob is signed in.");
    QTest::newRow("address replaced by the name")
        << QStringLiteral("Bob") << QStringLiteral("bob@demo.tavo") << QStringLiteral(" bob@demo.tavo refused ")
        << QStringLiteral("The file \"a.pdf\" could not be sent to Bob: Bob refused.");
    QTest::newRow("no name: the address")
        << QStringLiteral("  ") << QStringLiteral("bob@demo.tavo") << QStringLiteral("busy")
        << QStringLiteral("The file \"a.pdf\" could not be sent to bob@demo.tavo: busy.");
    QTest::newRow("no reason") << QStringLiteral("Bob") << QString() << QStringLiteral(" ")
                               << QStringLiteral("The file \"a.pdf\" could not be sent to Bob. Try again later.");
    QTest::newRow("placeholders stay text") << QStringLiteral("%1 %2") << QString() << QStringLiteral("%3")
                                            << QStringLiteral("The file \"a.pdf\" could not be sent to %1 %2: %3.");
}

void TestFileTransferBlocks::notSentText()
{
    QFETCH(QString, party);
    QFETCH(QString, address);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    QCOMPARE(FileTransferBlocks::notSentText(party, address, QStringLiteral("a.pdf"), reason), text);
}

QTEST_MAIN(TestFileTransferBlocks)
#include "tst_file_transfer_blocks.moc"
