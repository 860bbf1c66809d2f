// File transfers over the area "files": two clients signed in to one
// service; a file offered by one arrives in the folder the other chose,
// byte for byte, with progress; declined and cancelled transfers leave no
// file; offered names are reduced to a base name.
#include "demo_credentials.h"
#include "small_disk.h"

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

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using Vyx::Controllers::FileTransferController;
using Vyx::Data::FTAdapter;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

// Every test gets its own service, clock and temporary folder from init(). Clients made with
// signIn() are kept in m_Clients and freed in cleanup().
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
    void danglingLinkIsNotFollowed_data();
    void danglingLinkIsNotFollowed();
    void longNamesFitTheFileSystem_data();
    void longNamesFitTheFileSystem();
    void stalePartialFilesGo();
    void stalePartialFilesGoWhenTheSessionOpens();
    void unsavableFileSaysWhy_data();
    void unsavableFileSaysWhy();

private:
    FTAdapter* offerNamed(SessionManagerBase* from, SessionManagerBase* to, const QString& name,
                          const QByteArray& data);
    SessionManagerBase* signIn(const QString& user);
    // Runs the service scheduler until nothing is pending; every transfer step in these tests is
    // driven through it.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    QString writeFile(const QString& name, const QByteArray& data);
    FTAdapter* offer(SessionManagerBase* from, SessionManagerBase* to, const QString& path);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    // Owned here and deleted in cleanup(). Each signIn() adds one client, even when the sign-in
    // fails.
    QList<Vyx::Client*> m_Clients;
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestFileTransfers::init()
{
    // The state type is registered so that QSignalSpy can store stateChanged arguments and the
    // tests can read them back as FTAdapter::State.
    qRegisterMetaType<Vyx::Data::FTAdapter::State>();
    m_Clock = new Vyx::Service::ManualClock(this);
    // Uses the built-in demo data, immediate timing and a manual clock, so nothing waits on real
    // time; progress comes only from settle() or runOne().
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Dir = std::make_unique<QTemporaryDir>();
}

void TestFileTransfers::cleanup()
{
    // Clients are deleted before the service they were created with, and the clock after the
    // service that was given it.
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
    // A refused sign-in, or a session that is not signed in after settling, both give nullptr,
    // which each test checks with QVERIFY.
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

QString TestFileTransfers::writeFile(const QString& name, const QByteArray& data)
{
    // Files to send live under out/ in the temporary folder, apart from the chosen receive
    // folders. This way the file lists checked in those folders hold only received files.
    QDir().mkpath(m_Dir->filePath(QStringLiteral("out")));
    const QString path = m_Dir->filePath(QStringLiteral("out/") + name);
    QFile file(path);
    // A file that cannot be opened, or is only partly written, gives an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

// Offers a file from one session to bob's and returns the receiver's transfer.
FTAdapter* TestFileTransfers::offer(SessionManagerBase* from, SessionManagerBase* to, const QString& path)
{
    // The spy is made before sending, so that the incomingTransfer emitted during settle() is
    // caught. Its first argument is the receiver's FTAdapter.
    QSignalSpy incoming(to->fileTransferController(), &FileTransferController::incomingTransfer);
    const QString peer = QStringLiteral("sip:bob@demo.tavo");
    if (!from->fileTransferController()->sendFile(peer, path))
        return nullptr;
    settle();
    return incoming.isEmpty() ? nullptr : incoming.at(0).at(0).value<FTAdapter*>();
}

// Offers bytes under any name the sender likes, as a hostile client would.
FTAdapter* TestFileTransfers::offerNamed(SessionManagerBase* from, SessionManagerBase* to, const QString& name,
                                         const QByteArray& data)
{
    QSignalSpy incoming(to->fileTransferController(), &FileTransferController::incomingTransfer);
    // The offer request goes straight over the controller's channel, with the name and the bytes
    // inline. This skips sendFile and its checks on a real local file.
    from->fileTransferController()->channel()->request(QStringLiteral("files"), QStringLiteral("offer"), QString(),
                                                       {{QStringLiteral("to"), QStringLiteral("sip:bob@demo.tavo")},
                                                        {QStringLiteral("name"), name},
                                                        {QStringLiteral("data"), data}});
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
    // This makes 204,817 bytes: with 64 KiB chunks that is three full chunks plus 17 bytes, so the
    // last chunk is short. The i*31%251 pattern varies within each chunk, so bytes written in the
    // wrong place would not compare equal.
    for (int i = 0; i < 200 * 1024 + 17; ++i)
        data.append(char(i * 31 % 251));
    const QString path = writeFile(QStringLiteral("plan.bin"), data);
    QVERIFY(!path.isEmpty());
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    QStringList asked;
    // The chooser records the offered name and answers at once with the chosen folder. asked shows
    // that it was called exactly once, before any settle().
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
    // Both ends share one transfer id.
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
    // The first state change after accepting must be Accepted, before the transfer runs and is
    // received.
    QCOMPARE(receivedStates.first().at(0).value<FTAdapter::State>(), FTAdapter::Accepted);
    QVERIFY(receivedProgress.size() >= 4); // 64 KiB chunks
    // In the progress arguments, index 1 is a percentage that ends at 100. On the sender, index 2
    // holds the bytes done and ends at the full size.
    QCOMPARE(receivedProgress.last().at(1).toInt(), 100);
    QCOMPARE(sentProgress.last().at(2).toLongLong(), qint64(data.size()));
    QCOMPARE(received->getLocalFilePath(), QDir(chosen).filePath(QStringLiteral("plan.bin")));
    QFile file(received->getLocalFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    // Only plan.bin is left in the chosen folder.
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
    // Cancelling from the receiver's model before accepting declines the offer, and both ends end
    // as Cancelled.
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
    // An empty folder from the chooser turns the accept into a decline, and nothing is written.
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
    // 1 MiB is 16 chunks of 64 KiB, so five scheduler steps leave the receive partway through.
    FTAdapter* received = offer(alice, bob, writeFile(QStringLiteral("big.bin"), QByteArray(1024 * 1024, 'x')));
    QVERIFY(received);
    FTAdapter* sent
        = alice->fileTransferController()->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))->getLastFt();
    bob->fileTransferController()->accept(received, chosen);
    // A few chunks, then the sender cancels.
    for (int i = 0; i < 5; ++i)
        m_Service->scheduler()->runOne();
    // Five single steps are used rather than settle(), so the transfer is Running with some, but
    // not all, of its bytes done.
    QCOMPARE(received->getState(), FTAdapter::Running);
    QVERIFY(received->getBytesDone() > 0 && received->getBytesDone() < 1024 * 1024);
    // The sender cancels through its own model, using its own transfer id.
    alice->fileTransferController()
        ->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))
        ->cancelFtClicked(sent->getId());
    settle();
    QCOMPARE(received->getState(), FTAdapter::Cancelled);
    QCOMPARE(sent->getState(), FTAdapter::Cancelled);
    // Hidden files are listed too, so a partial file left over from the cancelled receive would
    // fail this check.
    QVERIFY(QDir(chosen).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestFileTransfers::nameClashGetsANewName()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    // A file named notes.txt already exists in the chosen folder before the same name is offered.
    QFile existing(QDir(chosen).filePath(QStringLiteral("notes.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    FTAdapter* received = offer(alice, bob, writeFile(QStringLiteral("notes.txt"), "new"));
    QVERIFY(received);
    bob->fileTransferController()->accept(received, chosen);
    settle();
    // The clash is resolved by adding " (1)" before the extension, and the existing file keeps its
    // content.
    QCOMPARE(received->getLocalFilePath(), QDir(chosen).filePath(QStringLiteral("notes (1).txt")));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
}

void TestFileTransfers::safeFileName_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    // Only ".bashrc" after the last slash is kept, and its leading dot is then dropped, giving
    // "bashrc".
    QTest::newRow("parent folders") << QStringLiteral("../../.bashrc") << QStringLiteral("bashrc");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    // Backslashes split the name in the same way as slashes.
    QTest::newRow("backslashes") << QStringLiteral("..\\..\\Windows\\evil.exe") << QStringLiteral("evil.exe");
    // Names with nothing usable left after reduction fall back to "received file", as the empty,
    // trailing-slash and format-only rows show.
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("received file");
    QTest::newRow("empty") << QString() << QStringLiteral("received file");
    QTest::newRow("trailing slash") << QStringLiteral("folder/") << QStringLiteral("received file");
    QTest::newRow("controls") << QStringLiteral("a\nb\x01\x7f\u0085c.txt") << QStringLiteral("abc.txt");
    // Only the part after the last slash, "b>.txt", is kept, and the angle bracket stays as plain
    // text.
    QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>.txt") << QStringLiteral("b>.txt");
    // 300 one-byte letters are cut to 255 bytes.
    QTest::newRow("long: 255 bytes") << QString(300, QLatin1Char('n')) << QString(255, QLatin1Char('n'));
    // Bidirectional controls, marks and invisible format characters are removed, not replaced, so
    // the letters around them join up.
    QTest::newRow("right-to-left override") << QStringLiteral("evil\u202Egnp.exe") << QStringLiteral("evilgnp.exe");
    QTest::newRow("isolates, embeddings and marks")
        << QStringLiteral("\u2066a\u2069\u202Ab\u202C\u200Fc\u200E\u061C.txt") << QStringLiteral("abc.txt");
    QTest::newRow("invisible format characters")
        << QStringLiteral("\uFEFFa\u200Bb\u00ADc\u2060.txt") << QStringLiteral("abc.txt");
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("abc");
    // A lone high surrogate is dropped, and so is the tag character in the next row.
    QTest::newRow("half a character") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b.txt")
                                      << QStringLiteral("ab.txt");
    QTest::newRow("tag characters") << QStringLiteral("a") + QString::fromUcs4(U"\U000E0041") + QStringLiteral(".txt")
                                    << QStringLiteral("a.txt");
    QTest::newRow("only format characters") << QStringLiteral("\u202E\u2066") << QStringLiteral("received file");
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
    // Each of these names would land outside the chosen folder, or as a hidden file, if it were
    // taken as given.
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
    // The saved file is in the chosen folder, and it is the only file there, hidden ones included.
    QCOMPARE(QFileInfo(received->getLocalFilePath()).absolutePath(), QDir(chosen).absolutePath());
    QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestFileTransfers::refusedOffers()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    QVERIFY(alice);
    FileTransferController* files = alice->fileTransferController();
    QString reason;
    // A missing path is refused locally with the reason "not a file", and so is a folder.
    QVERIFY(!files->sendFile(QStringLiteral("sip:bob@demo.tavo"), m_Dir->filePath(QStringLiteral("missing")), &reason));
    QCOMPARE(reason, QStringLiteral("not a file"));
    QVERIFY(!files->sendFile(QStringLiteral("sip:bob@demo.tavo"), m_Dir->path(), &reason));
    // Bob is not signed in: the service refuses and says why.
    QSignalSpy failed(files, &FileTransferController::transferFailed);
    // With bob not signed in, sendFile still accepts the request. The refusal comes back from the
    // service as transferFailed, whose second argument is the file name and whose third is the
    // reason.
    QVERIFY(files->sendFile(QStringLiteral("sip:bob@demo.tavo"), writeFile(QStringLiteral("x.txt"), "x")));
    settle();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("x.txt"));
    QVERIFY(failed.at(0).at(2).toString().contains(QStringLiteral("cannot receive files")));
    // A refused send leaves no transfer in alice's model for bob.
    QVERIFY(!files->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))->getLastFt());
}

QTEST_MAIN(TestFileTransfers)
#include "tst_file_transfers.moc"

void TestFileTransfers::danglingLinkIsNotFollowed_data()
{
    // linkName is where the dangling link sits in the chosen folder; savedAs is the name the
    // received file must get.
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("link under the offered name") << QStringLiteral("notes.txt") << QStringLiteral("notes (1).txt");
    // A link under the partial name notes.txt.tavo-part also pushes the result to "notes (1).txt",
    // so the partial file's name is checked for clashes as well.
    QTest::newRow("link under the partial file's name")
        << QStringLiteral("notes.txt.tavo-part") << QStringLiteral("notes (1).txt");
    // A link with the other suffix, ".part", is no clash, so the file keeps the name notes.txt.
    QTest::newRow("link under another program's partial name")
        << QStringLiteral("notes.txt.part") << QStringLiteral("notes.txt");
}

void TestFileTransfers::danglingLinkIsNotFollowed()
{
    QFETCH(QString, linkName);
    QFETCH(QString, savedAs);
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(QDir().mkpath(m_Dir->filePath(QStringLiteral("elsewhere"))));
    // A link to a file that does not exist (yet), anywhere the user can write.
    const QString target = m_Dir->filePath(QStringLiteral("elsewhere/planted"));
    const QString link = QDir(chosen).filePath(linkName);
    // The link points at a file in another folder that does not exist yet; writing through the
    // link would create that file.
    QVERIFY(QFile::link(target, link));

    FTAdapter* received = offerNamed(alice, bob, QStringLiteral("notes.txt"), "payload");
    QVERIFY(received);
    bob->fileTransferController()->accept(received, chosen);
    settle();
    QCOMPARE(received->getState(), FTAdapter::Received);
    // The target is still absent and the link is still a link, so the receive neither wrote
    // through the link nor replaced it.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(link).isSymLink());
    const QString path = QDir(chosen).filePath(savedAs);
    QCOMPARE(received->getLocalFilePath(), path);
    QVERIFY(!QFileInfo(path).isSymLink());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("payload"));
}

void TestFileTransfers::longNamesFitTheFileSystem_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("extension");
    // 101 copies of one emoji; each takes four bytes in UTF-8, 404 bytes in all.
    const QString emoji = QString::fromUcs4(std::u32string(101, U'\U0001F600').c_str());
    // 200 characters of three UTF-8 bytes each make 600 bytes. With the 4-byte ".pdf", at most 251
    // bytes remain, so 83 characters (249 bytes) are kept and the name has 253 bytes.
    QTest::newRow("200 CJK characters") << QString(200, QChar(0x6587)) + QStringLiteral(".pdf")
                                        << QStringLiteral(".pdf");
    QTest::newRow("101 emoji") << emoji + QStringLiteral(".png") << QStringLiteral(".png");
    QTest::newRow("101 emoji, no extension") << emoji << QString();
    QString accents;
    for (int i = 0; i < 200; ++i)
        accents += QStringLiteral("e\u0301");
    // Each "e" with its combining accent takes three bytes, 600 in all. A cut between the two
    // would leave an accent without its letter, which the count check below catches.
    QTest::newRow("combining accents") << accents + QStringLiteral(".txt") << QStringLiteral(".txt");
    QTest::newRow("300 letters") << QString(300, QLatin1Char('n')) + QStringLiteral(".tar") << QStringLiteral(".tar");
    // Three hundred characters after the dot are too long to count as an extension, so the whole
    // name is cut as a base.
    QTest::newRow("a long tail is no extension") << QStringLiteral("a.") + QString(300, QLatin1Char('b')) << QString();
}

void TestFileTransfers::longNamesFitTheFileSystem()
{
    QFETCH(QString, offered);
    QFETCH(QString, extension);
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QString chosen = m_Dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    // base is the offered name without its extension, counted in UTF-16 units, the same way as the
    // cut further down.
    const QString base = offered.left(offered.size() - extension.size());
    // Twice: the second one steps to "name (1)", which must fit too.
    for (int round = 0; round < 2; ++round) {
        FTAdapter* received = offerNamed(alice, bob, offered, "payload");
        QVERIFY(received);
        bob->fileTransferController()->accept(received, chosen);
        settle();
        QCOMPARE(received->getState(), FTAdapter::Received);
        const QString name = QFileInfo(received->getLocalFilePath()).fileName();
        // The saved name may take at most 255 bytes in UTF-8.
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
        // The widest character takes four bytes, so cutting at a character boundary loses at most
        // three bytes below 255. For 101 emoji with ".png", 62 emoji (248 bytes) plus 4 bytes give
        // 252.
        QVERIFY(name.toUtf8().size() >= 255 - 3); // cut inside no character's bytes, and no further
        // Whole characters only: the name reads back from its bytes.
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
        QVERIFY(name.endsWith((round == 0 ? QString() : QStringLiteral(" (1)")) + extension));
        // The kept base is what remains after removing the extension and, in round 1, the four
        // characters of " (1)".
        const QString kept = name.left(name.size() - extension.size() - (round == 0 ? 0 : 4));
        QVERIFY(!kept.isEmpty());
        // The kept base must be a prefix of the offered base: characters are only dropped from its
        // end.
        QVERIFY(base.startsWith(kept));
        // No accent is parted from its letter.
        QCOMPARE(kept.count(QLatin1Char('e')), kept.count(QChar(0x0301)));
        // The transfer's displayed file name is held to the same 255-byte limit.
        QVERIFY(received->getFileName().toUtf8().size() <= 255);
        QVERIFY(QFileInfo::exists(received->getLocalFilePath()));
    }
}

// What three killed runs leave behind: partial files nobody holds.
void TestFileTransfers::stalePartialFilesGo()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    const QDir chosen(m_Dir->filePath(QStringLiteral("chosen")));
    QVERIFY(QDir().mkpath(chosen.path()));
    // Three stale partial files, under the names that a receive of notes.txt would use.
    const QStringList stale{QStringLiteral("notes.txt.tavo-part"), QStringLiteral("notes (1).txt.tavo-part"),
                            QStringLiteral("notes (2).txt.tavo-part")};
    // The kept files are one partial held by a lock and two with the ".part" suffix; none of them
    // may be deleted.
    const QStringList kept{QStringLiteral("held.bin.tavo-part"), QStringLiteral("notes.txt.part"),
                           QStringLiteral("movie.part")};
    for (const QString& name : stale + kept) {
        QFile file(chosen.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    // A receive that still runs (in another process) holds its partial file.
    const int held = ::open(QFile::encodeName(chosen.filePath(kept.first())).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    // The lock is released only after settle(), once the receive and its cleanup have run.
    FTAdapter* received = offerNamed(alice, bob, QStringLiteral("notes.txt"), "payload");
    QVERIFY(received);
    bob->fileTransferController()->accept(received, chosen.path());
    settle();
    ::close(held);
    QCOMPARE(received->getState(), FTAdapter::Received);
    // With the stale notes.txt.tavo-part gone, the file is saved as notes.txt rather than "notes
    // (1).txt".
    QCOMPARE(received->getLocalFilePath(), chosen.filePath(QStringLiteral("notes.txt")));
    QStringList left = chosen.entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept + QStringList{QStringLiteral("notes.txt")};
    expected.sort();
    // What is left must be exactly the three kept partials and the received file. Sorting both
    // lists makes the comparison independent of listing order.
    QCOMPARE(left, expected);
}

void TestFileTransfers::stalePartialFilesGoWhenTheSessionOpens()
{
    // This test works in the controller's default folder, not the temporary one, so the file it
    // makes there is removed at the end.
    const QDir downloads(FileTransferController::defaultFolder());
    QVERIFY(QDir().mkpath(downloads.path()));
    QFile stale(downloads.filePath(QStringLiteral("old.iso.tavo-part")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QFile foreign(downloads.filePath(QStringLiteral("old.iso.part")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(bob);
    // QTRY_VERIFY polls while spinning the event loop, since the removal need not be finished when
    // signIn() returns.
    QTRY_VERIFY(!stale.exists());
    QVERIFY(foreign.exists());
    // Removes the ".part" file this test made, so the default folder is left without it.
    QVERIFY(foreign.remove());
}

void TestFileTransfers::unsavableFileSaysWhy_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("error");
    // A 64 KiB disk cannot hold the 1 MiB file, so the writes run out of room; the other row makes
    // the disk read-only first.
    QTest::newRow("disk fills during the receive") << false << ENOSPC;
    QTest::newRow("read-only disk") << true << EROFS;
}

void TestFileTransfers::unsavableFileSaysWhy()
{
    QFETCH(bool, readOnly);
    QFETCH(int, error);
    TestSupport::SmallDisk disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("no mount allowed here");
    if (readOnly && !disk.makeReadOnly())
        QSKIP("no remount allowed here");
    SessionManagerBase* alice = signIn(QStringLiteral("alice"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob"));
    QVERIFY(alice && bob);
    // The file to send is written under the temporary folder, not on the small disk, so the offer
    // works in both rows.
    FTAdapter* received = offer(alice, bob, writeFile(QStringLiteral("big.bin"), QByteArray(1024 * 1024, 'x')));
    QVERIFY(received);
    FTAdapter* sent
        = alice->fileTransferController()->getCreateFTModel(QStringLiteral("sip:bob@demo.tavo"))->getLastFt();
    bob->fileTransferController()->accept(received, disk.path());
    settle();
    // The receiver's end stays a failure, whatever the service says after it.
    QCOMPARE(received->getState(), FTAdapter::Failed);
    // The save error must be the system's text for the expected errno value.
    QCOMPARE(received->getSaveError(), QString::fromLocal8Bit(std::strerror(error)));
    // The sender sees its transfer as Cancelled, not Failed.
    QCOMPARE(sent->getState(), FTAdapter::Cancelled);
    // Nothing is left on the disk, hidden partial files included.
    QVERIFY(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
