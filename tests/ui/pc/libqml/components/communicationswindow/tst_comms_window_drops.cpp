// The communications window's drops and sound files over the embedded
// service, alice and bob in a call: dropped URL lists (hostile ones in a
// table) offer the local files to the party, dropped contacts join the call
// while the session takes invitations, and insertFileIntoCall plays a
// temporary copy (or the file chosen in its chooser) into the call, where
// bob's side records the bytes.
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/style/qml_style.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/window/qml_view.h"
#include "Models/Chat/message_model.h"
#include "demo_credentials.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/Message.h>
#include <QAbstractItemModelTester>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

// Each test runs against a fresh embedded service built in init, with alice and bob signed in on
// separate clients. Windows are opened on alice's side only, and bob's side is used to observe
// what reached the party: file offers, participants and played sound bytes.
class TestCommsWindowDrops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void droppedUrlLists_data();
    void droppedUrlLists();
    void droppedContacts_data();
    void droppedContacts();
    void contactDropRefusedWithoutInvitations();
    void insertFileIntoCallPlaysATemporaryCopy_data();
    void insertFileIntoCallPlaysATemporaryCopy();
    void insertFileIntoCallWithoutAPathOpensTheChooser();
    void historyAgeSelectedMarksAndLoads_data();
    void historyAgeSelectedMarksAndLoads();
    void participantsFromChatHistory_data();
    void participantsFromChatHistory();

private:
    // Returns null when the sign-in call fails or when the resulting session is not signed in
    // after settling. Callers do not check it themselves: aliceCallsBob turns a null party into a
    // null session, which the tests catch with QVERIFY.
    SessionManagerBase* signIn(const QString& user);
    // Runs the service's scheduler until nothing is queued. With Timing::immediate, every step
    // that was started (invitation, answer, transfer, playback) has landed at both parties once
    // this returns, so the checks that follow can run synchronously.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    // alice calls bob; bob answers unless `answer` is false. alice's session.
    CommunicationSession* aliceCallsBob(bool answer = true);
    // Opens a communications window on alice's session manager for the given session. The window
    // is recorded so that cleanup deletes it.
    CommunicationsWindow* window(CommunicationSession* session);
    // Drags `mime` over the window and drops it there; whether the drag
    // was taken at its entry.
    bool drop(CommunicationsWindow* window, QMimeData* mime);
    // Writes `data` under the per-test temporary directory. Returns an empty string when the file
    // cannot be opened or fewer bytes than given were written, and the tests QVERIFY that the path
    // is not empty before using it.
    QString writeFile(const QString& name, const QByteArray& data);
    // Reads the Played field of bob's call object in the service world. Returns -1 when bob has no
    // session, no call, or no world object for it, and 0 when a call exists but nothing was played
    // into it.
    qint64 playedAtBob() const;

    // The clock is handed to the service as a raw pointer, so it is reset only after the service
    // in cleanup.
    std::unique_ptr<Vyx::Service::ManualClock> m_Clock;
    std::unique_ptr<Vyx::Service::Service> m_Service;
    // Each client is owned here and is deleted in cleanup before the service it was built on.
    QList<Vyx::Client*> m_Clients;
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    // Held as QPointer so that a window already deleted elsewhere is skipped: deleting a null
    // pointer does nothing.
    QList<QPointer<CommunicationsWindow>> m_Windows;
    // A fresh directory for each test, so files written by one test (for example notes.txt) are
    // never found by another; resetting it removes the files.
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestCommsWindowDrops::initTestCase()
{
    // Resources and QML type registration are done once, before any window in any test loads its
    // QML panes.
    ApplicationInfo::initResources();
    registerQmlTypes();
}

void TestCommsWindowDrops::init()
{
    // The directory is created before anything writes into it; writeFile depends on m_Dir being
    // set.
    m_Dir.reset(new QTemporaryDir);
    m_Clock.reset(new Vyx::Service::ManualClock(nullptr));
    // The service takes the built-in demo data, immediate timing, no parent and the manual clock.
    // The clock must therefore exist first, which is why it is reset on the line above.
    m_Service.reset(new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              nullptr, m_Clock.get()));
    // Alice signs in before bob; either of them may come back null, and the test then fails when
    // aliceCallsBob returns null.
    m_Alice = signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = signIn(QStringLiteral("bob@demo.tavo"));
}

void TestCommsWindowDrops::cleanup()
{
    // Windows go first, because they hold alice's session manager and session, which are owned by
    // her client.
    for (const QPointer<CommunicationsWindow>& w : m_Windows)
        delete w.data();
    m_Windows.clear();
    // Clients are deleted before the service and the clock they run on, the reverse of the order
    // in which init built them.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    m_Service.reset();
    m_Clock.reset();
    m_Dir.reset();
}

SessionManagerBase* TestCommsWindowDrops::signIn(const QString& user)
{
    // The client is appended to the list before signing in, so cleanup still deletes it when the
    // sign-in fails and this returns null.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service.get());
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Sign-in completes only through the scheduler, so currentSession may not report a signed-in
    // session until this has run.
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

CommunicationSession* TestCommsWindowDrops::aliceCallsBob(bool answer)
{
    if (!m_Alice || !m_Bob)
        return nullptr;
    // Alice places a call to bob's SIP address; the settle that follows delivers the invitation,
    // so each side then holds its own session.
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    settle();
    const QList<CommunicationSession*> theirs = m_Bob->commsSessionController()->getSessions();
    const QList<CommunicationSession*> ours = m_Alice->commsSessionController()->getSessions();
    // Anything other than exactly one session per side means the setup went astray, and null is
    // returned so the test stops at its QVERIFY.
    if (theirs.size() != 1 || ours.size() != 1)
        return nullptr;
    // With answer false, bob never accepts, and alice's call stays in its Calling state;
    // contactDropRefusedWithoutInvitations relies on that state.
    if (answer) {
        theirs.first()->acceptCall();
        settle();
    }
    return ours.first();
}

CommunicationsWindow* TestCommsWindowDrops::window(CommunicationSession* session)
{
    // The window is built on alice's session manager, so drops made on it act on her side of the
    // call.
    auto* w = new CommunicationsWindow(m_Alice, session, nullptr, false, Utils::WindowContext());
    // Delete-on-close is turned off so that the window outlives any close and stays under the
    // test's control until cleanup deletes it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Windows << w;
    w->Activate();
    return w;
}

bool TestCommsWindowDrops::drop(CommunicationsWindow* w, QMimeData* mime)
{
    // Drops land in the middle of the window, away from its edges.
    const QPoint at(w->width() / 2, w->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Starting unaccepted means the returned value reflects only what the window's drag-enter
    // handling decided.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(w, &enter);
    // A drag refused at entry is never followed by a drop here, matching what a real drag would
    // do.
    if (!enter.isAccepted())
        return false;
    // The drop is sent straight after the entry, with no drag-move events in between.
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dropped);
    return true;
}

QString TestCommsWindowDrops::writeFile(const QString& name, const QByteArray& data)
{
    const QString path = m_Dir->filePath(name);
    QFile file(path);
    // A short write counts as a failure as well, so a path is only returned for a file holding all
    // of `data`.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

qint64 TestCommsWindowDrops::playedAtBob() const
{
    const QList<CommunicationSession*> theirs = m_Bob->commsSessionController()->getSessions();
    if (theirs.isEmpty() || !theirs.first()->getCall())
        return -1;
    // The played byte count is read from the service's world state for bob's call object,
    // identified by its object id, rather than from any client-side object.
    const Vyx::Service::WorldObject* call = m_Service->world().object(theirs.first()->getCall()->objectId());
    return call ? call->data.value(CallsWords::Field::Played).toLongLong() : -1;
}

// `kind` selects how the test builds the URL list; `offers` is the number of incoming transfers
// bob must see.
void TestCommsWindowDrops::droppedUrlLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("offers");
    // setup.exe must not be offered, so two of the three files reach bob, in the order they were
    // dropped.
    QTest::newRow("three files, one forbidden") << "three" << 2;
    QTest::newRow("web and mail addresses") << "web" << 0;
    QTest::newRow("a file on another host") << "host" << 0;
    QTest::newRow("names with line breaks and markup") << "breaks" << 1;
    QTest::newRow("a folder") << "folder" << 0;
    QTest::newRow("a missing file") << "missing" << 0;
    // The same file is listed 1,000 times; exactly 100 offers must reach bob.
    QTest::newRow("1,000 files: the first 100 go") << "thousand" << 100;
    QTest::newRow("no URL at all") << "empty" << 0;
    QTest::newRow("garbage as the list") << "garbage" << 0;
}

void TestCommsWindowDrops::droppedUrlLists()
{
    QFETCH(QString, kind);
    QFETCH(int, offers);
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    // The spy sits on bob's file transfer controller, so it counts only offers that actually
    // reached the party.
    QSignalSpy offered(m_Bob->fileTransferController(), &Vyx::Controllers::FileTransferController::incomingTransfer);
    QSignalSpy dropped(w, &CommunicationsWindow::dropped);

    // The unique_ptr deletes the mime data when the test ends, including when a QVERIFY returns
    // early.
    auto* mime = new QMimeData;
    std::unique_ptr<QMimeData> owner(mime);
    QList<QUrl> urls;
    if (kind == QLatin1String("three")) {
        urls << QUrl::fromLocalFile(writeFile(QStringLiteral("notes.txt"), "notes"))
             << QUrl::fromLocalFile(writeFile(QStringLiteral("setup.exe"), "MZ"))
             << QUrl::fromLocalFile(writeFile(QStringLiteral("photo.png"), "png"));
    } else if (kind == QLatin1String("web")) {
        urls << QUrl(QStringLiteral("https://example.com/a.txt")) << QUrl(QStringLiteral("mailto:bob@demo.tavo"))
             << QUrl(QStringLiteral("javascript:alert(1)"));
    } else if (kind == QLatin1String("host")) {
        urls << QUrl(QStringLiteral("file://remote.example/share/a.txt"));
    } else if (kind == QLatin1String("breaks")) {
        // The file name holds a line feed, a carriage return, markup, an entity and quotes; the
        // QVERIFY fails the row if the file system refuses such a name.
        const QString path = writeFile(QStringLiteral("a\nb\r<b>c&amp;\"d\".txt"), "text");
        QVERIFY(!path.isEmpty());
        urls << QUrl::fromLocalFile(path);
    } else if (kind == QLatin1String("folder")) {
        // The temporary directory itself is dropped as if it were a file.
        urls << QUrl::fromLocalFile(m_Dir->path());
    } else if (kind == QLatin1String("missing")) {
        // gone.txt is never written, so the URL names a local file that does not exist.
        urls << QUrl::fromLocalFile(m_Dir->filePath(QStringLiteral("gone.txt")));
    } else if (kind == QLatin1String("thousand")) {
        // The file is written once; the loop repeats its URL 1,000 times.
        const QString one = writeFile(QStringLiteral("one.txt"), "1");
        for (int i = 0; i < 1000; ++i)
            urls << QUrl::fromLocalFile(one);
    }
    // The explicit length of 20 keeps the embedded NUL byte and everything after it in the
    // payload.
    if (kind == QLatin1String("garbage"))
        mime->setData(QStringLiteral("text/uri-list"), QByteArray("\x01\xff\xfe not a url \0\n%%%", 20));
    else if (kind == QLatin1String("empty"))
        mime->setData(QStringLiteral("text/uri-list"), QByteArray());
    else
        mime->setUrls(urls);

    // The drag must be accepted at entry in every row, including the garbage and empty lists; the
    // filtering happens at the drop.
    QVERIFY(drop(w, mime));
    settle();
    QCOMPARE(offered.size(), offers);
    // dropped fires once for each drop, whether or not anything was offered.
    QCOMPARE(dropped.size(), 1);
    if (kind == QLatin1String("three")) {
        QStringList names;
        // The first argument of incomingTransfer is an FTAdapter pointer, whose file name shows
        // which files got through.
        for (const QList<QVariant>& args : offered)
            names << args.first().value<Vyx::Data::FTAdapter*>()->getFileName();
        QCOMPARE(names, (QStringList{QStringLiteral("notes.txt"), QStringLiteral("photo.png")}));
    }
}

// `payload` is the contact drag payload of comma-separated ids. `group` and `participants` are the
// session's group state and participant count after the drop.
void TestCommsWindowDrops::droppedContacts_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("participants");
    // With one id accepted, the call becomes a group conference with two participants. Every row
    // that is refused leaves the original participant count of 1 and no group.
    QTest::newRow("frank") << QByteArray("6") << true << 2;
    QTest::newRow("frank and carol") << QByteArray("6,3") << true << 3;
    QTest::newRow("the party itself") << QByteArray("2") << false << 1;
    QTest::newRow("empty") << QByteArray() << false << 1;
    QTest::newRow("not ids") << QByteArray("frank") << false << 1;
    QTest::newRow("an empty id") << QByteArray("6,,3") << false << 1;
    QTest::newRow("markup and line breaks") << QByteArray("<b>6</b>\n3") << false << 1;
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x36") << false << 1;
    QTest::newRow("an unknown id") << QByteArray("99999") << false << 1;
    // The payload is 10,001 copies of "6," followed by a final "6", which makes 10,002 ids; the
    // whole drop must be refused.
    QTest::newRow("too many ids") << QByteArray("6,").repeated(10001) + "6" << false << 1;
}

void TestCommsWindowDrops::droppedContacts()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, group);
    QFETCH(int, participants);
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    QSignalSpy dropped(w, &CommunicationsWindow::dropped);
    QMimeData mime;
    // The payload is stored under the contact MIME type that the window checks for.
    mime.setData(QStringLiteral("application/tavo.contact"), payload);
    QVERIFY(drop(w, &mime));
    settle();
    QCOMPARE(dropped.size(), 1);
    // isGroup and isConferenceCall must agree with each other in every row.
    QCOMPARE(session->isGroup(), group);
    QCOMPARE(session->isConferenceCall(), group);
    QCOMPARE(session->getParticipants()->rowCount(), participants);
}

void TestCommsWindowDrops::contactDropRefusedWithoutInvitations()
{
    // A call still ringing takes no one more: the drag is refused at its entry.
    CommunicationSession* session = aliceCallsBob(false);
    QVERIFY(session);
    // Bob never answered, so the call is still Calling when the window is opened.
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::Calling);
    CommunicationsWindow* w = window(session);
    QSignalSpy dropped(w, &CommunicationsWindow::dropped);
    QMimeData mime;
    mime.setData(QStringLiteral("application/tavo.contact"), "6");
    // drop() returns false here, which means the drag-enter was refused and no drop was sent.
    QVERIFY(!drop(w, &mime));
    // A drop sent all the same adds nobody.
    QDropEvent forced(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &forced);
    settle();
    QVERIFY(!session->isGroup());
    QCOMPARE(session->getParticipants()->rowCount(), 1);
}

// `name` is either a file to write or a marker: "@missing" and "@folder" stand for a path that
// does not exist and for the temporary directory, and an absolute path is used as it is. `suffix`
// is the ending the temporary copy must keep.
void TestCommsWindowDrops::insertFileIntoCallPlaysATemporaryCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("played");
    QTest::addColumn<QString>("suffix");
    // 100,000 bytes, so a row where Played ends up as 100000 shows that every byte was read.
    QTest::newRow("a wave file") << "hello.wav" << QByteArray(100000, 'w') << true << "wav";
    QTest::newRow("no suffix") << "sound" << QByteArray("abc") << true << "";
    // An empty file is still played: its copy exists, and bob's Played ends at 0.
    QTest::newRow("empty file") << "empty.amr" << QByteArray() << true << "amr";
    QTest::newRow("missing") << "@missing" << QByteArray() << false << "";
    QTest::newRow("a folder") << "@folder" << QByteArray() << false << "";
    // A device file is refused just like a folder, with no copy and no signal.
    QTest::newRow("a device") << "/dev/zero" << QByteArray() << false << "";
}

void TestCommsWindowDrops::insertFileIntoCallPlaysATemporaryCopy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, played);
    QFETCH(QString, suffix);
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    QString path;
    // The markers are resolved to their paths here; only ordinary names are written with `data`.
    if (name == QLatin1String("@missing"))
        path = m_Dir->filePath(QStringLiteral("gone.wav"));
    else if (name == QLatin1String("@folder"))
        path = m_Dir->path();
    else if (name.startsWith(QLatin1Char('/')))
        path = name;
    else
        path = writeFile(name, data);
    QVERIFY(!path.isEmpty());

    // What the receiver finds while the signal runs.
    QString copy;
    QByteArray copied;
    bool existed = false;
    connect(w, &CommunicationsWindow::startPlayingFileIntoCall, this, [&](const QString& file) {
        copy = file;
        existed = QFileInfo(file).isFile();
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            copied = in.readAll();
    });
    // Plays the given path into alice's call; the connected lambda records what the receiver sees.
    w->insertFileIntoCall(path);
    // For a refused path, no signal fired and bob's call records 0 played bytes once the scheduler
    // has run.
    if (!played) {
        QVERIFY(copy.isEmpty());
        settle();
        QCOMPARE(playedAtBob(), qint64(0));
        return;
    }
    QVERIFY(existed);
    QCOMPARE(copied, data);
    // The copy must sit directly in the system temporary directory, not in the test's own folder.
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // For "hello.wav" the copy is named with the sound_ prefix and ends in ".wav". For "sound",
    // the suffix is empty, so the check only requires the copy to end with a dot.
    QVERIFY2(QFileInfo(copy).fileName().startsWith(QStringLiteral("sound_")), qPrintable(copy));
    QVERIFY2(copy.endsWith(QLatin1Char('.') + suffix), qPrintable(copy));
    QVERIFY(copy != path);
    // Gone when the operation returned; the service read it all the same.
    QVERIFY(!QFileInfo::exists(copy));
    settle();
    // Bob's Played equals the original file's size, for example 100000 for the wave file.
    QCOMPARE(playedAtBob(), qint64(data.size()));
}

void TestCommsWindowDrops::insertFileIntoCallWithoutAPathOpensTheChooser()
{
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    CommunicationsWindow* w = window(session);
    QSignalSpy played(w, &CommunicationsWindow::startPlayingFileIntoCall);
    w->insertFileIntoCall(QString());
    // The chooser is reached through the call pane; the QPointer lets the end of the test watch it
    // being deleted.
    QPointer<QFileDialog> chooser = qobject_cast<QFileDialog*>(w->callPane()->fileChooser());
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Select File to Send..."));
    // The chooser offers only wave and AMR files and is non-modal, so the window stays usable
    // while it is open.
    QCOMPARE(chooser->nameFilters(), QStringList{QStringLiteral("*.wav *.amr")});
    QCOMPARE(chooser->windowModality(), Qt::NonModal);
    QCOMPARE(played.size(), 0);
    // Asked again, the same chooser comes forward.
    w->insertFileIntoCall(QString());
    QCOMPARE(w->callPane()->fileChooser(), chooser.data());

    // The chosen file itself is played, not a copy.
    const QString path = writeFile(QStringLiteral("chosen.wav"), QByteArray(321, 'c'));
    // Emitting fileSelected directly stands for the user's choice. The chosen path itself is
    // passed on, and bob's call then records its 321 bytes.
    emit chooser->fileSelected(path);
    QCOMPARE(played.size(), 1);
    QCOMPARE(played.first().first().toString(), path);
    settle();
    QCOMPARE(playedAtBob(), qint64(321));
    chooser->close();
    // Closing the chooser leads to its deletion; QTRY waits because the deletion is deferred.
    QTRY_VERIFY(chooser.isNull());
}

// `age` is the value passed to setHistoryAgeSelected. `withModel` decides whether the chat pane
// has a message model when the age is selected.
void TestCommsWindowDrops::historyAgeSelectedMarksAndLoads_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("withModel");
    QTest::newRow("all history, as the menus ask") << 4 << true;
    QTest::newRow("yesterday") << 1 << true;
    QTest::newRow("no transcript model yet") << 2 << false;
}

void TestCommsWindowDrops::historyAgeSelectedMarksAndLoads()
{
    QFETCH(int, age);
    QFETCH(bool, withModel);
    CommunicationSession* session = aliceCallsBob();
    QVERIFY(session);
    // A session made by a call has no chat of its own, so one is created here with a fixed id.
    session->ensureChat(QStringLiteral("chat-ages"));
    CommunicationsWindow* w = window(session);
    Vyx::Models::ChatModel* kept = session->getChat()->getChatModel();
    if (withModel) {
        // The message model is parented to the window and wraps the session's chat model, which is
        // the model the reset spy watches.
        auto* model = new Models::Chat::MessageModel(m_Alice->contactsManager(), false, w->theme(), {}, w);
        model->setSourceModel(kept);
        w->chatPane()->setModel(model);
    }
    QSignalSpy reset(kept, &QAbstractItemModel::modelReset);
    // The age must reach both the QML chat document and the chat model's message age, and the
    // model must reset exactly once.
    w->setHistoryAgeSelected(age);
    QQuickItem* document = w->views()->pane(QStringLiteral("ChatWidget"))->rootObject();
    QVERIFY(document);
    // The chat document is found by its pane name, and its historyAge property must hold the
    // selected value.
    QCOMPARE(document->property("historyAge").toInt(), age);
    // Without a message model the source model is not reset, and its message age is left
    // unchecked.
    QCOMPARE(reset.size(), withModel ? 1 : 0);
    if (withModel)
        QCOMPARE(int(kept->messageAge()), age);
}

// A group's transcript: each party who wrote in it becomes a participant,
// once, by its bare address; not the user, not the room's own occupants'
// room messages, and nothing for senders that are no address. A
// one-to-one chat lists nobody from its history.
void TestCommsWindowDrops::participantsFromChatHistory_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QStringList>("senders");
    QTest::addColumn<QStringList>("listed");

    // bob writes twice, once as a SIP address and once with a resource, yet he is listed once by
    // his bare address; carol is listed too.
    QTest::newRow("two parties, one twice and from two places")
        << true << QStringList{"sip:bob@demo.tavo", "bob@demo.tavo/desk", "sip:carol@demo.tavo"}
        << QStringList{"bob@demo.tavo", "carol@demo.tavo"};
    QTest::newRow("the room's own occupants") << true << QStringList{"lobby@conference.demo.tavo/Zed"} << QStringList();
    QTest::newRow("the user") << true << QStringList{"sip:alice@demo.tavo", "alice@demo.tavo/other"} << QStringList();
    QTest::newRow("markup") << true << QStringList{"<b>x</b>@demo.tavo", "x@<i>demo</i>.tavo"} << QStringList();
    QTest::newRow("empty and blank") << true << QStringList{"", "   "} << QStringList();
    QTest::newRow("control characters") << true << QStringList{QStringLiteral("bo\u0001b@demo.tavo")} << QStringList();
    QTest::newRow("two @") << true << QStringList{"a@b@demo.tavo"} << QStringList();
    // The sender's local part is 10,000 characters long; such a sender adds no one.
    QTest::newRow("10,000 characters") << true << QStringList{QString(10000, QLatin1Char('b')) + "@demo.tavo"}
                                       << QStringList();
    QTest::newRow("one-to-one") << false << QStringList{"sip:carol@demo.tavo"} << QStringList();
}

void TestCommsWindowDrops::participantsFromChatHistory()
{
    QFETCH(bool, group);
    QFETCH(QStringList, senders);
    QFETCH(QStringList, listed);
    CommunicationSession* session = nullptr;
    if (group) {
        // Joining the lobby room creates a group session on alice's side.
        QVERIFY(m_Alice->xmppChatController()->joinRoom(QStringLiteral("lobby@conference.demo.tavo")));
        settle();
        // The loop keeps the last session in the controller's list.
        for (CommunicationSession* candidate : m_Alice->commsSessionController()->getSessions())
            session = candidate;
    } else {
        session = aliceCallsBob();
        QVERIFY(session);
        session->ensureChat(QStringLiteral("chat-history"));
    }
    QVERIFY(session && session->getChat());
    QCOMPARE(session->isGroup(), group);
    CommunicationsWindow* w = window(session);
    // The window is given the participants model it adds to from the chat history.
    w->setParticipants(session->getParticipants());
    // The tester checks the participants model's signals and row structure while rows are added.
    QAbstractItemModelTester tester(session->getParticipants(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The count before any message, so the check below counts only the rows the history added.
    const int before = session->getParticipants()->rowCount();
    auto* model = new Models::Chat::MessageModel(m_Alice->contactsManager(), false, w->theme(), {}, w);
    model->setSourceModel(session->getChat()->getChatModel());
    w->chatPane()->setModel(model);
    int id = 0;
    // Each sender gets a received message with ids m1, m2 and so on, all timestamped now.
    for (const QString& sender : senders)
        session->getChat()->addMessage(
            Vyx::Data::Message::Data(QStringLiteral("m%1").arg(++id), Vyx::Data::Message::Received,
                                     QDateTime::currentDateTime(), sender, QStringLiteral("hello")));
    // Also when the page is not rebuilt: asked once more, nobody comes twice.
    w->addParticipantsFromChatHistory();
    QStringList added;
    for (int row = 0; row < session->getParticipants()->rowCount(); ++row)
        added << session->getParticipants()->participant(row)->address();
    // Exactly one row is added per listed address; for example, the two-party row goes from
    // `before` to `before + 2`.
    QCOMPARE(added.size(), before + listed.size());
    for (const QString& address : listed) {
        QVERIFY2(added.contains(address), qPrintable(added.join(QLatin1Char(' '))));
        // Each added participant carries the Chat bit in its state.
        QVERIFY(session->getParticipants()->find(address)->getState() & Vyx::Data::CommsSessionParticipant::Chat);
    }
}

QTEST_MAIN(TestCommsWindowDrops)
#include "tst_comms_window_drops.moc"
