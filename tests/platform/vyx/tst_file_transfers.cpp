// File transfers over the area "files": two clients signed in to one
// service; a file offered by one arrives in the folder the other chose,
// byte for byte, with progress; declined and cancelled transfers leave no
// file; offered names are reduced to a base name.
#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Models/FTModel.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Controllers::FileTransferController;
using Vyx::Data::FTAdapter;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

class TestFileTransfers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controllerComesWithTheSession();
    void fileMovesIntoTheChosenFolder();
    void declinedOfferLeavesNothing();
    void cancelledWhileRunning();
    void nameClashGetsANewName();
    void safeFileName_data();
    void safeFileName();
    void hostileOfferedNames_data();
    void hostileOfferedNames();
    void refusedOffers();

private:
    SessionManagerBase* signIn(const QString& user);
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    QString writeFile(const QString& name, const QByteArray& data);
    FTAdapter* offer(SessionManagerBase* from, SessionManagerBase* to, const QString& path);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    QList<Vyx::Client*> m_Clients;
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestFileTransfers::init()
{
    qRegisterMetaType<Vyx::Data::FTAdapter::State>();
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Dir = std::make_unique<QTemporaryDir>();
}

void TestFileTransfers::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
    m_Dir.reset();
}

SessionManagerBase* TestFileTransfers::signIn(const QString& user)
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

QString TestFileTransfers::writeFile(const QString& name, const QByteArray& data)
{
    QDir().mkpath(m_Dir->filePath(QStringLiteral("out")));
    const QString path = m_Dir->filePath(QStringLiteral("out/") + name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

// Offers a file from one session to bob's and returns the receiver's transfer.
FTAdapter* TestFileTransfers::offer(SessionManagerBase* from, SessionManagerBase* to, const QString& path)
{
    QSignalSpy incoming(to->fileTransferController(), &FileTransferController::incomingTransfer);
    const QString peer = QStringLiteral("sip:bob@demo.tavo");
    if (!from->fileTransferController()->sendFile(peer, path))
        return nullptr;
    settle();
    return incoming.isEmpty() ? nullptr : incoming.at(0).at(0).value<FTAdapter*>();
}

void TestFileTransfers::controllerComesWithTheSession()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    QVERIFY(alice);
    QVERIFY(alice->fileTransferController());
    Vyx::Models::FTModel* model
        = alice->fileTransferController()->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(model);
    // One model per party, whatever the address's spelling.
    QCOMPARE(alice->fileTransferController()->getCreateFTModel(QStringLiteral("BOB@demo.tavo")), model);
}

void TestFileTransfers::fileMovesIntoTheChosenFolder()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    QByteArray data;
    for (int i = 0; i < 200 * 1024 + 17; ++i)
        data.append(char(i * 31 % 251));
    const QString path = writeFile(QStringLiteral("plan.bin"), data);
    QVERIFY(!path.isEmpty());
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    QStringList asked;
    bob->fileTransferController()->setFolderChooser([&asked, chosen](FTAdapter* ft, std::function<void(QString)> done) {
        asked.append(ft->getFileName());
        done(chosen);
    });

    FTAdapter* received = offer(alice, bob, path);
    QVERIFY(received);
    QCOMPARE(received->getState(), FTAdapter::WaitingForUs);
    QCOMPARE(received->getDirection(), int(FTAdapter::Incoming));
    QCOMPARE(received->getFileName(), QStringLiteral("plan.bin"));
    QCOMPARE(received->getFileSize(), qint64(data.size()));
    QCOMPARE(received->getPeerId(), QStringLiteral("sip:alice@demo.tavo"));
    Vyx::Models::FTModel* bobsModel
        = bob->fileTransferController()->getCreateFTModel(QStringLiteral("sip:alice@demo.tavo"));
    QCOMPARE(bobsModel->getLastFt(), received);
    Vyx::Models::FTModel* alicesModel
        = alice->fileTransferController()->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"));
    FTAdapter* sent = alicesModel->getLastFt();
    QVERIFY(sent);
    QCOMPARE(sent->getState(), FTAdapter::Offered);
    QCOMPARE(sent->getId(), received->getId());

    QSignalSpy receivedStates(received, &FTAdapter::stateChanged);
    QSignalSpy receivedProgress(received, &FTAdapter::progressChanged);
    QSignalSpy sentProgress(sent, &FTAdapter::progressChanged);
    // The page's Accept reaches the model, which asks for the folder.
    bobsModel->acceptFtClicked(received->getId());
    QCOMPARE(asked, QStringList{QStringLiteral("plan.bin")});
    settle();
    QCOMPARE(received->getState(), FTAdapter::Received);
    QCOMPARE(sent->getState(), FTAdapter::Sent);
    QCOMPARE(receivedStates.first().at(0).value<FTAdapter::State>(), FTAdapter::Accepted);
    QVERIFY(receivedProgress.size() >= 4); // 64 KiB chunks
    QCOMPARE(receivedProgress.last().at(1).toInt(), 100);
    QCOMPARE(sentProgress.last().at(2).toLongLong(), qint64(data.size()));
    QCOMPARE(received->getLocalFilePath(), QDir(chosen).filePath(QStringLiteral("plan.bin")));
    QFile file(received->getLocalFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    QCOMPARE(QDir(chosen).entryList(QDir::Files), QStringList{QStringLiteral("plan.bin")});
}

void TestFileTransfers::declinedOfferLeavesNothing()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    FTAdapter* received = offer(alice, bob, writeFile(QStringLiteral("a.txt"), "abc"));
    QVERIFY(received);
    FTAdapter* sent
        = alice->fileTransferController()->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))->getLastFt();
    bob->fileTransferController()
        ->getCreateFTModel(QStringLiteral("sip:alice@demo.tavo"))
        ->cancelFtClicked(received->getId());
    settle();
    QCOMPARE(received->getState(), FTAdapter::Cancelled);
    QCOMPARE(sent->getState(), FTAdapter::Cancelled);
    // A chooser that gives no folder declines too.
    bob->fileTransferController()->setFolderChooser(
        [](FTAdapter*, std::function<void(QString)> done) { done(QString()); });
    FTAdapter* second = offer(alice, bob, writeFile(QStringLiteral("b.txt"), "def"));
    QVERIFY(second);
    bob->fileTransferController()
        ->getCreateFTModel(QStringLiteral("sip:alice@demo.tavo"))
        ->acceptFtClicked(second->getId());
    settle();
    QCOMPARE(second->getState(), FTAdapter::Cancelled);
    QVERIFY(QDir(chosen).entryList(QDir::Files).isEmpty());
}

void TestFileTransfers::cancelledWhileRunning()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    FTAdapter* received = offer(alice, bob, writeFile(QStringLiteral("big.bin"), QByteArray(1024 * 1024, 'x')));
    QVERIFY(received);
    FTAdapter* sent
        = alice->fileTransferController()->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))->getLastFt();
    bob->fileTransferController()->accept(received, chosen);
    // A few chunks, then the sender cancels.
    for (int i = 0; i < 5; ++i)
        m_Service->scheduler()->runOne();
    QCOMPARE(received->getState(), FTAdapter::Running);
    QVERIFY(received->getBytesDone() > 0 && received->getBytesDone() < 1024 * 1024);
    alice->fileTransferController()
        ->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))
        ->cancelFtClicked(sent->getId());
    settle();
    QCOMPARE(received->getState(), FTAdapter::Cancelled);
    QCOMPARE(sent->getState(), FTAdapter::Cancelled);
    QVERIFY(QDir(chosen).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestFileTransfers::nameClashGetsANewName()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    QFile existing(QDir(chosen).filePath(QStringLiteral("notes.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    FTAdapter* received = offer(alice, bob, writeFile(QStringLiteral("notes.txt"), "new"));
    QVERIFY(received);
    bob->fileTransferController()->accept(received, chosen);
    settle();
    QCOMPARE(received->getLocalFilePath(), QDir(chosen).filePath(QStringLiteral("notes (1).txt")));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
}

void TestFileTransfers::safeFileName_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("parent folders") << QStringLiteral("../../.bashrc") << QStringLiteral("bashrc");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("backslashes") << QStringLiteral("..\\..\\Windows\\evil.exe") << QStringLiteral("evil.exe");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("received file");
    QTest::newRow("empty") << QString() << QStringLiteral("received file");
    QTest::newRow("trailing slash") << QStringLiteral("folder/") << QStringLiteral("received file");
    QTest::newRow("controls") << QStringLiteral("a\nb\x01\x7f\u0085c.txt") << QStringLiteral("abc.txt");
    QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>.txt") << QStringLiteral("b>.txt");
    QTest::newRow("long") << QString(300, QLatin1Char('n')) << QString(200, QLatin1Char('n'));
}

void TestFileTransfers::safeFileName()
{
    QFETCH(QString, offered);
    QFETCH(QString, name);
    QCOMPARE(FileTransferController::safeFileName(offered), name);
}

void TestFileTransfers::hostileOfferedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folders") << QStringLiteral("../../escape.txt");
    QTest::newRow("absolute") << QStringLiteral("/tmp/escape.txt");
    QTest::newRow("hidden") << QStringLiteral(".profile");
}

void TestFileTransfers::hostileOfferedNames()
{
    // A peer whose client offers any name it likes: the file still lands
    // in the chosen folder, under a base name.
    QFETCH(QString, name);
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    QSignalSpy incoming(bob->fileTransferController(), &FileTransferController::incomingTransfer);
    alice->fileTransferController()->channel()->request(QStringLiteral("files"), QStringLiteral("offer"), QString(),
                                                        {{QStringLiteral("to"), QStringLiteral("sip:bob@demo.tavo")},
                                                         {QStringLiteral("name"), name},
                                                         {QStringLiteral("data"), QByteArray("payload")}});
    settle();
    QCOMPARE(incoming.size(), 1);
    auto* received = incoming.at(0).at(0).value<FTAdapter*>();
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    bob->fileTransferController()->accept(received, chosen);
    settle();
    QCOMPARE(received->getState(), FTAdapter::Received);
    QCOMPARE(QFileInfo(received->getLocalFilePath()).absolutePath(), QDir(chosen).absolutePath());
    QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestFileTransfers::refusedOffers()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    QVERIFY(alice);
    FileTransferController* files = alice->fileTransferController();
    QString reason;
    QVERIFY(!files->sendFile(QStringLiteral("sip:bob@demo.tavo"), m_Dir->filePath(QStringLiteral("missing")), &reason));
    QCOMPARE(reason, QStringLiteral("not a file"));
    QVERIFY(!files->sendFile(QStringLiteral("sip:bob@demo.tavo"), m_Dir->path(), &reason));
    // Bob is not signed in: the service refuses and says why.
    QSignalSpy failed(files, &FileTransferController::transferFailed);
    QVERIFY(files->sendFile(QStringLiteral("sip:bob@demo.tavo"), writeFile(QStringLiteral("x.txt"), "x")));
    settle();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("x.txt"));
    QVERIFY(failed.at(0).at(2).toString().contains(QStringLiteral("cannot receive files")));
    QVERIFY(!files->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))->getLastFt());
}

QTEST_MAIN(TestFileTransfers)
#include "tst_file_transfers.moc"
