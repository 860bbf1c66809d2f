// The XMPP back end against a real server (prosody on the loopback, started
// here through the test fixture):
//
// 1. Sign-in to a roster of 5,000 contacts, some of them online: the time
//    from the sign-in to the contacts manager holding the whole roster with
//    the online contacts' presence, and the growth of the resident memory in
//    that time, for three sides, each a process of its own started in turn:
//    the program's client stack signed in to the server ("program"), the
//    same client stack with the same roster from the embedded service
//    ("embedded"), and a bare QXmppClient that only connects and receives
//    the roster and the presences ("bare").
// 2. A message from one user to another, shown in the other's chat: the
//    round trip (there and answered back) between two users of the
//    program's client stack, against two bare QXmppClients exchanging the
//    same message, rounds taking turns in one process.
//
// Ratios are of medians, printed beside the absolute figures.

#include "bench_support.h"
#include "prosody_fixture.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/BackEndRouter.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>
#include <Vyx/Xmpp/XmppConnector.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The one password for every account the fixture creates and every client signs in with; the
// children take it from here and not from the command line.
const QString Password = QStringLiteral("bench-pw");
// Alice's roster holds contacts 1 to 5000; main also clamps --online to this count.
constexpr int RosterSize = 5000;
// contactGroups and embeddedRoster both pick a group by i % Groups, so the server's roster and the
// embedded one put each contact in the same group.
constexpr int Groups = 10;

QString contactUser(int i)
{
    // Zero-padded to five digits: 42 gives "c00042" and 5000 gives "c05000". Every name has the
    // same length, and names sort in numeric order.
    return QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString contactName(int i)
{
    return QStringLiteral("Contact %1").arg(i, 5, 10, QLatin1Char('0'));
}

// Contact i's groups: a third of the contacts in none (as the roster bench).
QStringList contactGroups(int i)
{
    // For example, i = 3 gives no group, i = 7 gives "Group 8" and i = 10 gives "Group 1".
    return i % 3 == 0 ? QStringList() : QStringList{QStringLiteral("Group %1").arg(i % Groups + 1)};
}

// Where the server is, for a child process.
struct Server
{
    QString domain;
    QString host;
    // Zero until it is filled from the fixture in the driver or from --port in a child.
    quint16 port = 0;
    // The certificate file the clients' TLS check trusts.
    QString caFile;
};

// A bare QXmppClient's configuration for `user` on the bench server. TLS is required and checked
// against the fixture's CA. Reconnection is off, so a lost connection stays lost instead of being
// retried in the middle of a measure.
QXmppConfiguration bareConfiguration(const Server& server, const QString& user)
{
    QXmppConfiguration config;
    config.setJid(user + QLatin1Char('@') + server.domain);
    config.setPassword(Password);
    config.setResource(QStringLiteral("bench"));
    config.setHost(server.host);
    config.setPort(server.port);
    config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    config.setCaCertificates(QSslCertificate::fromPath(server.caFile));
    config.setAutoReconnectionEnabled(false);
    // No incoming subscription request is accepted on its own, so the rosters the driver wrote
    // stay as written.
    config.setAutoAcceptSubscriptions(false);
    return config;
}

// The program's settings for a server of its own.
void pointSettingsAt(const Server& server)
{
    // The program's XMPP connector settings, at application scope. The driver set a private HOME,
    // and QProcess children inherit it, so these writes stay inside the bench's temporary
    // directory.
    Vyx::Settings settings(Vyx::Settings::Application);
    settings.setValue(QStringLiteral("xmpp/host"), server.host);
    settings.setValue(QStringLiteral("xmpp/port"), server.port);
    settings.setValue(QStringLiteral("xmpp/tls"), QStringLiteral("required"));
    settings.setValue(QStringLiteral("xmpp/cafile"), server.caFile);
    // Flushed at once, before any client in this process is created.
    settings.sync();
}

Vyx::Utils::Credentials::UserCredentials credentialsOf(const QString& user, const QString& password)
{
    Vyx::Utils::Credentials::CredentialsData data(user);
    data.setPassword(password);
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, data);
    return credentials;
}

// The same roster in the embedded service's data: contacts 1 to `online`
// available, the others offline.
Vyx::Service::DemoData embeddedRoster(int online)
{
    using namespace Vyx::Service;
    DemoData data;
    // A single service address for the demo domain, marked available.
    data.addresses.append(ServiceAddress{QStringLiteral("demo.tavo"), QStringLiteral("demo.tavo"),
                                         QStringLiteral("Demo"), ServiceAddress::Available});
    Account account;
    account.user = QStringLiteral("alice@demo.tavo");
    account.password = Password;
    account.displayName = QStringLiteral("Alice");
    data.accounts.append(account);
    Roster roster;
    // Group g + 1 sits at index g, so roster.groups[i % Groups] below is "Group (i % 10 + 1)", the
    // same group contactGroups gives.
    for (int g = 0; g < Groups; ++g)
        roster.groups.append(Group{g + 1, QStringLiteral("Group %1").arg(g + 1), {}});
    for (int i = 1; i <= RosterSize; ++i) {
        Contact contact;
        contact.id = i;
        contact.name = contactName(i);
        contact.jid = contactUser(i) + QStringLiteral("@demo.tavo");
        contact.presence = i <= online ? 10 : 2;
        data.contacts.append(contact);
        roster.contacts.append(i);
        // For example, contact 7 joins roster.groups[7], which is "Group 8". Multiples of 3 join
        // no group.
        if (i % 3 != 0)
            roster.groups[i % Groups].contacts.append(i);
    }
    // Keyed by the account's user, the same address signInChild signs in as for the embedded side.
    data.rosters.insert(account.user, roster);
    return data;
}

// One sign-in of the program's client stack through `backEnd`: from the
// sign-in to the roster complete with contacts 1 to `online` available.
// Prints "<ms> <KiB of resident growth>", or returns false.
bool programSignIn(Vyx::Backend::Connector* backEnd, const QString& user, const QString& domain, int online)
{
    // The client runs on the back end it is given: the embedded service, or the router that builds
    // XmppConnectors.
    Vyx::Client client(nullptr, nullptr, QString(), backEnd);
    // QPointers, so a contacts manager or a contact deleted during the wait reads as null instead
    // of dangling.
    QPointer<Vyx::Contacts::Contacts> contacts;
    QList<QPointer<Vyx::Contacts::IContact>> watched;
    bool complete = false;
    bool failed = false;
    QElapsedTimer clock;
    // The time from the sign-in to rosterComplete, recorded once, inside that handler.
    qint64 rosterNs = 0;
    // True only after rosterComplete, and only when each watched contact has a presence that is
    // neither Unknown, Pending nor Offline. With online = 0 the list is empty, so completion alone
    // is enough.
    const auto allOnline = [&] {
        if (!complete)
            return false;
        for (const auto& contact : watched) {
            if (!contact || !contact->getPresence())
                return false;
            const int state = contact->getPresence()->internalPresence();
            if (state == Vyx::Presence::PresenceData::Unknown || state == Vyx::Presence::PresenceData::Pending
                || state == Vyx::Presence::PresenceData::Offline)
                return false;
        }
        return true;
    };
    // Any session error ends the wait below as a failure.
    QObject::connect(&client, &Vyx::Client::sessionError, &client, [&] { failed = true; });
    QObject::connect(&client, &Vyx::Client::sessionOpened, &client, [&](Vyx::Sessions::SessionManagerBase& session) {
        // The contacts manager appears only once a session opens, so the rosterComplete handler is
        // connected from inside this one.
        contacts = session.contactsManager().data();
        QObject::connect(contacts, &Vyx::Contacts::Contacts::rosterComplete, &client, [&] {
            // Looks up contacts 1 to `online` by their bare address in `domain`. The list is
            // filled once, at completion.
            for (int i = 1; i <= online; ++i) {
                const auto contact
                    = contacts->getContactByAddress(contactUser(i) + QLatin1Char('@') + domain, false, false);
                // A contact that is not found is kept as a null entry. A null entry holds
                // allOnline false, so the wait ends by the 120 s timeout.
                watched.append(contact ? QPointer<Vyx::Contacts::IContact>(contact.data()) : nullptr);
            }
            complete = true;
            rosterNs = clock.nsecsElapsed();
        });
    });

    // Resident memory is read before the sign-in and again after the wait. The difference is the
    // third figure.
    const long before = BenchSupport::residentKiB();
    clock.start();
    client.signin(credentialsOf(user, Password), nullptr, domain, nullptr);
    // Polls until a failure or until every watched contact is online, for at most 120000 ms. That
    // is the 120 s in the message.
    const bool done = BenchSupport::waitForEachPass([&] { return failed || allOnline(); }, 120000);
    const qint64 ns = clock.nsecsElapsed();
    const long after = BenchSupport::residentKiB();
    if (!done || failed) {
        std::fprintf(stderr, "program sign-in as %s: %s (roster %s, %d contacts)\n", qPrintable(user),
                     failed ? "refused" : "not done in 120 s", complete ? "complete" : "incomplete",
                     contacts ? contacts->count() : -1);
        return false;
    }
    // Three fields: milliseconds to the roster, milliseconds to the presences, and KiB of growth.
    // runChild keeps the last line of output, and the driver expects exactly these three
    // space-separated fields.
    std::printf("%.3f %.3f %ld\n", rosterNs / 1e6, ns / 1e6, after - before);
    std::fflush(stdout);
    // Signed out only after the figures are printed, so the sign-out is not timed.
    client.signout();
    return true;
}

// The bare side of the sign-in measure: a QXmppClient signs in as alice and prints the same three
// figures as programSignIn.
bool bareSignIn(const Server& server, int online)
{
    QXmppClient client;
    // The roster manager extension. Its rosterReceived marks the end of the roster part.
    QXmppRosterManager* roster = client.findExtension<QXmppRosterManager>();
    bool received = false;
    bool failed = false;
    QSet<QString> available;
    QElapsedTimer clock;
    qint64 rosterNs = 0;
    QObject::connect(roster, &QXmppRosterManager::rosterReceived, &client, [&] {
        received = true;
        rosterNs = clock.nsecsElapsed();
    });
    // Keyed by bare address, so repeated presences or several resources of one contact count once.
    QObject::connect(&client, &QXmppClient::presenceReceived, &client, [&](const QXmppPresence& presence) {
        if (presence.type() == QXmppPresence::Available)
            available.insert(QXmppUtils::jidToBareJid(presence.from()));
    });
    QObject::connect(&client, &QXmppClient::error, &client, [&] { failed = true; });

    const long before = BenchSupport::residentKiB();
    clock.start();
    client.connectToServer(bareConfiguration(server, QStringLiteral("alice")));
    const bool done
        = BenchSupport::waitForEachPass([&] { return failed || (received && available.size() >= online); }, 120000);
    const qint64 ns = clock.nsecsElapsed();
    const long after = BenchSupport::residentKiB();
    if (!done || failed) {
        std::fprintf(stderr, "bare sign-in: %s (%d contacts, %d available)\n", failed ? "failed" : "not done in 120 s",
                     roster->getRosterBareJids().size(), int(available.size()));
        return false;
    }
    std::printf("%.3f %.3f %ld\n", rosterNs / 1e6, ns / 1e6, after - before);
    std::fflush(stdout);
    client.disconnectFromServer();
    return true;
}

// One side of the sign-in measure, in this (child) process.
int signInChild(const QString& side, const Server& server, int online)
{
    // The side comes from the --child value after "signin-". Any value other than "bare" or
    // "embedded" runs the program side below.
    if (side == QLatin1String("bare"))
        return bareSignIn(server, online) ? 0 : 1;
    if (side == QLatin1String("embedded")) {
        // An in-process service with the same 5000 contacts and immediate timing. No server is
        // involved.
        Vyx::Service::Service service(embeddedRoster(online), Vyx::Service::Timing::immediate());
        return programSignIn(&service, QStringLiteral("alice@demo.tavo"), QStringLiteral("demo.tavo"), online) ? 0 : 1;
    }
    // Settings first, so the XmppConnector that the router's factory builds finds the bench
    // server.
    pointSettingsAt(server);
    // The router is given an embedded service with empty demo data, together with the factory. The
    // sign-in through it names server.domain.
    Vyx::Service::Service embedded(Vyx::Service::DemoData(), Vyx::Service::Timing::immediate());
    Vyx::Sessions::BackEndRouter router(&embedded,
                                        [](QObject* parent) { return new Vyx::Xmpp::XmppConnector(parent); });
    return programSignIn(&router, QStringLiteral("alice@") + server.domain, server.domain, online) ? 0 : 1;
}

// Round trips of a message between two users, both sides in this process.
struct RoundTrips
{
    std::vector<qint64> programNs;
    std::vector<qint64> bareNs;
};

// Two users of the program's client stack, signed in; `ask` sends the
// message from the first and `answered` holds once the second's answer is
// in the first's chat.
class ProgramPair : public QObject
{
public:
    // m_Router's initializer takes the address of m_Embedded. m_Embedded is declared first, so it
    // is built before the router uses it.
    ProgramPair(const Server& server, const QString& first, const QString& second)
        : m_Router(&m_Embedded, [](QObject* parent) { return new Vyx::Xmpp::XmppConnector(parent); })
        , m_Domain(server.domain)
        , m_Second(second + QLatin1Char('@') + server.domain)
    {
        // Both clients share one router.
        m_A = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), &m_Router);
        m_B = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), &m_Router);
        // The first user records answers. The second echoes every message back.
        follow(m_A.get(), &m_ControllerA, false);
        follow(m_B.get(), &m_ControllerB, true);
        // Both sign-ins start at once. ready() reports when both sessions have given a chat
        // controller.
        m_A->signin(credentialsOf(first + QLatin1Char('@') + server.domain, Password), nullptr, m_Domain, nullptr);
        m_B->signin(credentialsOf(m_Second, Password), nullptr, m_Domain, nullptr);
    }

    // Only that both chat controllers exist. No chat is open yet.
    bool ready() const { return m_ControllerA && m_ControllerB; }
    bool failed() const { return m_Failed; }
    // The first message opens the chat on both sides; later ones go
    // through the first user's chat as its window sends them.
    void ask(const QString& text)
    {
        // Cleared before sending, so answered() reports only this round's answer.
        m_Answered = false;
        // m_ChatA is set by the first answer to arrive. Until then, or if that chat has been
        // deleted, the message opens a new chat to the second user.
        if (m_ChatA)
            m_ChatA->sendMessage(text);
        else
            m_ControllerA->createChat(m_Second, text);
    }
    bool answered() const { return m_Answered; }

private:
    // On session open, stores the session's chat controller through `controller`. A null
    // controller fails the pair. For the answering user, every received text is sent back through
    // the chat it came in. For the other user, the chat is recorded and the round is marked
    // answered.
    void follow(Vyx::Client* client, QPointer<Vyx::Controllers::XmppChatController>* controller, bool answers)
    {
        connect(client, &Vyx::Client::sessionError, this, [this] { m_Failed = true; });
        connect(client, &Vyx::Client::sessionOpened, this,
                [this, controller, answers](Vyx::Sessions::SessionManagerBase& session) {
                    *controller = session.xmppChatController();
                    if (!*controller) {
                        m_Failed = true;
                        return;
                    }
                    connect(
                        *controller, &Vyx::Controllers::XmppChatController::messageReceived, this,
                        [this, answers](Vyx::Controllers::ChatInterface* chat, const QString&, const QString& text) {
                            if (answers) {
                                chat->sendMessage(text); // answered at once, from the second's chat
                            } else {
                                // The chat the answer landed in. Later asks send through it.
                                m_ChatA = chat;
                                m_Answered = true;
                            }
                        });
                });
    }

    // Declared before m_Router, so it is constructed first and destroyed last.
    Vyx::Service::Service m_Embedded{Vyx::Service::DemoData(), Vyx::Service::Timing::immediate()};
    Vyx::Sessions::BackEndRouter m_Router;
    QString m_Domain;
    QString m_Second;
    // Declared after the router, so both clients are destroyed before it.
    std::unique_ptr<Vyx::Client> m_A;
    std::unique_ptr<Vyx::Client> m_B;
    QPointer<Vyx::Controllers::XmppChatController> m_ControllerA;
    QPointer<Vyx::Controllers::XmppChatController> m_ControllerB;
    // A QPointer, so a deleted chat reads as null and ask falls back to createChat.
    QPointer<Vyx::Controllers::ChatInterface> m_ChatA;
    bool m_Answered = false;
    bool m_Failed = false;
};

// The same with two bare clients: the second answers every message with
// its text, to the full address it came from.
class BarePair : public QObject
{
public:
    BarePair(const Server& server, const QString& first, const QString& second)
        : m_Second(second + QLatin1Char('@') + server.domain)
    {
        // The echo is limited to chat messages that carry a body. Messages without a body are not
        // answered.
        connect(&m_B, &QXmppClient::messageReceived, this, [this](const QXmppMessage& message) {
            if (message.type() == QXmppMessage::Chat && !message.body().isEmpty()) {
                // The from field is left empty. The answer goes to the sender's full address,
                // resource included.
                QXmppMessage answer(QString(), message.from(), message.body());
                answer.setType(QXmppMessage::Chat);
                // Each stanza gets a fresh id.
                answer.setId(QXmppUtils::generateStanzaHash());
                m_B.sendPacket(answer);
            }
        });
        // Any chat message with a body that reaches the first client counts as the answer. The
        // sender is not checked.
        connect(&m_A, &QXmppClient::messageReceived, this, [this](const QXmppMessage& message) {
            if (message.type() == QXmppMessage::Chat && !message.body().isEmpty())
                m_Answered = true;
        });
        m_A.connectToServer(bareConfiguration(server, first));
        m_B.connectToServer(bareConfiguration(server, second));
    }

    // Means connected, not that rosters or presences have arrived.
    bool ready() const { return m_A.isConnected() && m_B.isConnected(); }
    void ask(const QString& text)
    {
        m_Answered = false;
        QXmppMessage message(QString(), m_Second, text);
        message.setType(QXmppMessage::Chat);
        message.setId(QXmppUtils::generateStanzaHash());
        // Sent to the second user's bare address.
        m_A.sendPacket(message);
    }
    bool answered() const { return m_Answered; }

private:
    QXmppClient m_A;
    QXmppClient m_B;
    QString m_Second;
    bool m_Answered = false;
};

int messagesChild(const Server& server, int rounds)
{
    // Needed by ProgramPair's XmppConnectors. The bare pair ignores these settings.
    pointSettingsAt(server);
    ProgramPair program(server, QStringLiteral("anna"), QStringLiteral("ben"));
    BarePair bare(server, QStringLiteral("carl"), QStringLiteral("dora"));
    // Waits at most 60 s for both pairs. A bare client that never connects shows only as this
    // timeout.
    if (!BenchSupport::waitFor([&] { return program.failed() || (program.ready() && bare.ready()); }, 60000)
        || program.failed()) {
        std::fprintf(stderr, "messages: the users did not sign in\n");
        return 1;
    }
    // The same text every round. It includes characters that XML must escape.
    const QString text = QStringLiteral("A message of a usual length, with a link https://example.org/a?b=c "
                                        "and some <markup> & text.");
    RoundTrips trips;
    // A generic lambda that works on either pair through ask and answered. A null `into` runs an
    // unrecorded round. Each round may take at most 30 s.
    const auto roundOf = [&](auto& pair, std::vector<qint64>* into) {
        QElapsedTimer clock;
        clock.start();
        pair.ask(text);
        if (!BenchSupport::waitForEachPass([&] { return pair.answered(); }, 30000))
            return false;
        if (into)
            into->push_back(clock.nsecsElapsed());
        return true;
    };
    // The first round of each opens the chats: not measured.
    if (!roundOf(program, nullptr) || !roundOf(bare, nullptr)) {
        std::fprintf(stderr, "messages: the first message was not answered\n");
        return 1;
    }
    // Round 0 runs program then bare, round 1 runs bare then program, and so on. Neither side
    // always goes first.
    for (int i = 0; i < rounds; ++i) {
        // Taking turns, each side first every other time.
        const bool ok = i % 2 == 0 ? roundOf(program, &trips.programNs) && roundOf(bare, &trips.bareNs)
                                   : roundOf(bare, &trips.bareNs) && roundOf(program, &trips.programNs);
        if (!ok) {
            std::fprintf(stderr, "messages: round %d was not answered\n", i + 1);
            return 1;
        }
    }
    // Two medians in milliseconds. The driver expects exactly two space-separated fields.
    std::printf("%.3f %.3f\n", BenchSupport::median(trips.programNs) / 1e6, BenchSupport::median(trips.bareNs) / 1e6);
    std::fflush(stdout);
    return 0;
}

// ---- The driver ---------------------------------------------------------

double medianOf(std::vector<double> values)
{
    // Sorts a copy. With an even count it takes the upper middle: {1, 2, 3, 4} gives 3. An empty
    // list gives 0, and the ratio guards in driver print 0 for a zero median.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

QString loadAverage()
{
    // The first field of /proc/loadavg, the one-minute average. "?" when the file cannot be read.
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0)
                                          : QStringLiteral("?");
}

// Runs this program as a child with `arguments`, the event loop going on
// meanwhile (the online contacts' clients live in this process); its first
// line of output, or an empty string.
QString runChild(const QStringList& arguments)
{
    QProcess child;
    // Stdout and stderr stay separate, so log text on stderr never mixes into the figures.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    QEventLoop loop;
    // The loop ends when the child finishes, or after the 300000 ms (5 min) timer below, whichever
    // comes first.
    QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A child that does not start within 10 s gives an empty string, which driver reports as
    // missing figures.
    if (!child.waitForStarted(10000))
        return QString();
    // Has the loop as context, so a timer still pending when the loop is destroyed at return never
    // fires.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString error = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
    // Still running means the timer ended the loop. The killed child then has a crash exit status,
    // so the check below reports it as a failure.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (child.exitCode() != 0 || child.exitStatus() != QProcess::NormalExit) {
        // Prints the child's arguments and the last 2000 characters of its stderr.
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(error.right(2000)));
        return QString();
    }
    // The last line of the trimmed output. "noise\n12.1 30.2 4096" gives "12.1 30.2 4096".
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
}

int driver(int rounds, int online, int messageRounds)
{
    // Read before the server and the online peers start.
    const QString loadBefore = loadAverage();
    TestSupport::ProsodyFixture server;
    // Accounts for alice and the two message pairs, plus contacts 1 to `online`. Contacts above
    // `online` appear only as roster items and get no account here.
    TestSupport::ProsodyFixture::Users users{{QStringLiteral("alice"), Password},
                                             {QStringLiteral("anna"), Password},
                                             {QStringLiteral("ben"), Password},
                                             {QStringLiteral("carl"), Password},
                                             {QStringLiteral("dora"), Password}};
    for (int i = 1; i <= online; ++i)
        users.append({contactUser(i), Password});
    QString why;
    QElapsedTimer setUp;
    setUp.start();
    if (!server.start(users, &why)) {
        std::fprintf(stderr, "prosody cannot be started: %s\n", qPrintable(why));
        return 2;
    }
    // Alice's roster, and each contact's with alice in it (a contact
    // without a roster would answer her probe by cancelling the
    // subscription); the message pairs have each other.
    QList<TestSupport::ProsodyFixture::RosterItem> roster;
    const QString alice = QStringLiteral("alice@") + server.domain();
    // Builds alice's 5000 roster items and writes each contact's one-item roster holding alice.
    // The first failed write stops the loop, and that failure is caught below only through `why`.
    for (int i = 1; i <= RosterSize; ++i) {
        roster.append({contactUser(i) + QLatin1Char('@') + server.domain(), contactName(i), contactGroups(i)});
        if (!server.writeRoster(contactUser(i), {{alice, QStringLiteral("Alice"), {}}}, &why))
            break;
    }
    // Writes both sides, so each user of a pair has the other in their roster.
    const auto pairRoster = [&](const QString& a, const QString& b) {
        return server.writeRoster(a, {{b + QLatin1Char('@') + server.domain(), b, {}}}, &why)
               && server.writeRoster(b, {{a + QLatin1Char('@') + server.domain(), a, {}}}, &why);
    };
    // The order matters: the contacts' loop is checked through `why` first, then alice's roster is
    // written, then the two pairs.
    if (!why.isEmpty() || !server.writeRoster(QStringLiteral("alice"), roster, &why)
        || !pairRoster(QStringLiteral("anna"), QStringLiteral("ben"))
        || !pairRoster(QStringLiteral("carl"), QStringLiteral("dora"))) {
        std::fprintf(stderr, "the rosters cannot be written: %s\n", qPrintable(why));
        return 2;
    }
    // What the children receive through the common arguments.
    const Server where{server.domain(), server.host(), server.clientPort(), server.caFile()};

    // The online contacts: one bare client each, here.
    std::vector<std::unique_ptr<QXmppClient>> peers;
    for (int i = 1; i <= online; ++i) {
        peers.push_back(std::make_unique<QXmppClient>());
        peers.back()->connectToServer(bareConfiguration(where, contactUser(i)));
    }
    // All of them must connect within 120 s. The server log's tail helps explain a failure.
    if (!BenchSupport::waitFor(
            [&] {
                return std::all_of(peers.begin(), peers.end(), [](const auto& peer) { return peer->isConnected(); });
            },
            120000)) {
        std::fprintf(stderr, "the online contacts did not all sign in\n%s\n", qPrintable(server.logTail()));
        return 2;
    }
    // Covers the server start, the roster writes and the peers' sign-ins.
    std::printf("server ready in %.1f s: %d contacts, %d of them online\n", setUp.elapsed() / 1e3, RosterSize, online);
    std::fflush(stdout);

    // Passing --online lets each child clamp and wait for the same count as the driver.
    const QStringList common{QStringLiteral("--domain"), where.domain,
                             QStringLiteral("--host"),   where.host,
                             QStringLiteral("--port"),   QString::number(where.port),
                             QStringLiteral("--ca"),     where.caFile,
                             QStringLiteral("--online"), QString::number(online)};
    const QStringList sides{QStringLiteral("program"), QStringLiteral("embedded"), QStringLiteral("bare")};
    // Figures per side: milliseconds to the roster, milliseconds with presence, and KiB of growth.
    QHash<QString, std::vector<double>> rosterMs, ms, kib;
    // One of each first (the server's caches, the disk), not counted.
    for (const QString& side : sides)
        runChild(QStringList{QStringLiteral("--child"), QStringLiteral("signin-") + side} + common);
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < sides.size(); ++k) {
            // The order rotates. Round 0 runs program, embedded, bare; round 1 runs embedded,
            // bare, program; round 2 runs bare, program, embedded. Each side takes each position
            // once every three rounds.
            const QString& side = sides.at((round + k) % sides.size());
            const QString line
                = runChild(QStringList{QStringLiteral("--child"), QStringLiteral("signin-") + side} + common);
            const QStringList parts = line.split(QLatin1Char(' '));
            // A failed child gives an empty string, which splits into a single part. One failed
            // sign-in ends the whole bench with 1.
            if (parts.size() != 3) {
                std::fprintf(stderr, "sign-in of %s gave no figures\n%s\n", qPrintable(side),
                             qPrintable(server.logTail(10)));
                return 1;
            }
            rosterMs[side].push_back(parts.at(0).toDouble());
            ms[side].push_back(parts.at(1).toDouble());
            kib[side].push_back(parts.at(2).toDouble());
            // Set BENCH_VERBOSE to print every round's figures as well as the medians.
            if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::printf("  round %d %s: roster %s ms, presence %s ms, %s KiB\n", round + 1, qPrintable(side),
                            qPrintable(parts.at(0)), qPrintable(parts.at(1)), qPrintable(parts.at(2)));
        }
    }
    // sides[0], sides[1] and sides[2] are program, embedded and bare, in the order declared above.
    const double programRoster = medianOf(rosterMs[sides[0]]), embeddedRoster = medianOf(rosterMs[sides[1]]),
                 bareRoster = medianOf(rosterMs[sides[2]]);
    const double program = medianOf(ms[sides[0]]), embedded = medianOf(ms[sides[1]]), bare = medianOf(ms[sides[2]]);
    const double programKib = medianOf(kib[sides[0]]), embeddedKib = medianOf(kib[sides[1]]),
                 bareKib = medianOf(kib[sides[2]]);
    std::printf("sign-in, %d contacts, %d online (%d rounds, medians):\n", RosterSize, online, rounds);
    // A ratio prints as 0 when its denominator's median is 0.
    std::printf("  roster: program %.1f ms, embedded %.1f ms, bare %.1f ms; program / bare %.2f (target 1.5), "
                "program / embedded %.2f\n",
                programRoster, embeddedRoster, bareRoster, bareRoster > 0 ? programRoster / bareRoster : 0,
                embeddedRoster > 0 ? programRoster / embeddedRoster : 0);
    std::printf("  with presence: program %.1f ms, embedded %.1f ms, bare %.1f ms; program / bare %.2f (target 1.5), "
                "program / embedded %.2f\n",
                program, embedded, bare, bare > 0 ? program / bare : 0, embedded > 0 ? program / embedded : 0);
    // The KiB medians are divided by 1024 to give MiB.
    std::printf("  memory: program +%.1f MiB, embedded +%.1f MiB, bare +%.1f MiB; program / bare %.2f, "
                "program / embedded %.2f\n",
                programKib / 1024, embeddedKib / 1024, bareKib / 1024, bareKib > 0 ? programKib / bareKib : 0,
                embeddedKib > 0 ? programKib / embeddedKib : 0);
    std::fflush(stdout);

    // In a child, --rounds counts message round trips. The positional sign-in rounds are not
    // passed on.
    const QString line = runChild(QStringList{QStringLiteral("--child"), QStringLiteral("messages"),
                                              QStringLiteral("--rounds"), QString::number(messageRounds)}
                                  + common);
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != 2) {
        std::fprintf(stderr, "the messages gave no figures\n%s\n", qPrintable(server.logTail(10)));
        return 1;
    }
    // A field that does not parse becomes 0, and the guard below then prints a ratio of 0.
    const double programRt = parts.at(0).toDouble(), bareRt = parts.at(1).toDouble();
    std::printf("message round trip (%d rounds each, taking turns, medians): program %.3f ms, bare %.3f ms; "
                "program / bare %.2f (target 2)\n",
                messageRounds, programRt, bareRt, bareRt > 0 ? programRt / bareRt : 0);
    // Compared with loadBefore, it shows whether other load on the machine may have skewed the
    // figures.
    std::printf("load average %s before, %s after\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The library's log records would be part of the measure: errors only.
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EError);
    Hyl::Core::Logging::ApacheLogger::setStderrLevel(Hyl::Core::Logging::ApacheLogger::EError);

    QCommandLineParser parser;
    // Read only by the driver. Children ignore it.
    parser.addPositionalArgument(QStringLiteral("rounds"), QStringLiteral("sign-in rounds (default 7)"));
    const QCommandLineOption child(QStringLiteral("child"), QStringLiteral("one side's measure"),
                                   QStringLiteral("what"));
    const QCommandLineOption domain(QStringLiteral("domain"), QString(), QStringLiteral("domain"));
    const QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("port"));
    const QCommandLineOption ca(QStringLiteral("ca"), QString(), QStringLiteral("file"));
    // Both the driver and the children read it, so they agree on the number of online contacts.
    const QCommandLineOption online(QStringLiteral("online"), QStringLiteral("contacts online (default 50)"),
                                    QStringLiteral("count"), QStringLiteral("50"));
    // Distinct from the positional sign-in rounds. The driver forwards it to the messages child.
    const QCommandLineOption messageRounds(QStringLiteral("rounds"),
                                           QStringLiteral("message round trips of each side (default 41)"),
                                           QStringLiteral("count"), QStringLiteral("41"));
    parser.addOptions({child, domain, host, port, ca, online, messageRounds});
    parser.process(app);

    // Clamped to 0 through 5000. A value that is not a number reads as 0, and 9000 becomes 5000.
    const int onlineCount = std::max(0, std::min(RosterSize, parser.value(online).toInt()));
    if (!parser.isSet(child)) {
        // A private home: the program's settings and stores stay in it.
        QTemporaryDir home;
        if (!home.isValid())
            return 2;
        const QByteArray root = home.path().toLocal8Bit();
        // Set before any child starts, so every child inherits the same private home.
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
        QDir::setCurrent(home.path());
        // Defaults to 7 and is at least 1. A value that is not a number reads as 0 and becomes 1.
        const int rounds = std::max(1, parser.positionalArguments().value(0, QStringLiteral("7")).toInt());
        return driver(rounds, onlineCount, std::max(1, parser.value(messageRounds).toInt()));
    }
    const Server server{parser.value(domain), parser.value(host), quint16(parser.value(port).toUInt()),
                        parser.value(ca)};
    const QString what = parser.value(child);
    // mid(7) drops the seven characters of "signin-", so "signin-bare" gives "bare".
    if (what.startsWith(QLatin1String("signin-")))
        return signInChild(what.mid(7), server, onlineCount);
    if (what == QLatin1String("messages"))
        return messagesChild(server, std::max(1, parser.value(messageRounds).toInt()));
    // Any other --child value exits with 2.
    std::fprintf(stderr, "unknown measure %s\n", qPrintable(what));
    return 2;
}
