// The file types an account may not send (server configuration value 178;
// alice's demo account lists "exe, bat, cmd, vbs"): the service refuses
// such an offer with {error: forbidden-extension}, even from a client that
// does not ask first, and the client's isAcceptedFile answers from the same
// list.

#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QTemporaryDir>
#include <QtTest>

using Vyx::Controllers::FileTransferController;
using Vyx::Sessions::SessionManagerBase;

// Checks that file types an account may not send are refused by the service for a raw offer and by
// the client before it asks, and that both judge names alike. Each test function gets a new
// Service on a ManualClock and a new temporary directory; cleanup frees clients before the
// service, then the clock. signIn and settle run the service's scheduler until idle, so requests
// and events have been delivered before anything is compared. A separate data-driven test checks
// how the configured value is split into the list of types.
class TestForbiddenFileTypes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_Clock = new Vyx::Service::ManualClock(this);
        // The service is given this as parent, but cleanup deletes it and the clock explicitly, so
        // each test function starts with no clients or account state left over.
        m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              this, m_Clock);
        // Paths in names are only built here, never created; sendFileRefusesBeforeAsking writes
        // its one file into this directory.
        m_Dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // Clients are freed before the service passed to their constructors, so none outlives it.
        qDeleteAll(m_Clients);
        m_Clients.clear();
        delete m_Service;
        delete m_Clock;
        // Resetting removes the directory with anything written into it.
        m_Dir.reset();
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // A name is refused when the part after its last dot is listed, compared without case:
        // SETUP.EXE is refused like setup.exe.
        QTest::newRow("listed") << QStringLiteral("setup.exe") << false;
        QTest::newRow("upper case") << QStringLiteral("SETUP.EXE") << false;
        QTest::newRow("another listed") << QStringLiteral("run.bat") << false;
        // Only the last part counts, so notes.txt.vbs is refused while setup.exe.txt below is
        // accepted.
        QTest::newRow("two dots, listed last") << QStringLiteral("notes.txt.vbs") << false;
        // The trailing blank must not hide the listed type.
        QTest::newRow("trailing blank") << QStringLiteral("x.cmd ") << false;
        QTest::newRow("not listed") << QStringLiteral("notes.txt") << true;
        QTest::newRow("listed type first") << QStringLiteral("setup.exe.txt") << true;
        // A name with no dot carries no type, so exe and myexe are accepted.
        QTest::newRow("type as the whole name") << QStringLiteral("exe") << true;
        QTest::newRow("type without dot") << QStringLiteral("myexe") << true;
        QTest::newRow("markup") << QStringLiteral("<b>x</b>.exe") << false;
        QTest::newRow("non-Latin-1") << QStringLiteral("\u0444\u0430\u0439\u043b.txt") << true;
    }

    // A hostile client offers without asking: the service refuses listed
    // types with forbidden-extension and bob hears of nothing.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        SessionManagerBase* alice = signIn(QStringLiteral("alice"));
        SessionManagerBase* bob = signIn(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        QSignalSpy incoming(bob->fileTransferController(), &FileTransferController::incomingTransfer);
        // Starts as a text no reply produces, so a missing answer fails the comparison instead of
        // passing as success.
        QString error = QStringLiteral("no answer");
        // The offer goes straight to the channel, skipping sendFile's own check, so the service's
        // refusal is tested alone.
        alice->fileTransferController()->channel()->request(
            QStringLiteral("files"), QStringLiteral("offer"), QString(),
            {{QStringLiteral("to"), QStringLiteral("sip:bob@demo.tavo")},
             {QStringLiteral("name"), name},
             {QStringLiteral("data"), QByteArray("x")}},
            this, [&error](const Vyx::Backend::Reply& reply) { error = reply.success ? QString() : reply.error; });
        settle();
        QCOMPARE(error, accepted ? QString() : QStringLiteral("forbidden-extension"));
        // An accepted offer reaches bob exactly once; a refused one never reaches him.
        QCOMPARE(incoming.size(), accepted ? 1 : 0);

        // The client answers alike and does not offer such a file at all;
        // bob's account lists no type.
        QCOMPARE(alice->fileTransferController()->isAcceptedFile(m_Dir->filePath(name)), accepted);
        QVERIFY(bob->fileTransferController()->isAcceptedFile(m_Dir->filePath(name)));
    }

    void sendFileRefusesBeforeAsking()
    {
        SessionManagerBase* alice = signIn(QStringLiteral("alice"));
        SessionManagerBase* bob = signIn(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        const QString path = m_Dir->filePath(QStringLiteral("tool.exe"));
        QFile file(path);
        // The file has to exist with content; the write of two bytes is checked.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("MZ") == 2);
        file.close();
        QSignalSpy incoming(bob->fileTransferController(), &FileTransferController::incomingTransfer);
        QString reason;
        // sendFile returns false and fills reason before the scheduler runs at all, so the refusal
        // comes from the client itself.
        QVERIFY(!alice->fileTransferController()->sendFile(QStringLiteral("sip:bob@demo.tavo"), path, &reason));
        QCOMPARE(reason, QStringLiteral("forbidden-extension"));
        // Running the scheduler afterwards shows nothing was queued for bob either.
        settle();
        QCOMPARE(incoming.size(), 0);
    }

    // The list as the value gives it.
    void listParsing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("commas") << QStringLiteral("exe, bat") << QStringList{"exe", "bat"};
        // Leading stars and dots and case are dropped and empty entries skipped: "*.EXE;.bat;;"
        // gives exe, bat.
        QTest::newRow("patterns and semicolons") << QStringLiteral("*.EXE;.bat;;") << QStringList{"exe", "bat"};
        // Repeats keep only the first: "exe\nexe\r\nvbs" gives exe, vbs.
        QTest::newRow("line breaks and repeats") << QStringLiteral("exe\nexe\r\nvbs") << QStringList{"exe", "vbs"};
        QTest::newRow("only dots and stars") << QStringLiteral("*. . *") << QStringList();
    }
    void listParsing()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, types);
        // The split is a plain function of the value and needs no service or session.
        QCOMPARE(Vyx::Backend::Vocabulary::Files::forbiddenExtensions(value), types);
    }

private:
    SessionManagerBase* signIn(const QString& user)
    {
        auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
        // Kept in m_Clients before signing in, so cleanup frees the client even when sign-in
        // fails.
        m_Clients.append(client);
        if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        settle();
        SessionManagerBase* session = client->currentSession();
        // Null means signin refused, or the session did not end signed in once the scheduler went
        // idle.
        return session && session->isSignedIn() ? session : nullptr;
    }
    void settle() { m_Service->scheduler()->runUntilIdle(); }

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    QList<Vyx::Client*> m_Clients;
    std::unique_ptr<QTemporaryDir> m_Dir;
};

QTEST_MAIN(TestForbiddenFileTypes)
#include "tst_forbidden_file_types.moc"
