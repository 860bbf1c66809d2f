// Files and names over a real XMPP server (prosody on loopback, one per run
// of this test): a file offered by one user's file-transfer controller and
// received by another's into the folder the receiver chose, through the
// server's SOCKS5 proxy found by service discovery; declined and cancelled
// transfers; hostile offers from a client of the test's own (names with
// folders, absolute paths, 4,000 characters, an existing file's name, a size
// that lies, a transfer cut mid-way); and contacts named by their vCards.

#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Xmpp/XmppSession.h>
#include <Vyx/Xmpp/XmppTransfers.h>
#include <Vyx/Xmpp/XmppVCards.h>

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppTransferManager.h>
#include <QXmppVCardIq.h>
#include <QXmppVCardManager.h>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Data::FTAdapter;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace FilesWords = Vyx::Backend::Vocabulary::Files;
namespace Keys = Vyx::Backend::Keys;

namespace {

// One user as the program has it: the session, its channel, and the
// file-transfer controller on it, which puts accepted files into `folder`.
struct User : TestSupport::XmppUser
{
    // Made in signIn, parented to owner and added to the user's channel.
    Vyx::Controllers::FileTransferController* files = nullptr;
    // Each offer the controller reports as incoming, in order; QPointer turns to null if an
    // adapter is deleted, so later reads can check it.
    QList<QPointer<FTAdapter>> incoming;

    // Reaches the files area's channel through the routed channel; null if the channel is not
    // routed or no files channel is routed.
    Vyx::Xmpp::XmppTransfers* transfers() const
    {
        auto* routed = qobject_cast<Vyx::Backend::RoutedChannel*>(channel);
        return routed ? qobject_cast<Vyx::Xmpp::XmppTransfers*>(routed->channelOf(FilesWords::Area)) : nullptr;
    }

    // Scans newest first and returns the latest event with this area and kind whose Jid field
    // equals jid, or null. The pointer points into events and is only good until events grows.
    const Event* last(const QString& area, const QString& kind, const QString& jid) const
    {
        for (int i = events.size() - 1; i >= 0; --i)
            if (events.at(i).area == area && events.at(i).kind == kind
                && events.at(i).data.value(ContactsWords::Field::Jid).toString() == jid)
                return &events.at(i);
        return nullptr;
    }
};

// Plain files, hidden and system ones included, sorted by name; a hidden partial file would
// therefore show in a comparison.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Cycles a to z, so 28 bytes end in "ab"; fixed content lets a received file be compared byte for
// byte.
QByteArray bytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

// True only in the four end states; waiting or running transfers give false.
bool isOver(const FTAdapter* transfer)
{
    const int state = transfer->getState();
    return state == FTAdapter::Sent || state == FTAdapter::Received || state == FTAdapter::Cancelled
           || state == FTAdapter::Failed;
}

} // namespace

// One server serves the whole run, started in initTestCase; each slot signs its users in afresh as
// local Users that end with the slot.
class TestXmppFilesCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void offeredNames_data();
    void offeredNames();
    void fileSentAndReceivedIntoTheChosenFolder();
    void declinedAndCancelled();
    void notOnlineIsRefused();
    void hostileOffers_data();
    void hostileOffers();
    void namesFromVCards_data();
    void namesFromVCards();

private:
    Vyx::Backend::SignIn signInFor(const QString& user, const QString& password) const;
    // Opens the session, adds a controller and records its incoming offers, then waits for the
    // roster; false if the session or the roster fails.
    bool signIn(User& user, const QString& name, const QString& password);
    // The full address user@domain on this run's server.
    QString jid(const QString& user) const { return user + QLatin1Char('@') + m_Server.domain(); }

    TestSupport::ProsodyFixture m_Server;
    // False when the server could not start; every slot that needs it then skips.
    bool m_Running = false;
    // Holds the sent file and Ben's chosen folder for fileSentAndReceivedIntoTheChosenFolder.
    QTemporaryDir m_Folders;
};

Vyx::Backend::SignIn TestXmppFilesCards::signInFor(const QString& user, const QString& password) const
{
    return TestSupport::xmppSignIn(m_Server, user, password);
}

bool TestXmppFilesCards::signIn(User& user, const QString& name, const QString& password)
{
    if (!TestSupport::openXmppSession(user, signInFor(name, password)))
        return false;
    user.files = new Vyx::Controllers::FileTransferController(user.owner.get());
    user.channel->addController(user.files);
    // The connection has owner as context, so it ends when owner is destroyed, before the captured
    // user goes.
    QObject::connect(user.files, &Vyx::Controllers::FileTransferController::incomingTransfer, user.owner.get(),
                     [&user](FTAdapter* transfer) { user.incoming.append(transfer); });
    // Returns only once the roster is in, so tests start with contacts loaded.
    return TestSupport::waitForXmppRoster(user);
}

void TestXmppFilesCards::initTestCase()
{
    QString why;
    // The three accounts the slots sign in with; card accounts are added later by namesFromVCards.
    m_Running = m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                                {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                                {QStringLiteral("mallory"), QStringLiteral("mallory-pw")}},
                               &why);
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started: ") + why));
    QVERIFY(m_Folders.isValid());
    // Anna and Ben see each other (a file goes to a resource that is online).
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    // The mutual subscription runs in order: Anna adds Ben, Ben sees the request and accepts, Anna
    // sees Ben's request and accepts. It is kept in the server's rosters, so later slots' fresh
    // sign-ins see each other online.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                     {{ContactsWords::Field::Properties,
                       QVariantMap{{ContactsWords::Field::Jid, jid(QStringLiteral("ben"))},
                                   {ContactsWords::Field::Name, QStringLiteral("Ben")}}}})
                .success);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(ben.events.cbegin(), ben.events.cend(),
                    [](const Event& e) { return e.kind == ContactsWords::Event::PresenceRequest; }),
        10000);
    // The request is accepted by naming the asker as target.
    QVERIFY(ben.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, jid(QStringLiteral("anna")), {}).success);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(anna.events.cbegin(), anna.events.cend(),
                    [](const Event& e) { return e.kind == ContactsWords::Event::PresenceRequest; }),
        10000);
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AcceptRequest, jid(QStringLiteral("ben")), {}).success);
    // A contact change at Ben marks the two-way subscription as settled.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(ben.events.cbegin(), ben.events.cend(),
                                         [](const Event& e) { return e.kind == ContactsWords::Event::ContactChanged; }),
                             10000);
}

void TestXmppFilesCards::cleanupTestCase()
{
    m_Server.stop();
}

void TestXmppFilesCards::offeredNames_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("told");
    QTest::newRow("plain") << "report.pdf"
                           << "report.pdf";
    // Folder parts are kept here; hostileOffers shows the controller dropping them.
    QTest::newRow("folders stay for the controller") << "../../etc/passwd"
                                                     << "../../etc/passwd";
    QTest::newRow("NUL and controls go") << QString::fromUtf8("re\0po\x07rt\x1b.txt", 13) << "report.txt";
    QTest::newRow("line breaks go") << "a\nb\r\tc.txt"
                                    << "abc.txt";
    QTest::newRow("4,000 characters stay") << QString(4000, QLatin1Char('n')) << QString(4000, QLatin1Char('n'));
    // 10,000 characters are cut to 8,192.
    QTest::newRow("10,000 characters cut to 8,192")
        << QString(10000, QLatin1Char('n')) << QString(8192, QLatin1Char('n'));
    QTest::newRow("a lone surrogate goes")
        << QString(QStringLiteral("a")) + QChar(0xd800) + QStringLiteral("b.txt") << "ab.txt";
    // 8,191 characters plus a surrogate pair would make 8,193, so the pair is dropped whole, not
    // split, leaving 8,191.
    QTest::newRow("a pair at the cut goes whole")
        << QString(8191, QLatin1Char('n')) + QString::fromUtf8("\xf0\x9f\x98\x80") << QString(8191, QLatin1Char('n'));
    QTest::newRow("empty") << QString() << QString();
}

void TestXmppFilesCards::offeredNames()
{
    QFETCH(QString, offered);
    QFETCH(QString, told);
    // A static function, so this slot needs no server and has no m_Running check.
    QCOMPARE(Vyx::Xmpp::XmppTransfers::offeredName(offered), told);
}

void TestXmppFilesCards::fileSentAndReceivedIntoTheChosenFolder()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    // The server's proxy is found by service discovery.
    QVERIFY(anna.transfers());
    // Waits up to 10 s for discovery to set the proxy to the server's.
    QTRY_COMPARE_WITH_TIMEOUT(anna.transfers()->proxy(), m_Server.proxyDomain(), 10000);

    const QString source = m_Folders.filePath(QStringLiteral("plan.txt"));
    // 300 KiB, i.e. 307,200 bytes.
    const QByteArray content = bytes(300 * 1024);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    const QString chosen = m_Folders.filePath(QStringLiteral("ben-chose"));
    QVERIFY(QDir().mkpath(chosen));
    // Offered once Ben's presence is known (refused before: not online).
    QVERIFY(QTest::qWaitFor(
        [&anna, this] {
            // Each try offers a one-byte probe through the files area; refused tries repeat until
            // one succeeds or 10 s pass.
            return anna
                .ask(FilesWords::Area, FilesWords::Verb::Offer, QString(),
                     {{FilesWords::Field::To, jid(QStringLiteral("ben"))},
                      {FilesWords::Field::Name, QStringLiteral("probe")},
                      {FilesWords::Field::Data, QByteArray("x")}})
                .success;
        },
        10000));
    // That probe is declined; then the real file.
    QTRY_COMPARE_WITH_TIMEOUT(ben.incoming.size(), 1, 10000);
    // Declining the probe leaves the real file as the second incoming offer.
    ben.files->decline(ben.incoming.first());

    QString reason;
    // Sent through the controller from a path on disk, not through an area request; reason tells
    // why on failure.
    QVERIFY2(anna.files->sendFile(jid(QStringLiteral("ben")), source, &reason), qPrintable(reason));
    QTRY_COMPARE_WITH_TIMEOUT(ben.incoming.size(), 2, 10000);
    QPointer<FTAdapter> received = ben.incoming.last();
    QCOMPARE(received->getFileName(), QStringLiteral("plan.txt"));
    QCOMPARE(received->getFileSize(), qint64(content.size()));
    QCOMPARE(received->getPeerId(), jid(QStringLiteral("anna")));
    // Stays waiting until Ben answers.
    QCOMPARE(received->getState(), FTAdapter::WaitingForUs);
    Vyx::Models::FTModel* sentModel = anna.files->getCreateFTModel(jid(QStringLiteral("ben")));
    QVERIFY(sentModel);
    // Accepted into the folder Ben chose.
    ben.files->accept(received, chosen);
    // Checks the QPointer first, so a deleted adapter makes the wait time out instead of crashing.
    QTRY_VERIFY_WITH_TIMEOUT(received && isOver(received), 20000);
    QCOMPARE(received->getState(), FTAdapter::Received);
    QCOMPARE(received->getBytesDone(), qint64(content.size()));
    // The file sits directly in the chosen folder, not below it.
    QCOMPARE(QFileInfo(received->getLocalFilePath()).absolutePath(), QFileInfo(chosen).absoluteFilePath());
    QFile file(received->getLocalFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Only plan.txt is there, so no temporary or partial file is left.
    QCOMPARE(entries(chosen), QStringList{QStringLiteral("plan.txt")});
    // The sender's side ends as sent, with all bytes counted.
    bool sent = false;
    for (const Event& event : anna.events)
        sent = sent
               || (event.area == FilesWords::Area && event.kind == FilesWords::Event::State
                   && event.data.value(FilesWords::Field::State).toInt() == FTAdapter::Sent);
    // Waits for Anna's side to tell a Sent state.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(anna.events.cbegin(), anna.events.cend(),
                                         [](const Event& e) {
                                             return e.area == FilesWords::Area && e.kind == FilesWords::Event::State
                                                    && e.data.value(FilesWords::Field::State).toInt()
                                                           == FTAdapter::Sent;
                                         }),
                             10000);
    // Some progress event counted all 307,200 bytes.
    QVERIFY(std::any_of(anna.events.cbegin(), anna.events.cend(), [&content](const Event& e) {
        return e.kind == FilesWords::Event::Progress
               && e.data.value(FilesWords::Field::Bytes).toLongLong() == content.size();
    }));
}

void TestXmppFilesCards::declinedAndCancelled()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    User ben;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    // Offers need the proxy, so the slot waits until discovery finds one.
    QTRY_VERIFY_WITH_TIMEOUT(!anna.transfers()->proxy().isEmpty(), 10000);
    // Offers 1,000 bytes from memory; the reply's Id names the transfer for later requests.
    const auto offer = [&anna, this](const QString& name) {
        return anna.ask(FilesWords::Area, FilesWords::Verb::Offer, QString(),
                        {{FilesWords::Field::To, jid(QStringLiteral("ben"))},
                         {FilesWords::Field::Name, name},
                         {FilesWords::Field::Data, bytes(1000)}});
    };
    // The last state told for the transfer id, or 0 if none was told.
    const auto endOf = [](const User& user, const QString& id) {
        int state = 0;
        for (const Event& event : user.events)
            if (event.area == FilesWords::Area && event.kind == FilesWords::Event::State && event.objectId == id)
                state = event.data.value(FilesWords::Field::State).toInt();
        return state;
    };
    // Declined by Ben: cancelled on both sides, nothing written.
    Reply first;
    // Retried until Ben is known online; first keeps the reply that succeeded.
    QVERIFY(QTest::qWaitFor([&] { return (first = offer(QStringLiteral("declined.txt"))).success; }, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(ben.incoming.size(), 1, 10000);
    ben.files->decline(ben.incoming.first());
    // After Ben declines, Anna's last state for that transfer becomes Cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(endOf(anna, first.data.value(Keys::Id).toString()), int(FTAdapter::Cancelled), 10000);
    QTRY_COMPARE(ben.incoming.first()->getState(), FTAdapter::Cancelled);

    // Cancelled by Anna before Ben answered: Ben's offer ends.
    const Reply second = offer(QStringLiteral("withdrawn.txt"));
    // Ben's presence is known by now, so one try has to succeed.
    QVERIFY2(second.success, qPrintable(second.error));
    QTRY_COMPARE_WITH_TIMEOUT(ben.incoming.size(), 2, 10000);
    // Cancelled by the id from the offer's reply, before Ben answers.
    QVERIFY(anna.ask(FilesWords::Area, FilesWords::Verb::Cancel, second.data.value(Keys::Id).toString(), {}).success);
    QTRY_COMPARE_WITH_TIMEOUT(endOf(anna, second.data.value(Keys::Id).toString()), int(FTAdapter::Cancelled), 10000);
    // An unknown transfer is refused with a reason.
    const Reply unknown = anna.ask(FilesWords::Area, FilesWords::Verb::Cancel, QStringLiteral("xmpp-file-999"), {});
    QVERIFY(!unknown.success);
    QVERIFY(!unknown.error.isEmpty());
}

void TestXmppFilesCards::notOnlineIsRefused()
{
    if (!m_Running)
        QSKIP("no server");
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // Mallory is not signed in during this slot, so the offer is refused as not online.
    const Reply offline = anna.ask(FilesWords::Area, FilesWords::Verb::Offer, QString(),
                                   {{FilesWords::Field::To, jid(QStringLiteral("mallory"))},
                                    {FilesWords::Field::Name, QStringLiteral("x.txt")},
                                    {FilesWords::Field::Data, QByteArray("x")}});
    QVERIFY(!offline.success);
    QVERIFY2(offline.error.contains(QLatin1String("not online")), qPrintable(offline.error));
    // Three malformed offers are each refused: no address, an address without a domain, an empty
    // name.
    for (const QVariantMap& arguments :
         {QVariantMap{{FilesWords::Field::Name, QStringLiteral("x.txt")}, {FilesWords::Field::Data, QByteArray("x")}},
          QVariantMap{{FilesWords::Field::To, QStringLiteral("no-domain")},
                      {FilesWords::Field::Name, QStringLiteral("x")}},
          QVariantMap{{FilesWords::Field::To, jid(QStringLiteral("ben"))}, {FilesWords::Field::Name, QString()}}})
        QVERIFY(!anna.ask(FilesWords::Area, FilesWords::Verb::Offer, QString(), arguments).success);
}

void TestXmppFilesCards::hostileOffers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("declared");    // the size the offer gives (-1: the true one)
    QTest::addColumn<int>("available");   // the bytes the sender has (of `actual`)
    QTest::addColumn<int>("actual");      // the file's true size
    QTest::addColumn<int>("cut");         // once its bytes are out: 0 nothing, 1 the sender cancels, 2 it is gone
    QTest::addColumn<QString>("savedAs"); // empty: nothing is kept
    // 4,000 x's and ".txt", 4,004 characters; the row expects 251 x's and ".txt", 255 characters.
    const QString longName = QString(4000, QLatin1Char('x')) + QStringLiteral(".txt");
    // The folder parts go; only the last part is kept.
    QTest::newRow("folders in the name") << "../../escape.txt" << -1 << 5000 << 5000 << 0 << "escape.txt";
    // Only the file name is kept; the end of the slot checks nothing appeared at the absolute
    // path.
    QTest::newRow("absolute path") << "/tmp/tavo-absolute-offer.txt" << -1 << 5000 << 5000 << 0
                                   << "tavo-absolute-offer.txt";
    // Backslashes are treated as separators too.
    QTest::newRow("backslashes") << "..\\..\\win.ini" << -1 << 100 << 100 << 0 << "win.ini";
    QTest::newRow("4,000 characters") << longName << -1 << 100 << 100 << 0
                                      << QString(251, QLatin1Char('x')) + QStringLiteral(".txt");
    // A name already taken gets " (1)" before the extension, so the old file stays.
    QTest::newRow("an existing file's name") << "existing.txt" << -1 << 100 << 100 << 0 << "existing (1).txt";
    // The saved name keeps no leading dot, so the file is not hidden.
    QTest::newRow("bidi and hidden") << QString::fromUtf8("\xe2\x80\xae.hidden\xe2\x80\x8b.txt") << -1 << 100 << 100
                                     << 0 << "hidden.txt";
    // A declared size of 10 for 5,000 bytes: the transfer ends without a file.
    QTest::newRow("a size smaller than the bytes") << "small.txt" << 10 << 5000 << 5000 << 0 << QString();
    // 40,000 declared, 20,000 sent, then the sender cancels: nothing kept.
    QTest::newRow("a size larger than the bytes") << "large.txt" << 40000 << 20000 << 20000 << 1 << QString();
    // The true 40,000 declared, only 20,000 sent, then the sender's client is destroyed.
    QTest::newRow("cut mid-way, the sender gone") << "cut.txt" << -1 << 20000 << 40000 << 2 << QString();
}

// Mallory's client (QXmpp's own transfer manager, not the program's) offers
// Ben files that lie; Ben's controller takes them into his chosen folder.
void TestXmppFilesCards::hostileOffers()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, name);
    QFETCH(int, declared);
    QFETCH(int, available);
    QFETCH(int, actual);
    QFETCH(int, cut);
    QFETCH(QString, savedAs);

    User ben;
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    // The chosen folder sits two levels down, so the end checks can show nothing landed in its
    // parents.
    QTemporaryDir outer;
    QVERIFY(outer.isValid());
    const QString chosen = outer.filePath(QStringLiteral("inbox/deeper"));
    QVERIFY(QDir().mkpath(chosen));
    {
        // Holds "old" for the taken-name row and the check that its bytes stay.
        QFile existing(QDir(chosen).filePath(QStringLiteral("existing.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    // Taken after existing.txt is written, so it is part of the expected list.
    const QStringList before = entries(chosen);

    // A plain QXmpp client with its own transfer manager; held by unique_ptr so cut == 2 can
    // destroy it mid-transfer.
    auto mallory = std::make_unique<QXmppClient>();
    auto* manager = new QXmppTransferManager;
    mallory->addExtension(manager);
    // Only SOCKS5 bytestreams, through the server's proxy.
    manager->setSupportedMethods(QXmppTransferJob::SocksMethod);
    manager->setProxy(m_Server.proxyDomain());
    QXmppConfiguration config;
    config.setJid(jid(QStringLiteral("mallory")));
    config.setPassword(QStringLiteral("mallory-pw"));
    config.setResource(QStringLiteral("evil"));
    config.setHost(m_Server.host());
    config.setPort(m_Server.clientPort());
    config.setCaCertificates(QSslCertificate::fromPath(m_Server.caFile()));
    // No reconnection, so destroying the client ends the transfer for good.
    config.setAutoReconnectionEnabled(false);
    QSignalSpy connected(mallory.get(), &QXmppClient::connected);
    mallory->connectToServer(config);
    QVERIFY(connected.wait(15000));

    // The true size, while the device holds only the first `available` bytes: 20,000 of 40,000 in
    // the last row.
    const QByteArray content = bytes(actual);
    auto* device = new QBuffer;
    device->setData(content.left(available));
    device->open(QIODevice::ReadOnly);
    QXmppTransferFileInfo info;
    info.setName(name);
    // Declared below zero means the true size.
    info.setSize(declared < 0 ? actual : declared);
    QPointer<QXmppTransferJob> job
        = manager->sendFile(jid(QStringLiteral("ben")) + QStringLiteral("/tavo"), device, info);
    QVERIFY(job);

    QTRY_COMPARE_WITH_TIMEOUT(ben.incoming.size(), 1, 10000);
    QPointer<FTAdapter> transfer = ben.incoming.first();
    // Even before accepting, the told name has no '/' and is its own file name.
    QVERIFY(!transfer->getFileName().contains(QLatin1Char('/')));
    QVERIFY(QFileInfo(transfer->getFileName()).fileName() == transfer->getFileName());
    ben.files->accept(transfer, chosen);
    if (cut > 0) {
        // The sender's bytes are out; then it stops.
        QTRY_VERIFY_WITH_TIMEOUT(!transfer || transfer->getBytesDone() >= available || isOver(transfer), 20000);
        // Cut 1 aborts the job if it still exists; otherwise the whole client is destroyed.
        if (cut == 1 && job)
            job->abort();
        else
            mallory.reset();
    }
    // Both paths then wait for an end state, with the adapter still there.
    QTRY_VERIFY_WITH_TIMEOUT(transfer && isOver(transfer), 20000);

    QStringList expected = before;
    // With savedAs, the file by that name must hold the whole content.
    if (!savedAs.isEmpty()) {
        QCOMPARE(transfer->getState(), FTAdapter::Received);
        QCOMPARE(QFileInfo(transfer->getLocalFilePath()).fileName(), savedAs);
        expected << savedAs;
        expected.sort();
        QFile file(QDir(chosen).filePath(savedAs));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    } else {
        // Otherwise the end is Cancelled or Failed; a failing check prints the state number.
        QVERIFY2(transfer->getState() == FTAdapter::Cancelled || transfer->getState() == FTAdapter::Failed,
                 qPrintable(QString::number(transfer->getState())));
    }
    // Only the chosen folder changed, by at most the one file; the existing
    // file kept its bytes; no partial file stays.
    QTRY_COMPARE(entries(chosen), expected);
    // The existing file still holds its three bytes.
    QFile existing(QDir(chosen).filePath(QStringLiteral("existing.txt")));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("old"));
    // Only files are listed, so the deeper folder in inbox does not count.
    QCOMPARE(entries(outer.filePath(QStringLiteral("inbox"))), QStringList());
    QCOMPARE(entries(outer.path()), QStringList());
    // The absolute-path row wrote nothing at that path.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/tavo-absolute-offer.txt")));
}

void TestXmppFilesCards::namesFromVCards_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("shown");
    // The name shown prefers the full name, then the nickname, then the given and family names
    // joined.
    QTest::newRow("full name") << "Vera Vogt"
                               << "vv"
                               << "V"
                               << "W"
                               << "Vera Vogt";
    QTest::newRow("nickname") << ""
                              << "Vee"
                              << "Vera"
                              << "Vogt"
                              << "Vee";
    QTest::newRow("given and family names") << ""
                                            << ""
                                            << "Vera"
                                            << "Vogt"
                                            << "Vera Vogt";
    QTest::newRow("markup stays text") << "<b>Vera</b><script>x</script>"
                                       << ""
                                       << ""
                                       << ""
                                       << "<b>Vera</b><script>x</script>";
    // The row expects a single space, between the two words.
    QTest::newRow("controls go, line breaks are spaces") << QString::fromUtf8("Ve\xc2\x85ra\tVogt\xe2\x80\xa8") << ""
                                                         << ""
                                                         << ""
                                                         << "Vera Vogt";
    // 5,000 characters are cut to 1,024.
    QTest::newRow("5,000 characters cut") << QString(5000, QLatin1Char('v')) << ""
                                          << ""
                                          << "" << QString(1024, QLatin1Char('v'));
}

// A contact the roster gives no name is named by its vCard; the name a
// roster gives stays.
void TestXmppFilesCards::namesFromVCards()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, fullName);
    QFETCH(QString, nickName);
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(QString, shown);
    // Static, so each row registers a new account (card1, card2, ...) and sees no vCard or roster
    // entry of an earlier row.
    static int row = 0;
    const QString user = QStringLiteral("card%1").arg(++row);
    QString why;
    QVERIFY2(m_Server.registerUser(user, QStringLiteral("card-pw"), &why), qPrintable(why));
    {
        User owner;
        // This User ends with the block, signing the card's owner out before Anna adds it.
        QVERIFY(signIn(owner, user, QStringLiteral("card-pw")));
        QXmppVCardIq card;
        card.setFullName(fullName);
        card.setNickName(nickName);
        card.setFirstName(firstName);
        card.setLastName(lastName);
        auto* cards = owner.session->client()->findExtension<QXmppVCardManager>();
        QVERIFY(cards);
        // The first IQ received within 10 s is taken as the server's answer to storing the card.
        QSignalSpy stored(owner.session->client(), &QXmppClient::iqReceived);
        cards->setClientVCard(card);
        QVERIFY(stored.wait(10000));
    }
    User anna;
    QVERIFY(signIn(anna, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // Added without a name, so the name has to come from the vCard.
    QVERIFY(anna.ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                     {{ContactsWords::Field::Properties, QVariantMap{{ContactsWords::Field::Jid, jid(user)}}}})
                .success);
    // Waits until the latest contact change for the card's address carries the expected name.
    QTRY_VERIFY_WITH_TIMEOUT(anna.last(ContactsWords::Area, ContactsWords::Event::ContactChanged, jid(user))
                                 && anna.last(ContactsWords::Area, ContactsWords::Event::ContactChanged, jid(user))
                                            ->data.value(ContactsWords::Field::Name)
                                        == shown,
                             10000);
    // Signed in again: the name follows the roster's first record.
    User again;
    QVERIFY(signIn(again, QStringLiteral("anna"), QStringLiteral("anna-pw")));
    // The name from the last non-removal event for the address; if none has one, the name from a
    // batch entry for it.
    const auto nameIn = [this, &user](const User& who) {
        QString name;
        for (const Event& event : who.events)
            if (event.area == ContactsWords::Area && event.kind != ContactsWords::Event::ContactRemoved
                && event.data.value(ContactsWords::Field::Jid).toString() == jid(user))
                name = event.data.value(ContactsWords::Field::Name).toString();
        for (const Event& event : who.events)
            if (event.kind == ContactsWords::Event::Batch)
                for (const QVariant& value : event.data.value(ContactsWords::Field::Contacts).toList())
                    if (value.toMap().value(ContactsWords::Field::Jid).toString() == jid(user) && name.isEmpty())
                        name = value.toMap().value(ContactsWords::Field::Name).toString();
        return name;
    };
    QTRY_COMPARE_WITH_TIMEOUT(nameIn(again), shown, 10000);
    // A name the user gives in the roster wins over the vCard's.
    const int id = again.last(ContactsWords::Area, ContactsWords::Event::ContactChanged, jid(user))
                       ->data.value(Keys::Id)
                       .toInt();
    QVERIFY(again
                .ask(ContactsWords::Area, ContactsWords::Verb::RemoveContacts, QString(),
                     {{ContactsWords::Field::Ids, QVariantList{id}}})
                .success);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(again.events.cbegin(), again.events.cend(),
                                         [](const Event& e) { return e.kind == ContactsWords::Event::ContactRemoved; }),
                             10000);
    // Added again, this time with a name of the user's own.
    QVERIFY(again
                .ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                     {{ContactsWords::Field::Properties,
                       QVariantMap{{ContactsWords::Field::Jid, jid(user)},
                                   {ContactsWords::Field::Name, QStringLiteral("Given By Anna")}}}})
                .success);
    // The given name wins over the vCard's.
    QTRY_COMPARE_WITH_TIMEOUT(nameIn(again), QStringLiteral("Given By Anna"), 10000);
}

QTEST_GUILESS_MAIN(TestXmppFilesCards)
#include "tst_xmpp_files_cards.moc"
