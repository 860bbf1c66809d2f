// Pictures over a real XMPP server (prosody on loopback, one per run of
// this test) with an independent client (python3-slixmpp) as the contact:
// the checks every picture from outside passes and the cache that keeps
// them by hash; a contact's vCard photo and published avatar reaching the
// user's contact record; hostile pictures (no picture, a header claiming
// 100000 x 100000 pixels, a hash that is not of the bytes, a size of 20 MB)
// refused with a line in the log and the placeholder kept; and the user's
// own picture reaching the other client and cleared again.

#include "xmpp_test_setup.h"
#include "log_capture.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Xmpp/XmppPhotoCache.h>

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using Vyx::Backend::Event;
using Vyx::Xmpp::XmppPhotoCache;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace Keys = Vyx::Backend::Keys;
using Level = Hyl::Core::Logging::ApacheLogger;

namespace {

// Serialises the image into the returned array through a QBuffer opened on it; the result of save
// is not checked, so a format with no writer gives an empty or partial array instead of an error.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A solid square of one colour, side by side pixels, encoded in the given format; tests vary the
// colour so each picture has its own bytes and so its own SHA-1 name in the cache.
QByteArray picture(QRgb colour, int side = 16, const char* format = "PNG")
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

// A PNG whose header chunk claims that size, followed by nothing decodable.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The 8-byte PNG signature, then the length field of the header chunk (13 bytes of data) and
    // its type.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += QByteArray("\0\0\0\x0d", 4) + "IHDR";
    char size[8];
    // Width and then height go in big-endian, as PNG stores them; 100000 becomes the bytes 00 01
    // 86 A0.
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    // Bit depth 8 and colour type 2, with zero compression, filter and interlace; four zero bytes
    // then stand where the chunk's CRC goes.
    bytes += QByteArray(size, 8) + QByteArray("\x08\x02\0\0\0", 5) + QByteArray(4, '\0');
    // Filler after the header chunk carries no image data, so only the claimed size in the header
    // describes a picture.
    bytes += QByteArray(64, '\x5a');
    return bytes;
}

// Lower-case hex SHA-1, 40 characters long; the cache files a picture under this name, as
// cacheKeepsByHash checks against the folder listing.
QString sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// The picture the user's records last carried for `jid` (null: none told).
QByteArray avatarTold(const TestSupport::XmppUser& user, const QString& jid)
{
    // Goes through every event in order, so the last one that carries an avatar for jid wins. A
    // record for jid without the Avatar field leaves the earlier value alone. An avatar told as
    // empty (cleared) gives an empty array, which compares equal to the null one returned when
    // nothing was told.
    QByteArray told;
    for (const Event& event : user.events) {
        if (event.area != ContactsWords::Area)
            continue;
        // A batch carries a list of contact records under Contacts; any other contacts event is
        // read as one record held directly in its data.
        if (event.kind == ContactsWords::Event::Batch) {
            for (const QVariant& value : event.data.value(ContactsWords::Field::Contacts).toList()) {
                const QVariantMap record = value.toMap();
                if (record.value(ContactsWords::Field::Jid).toString() == jid
                    && record.contains(ContactsWords::Field::Avatar))
                    told = record.value(ContactsWords::Field::Avatar).toByteArray();
            }
        } else if (event.data.value(ContactsWords::Field::Jid).toString() == jid
                   && event.data.contains(ContactsWords::Field::Avatar)) {
            told = event.data.value(ContactsWords::Field::Avatar).toByteArray();
        }
    }
    return told;
}

} // namespace

// Each server test registers a fresh pair of accounts through makePair, so rows never share a
// roster, a contact or a published picture.
class TestXmppPhotos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void check_data();
    void check();
    void cacheKeepsByHash();
    void cacheStaysWithinItsCap();
    void cacheDropsADamagedFile();

    void contactPicture_data();
    void contactPicture();
    void hostilePicture_data();
    void hostilePicture();
    void ownPictureReachesTheOtherClient();

private:
    // A new pair: the user and a contact, each on the other's roster.
    bool makePair(QString* user, QString* contact);
    // Launches the python peer in its "photo" mode, signed in as contact and aimed at party, with
    // the action words appended. Returns true once the process has started, within 10 s; it does
    // not wait for anything to be published.
    bool startPeer(QProcess& peer, const QString& contact, const QString& party, const QStringList& action);
    QString jid(const QString& user) const { return user + QLatin1Char('@') + m_Server.domain(); }
    // Writes the bytes to a new numbered file in m_Files and returns its path, for the peer script
    // to read. If the file cannot be opened, the path is still returned and the file is missing or
    // empty.
    QString file(const QByteArray& bytes);

    TestSupport::ProsodyFixture m_Server;
    // True only when prosody started; every test that needs the server skips while it is false.
    bool m_Running = false;
    // Path of the python interpreter with slixmpp; the server tests skip while it is empty.
    QString m_Python;
    QTemporaryDir m_Files;
    // Numbers the pairs user1/peer1, user2/peer2 and so on, and is never reset, so each pair is
    // new for the server. contactPicture also uses it to tint its picture.
    int m_Pairs = 0;
    // Numbers the picture files so that each call to file() gets a path of its own.
    int m_FileCount = 0;
};

void TestXmppPhotos::initTestCase()
{
    // The data functions write picture files into this folder, so it must exist before any of them
    // runs.
    QVERIFY(m_Files.isValid());
    QString why;
    // Starts with no accounts; each server test registers its own through makePair.
    m_Running = m_Server.start({}, &why);
    // A server that cannot start only gives a warning. The check and cache tests still run, and
    // the others skip on m_Running.
    if (!m_Running) {
        qWarning("prosody cannot be started: %s", qPrintable(why));
        return;
    }
    (void)TestSupport::independentClientMissing(&m_Python);
}

void TestXmppPhotos::cleanupTestCase()
{
    m_Server.stop();
}

QString TestXmppPhotos::file(const QByteArray& bytes)
{
    const QString path = m_Files.filePath(QStringLiteral("picture-%1").arg(++m_FileCount));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return path;
}

// Registers both accounts with password "pw" and writes a mutual "both" subscription into each
// roster directly on the server, so no subscription exchange is needed. The && chain stops at the
// first failure; that step's reason is left in why and logged.
bool TestXmppPhotos::makePair(QString* user, QString* contact)
{
    // Incremented first, so the first pair is user1 and peer1.
    ++m_Pairs;
    *user = QStringLiteral("user%1").arg(m_Pairs);
    *contact = QStringLiteral("peer%1").arg(m_Pairs);
    QString why;
    const bool made
        = m_Server.registerUser(*user, QStringLiteral("pw"), &why)
          && m_Server.registerUser(*contact, QStringLiteral("pw"), &why)
          && m_Server.writeRoster(*user, {{jid(*contact), QStringLiteral("Peer"), {}, QStringLiteral("both")}}, &why)
          && m_Server.writeRoster(*contact, {{jid(*user), QString(), {}, QStringLiteral("both")}}, &why);
    if (!made)
        qWarning("%s", qPrintable(why));
    return made;
}

bool TestXmppPhotos::startPeer(QProcess& peer, const QString& contact, const QString& party, const QStringList& action)
{
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Arguments in order: the script, mode "photo", the contact's JID and password, host, port,
    // the CA file, the other party's JID, then the action words (for example "vcard" and a file
    // path).
    peer.start(m_Python, QStringList{QStringLiteral(TAVO_XMPP_PEER_SCRIPT), QStringLiteral("photo"), jid(contact),
                                     QStringLiteral("pw"), m_Server.host(), QString::number(m_Server.clientPort()),
                                     m_Server.caFile(), jid(party)}
                             + action);
    return peer.waitForStarted(10000);
}

// ---- checks and cache ------------------------------------------------------

void TestXmppPhotos::check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("refused"); // part of the reason; empty: taken
    const QByteArray png = picture(qRgb(200, 10, 10));
    QTest::newRow("PNG") << png << QString() << QString();
    // The announced hash matches in either case, so the check compares hex digests without regard
    // to case.
    QTest::newRow("PNG with its hash") << png << sha1(png) << QString();
    QTest::newRow("PNG with its hash in capitals") << png << sha1(png).toUpper() << QString();
    QTest::newRow("JPEG") << picture(qRgb(0, 0, 200), 16, "JPEG") << QString() << QString();
    QTest::newRow("empty") << QByteArray() << QString() << "empty";
    QTest::newRow("text, no picture") << QByteArray("<html><script>alert(1)</script></html>") << QString()
                                      << "no PNG or JPEG";
    // The bytes are a valid PNG; only the announced hash belongs to other bytes.
    QTest::newRow("a hash not of the bytes") << png << sha1("other bytes") << "do not match";
    // The refusal names the claimed dimensions, so it comes from the header alone rather than from
    // a failed decode.
    QTest::newRow("100000 x 100000 pixels claimed") << pngClaiming(100000, 100000) << QString() << "100000 x 100000";
    QTest::newRow("a header and nothing after it") << pngClaiming(16, 16) << QString() << "does not decode";
    // 20 MiB of 'A' is refused for its size rather than as "no PNG or JPEG", so size is judged
    // before format.
    QTest::newRow("20 MB") << QByteArray(20 * 1024 * 1024, 'A') << QString() << "larger than 1 MiB";
    // A valid PNG header in front changes nothing: the size limit applies whatever the content.
    QTest::newRow("20 MB behind a PNG header")
        << pngClaiming(16, 16) + QByteArray(20 * 1024 * 1024, 'A') << QString() << "larger than 1 MiB";
    // A 64 by 64 PNG chopped to half its length keeps its header but loses part of its image data.
    QByteArray cut = picture(qRgb(1, 2, 3), 64);
    cut.chop(cut.size() / 2);
    QTest::newRow("a PNG cut in half") << cut << QString() << "does not decode";
}

void TestXmppPhotos::check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, announced);
    QFETCH(QString, refused);
    // An empty string means the picture is taken; otherwise the string is the reason for refusing
    // it.
    const QString why = XmppPhotoCache::check(bytes, announced);
    if (refused.isEmpty())
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else
        QVERIFY2(why.contains(refused), qPrintable(why));
}

void TestXmppPhotos::cacheKeepsByHash()
{
    QTemporaryDir folder;
    XmppPhotoCache cache(folder.filePath(QStringLiteral("photos")));
    const QByteArray red = picture(qRgb(255, 0, 0));
    // Loading a hash that was never stored gives an empty array.
    QCOMPARE(cache.load(sha1(red)), QByteArray());
    QVERIFY(cache.store(red));
    // After one store the folder holds exactly one file, named by the lower-case hash with no
    // extension.
    QCOMPARE(QDir(cache.folder()).entryList(QDir::Files), QStringList{sha1(red)});
    QCOMPARE(cache.load(sha1(red)), red);
    // An upper-case hash finds the same file.
    QCOMPARE(cache.load(sha1(red).toUpper()), red);
    // Names that are no hash read nothing, wherever they point.
    QCOMPARE(cache.load(QStringLiteral("../") + sha1(red).left(37)), QByteArray());
    QCOMPARE(cache.load(QString()), QByteArray());
    // More than 1 MiB is never kept.
    QVERIFY(!cache.store(QByteArray(1024 * 1024 + 1, 'x')));
    QCOMPARE(QDir(cache.folder()).entryList(QDir::Files).size(), 1);
}

void TestXmppPhotos::cacheStaysWithinItsCap()
{
    QTemporaryDir folder;
    const QList<QByteArray> pictures{picture(qRgb(255, 0, 0), 64), picture(qRgb(0, 255, 0), 64),
                                     picture(qRgb(0, 0, 255), 64)};
    // Room for two of them.
    XmppPhotoCache cache(folder.filePath(QStringLiteral("photos")), pictures.at(0).size() * 2 + 10);
    QVERIFY(cache.store(pictures.at(0)));
    QVERIFY(cache.store(pictures.at(1)));
    // The first is used again: the second is then the oldest.
    QFile::setPermissions(QDir(cache.folder()).filePath(sha1(pictures.at(1))), QFile::ReadOwner | QFile::WriteOwner);
    QFile second(QDir(cache.folder()).filePath(sha1(pictures.at(1))));
    QVERIFY(second.open(QIODevice::ReadWrite));
    // Moving the file's time an hour back makes the second picture the oldest by modification
    // time, whatever order the writes happened in.
    QVERIFY(second.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    second.close();
    QCOMPARE(cache.load(sha1(pictures.at(0))), pictures.at(0));
    // The third picture would pass the cap, so the cache removes the oldest file, the second, and
    // keeps the first and the third.
    QVERIFY(cache.store(pictures.at(2)));
    QStringList expected{sha1(pictures.at(0)), sha1(pictures.at(2))};
    // entryList is asked for name order, so the expected list is sorted to match.
    expected.sort();
    QCOMPARE(QDir(cache.folder()).entryList(QDir::Files, QDir::Name), expected);
}

void TestXmppPhotos::cacheDropsADamagedFile()
{
    QTemporaryDir folder;
    XmppPhotoCache cache(folder.filePath(QStringLiteral("photos")));
    const QByteArray red = picture(qRgb(255, 0, 0));
    QVERIFY(cache.store(red));
    QFile kept(QDir(cache.folder()).filePath(sha1(red)));
    // Truncating and rewriting the file leaves it under the picture's hash name with contents that
    // no longer belong to it.
    QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kept.write("not the picture any more");
    kept.close();
    // The capture starts just before the load, so the count sees only the load's warnings.
    TestSupport::LogCapture log;
    // The damaged file gives an empty array, exactly one "is damaged" warning, and is deleted from
    // the folder.
    QCOMPARE(cache.load(sha1(red)), QByteArray());
    QCOMPARE(log.count(Level::EWarning, QStringLiteral("is damaged")), 1);
    QVERIFY(!QFile::exists(kept.fileName()));
}

// ---- a contact's picture -----------------------------------------------------

void TestXmppPhotos::contactPicture_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("vCard photo announced in the presence") << "vcard";
    QTest::newRow("published avatar") << "avatar";
}

void TestXmppPhotos::contactPicture()
{
    if (!m_Running || m_Python.isEmpty())
        QSKIP("no server or no python3-slixmpp");
    QFETCH(QString, how);
    QString user;
    QString contact;
    QVERIFY(makePair(&user, &contact));
    // A blue channel of 40 plus the pair number keeps this picture apart from other rows', so a
    // file cached by an earlier row cannot pass the check below.
    const QByteArray bytes = picture(qRgb(20, 160, 40 + m_Pairs));
    QProcess peer;
    // The action is the row's way of publishing ("vcard" or "avatar") and the path of the picture
    // file.
    QVERIFY(startPeer(peer, contact, user, {how, file(bytes)}));
    // The peer's first output line is "published" once the picture is on the server. The user
    // signs in only after that line.
    QVERIFY2(peer.waitForReadyRead(20000) && peer.readLine().trimmed() == "published", "the peer did not publish");

    TestSupport::XmppPeer me;
    QVERIFY(me.signIn(m_Server, user, QStringLiteral("pw")));
    // Polls for up to 20 s until the contact's record carries exactly these bytes.
    QTRY_COMPARE_WITH_TIMEOUT(avatarTold(me, jid(contact)), bytes, 20000);
    // Kept by its hash for the next sign-in.
    QFile cached(QDir(XmppPhotoCache::defaultFolder()).filePath(sha1(bytes)));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), bytes);
    peer.kill();
    peer.waitForFinished(5000);
}

// ---- hostile pictures ----------------------------------------------------------

void TestXmppPhotos::hostilePicture_data()
{
    QTest::addColumn<QStringList>("action");
    QTest::addColumn<QString>("logged");
    // Markup with control bytes, which neither a PNG nor a JPEG decoder can read.
    const QByteArray text("<b>no picture</b>\x01\x02");
    const QByteArray real = picture(qRgb(9, 9, 9));
    QTest::newRow("vCard photo that is no picture") << QStringList{"vcard", file(text)} << "no PNG or JPEG";
    QTest::newRow("avatar that is no picture") << QStringList{"avatar", file(text)} << "no PNG or JPEG";
    QTest::newRow("avatar claiming 100000 x 100000 pixels")
        << QStringList{"avatar", file(pngClaiming(100000, 100000))} << "100000 x 100000";
    // The third action word is the hash the peer announces instead of the picture's own.
    QTest::newRow("avatar whose hash is not of its bytes")
        << QStringList{"avatar", file(real), sha1("something else")} << "do not match";
    // The fourth action word is the size the peer announces: 20971520 is 20 × 1024 × 1024. The
    // bytes are a small valid picture, so the refusal ("more than 1 MiB") rests on the announced
    // size alone.
    QTest::newRow("avatar told as 20 MB")
        << QStringList{"avatar", file(real), sha1(real), "20971520"} << "more than 1 MiB";
}

void TestXmppPhotos::hostilePicture()
{
    if (!m_Running || m_Python.isEmpty())
        QSKIP("no server or no python3-slixmpp");
    QFETCH(QStringList, action);
    QFETCH(QString, logged);
    QString user;
    QString contact;
    QVERIFY(makePair(&user, &contact));
    QProcess peer;
    QVERIFY(startPeer(peer, contact, user, action));
    QVERIFY2(peer.waitForReadyRead(20000) && peer.readLine().trimmed() == "published", "the peer did not publish");

    // Capturing starts before sign-in, so warnings written while the session starts are caught.
    TestSupport::LogCapture log;
    TestSupport::XmppPeer me;
    QVERIFY(me.signIn(m_Server, user, QStringLiteral("pw")));
    // Waits up to 20 s for a warning that names both the contact's JID and the row's reason.
    QTRY_VERIFY_WITH_TIMEOUT(log.where([&](const TestSupport::LogCapture::Record& r) {
                                    return r.level == Level::EWarning && r.message.contains(jid(contact))
                                           && r.message.contains(logged);
                                }).size()
                                 > 0,
                             20000);
    // No picture told: the placeholder stays; the session goes on.
    QCOMPARE(avatarTold(me, jid(contact)), QByteArray());
    // Besides staying connected, the session must still answer a request; a contacts verb is asked
    // and must succeed.
    QVERIFY(me.session->client()->isConnected());
    QVERIFY(me.ask(ContactsWords::Area, ContactsWords::Verb::SetGroupOpen, QString(),
                   {{ContactsWords::Field::Group, 0}, {ContactsWords::Field::Open, true}})
                .success);
    peer.kill();
    peer.waitForFinished(5000);
}

// ---- the user's own picture --------------------------------------------------------

void TestXmppPhotos::ownPictureReachesTheOtherClient()
{
    if (!m_Running || m_Python.isEmpty())
        QSKIP("no server or no python3-slixmpp");
    QString user;
    QString contact;
    QVERIFY(makePair(&user, &contact));
    const QByteArray bytes = picture(qRgb(250, 200, 0), 24);
    // Bytes of the latest avatar event for the user, or the marker "none told" when there is none.
    // This keeps "nothing yet" apart from a cleared picture, which is an empty array.
    const auto avatarEvent = [](const TestSupport::XmppUser& who) {
        const Event* told = who.find(ContactsWords::Area, ContactsWords::Event::Avatar);
        return told ? told->data.value(ContactsWords::Field::Bytes).toByteArray() : QByteArray("none told");
    };
    {
        // me ends with this block, so the sign-in further down is a new session that has to get
        // the picture back from the server.
        TestSupport::XmppPeer me;
        QVERIFY(me.signIn(m_Server, user, QStringLiteral("pw")));
        // Refused before anything is sent.
        QVERIFY(!me.ask(ContactsWords::Area, ContactsWords::Verb::SetAvatar, QString(),
                        {{ContactsWords::Field::Bytes, QByteArray("no picture")}, {ContactsWords::Field::Type, "png"}})
                     .success);
        // The same verb with a real PNG succeeds.
        QVERIFY(me.ask(ContactsWords::Area, ContactsWords::Verb::SetAvatar, QString(),
                       {{ContactsWords::Field::Bytes, bytes}, {ContactsWords::Field::Type, "png"}})
                    .success);
        // The user's own side is told the new avatar with exactly the bytes set.
        QTRY_COMPARE_WITH_TIMEOUT(avatarEvent(me), bytes, 10000);
        QProcess peer;
        // In "read" mode the peer reads the user's pictures and exits; its output must name the
        // picture's SHA-1 both as the vCard photo and as the avatar.
        QVERIFY(startPeer(peer, contact, user, {QStringLiteral("read")}));
        // Waits up to 50 s for the peer to read and exit.
        QVERIFY(peer.waitForFinished(50000));
        const QByteArray read = peer.readAll();
        QVERIFY2(read.contains("vcard " + sha1(bytes).toLatin1()), read.constData());
        QVERIFY2(read.contains("avatar " + sha1(bytes).toLatin1()), read.constData());
    }
    // Signed in again: the picture comes back from the server; cleared, the
    // other client reads none.
    TestSupport::XmppPeer again;
    QVERIFY(again.signIn(m_Server, user, QStringLiteral("pw")));
    // The fresh session is told the picture without setting it, so it came back from the server.
    QTRY_COMPARE_WITH_TIMEOUT(avatarEvent(again), bytes, 10000);
    QVERIFY(again.ask(ContactsWords::Area, ContactsWords::Verb::ClearAvatar, QString()).success);
    // Once cleared, the avatar event carries an empty array, which differs from the "none told"
    // marker.
    QTRY_COMPARE_WITH_TIMEOUT(avatarEvent(again), QByteArray(), 10000);
    QProcess peer;
    // "read-none" makes the peer report what the server holds; both pictures must be gone.
    QVERIFY(startPeer(peer, contact, user, {QStringLiteral("read-none")}));
    QVERIFY(peer.waitForFinished(50000));
    const QByteArray read = peer.readAll();
    QVERIFY2(read.contains("vcard none") && read.contains("avatar none"), read.constData());
}

QTEST_GUILESS_MAIN(TestXmppPhotos)
#include "tst_xmpp_photos.moc"
