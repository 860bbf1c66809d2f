// The hand-off between two real processes: this test's own executable,
// started again as a child built like the program, runs as the first
// instance and prints what reaches it; the real program or further children
// start as later instances.

#include "Dialogs/message_window.h"
#include "application/application.h"
#include "application/instance_message.h"
#include "application/single_application.h"

#include "test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace InstanceChild {

// The child: a program built like the real one for this test: the first
// start prints "PRIMARY" and then, for every message of a later start,
// "ARGUMENTS:<arguments joined by |>" (or "MESSAGE:<text>" for a message
// that is no framed list), "LINK:<room link kept>", "BOX:<text, lines
// joined by |>" for each "Room Link" message box the message made and
// "BOXES:<n>", the number of such boxes made so far; a later start prints
// "SECONDARY", hands over its command line as the program does, prints
// "SENT:true" or "SENT:false" and ends with 0.

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int run(int argc, char* argv[])
{
    Application application(argc, argv);
    if (application.isRunning()) {
        say(QStringLiteral("SECONDARY"));
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("--old-form"))) {
            // As an older program did: the arguments joined by blanks.
            const bool sent = application.sendMessage(arguments.mid(1).join(QLatin1Char(' ')), 5000);
            say(sent ? QStringLiteral("SENT:true") : QStringLiteral("SENT:false"));
            return 0;
        }
        const QString message = Application::messageForArguments(arguments);
        if (message.toUtf8().size() > SingleApplication::MaxMessageBytes)
            return InstanceMessage::handOff(application, arguments, 5000);
        const bool sent = application.sendMessage(message, 5000);
        say(sent ? QStringLiteral("SENT:true") : QStringLiteral("SENT:false"));
        return 0;
    }
    // The first instance: "--idle-timeout-ms=N" shortens the time a silent
    // connection may stay.
    for (const QString& argument : QCoreApplication::arguments())
        if (argument.startsWith(QLatin1String("--idle-timeout-ms=")))
            application.setIdleTimeout(argument.mid(18).toInt());
    QObject::connect(&application, &SingleApplication::messageReceived, &application, [&application](const QString& m) {
        QStringList arguments;
        if (InstanceMessage::decodeFramed(m, &arguments))
            say(QStringLiteral("ARGUMENTS:") + arguments.join(QLatin1Char('|')));
        else
            say(QStringLiteral("MESSAGE:") + m);
        application.onMessageReceived(m);
        say(QStringLiteral("LINK:") + application.pendingTavoLink());
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
            if (!box || box->windowTitle() != QLatin1String("Room Link"))
                continue;
            ++boxes;
            if (!box->property("told").toBool()) {
                box->setProperty("told", true);
                say(QStringLiteral("BOX:") + box->text().replace(QLatin1Char('\n'), QLatin1Char('|')));
            }
        }
        say(QStringLiteral("BOXES:%1").arg(boxes));
    });
    say(application.isListening() ? QStringLiteral("PRIMARY") : QStringLiteral("PRIMARY-NOT-LISTENING"));
    return QApplication::exec();
}

} // namespace InstanceChild

namespace {

// One started process and the lines of its standard output.
// The room link of the chat "<name>@rooms.demo.tavo".
static QString namedLink(const QString& name)
{
    return QString::fromLatin1(QStringLiteral("chat=\"%1@rooms.demo.tavo\"").arg(name).toUtf8().toBase64());
}

// The room link of the chat "n<i>@rooms.demo.tavo".
static QString roomLink(int i)
{
    return QString::fromLatin1(QStringLiteral("chat=\"n%1@rooms.demo.tavo\"").arg(i).toUtf8().toBase64());
}

// This executable, started as the first or a later instance (see main()).
QString childProgram()
{
    return QCoreApplication::applicationFilePath();
}

class Instance
{
public:
    explicit Instance(const QString& program, const QStringList& arguments = {})
    {
        m_Process.setProgram(program);
        m_Process.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVO_INSTANCE_CHILD"), QStringLiteral("1"));
        m_Process.setProcessEnvironment(environment);
        m_Process.setProcessChannelMode(QProcess::SeparateChannels);
        m_Process.start();
    }
    ~Instance()
    {
        if (m_Process.state() != QProcess::NotRunning) {
            m_Process.kill();
            m_Process.waitForFinished(5000);
        }
    }

    QProcess& process() { return m_Process; }

    QStringList lines()
    {
        m_Buffer += m_Process.readAllStandardOutput();
        QStringList out;
        for (const QByteArray& line : m_Buffer.split('\n')) {
            if (!line.isEmpty())
                out << QString::fromUtf8(line);
        }
        return out;
    }
    bool hasLine(const QString& line) { return lines().contains(line); }
    QString errors() { return QString::fromUtf8(m_Errors += m_Process.readAllStandardError()); }
    int count(const QString& prefix)
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    QProcess m_Process;
    QByteArray m_Buffer;
    QByteArray m_Errors;
};

using TestSupport::waitFor;

QByteArray frame(const QByteArray& payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Instance> startPrimary(const QStringList& arguments = {})
    {
        auto primary = std::make_unique<Instance>(childProgram(), arguments);
        const bool up = waitFor([&]() { return primary->hasLine(QStringLiteral("PRIMARY")); }, 10000);
        if (!up)
            qWarning() << "helper did not come up:" << primary->lines() << primary->errors();
        return up ? std::move(primary) : nullptr;
    }

private slots:
    void init()
    {
        // Every case starts without an instance.
        QFile::remove(SingleApplication::socketPath(QStringLiteral("TAVO")));
        QFile::remove(SingleApplication::lockPath(QStringLiteral("TAVO")));
    }

    void filesArePerUser()
    {
        const QString socket = SingleApplication::socketPath(QStringLiteral("TAVO"));
        QVERIFY(socket.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QVERIFY(socket.contains(QString::number(::getuid())));
        QVERIFY(SingleApplication::lockPath(QStringLiteral("TAVO")) != socket);
    }

    // The real program as the second start: exit code 0, message delivered.
    void handOff_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("link");
        QTest::newRow("no arguments") << QStringList{} << QStringLiteral("MESSAGE:activate!") << QString();
        QTest::newRow("room link and call")
            << QStringList{"--tavo:Y2hhdD0iYWJjIg==", "--callto:123"}
            << QStringLiteral("ARGUMENTS:--tavo:Y2hhdD0iYWJjIg==|--callto:123") << QStringLiteral("Y2hhdD0iYWJjIg==");
        QTest::newRow("capitals") << QStringList{"--TAVO:MixedCase"} << QStringLiteral("ARGUMENTS:--TAVO:MixedCase")
                                  << QString(); // no room link: refused
        QTest::newRow("three arguments")
            << QStringList{"--tavo:Y2hhdD0ib25lIg==", "--tavo:Y2hhdD0idHdvIg==", "--callto:3"}
            << QStringLiteral("ARGUMENTS:--tavo:Y2hhdD0ib25lIg==|--tavo:Y2hhdD0idHdvIg==|--callto:3")
            << QStringLiteral("Y2hhdD0idHdvIg==");
        QTest::newRow("non-ascii") << QStringList{QString::fromUtf8("--tavo:J\xc3\xbcrgen")}
                                   << QString::fromUtf8("ARGUMENTS:--tavo:J\xc3\xbcrgen") << QString(); // refused
        // The faults of the joined form, each with the real program.
        QTest::newRow("international host name")
            << QStringList{"--tavo:https://xn--bcher-kva.example/r"}
            << QStringLiteral("ARGUMENTS:--tavo:https://xn--bcher-kva.example/r") << QString(); // refused
        QTest::newRow("option glued to a word")
            << QStringList{"notalink--tavo:x"} << QStringLiteral("ARGUMENTS:notalink--tavo:x") << QString();
        QTest::newRow("activation before a link")
            << QStringList{"ACTIVATE!", "--tavo:Y2hhdD0ia2VwdCI="}
            << QStringLiteral("ARGUMENTS:ACTIVATE!|--tavo:Y2hhdD0ia2VwdCI=") << QStringLiteral("Y2hhdD0ia2VwdCI=");
    }

    void handOff()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(QString, link);
        auto primary = startPrimary();
        QVERIFY(primary);

        QProcess second;
        second.start(QStringLiteral(PROGRAM), arguments);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The terminal hears warnings and errors only.
        const QString terminal = QString::fromUtf8(second.readAllStandardError());
        for (const char* level : {" TRACE [", " DEBUG [", " INFO ["})
            QVERIFY2(!terminal.contains(QLatin1String(level)), qPrintable(terminal));

        QVERIFY2(waitFor([&]() { return primary->hasLine(message); }, 5000),
                 qPrintable(primary->lines().join(QLatin1Char('~'))));
        QVERIFY(waitFor([&]() { return primary->count(QStringLiteral("LINK:")) == 1; }, 5000));
        QVERIFY(primary->hasLine(QStringLiteral("LINK:") + link));
        // The first instance keeps running.
        QCOMPARE(primary->process().state(), QProcess::Running);
    }

    void severalLaterStarts()
    {
        auto primary = startPrimary();
        QVERIFY(primary);
        for (int i = 0; i < 3; ++i) {
            Instance later(childProgram(), {QStringLiteral("--tavo:") + roomLink(i)});
            QVERIFY(later.process().waitForFinished(15000));
            QCOMPARE(later.process().exitCode(), 0);
            QVERIFY(later.hasLine(QStringLiteral("SECONDARY")));
            QVERIFY(later.hasLine(QStringLiteral("SENT:true")));
        }
        QVERIFY(waitFor([&]() { return primary->count(QStringLiteral("ARGUMENTS:")) == 3; }, 5000));
        QCOMPARE(primary->lines().filter(QStringLiteral("LINK:")),
                 (QStringList{"LINK:" + roomLink(0), "LINK:" + roomLink(1), "LINK:" + roomLink(2)}));
    }

    // A first instance killed without clean-up leaves its lock and socket
    // files; the next start still becomes the running instance.
    void staleFilesOfAKilledInstance()
    {
        {
            auto first = startPrimary();
            QVERIFY(first);
            QVERIFY(QFileInfo::exists(SingleApplication::socketPath(QStringLiteral("TAVO"))));
            first->process().kill();
            QVERIFY(first->process().waitForFinished(5000));
        }
        QVERIFY(QFileInfo::exists(SingleApplication::socketPath(QStringLiteral("TAVO"))));
        QVERIFY(QFileInfo::exists(SingleApplication::lockPath(QStringLiteral("TAVO"))));

        auto next = startPrimary();
        QVERIFY(next);
        Instance later(childProgram(), {QStringLiteral("--tavo:") + namedLink("after-crash")});
        QVERIFY(later.process().waitForFinished(15000));
        QCOMPARE(later.process().exitCode(), 0);
        QVERIFY(waitFor([&]() { return next->hasLine(QStringLiteral("LINK:") + namedLink("after-crash")); }, 5000));
    }

    // A socket file with no lock (left by something else) is cleared too.
    void staleSocketFileAlone()
    {
        QFile stale(SingleApplication::socketPath(QStringLiteral("TAVO")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("not a socket");
        stale.close();
        auto primary = startPrimary();
        QVERIFY(primary);
        Instance later(childProgram());
        QVERIFY(later.process().waitForFinished(15000));
        QVERIFY(later.hasLine(QStringLiteral("SENT:true")));
        QVERIFY(waitFor([&]() { return primary->hasLine(QStringLiteral("MESSAGE:activate!")); }, 5000));
    }

    // Starts at the same moment: exactly one becomes the instance, the
    // others hand over and end with 0.
    void simultaneousStarts()
    {
        const int n = 5;
        std::vector<std::unique_ptr<Instance>> starts;
        for (int i = 0; i < n; ++i)
            starts.push_back(
                std::make_unique<Instance>(childProgram(), QStringList{QStringLiteral("--tavo:s%1").arg(i)}));

        // Every start decides; all but one end.
        QVERIFY(waitFor(
            [&]() {
                int decided = 0;
                for (auto& s : starts)
                    decided += (s->hasLine(QStringLiteral("PRIMARY")) || s->hasLine(QStringLiteral("SENT:true"))
                                || s->hasLine(QStringLiteral("SENT:false")))
                                   ? 1
                                   : 0;
                return decided == n;
            },
            20000));
        int primaries = 0;
        Instance* primary = nullptr;
        for (auto& s : starts) {
            if (s->hasLine(QStringLiteral("PRIMARY"))) {
                ++primaries;
                primary = s.get();
            } else {
                if (s->process().state() != QProcess::NotRunning)
                    QVERIFY(s->process().waitForFinished(15000));
                QCOMPARE(s->process().exitStatus(), QProcess::NormalExit);
                QCOMPARE(s->process().exitCode(), 0);
                QVERIFY(s->hasLine(QStringLiteral("SENT:true")));
            }
        }
        QCOMPARE(primaries, 1);
        QVERIFY(waitFor([&]() { return primary->count(QStringLiteral("ARGUMENTS:")) == n - 1; }, 5000));
        QCOMPARE(primary->process().state(), QProcess::Running);
    }

    // Garbage on the socket is logged and dropped; the instance keeps
    // serving proper messages.
    void garbage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hangUp"); // the sender closes right after writing
        QTest::newRow("text without frame") << QByteArray("hello there, instance\n") << false;
        QTest::newRow("length over the limit")
            << frame(QByteArray(SingleApplication::MaxMessageBytes + 1, 'x')) << false;
        QTest::newRow("huge announced length") << QByteArray("\x7f\xff\xff\xff", 4) << false;
        QTest::newRow("not utf-8") << frame(QByteArray("\xff\xfe\xfd bad", 7)) << false;
        QTest::newRow("bytes after the frame") << frame("--tavo:x") + QByteArray("trailing") << false;
        QTest::newRow("incomplete then gone") << QByteArray("\x00\x00\x00\x10"
                                                            "abc",
                                                            7)
                                              << true;
        QTest::newRow("half a length then gone") << QByteArray("\x00\x00", 2) << true;
        QTest::newRow("nothing then gone") << QByteArray() << true;
    }

    void garbage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hangUp);
        auto primary = startPrimary();
        QVERIFY(primary);

        QLocalSocket socket;
        socket.connectToServer(SingleApplication::socketPath(QStringLiteral("TAVO")));
        QVERIFY(socket.waitForConnected(5000));
        if (!bytes.isEmpty()) {
            socket.write(bytes);
            QVERIFY(socket.waitForBytesWritten(5000));
        }
        if (hangUp) {
            socket.disconnectFromServer();
        } else {
            // The instance closes the connection without acknowledging.
            QVERIFY(waitFor(
                [&]() {
                    socket.waitForReadyRead(10);
                    return socket.state() == QLocalSocket::UnconnectedState;
                },
                5000));
            QCOMPARE(socket.bytesAvailable(), qint64(0));
        }
        QVERIFY(waitFor([&]() { return primary->errors().contains(QLatin1String("Dropped a message")); }, 5000));
        QCOMPARE(primary->count(QStringLiteral("MESSAGE:")), 0);

        // Still serving.
        Instance later(childProgram(), {QStringLiteral("--tavo:") + namedLink("still-here")});
        QVERIFY(later.process().waitForFinished(15000));
        QVERIFY(later.hasLine(QStringLiteral("SENT:true")));
        QVERIFY(waitFor([&]() { return primary->hasLine(QStringLiteral("LINK:") + namedLink("still-here")); }, 5000));
        QCOMPARE(primary->process().state(), QProcess::Running);
    }

    // A proper frame written in small pieces still arrives.
    void slowSender()
    {
        auto primary = startPrimary();
        QVERIFY(primary);
        QLocalSocket socket;
        socket.connectToServer(SingleApplication::socketPath(QStringLiteral("TAVO")));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray data = frame((QStringLiteral("--tavo:") + namedLink("piecewise")).toUtf8());
        for (char c : data) {
            socket.write(&c, 1);
            socket.waitForBytesWritten(1000);
            QTest::qSleep(5);
        }
        QVERIFY(waitFor([&]() { return socket.bytesAvailable() > 0 || socket.waitForReadyRead(10); }, 5000));
        QCOMPARE(socket.read(1), QByteArray("\x06"));
        QVERIFY(waitFor([&]() { return primary->hasLine(QStringLiteral("LINK:") + namedLink("piecewise")); }, 5000));
    }

    // The joined form of an older program still works, with its links whole.
    void messageOfAnOlderProgram()
    {
        auto primary = startPrimary();
        QVERIFY(primary);
        Instance later(childProgram(),
                       {QStringLiteral("--old-form"), QStringLiteral("--tavo:") + namedLink("xn--bcher-kva.example/r"),
                        QStringLiteral("--callto:1")});
        QVERIFY(later.process().waitForFinished(15000));
        QVERIFY(later.hasLine(QStringLiteral("SENT:true")));
        QVERIFY(waitFor(
            [&]() { return primary->hasLine(QStringLiteral("LINK:") + namedLink("xn--bcher-kva.example/r")); }, 5000));
    }

    // A message over the limit is refused by the real program, which says
    // so and ends with 1; the running program hears nothing.
    void overLongMessageFromALaterStart()
    {
        auto primary = startPrimary();
        QVERIFY(primary);
        QProcess later;
        later.start(QStringLiteral(PROGRAM), {QStringLiteral("--tavo:") + QString(70000, QLatin1Char('a'))});
        QVERIFY(later.waitForFinished(15000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 1);
        QVERIFY2(later.readAllStandardError().contains("The link is too long to hand to the running program"),
                 "the later start says why");
        QCOMPARE(primary->count(QStringLiteral("MESSAGE:")) + primary->count(QStringLiteral("ARGUMENTS:")), 0);
    }

    // One start hands over at most 32 room links. The real program as the
    // later start: more are refused before anything is read or sent (exit
    // code 1, the reason on the terminal), at once however many there are,
    // and the running program stays free for the next start.
    void laterStartWithTooManyLinks_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("32: handed over") << 32 << 0;
        QTest::newRow("33: refused") << 33 << 1;
        QTest::newRow("3,000: refused") << 3000 << 1;
        QTest::newRow("20,000: refused") << 20000 << 1;
    }

    void laterStartWithTooManyLinks()
    {
        QFETCH(int, links);
        QFETCH(int, exitCode);
        auto primary = startPrimary();
        QVERIFY(primary);
        QStringList arguments;
        for (int i = 0; i < links; ++i)
            arguments << QStringLiteral("--tavo:") + roomLink(i);
        QProcess later;
        later.start(QStringLiteral(PROGRAM), arguments);
        QVERIFY2(later.waitForFinished(15000), "the later start ends at once");
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), exitCode);
        const QByteArray said = later.readAllStandardError();
        QCOMPARE(said.contains("Too many room links at once: at most 32 are taken"), exitCode == 1);

        // The next start gets through and is heard, after what came before.
        QProcess next;
        next.start(QStringLiteral(PROGRAM), {QStringLiteral("--tavo:") + namedLink("next")});
        QVERIFY(next.waitForFinished(15000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY2(waitFor([&]() { return primary->hasLine(QStringLiteral("LINK:") + namedLink("next")); }, 5000),
                 qPrintable(primary->lines().join(QLatin1Char('~')).right(2000)));
        const QStringList heard = primary->lines().filter(QStringLiteral("LINK:"));
        if (exitCode == 0)
            QCOMPARE(heard, (QStringList{"LINK:" + roomLink(links - 1), "LINK:" + namedLink("next")}));
        else
            QCOMPARE(heard, QStringList{"LINK:" + namedLink("next")});
    }

    // A sender that does not keep the limit (an older program): the running
    // program does not acknowledge a message of more than 32 links and opens
    // none of them; 32 are taken.
    void tooManyLinksInOneMessageAreNotAcknowledged_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("taken");
        QTest::newRow("32") << 32 << true;
        QTest::newRow("33") << 33 << false;
        QTest::newRow("1,000") << 1000 << false;
    }

    void tooManyLinksInOneMessageAreNotAcknowledged()
    {
        QFETCH(int, links);
        QFETCH(bool, taken);
        auto primary = startPrimary();
        QVERIFY(primary);
        QStringList arguments;
        for (int i = 0; i < links; ++i)
            arguments << QStringLiteral("--tavo:") + roomLink(i);
        Instance later(childProgram(), arguments); // sends without checking the count
        QVERIFY(later.process().waitForFinished(15000));
        QVERIFY(later.hasLine(taken ? QStringLiteral("SENT:true") : QStringLiteral("SENT:false")));
        if (taken) {
            QVERIFY(waitFor([&]() { return primary->hasLine(QStringLiteral("LINK:") + roomLink(links - 1)); }, 5000));
        } else {
            QVERIFY2(
                waitFor(
                    [&]() { return primary->errors().contains(QStringLiteral("room links, at most 32 are taken")); },
                    5000),
                qPrintable(primary->errors().right(2000)));
            QCOMPARE(primary->count(QStringLiteral("ARGUMENTS:")), 0);
        }
    }

    // All the refused links of one start are told in one message box.
    void refusedLinksOfOneStartShareOneBox_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("box");
        const QString damaged = QStringLiteral("The room link is damaged: it is not in the expected encoding.");
        QStringList thirty;
        for (int i = 0; i < 30; ++i)
            thirty << QStringLiteral("--tavo:no*base64*%1").arg(i);
        QTest::newRow("30 refused") << thirty << damaged + QStringLiteral("|Room links refused: 30");
        QTest::newRow("one refused") << QStringList{"--tavo:<script>"} << damaged;
        QTest::newRow("two reasons, one good link")
            << QStringList{"--tavo:!", "--tavo:" + namedLink("good"),
                           "--tavo:" + QString::fromLatin1(QByteArray("jid=\"\"").toBase64()), "--tavo:?"}
            << damaged + QStringLiteral("|The room link names no room.|Room links refused: 3");
    }

    void refusedLinksOfOneStartShareOneBox()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, box);
        auto primary = startPrimary();
        QVERIFY(primary);
        QProcess later;
        later.start(QStringLiteral(PROGRAM), arguments);
        QVERIFY(later.waitForFinished(15000));
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(waitFor([&]() { return primary->count(QStringLiteral("BOXES:")) == 1; }, 5000),
                 qPrintable(primary->lines().join(QLatin1Char('~')).right(2000)));
        QCOMPARE(primary->lines().filter(QStringLiteral("BOX")), (QStringList{"BOX:" + box, "BOXES:1"}));
    }

    // A first start (no program running) with too many links refuses them
    // all before it reads any, at once, and starts nothing.
    void firstStartWithTooManyLinks_data()
    {
        QTest::addColumn<int>("links");
        QTest::newRow("33") << 33;
        QTest::newRow("20,000") << 20000;
    }

    void firstStartWithTooManyLinks()
    {
        QFETCH(int, links);
        QStringList arguments;
        for (int i = 0; i < links; ++i)
            arguments << QStringLiteral("--tavo:") + roomLink(i);
        QProcess first;
        first.start(QStringLiteral(PROGRAM), arguments);
        QVERIFY2(first.waitForFinished(15000), "the start ends at once");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 1);
        QVERIFY(first.readAllStandardError().contains("Too many room links at once: at most 32 are taken"));
    }

    // Connections that send nothing are dropped after the idle time (short
    // here), and however many there are, a later start gets through.
    void silentConnectionsDoNotBlockLaterStarts()
    {
        auto primary = startPrimary({QStringLiteral("--idle-timeout-ms=300")});
        QVERIFY(primary);
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < 40; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(SingleApplication::socketPath(QStringLiteral("TAVO")));
            QVERIFY(silent.back()->waitForConnected(5000));
        }
        Instance later(childProgram(), {QStringLiteral("--tavo:") + namedLink("through")});
        QVERIFY(later.process().waitForFinished(15000));
        QVERIFY(later.hasLine(QStringLiteral("SENT:true")));
        QVERIFY(waitFor([&]() { return primary->hasLine(QStringLiteral("LINK:") + namedLink("through")); }, 5000));
        // Every silent connection is closed by the program.
        QVERIFY(waitFor(
            [&]() {
                for (auto& socket : silent) {
                    socket->waitForReadyRead(1);
                    if (socket->state() != QLocalSocket::UnconnectedState)
                        return false;
                }
                return true;
            },
            10000));
        QVERIFY2(waitFor([&]() { return primary->errors().contains(QLatin1String("nothing sent for 300 ms")); }, 5000),
                 qPrintable(primary->errors().right(2000)));
    }

    // With an instance that holds the lock but never answers, a later start
    // gives up after its time-out and still ends with 0.
    void unansweredLaterStart()
    {
        QLockFile lock(SingleApplication::lockPath(QStringLiteral("TAVO")));
        QVERIFY(lock.tryLock(0)); // this test process plays the silent instance
        QProcess second;
        second.start(QStringLiteral(PROGRAM), {QStringLiteral("--tavo:lost")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        lock.unlock();
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TAVO_INSTANCE_CHILD"))
        return InstanceChild::run(argc, argv);
    QCoreApplication application(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_single_instance.moc"
