// A communications window's drops on their own, over the embedded service,
// alice and bob in a call: which drags are taken at their entry (files to
// a one-to-one party, contacts while the session takes more people), URL
// lists (hostile ones in a table) offering local files and reporting the
// forbidden ones, at most 100 files a drop, contacts joining the call, and
// a drop without a session.
#include "libqml/components/communicationswindow/communications_drops.h"
#include "comms_service_fixture.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using QML::CommsDrops;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;

// Each slot runs between init and cleanup, so every test gets a freshly started fixture, its own
// alice and bob, and an empty temporary directory.
class TestCommsDrops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragsTakenAtTheirEntry_data();
    void dragsTakenAtTheirEntry();
    void urlLists_data();
    void urlLists();
    void contactsJoinTheCall_data();
    void contactsJoinTheCall();
    void withoutASession();

private:
    void settle() { m_Fixture.settle(); }
    CommunicationSession* aliceCallsBob(bool answer = true) { return m_Fixture.aliceCallsBob(answer); }
    bool entered(CommsDrops* drops, const QMimeData* mime);
    void dropOn(CommsDrops* drops, const QMimeData* mime);
    QString writeFile(const QString& name, const QByteArray& data);

    TestSupport::CommsServiceFixture m_Fixture;
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestCommsDrops::init()
{
    // The directory is made before the fixture starts, so writeFile has somewhere to put files
    // even if a later QVERIFY ends the test early.
    m_Dir.reset(new QTemporaryDir);
    QVERIFY(m_Fixture.start());
    m_Alice = m_Fixture.alice;
    m_Bob = m_Fixture.bob;
    QVERIFY(m_Alice && m_Bob);
}

void TestCommsDrops::cleanup()
{
    m_Fixture.reset();
    // Resetting the QTemporaryDir removes the directory and every file the test wrote into it.
    m_Dir.reset();
}

bool TestCommsDrops::entered(CommsDrops* drops, const QMimeData* mime)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // The event starts out not accepted, so a true result can only come from dragEnter accepting
    // it.
    enter.setAccepted(false);
    drops->dragEnter(&enter);
    return enter.isAccepted();
}

void TestCommsDrops::dropOn(CommsDrops* drops, const QMimeData* mime)
{
    QDropEvent dropped(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    drops->drop(&dropped);
    // Settling after the drop lets the spies see what the drop caused on the service, such as
    // offers reaching bob, before the test counts them.
    settle();
}

QString TestCommsDrops::writeFile(const QString& name, const QByteArray& data)
{
    const QString path = m_Dir->filePath(name);
    QFile file(path);
    // A failed open or a short write gives an empty path, which the callers turn into a URL
    // without checking.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

void TestCommsDrops::dragsTakenAtTheirEntry_data()
{
    // Each row is one mime format, whether bob answers, and whether the enter is expected to be
    // accepted: files in either call state, contacts only once answered, and plain text or no data
    // never.
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("taken");
    QTest::newRow("files, one-to-one") << "text/uri-list" << true << true;
    QTest::newRow("files, ringing") << "text/uri-list" << false << true;
    QTest::newRow("contacts, in a call") << "application/tavo.contact" << true << true;
    QTest::newRow("contacts, ringing") << "application/tavo.contact" << false << false;
    QTest::newRow("plain text") << "text/plain" << true << false;
    // An empty format leaves the mime data with no entries at all.
    QTest::newRow("nothing") << QString() << true << false;
}

void TestCommsDrops::dragsTakenAtTheirEntry()
{
    QFETCH(QString, format);
    QFETCH(bool, answered);
    QFETCH(bool, taken);
    // With answered false, the call is left ringing when the drops object is built.
    CommunicationSession* session = aliceCallsBob(answered);
    QVERIFY(session);
    CommsDrops drops(m_Alice, session, nullptr);
    // The one-to-one session takes files in every row, so a refusal comes from the format or the
    // call state.
    QVERIFY(drops.filesMayBeDropped());
    QMimeData mime;
    if (!format.isEmpty())
        mime.setData(format, "6");
    QCOMPARE(entered(&drops, &mime), taken);
}

void TestCommsDrops::urlLists_data()
{
    // The kind picks the URL list built in urlLists. Offers counts incomingTransfer on bob's side,
    // and rejected counts filesRejectedByExtension emissions.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("offers");
    QTest::addColumn<int>("rejected");
    // Both files are written to disk; only the text file is expected to reach bob, and one report
    // names the other.
    QTest::newRow("two files, one forbidden") << "two" << 1 << 1;
    QTest::newRow("web and script addresses") << "web" << 0 << 0;
    QTest::newRow("a missing file") << "missing" << 0 << 0;
    // One file listed 250 times: 100 offers show that repeats of a path are not merged, only
    // capped.
    QTest::newRow("250 files: the first 100 go") << "many" << 100 << 0;
    QTest::newRow("garbage as the list") << "garbage" << 0 << 0;
}

void TestCommsDrops::urlLists()
{
    QFETCH(QString, kind);
    QFETCH(int, offers);
    QFETCH(int, rejected);
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    CommsDrops drops(m_Alice, session, nullptr);
    // The spy is on bob's controller, so it counts offers that reached the other party, not
    // attempts made on alice's side.
    QSignalSpy offered(m_Bob->fileTransferController(), &Vyx::Controllers::FileTransferController::incomingTransfer);
    QSignalSpy forbidden(&drops, &CommsDrops::filesRejectedByExtension);
    QSignalSpy dropped(&drops, &CommsDrops::dropped);
    QMimeData mime;
    QList<QUrl> urls;
    if (kind == QLatin1String("two")) {
        urls << QUrl::fromLocalFile(writeFile(QStringLiteral("notes.txt"), "notes"))
             << QUrl::fromLocalFile(writeFile(QStringLiteral("setup.exe"), "MZ"));
    } else if (kind == QLatin1String("web")) {
        urls << QUrl(QStringLiteral("https://example.com/a.txt")) << QUrl(QStringLiteral("javascript:alert(1)"));
    } else if (kind == QLatin1String("missing")) {
        // The path lies inside the test directory but is never written.
        urls << QUrl::fromLocalFile(m_Dir->filePath(QStringLiteral("gone.txt")));
    } else if (kind == QLatin1String("many")) {
        const QString one = writeFile(QStringLiteral("one.txt"), "1");
        for (int i = 0; i < 250; ++i)
            urls << QUrl::fromLocalFile(one);
    }
    if (kind == QLatin1String("garbage"))
        mime.setData(QStringLiteral("text/uri-list"), QByteArray("\x01\xff\xfe not a url \0\n%%%", 20));
    else
        mime.setUrls(urls);
    // Every kind carries the uri-list format, so even the garbage and web rows must be taken on
    // entry.
    QVERIFY(entered(&drops, &mime));
    dropOn(&drops, &mime);
    QCOMPARE(offered.size(), offers);
    QCOMPARE(forbidden.size(), rejected);
    // One dropped signal per drop, whether or not anything was offered.
    QCOMPARE(dropped.size(), 1);
    // Ties the 100 in the "many" row to the class's own constant.
    QCOMPARE(CommsDrops::MaxFiles, 100);
}

void TestCommsDrops::contactsJoinTheCall_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("participants");
    // A call starts with one row in the participants model, and each id in the comma-separated
    // payload adds one: "6" gives 2, "6,3" gives 3.
    QTest::newRow("frank") << QByteArray("6") << 2;
    QTest::newRow("frank and carol") << QByteArray("6,3") << 3;
    // Markup and bytes that are not UTF-8 add nobody, and the count stays at 1.
    QTest::newRow("not ids") << QByteArray("<b>frank</b>") << 1;
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x36") << 1;
}

void TestCommsDrops::contactsJoinTheCall()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, participants);
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    CommsDrops drops(m_Alice, session, nullptr);
    QSignalSpy dropped(&drops, &CommsDrops::dropped);
    QMimeData mime;
    mime.setData(QStringLiteral("application/tavo.contact"), payload);
    // The drop goes straight in without an enter first, so only the drop path is tested here.
    dropOn(&drops, &mime);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(session->getParticipants()->rowCount(), participants);
    // A group now: files no longer go to one party.
    QCOMPARE(drops.filesMayBeDropped(), participants == 1);
}

void TestCommsDrops::withoutASession()
{
    // No session manager and no session at all.
    CommsDrops drops(nullptr, nullptr, nullptr);
    QVERIFY(!drops.filesMayBeDropped());
    QSignalSpy dropped(&drops, &CommsDrops::dropped);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "a"))});
    // Without a session, even a list of one real file is refused on entry.
    QVERIFY(!entered(&drops, &mime));
    dropOn(&drops, &mime);
    // Nothing is reported, not even an empty drop.
    QCOMPARE(dropped.size(), 0);
}

QTEST_MAIN(TestCommsDrops)
#include "tst_comms_drops.moc"
