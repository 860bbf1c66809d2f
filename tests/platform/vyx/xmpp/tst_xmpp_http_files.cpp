// Files through the server's HTTP file share (prosody on loopback with its
// file share, one per run of this test): a file sent from the program goes
// up to the share and its link reaches an independent client (slixmpp),
// which downloads the same bytes; a file that client uploads comes to the
// program as an offer and lands in the folder chosen; between two clients
// that both take streams the file still goes peer to peer. Hostile links
// from a client of the test's own, served by a small HTTP server of the
// test: not found, a redirect, silence, more bytes than announced, fewer,
// a name with folders and control characters, schemes that are not HTTP.

#include "log_capture.h"
#include "loopback_http_server.h"
#include "prosody_fixture.h"
#include "xmpp_test_setup.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Models/FTModel.h>
#include <Vyx/Xmpp/XmppHttpFiles.h>
#include <Vyx/Xmpp/XmppTransfers.h>

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppMessage.h>

#include <memory>

using Vyx::Data::FTAdapter;
namespace FilesWords = Vyx::Backend::Vocabulary::Files;
using TestSupport::LoopbackHttpServer;

namespace {

// One user as the program has it: the session, its channel, and the
// file-transfer controller on it.
struct User : TestSupport::XmppPeer
{
    // Set by signIn once the session is open; it stays null when sign-in failed before that step.
    Vyx::Controllers::FileTransferController* files = nullptr;
    // Filled, in order, by the incomingTransfer connection made in signIn; QPointer turns null if
    // an adapter is deleted, so a later wait sees that instead of reading a freed object.
    QList<QPointer<FTAdapter>> incoming;

    // Walks from the session's channel to its HTTP file share: the channel must be a
    // RoutedChannel, and its channel for the files area an XmppTransfers. At the first step that
    // does not match it returns null, which is why tests QVERIFY it before use.
    Vyx::Xmpp::XmppHttpFiles* share() const
    {
        auto* routed = qobject_cast<Vyx::Backend::RoutedChannel*>(channel);
        auto* transfers
            = routed ? qobject_cast<Vyx::Xmpp::XmppTransfers*>(routed->channelOf(FilesWords::Area)) : nullptr;
        return transfers ? transfers->httpFiles() : nullptr;
    }
};

// Lists plain files, hidden and system ones included, sorted by name, so a leftover partial or
// dot-named file still makes a comparison fail.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Content that depends only on the size, so a received file can be compared byte for byte with the
// sent one; index 7, for instance, gives 7*31 + 7/7 = 218, stored as a char.
QByteArray bytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 + i / 7);
    return data;
}

// Waits poll on any of the four final states rather than on one, so a failure ends the wait early
// and the following QCOMPARE reports the state actually reached.
bool isOver(const FTAdapter* transfer)
{
    const int state = transfer->getState();
    return state == FTAdapter::Sent || state == FTAdapter::Received || state == FTAdapter::Cancelled
           || state == FTAdapter::Failed;
}

// True only if the file opened, every byte was written and the flush succeeded.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// A failed open yields a marker instead of empty data, so a missing file never compares equal to
// the non-empty content the tests expect.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What the test's HTTP server does with a link's file.
enum class Serve {
    Whole,         // HEAD and GET as they should be
    NotFound,      // 404
    Redirect,      // 302 to a local file
    SilentHead,    // HEAD never answered
    // HEAD still announces LinkSize; the GET body is the content twice, with its own matching
    // Content-Length.
    MoreThanSaid,  // GET with a larger Content-Length than HEAD's
    // Four chunks of LinkSize, 12000 bytes against 3000 announced, and no closing chunk.
    EndlessChunks, // GET chunked, more than announced
    SilentBody,    // GET's head and a few bytes, then nothing
    // 100 of the 3000 announced bytes, then the connection closes.
    Short,         // GET announces the size, sends less and closes
};

// Size every hostile link serves and announces in its Content-Length; offers are checked against
// it.
constexpr int LinkSize = 3000;
// Stall timeout given to the share in hostileLinks; the waits there are multiples of it, so a
// silent server must be given up on within three times this.
constexpr int StallMs = 1500;

} // namespace

// Lets Serve be a QTest data column.
Q_DECLARE_METATYPE(Serve)

class TestXmppHttpFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fileSentByLinkReachesTheIndependentClient();
    void linkFromTheIndependentClientIntoTheChosenFolder();
    void peerToPeerWhereBothSidesTakeStreams();
    void checkedLinks_data();
    void checkedLinks();
    void hostileLinks_data();
    void hostileLinks();

private:
    bool signIn(User& user, const QString& name);
    QString jid(const QString& user) const { return user + QLatin1Char('@') + m_Server.domain(); }
    // Finds python3 on the search path, with /usr/bin as a fallback; an empty result makes the
    // tests that run the peer script skip.
    QString python() const
    {
        return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    }
    // The peer script signs in as Cleo with the fixture's host, client port and CA file; party is
    // the account it deals with, and each test appends its own mode flag and arguments.
    QStringList peerArguments(const QString& party) const
    {
        return {QStringLiteral(TAVO_XMPP_PEER_SCRIPT),
                jid(QStringLiteral("cleo")),
                QStringLiteral("cleo-pw"),
                m_Server.host(),
                QString::number(m_Server.clientPort()),
                m_Server.caFile(),
                party};
    }
    // The files the share holds now.
    int storedFiles() const;

    // Started once in initTestCase and stopped in cleanupTestCase, so all tests share one server,
    // its accounts and its share storage.
    TestSupport::ProsodyFixture m_Server;
    // False when the server could not start; each server test skips on it.
    bool m_Running = false;
};

bool TestXmppHttpFiles::signIn(User& user, const QString& name)
{
    // Passwords follow the name-pw pattern of the accounts created in initTestCase.
    if (!TestSupport::openXmppSession(user, TestSupport::xmppSignIn(m_Server, name, name + QStringLiteral("-pw"))))
        return false;
    // Parented to the session's owner, so the controller goes away with the user.
    user.files = new Vyx::Controllers::FileTransferController(user.owner.get());
    user.channel->addController(user.files);
    // The lambda holds user by reference; tying the connection to user.owner ends it when the
    // owner is destroyed, so it cannot append to a User that is gone.
    QObject::connect(user.files, &Vyx::Controllers::FileTransferController::incomingTransfer, user.owner.get(),
                     [&user](FTAdapter* transfer) { user.incoming.append(transfer); });
    // Sign-in counts as done only once the roster arrived, so contacts are known before a test
    // sends.
    return TestSupport::waitForXmppRoster(user);
}

// Counts files under the server's data folder whose path contains file_share; comparing the count
// before and after a send shows whether the share stored an upload.
int TestXmppHttpFiles::storedFiles() const
{
    int count = 0;
    QDirIterator it(QDir(m_Server.folder()).filePath(QStringLiteral("data")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        count += it.next().contains(QLatin1String("file_share")) ? 1 : 0;
    return count;
}

void TestXmppHttpFiles::initTestCase()
{
    m_Server.setFileShare(true, 1024 * 1024);
    QString why;
    // Four accounts, each with the name-pw password that signIn and peerArguments expect; mallory
    // appears in no roster.
    m_Running = m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                                {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                                {QStringLiteral("cleo"), QStringLiteral("cleo-pw")},
                                {QStringLiteral("mallory"), QStringLiteral("mallory-pw")}},
                               &why);
    // A skip in initTestCase skips every test of the class.
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started: ") + why));
    // Anna sees Ben and Cleo, and they her.
    using Item = TestSupport::ProsodyFixture::RosterItem;
    // Ben and Cleo each list only Anna, and Anna lists both, so each pair sees the other's
    // presence.
    QVERIFY(m_Server.writeRoster(QStringLiteral("anna"),
                                 {Item{jid(QStringLiteral("ben")), QStringLiteral("Ben"), {}},
                                  Item{jid(QStringLiteral("cleo")), QStringLiteral("Cleo"), {}}},
                                 &why));
    QVERIFY(m_Server.writeRoster(QStringLiteral("ben"), {Item{jid(QStringLiteral("anna")), QString(), {}}}, &why));
    QVERIFY(m_Server.writeRoster(QStringLiteral("cleo"), {Item{jid(QStringLiteral("anna")), QString(), {}}}, &why));
}

void TestXmppHttpFiles::cleanupTestCase()
{
    m_Server.stop();
}

// Anna sends a file to Cleo, whose client takes no streams: it goes up to
// the share, and Cleo's client downloads the same bytes from the link.
void TestXmppHttpFiles::fileSentByLinkReachesTheIndependentClient()
{
    if (!m_Running)
        QSKIP("no server");
    if (python().isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    const QString fetched = dir.filePath(QStringLiteral("fetched.bin"));
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // The peer is told to save what it fetches to `fetched`; Anna signs in only after it prints
    // "waiting", so Cleo's session is already up when Anna sends.
    peer.start(python(), peerArguments(jid(QStringLiteral("anna"))) << QStringLiteral("--fetch-link") << fetched);
    QVERIFY(peer.waitForStarted(10000));
    QByteArray output;
    // readAll drains the pipe, so output is accumulated across polls; on timeout the message shows
    // all the peer printed.
    QTRY_VERIFY2_WITH_TIMEOUT((output += peer.readAll()).contains("waiting"), output.constData(), 20000);

    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna")));
    QVERIFY(anna.share());
    // The send waits until the share reports it can take 1000 bytes.
    QTRY_VERIFY_WITH_TIMEOUT(anna.share()->canUpload(1000), 10000);
    // Cleo is online (busy): her client is asked what it takes, and lists
    // no streams.
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(jid(QStringLiteral("cleo"))), 17, 10000);

    // 120000 bytes, matched later by the peer's "fetched 120000" and by the bytes read back.
    const QByteArray content = bytes(120000);
    const QString path = dir.filePath(QStringLiteral("plan v2.bin"));
    QVERIFY(writeFile(path, content));
    // Taken right before the send, so the later check sees exactly one new stored file.
    const int storedBefore = storedFiles();
    QString reason;
    QVERIFY2(anna.files->sendFile(jid(QStringLiteral("cleo")), path, &reason), qPrintable(reason));
    Vyx::Models::FTModel* model = anna.files->getCreateFTModel(jid(QStringLiteral("cleo")));
    // The last transfer appears on the model only after sendFile returns, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(model->getLastFt(), 15000);
    QPointer<FTAdapter> sent = model->getLastFt();
    QTRY_VERIFY_WITH_TIMEOUT(sent && isOver(sent), 20000);
    // Compared as int so a mismatch prints the state's number.
    QCOMPARE(int(sent->getState()), int(FTAdapter::Sent));
    QCOMPARE(sent->getBytesDone(), qint64(content.size()));
    QCOMPARE(storedFiles(), storedBefore + 1);

    QTRY_VERIFY2_WITH_TIMEOUT((output += peer.readAll()).contains("fetched 120000"), output.constData(), 20000);
    QCOMPARE(readFile(fetched), content);
    // The peer signs off after the fetch: on two busy cores that took over 20 s.
    QVERIFY2(TestSupport::independentClientEnded(peer, 60000), output.constData());
}

// Cleo's client uploads a file and sends its link: Anna is offered the
// file under the link's name and size, and it lands in her folder.
void TestXmppHttpFiles::linkFromTheIndependentClientIntoTheChosenFolder()
{
    if (!m_Running)
        QSKIP("no server");
    if (python().isEmpty())
        QSKIP("python3 is not installed");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna")));
    QTemporaryDir dir;
    // An odd size, 70001 bytes, which the offer must announce exactly.
    const QByteArray content = bytes(70001);
    const QString path = dir.filePath(QStringLiteral("minutes of May.txt"));
    QVERIFY(writeFile(path, content));
    const QString folder = dir.filePath(QStringLiteral("inbox"));
    QVERIFY(QDir().mkpath(folder));

    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // Upload mode, with the file and the share's domain as arguments.
    peer.start(python(), peerArguments(jid(QStringLiteral("anna")))
                             << QStringLiteral("--upload-file") << path << m_Server.fileShareDomain());
    QVERIFY(peer.waitForStarted(10000));
    QByteArray output;
    QTRY_VERIFY2_WITH_TIMEOUT((output += peer.readAll()).contains("uploaded"), output.constData(), 20000);
    // The offer reaches the test only through the incomingTransfer connection made in signIn.
    QTRY_COMPARE_WITH_TIMEOUT(anna.incoming.size(), 1, 15000);
    QPointer<FTAdapter> offer = anna.incoming.constFirst();
    QVERIFY(offer);
    QCOMPARE(offer->getFileName(), QStringLiteral("minutes of May.txt"));
    QCOMPARE(offer->getFileSize(), qint64(content.size()));
    QCOMPARE(offer->getPeerId(), jid(QStringLiteral("cleo")));
    // The offer waits for Anna: nothing is saved before accept.
    QCOMPARE(int(offer->getState()), int(FTAdapter::WaitingForUs));
    anna.files->accept(offer, folder);
    QTRY_VERIFY_WITH_TIMEOUT(offer && isOver(offer), 20000);
    QCOMPARE(int(offer->getState()), int(FTAdapter::Received));
    // Exactly one file in the folder, so no partial file stays beside it.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("minutes of May.txt")});
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("minutes of May.txt"))), content);
    // This test does not wait for the peer to sign off; it is killed instead.
    peer.kill();
    peer.waitForFinished(5000);
}

// Anna and Ben both take streams: the file goes to Ben directly, and the
// share keeps nothing of it.
void TestXmppHttpFiles::peerToPeerWhereBothSidesTakeStreams()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna")));
    QVERIFY(signIn(ben, QStringLiteral("ben")));
    // Share readiness is awaited here too, so an unchanged stored count below is not explained by
    // a share that was not ready.
    QTRY_VERIFY_WITH_TIMEOUT(anna.share()->canUpload(1000), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(anna.presenceOf(jid(QStringLiteral("ben"))), 10, 10000);
    QTemporaryDir dir;
    const QByteArray content = bytes(50000);
    const QString path = dir.filePath(QStringLiteral("direct.bin"));
    QVERIFY(writeFile(path, content));
    // Taken before the send; the final check expects it unchanged.
    const int storedBefore = storedFiles();
    QVERIFY(anna.files->sendFile(jid(QStringLiteral("ben")), path));
    QTRY_COMPARE_WITH_TIMEOUT(ben.incoming.size(), 1, 15000);
    const QString folder = dir.filePath(QStringLiteral("ben"));
    QVERIFY(QDir().mkpath(folder));
    ben.files->accept(ben.incoming.constFirst(), folder);
    QTRY_VERIFY_WITH_TIMEOUT(ben.incoming.constFirst() && isOver(ben.incoming.constFirst()), 20000);
    QCOMPARE(int(ben.incoming.constFirst()->getState()), int(FTAdapter::Received));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("direct.bin"))), content);
    QCOMPARE(storedFiles(), storedBefore);
}

void TestXmppHttpFiles::checkedLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("name");

    // taken means checkedLink returns a non-empty URL and leaves the reason empty; name is what
    // nameOfLink gives for that URL.
    QTest::newRow("https") << "https://share.example/a/b/report.pdf" << true << "report.pdf";
    QTest::newRow("http, upper case scheme") << "HTTP://share.example/x.txt" << true << "x.txt";
    QTest::newRow("encoded name") << "https://share.example/a/n%C3%A4me%20(1).txt" << true << "näme (1).txt";
    // nameOfLink decodes the slashes as given; hostileLinks checks that an offer's name carries
    // none.
    QTest::newRow("folders in the name") << "https://share.example/a/..%2F..%2Fetc%2Fpasswd" << true
                                         << "../../etc/passwd";
    // Accepted, though nameOfLink gives an empty name.
    QTest::newRow("no name") << "https://share.example/" << true << "";
    QTest::newRow("file") << "file:///etc/passwd" << false << "";
    QTest::newRow("ftp") << "ftp://share.example/x.txt" << false << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << false << "";
    QTest::newRow("data") << "data:text/plain,hello" << false << "";
    QTest::newRow("user and password") << "https://user:pw@share.example/x.txt" << false << "";
    QTest::newRow("no host") << "http:///x.txt" << false << "";
    QTest::newRow("space inside") << "https://share.example/a b\n.txt" << false << "";
    QTest::newRow("empty") << "" << false << "";
    // A path of 5000 characters is refused.
    QTest::newRow("huge") << QStringLiteral("https://share.example/") + QString(5000, QLatin1Char('a')) << false << "";
}

void TestXmppHttpFiles::checkedLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, taken);
    QFETCH(QString, name);
    QString why;
    // Both checks tie to taken: an accepted link has a URL and no reason, a refused one the
    // reverse.
    const QUrl url = Vyx::Xmpp::XmppHttpFiles::checkedLink(link, &why);
    QCOMPARE(!url.isEmpty(), taken);
    QCOMPARE(why.isEmpty(), taken);
    if (taken)
        QCOMPARE(Vyx::Xmpp::XmppHttpFiles::nameOfLink(url), name);
}

// offered says whether Anna gets an offer, accept whether she takes it, savedAs the name in the
// folder, empty when the download must fail.
void TestXmppHttpFiles::hostileLinks_data()
{
    // A path on the test's HTTP server, or a whole link.
    QTest::addColumn<QString>("path");
    QTest::addColumn<Serve>("serve");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("savedAs");

    QTest::newRow("whole") << "/f/whole.txt" << Serve::Whole << true << true << "whole.txt";
    QTest::newRow("declined") << "/f/declined.txt" << Serve::Whole << true << false << "";
    // The expected name keeps neither the folder parts nor the control characters of the link.
    QTest::newRow("folders and controls in the name")
        << "/f/..%2F..%2Fevil%01%0A%1B%5B31mname.txt" << Serve::Whole << true << true << "evil[31mname.txt";
    QTest::newRow("not found") << "/f/gone.txt" << Serve::NotFound << false << false << "";
    QTest::newRow("redirect to a local file") << "/f/moved.txt" << Serve::Redirect << false << false << "";
    QTest::newRow("silent head") << "/f/silent-head.txt" << Serve::SilentHead << false << false << "";
    // Offered on HEAD's answer, then failing during the download.
    QTest::newRow("more than said") << "/f/more.txt" << Serve::MoreThanSaid << true << true << "";
    QTest::newRow("endless chunks") << "/f/endless.txt" << Serve::EndlessChunks << true << true << "";
    QTest::newRow("silent body") << "/f/silent-body.txt" << Serve::SilentBody << true << true << "";
    QTest::newRow("short") << "/f/short.txt" << Serve::Short << true << true << "";
    // Links to elsewhere than a web server: never looked at.
    QTest::newRow("file") << "file:///etc/passwd" << Serve::Whole << false << false << "";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x.txt" << Serve::Whole << false << false << "";
    QTest::newRow("javascript") << "javascript:alert(document.cookie)" << Serve::Whole << false << false << "";
}

void TestXmppHttpFiles::hostileLinks()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, path);
    QFETCH(Serve, serve);
    QFETCH(bool, offered);
    QFETCH(bool, accept);
    QFETCH(QString, savedAs);

    LoopbackHttpServer http;
    QVERIFY(http.isListening());
    const QByteArray content = bytes(LinkSize);
    // Announces LinkSize and closes after, matching the body of the Whole case.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                            + QByteArray::number(LinkSize) + "\r\nConnection: close\r\n\r\n";
    // A leading slash means a path on the test's server; anything else is the link itself.
    const bool served = path.startsWith(QLatin1Char('/'));
    const QUrl link = served ? http.url(path) : QUrl(path);
    // Served links are sent fully encoded, so %2F and encoded controls reach Anna still encoded.
    const QString url = served ? link.toString(QUrl::FullyEncoded) : path;
    // Routed on the encoded path so it matches the request line; the lambda captures locals by
    // reference, which live until the test returns.
    http.route(
        link.path(QUrl::FullyEncoded).toLatin1(), [&](const LoopbackHttpServer::Request& request, QTcpSocket* socket) {
            const bool isHead = request.method == "HEAD";
            // NotFound and Redirect answer HEAD and GET alike.
            if (serve == Serve::NotFound)
                return LoopbackHttpServer::reply(socket, 404, "not here", "text/plain");
            if (serve == Serve::Redirect)
                return LoopbackHttpServer::reply(socket, 302, "", "text/plain", "Location: file:///etc/passwd\r\n");
            // HEAD gets only the head, then a close; SilentHead leaves the connection open with no
            // answer, so only the stall timeout ends the check.
            if (isHead) {
                if (serve != Serve::SilentHead) {
                    socket->write(head);
                    socket->disconnectFromHost();
                }
                return;
            }
            switch (serve) {
            case Serve::MoreThanSaid: return LoopbackHttpServer::reply(socket, 200, content + content, "text/plain");
            case Serve::EndlessChunks:
                LoopbackHttpServer::startStream(socket);
                for (int i = 0; i < 4; ++i)
                    LoopbackHttpServer::sendChunk(socket, content);
                return;
            case Serve::SilentBody:
                // The head promises 3000 bytes, 100 arrive, and the socket stays open: only the
                // stall timeout ends the download.
                socket->write(head + content.left(100));
                socket->flush();
                return;
            case Serve::Short:
                socket->write(head + content.left(100));
                socket->flush();
                socket->disconnectFromHost();
                return;
            default: return LoopbackHttpServer::reply(socket, 200, content, "text/plain");
            }
        });

    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna")));
    QVERIFY(anna.share());
    // Set before mallory's message, so every check of this row runs against 1500 ms.
    anna.share()->setStallTimeout(StallMs);
    QTemporaryDir outer;
    // The chosen folder is two levels deep, so a name climbing one level would land in inbox,
    // which is checked afterwards.
    const QString folder = outer.filePath(QStringLiteral("inbox/deeper"));
    QVERIFY(QDir().mkpath(folder));

    // Captured from here on, so log counts refer to this row only.
    TestSupport::LogCapture log;
    auto mallory = TestSupport::bareXmppClient(m_Server, QStringLiteral("mallory"), QStringLiteral("mallory-pw"),
                                               QStringLiteral("evil"));
    QVERIFY(mallory);
    // The link is both the body and the out-of-band URL of a chat message from an account not in
    // Anna's roster.
    QXmppMessage message(QString(), jid(QStringLiteral("anna")), url);
    message.setType(QXmppMessage::Chat);
    message.setOutOfBandUrl(url);
    QVERIFY(mallory->sendPacket(message));

    if (!offered) {
        // Within the stall time (a server that says nothing), with the reason.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(3, QStringLiteral("is not offered")) == 1, 3 * StallMs);
        QVERIFY(anna.incoming.isEmpty());
        // A single request for a served link, so a redirect is not followed; none for other
        // schemes.
        QCOMPARE(http.requests().size(), served ? 1 : 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(anna.incoming.size(), 1, 10000);
    QPointer<FTAdapter> offer = anna.incoming.constFirst();
    QVERIFY(offer);
    // The size comes from HEAD's Content-Length.
    QCOMPARE(offer->getFileSize(), qint64(LinkSize));
    QCOMPARE(offer->getPeerId(), jid(QStringLiteral("mallory")));
    QVERIFY(!offer->getFileName().contains(QLatin1Char('/')));
    if (!accept) {
        anna.files->decline(offer);
        QTRY_COMPARE(int(offer->getState()), int(FTAdapter::Cancelled));
        QVERIFY(entries(folder).isEmpty());
        // Only the size was asked for: nothing was downloaded.
        QCOMPARE(http.count(link.path(QUrl::FullyEncoded).toLatin1()), 1);
        QCOMPARE(http.requests().constLast().method, QByteArray("HEAD"));
        return;
    }
    anna.files->accept(offer, folder);
    // Allowed 3 * 1500 + 5000 = 9500 ms.
    QTRY_VERIFY_WITH_TIMEOUT(offer && isOver(offer), 3 * StallMs + 5000);
    // entries lists files only, so the deeper folder does not count: inbox must hold no file.
    QCOMPARE(entries(outer.filePath(QStringLiteral("inbox"))), QStringList());
    if (savedAs.isEmpty()) {
        // Broken on the way, not cancelled by anyone.
        QCOMPARE(int(offer->getState()), int(FTAdapter::Failed));
        // No partial file left, nothing under the final name.
        QCOMPARE(entries(folder), QStringList());
        // A failure must be told somewhere: in a log line or in the adapter's save error.
        QVERIFY(log.count(3, QStringLiteral("XMPP: file")) >= 1 || !offer->getSaveError().isEmpty());
        return;
    }
    QCOMPARE(int(offer->getState()), int(FTAdapter::Received));
    // Exactly one file under the expected name, holding the served bytes.
    QCOMPARE(entries(folder), QStringList{savedAs});
    QCOMPARE(readFile(QDir(folder).filePath(savedAs)), content);
}

QTEST_MAIN(TestXmppHttpFiles)
#include "tst_xmpp_http_files.moc"
