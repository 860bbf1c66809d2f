/*
 * Runs one baresip process as a SIP peer for tests. start() checks the installation and the
 * account, makes a temporary folder, writes config, accounts and contacts files, launches baresip
 * on probed loopback ports, connects to its TCP control port and polls "reginfo" until the account
 * registers. Commands go out as netstrings of JSON carrying an increasing token. readControl()
 * splits incoming bytes into netstrings, and take() files each one either as an answer keyed by
 * that token or as an event in arrival order. The recorder's WAV files are measured by walking
 * their RIFF header.
 */
#include "baresip_peer.h"

#include "server_process.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace TestSupport {

namespace {

// How long baresip may take to come up, register, or answer a command.
constexpr int StartMs = 20000;
// Bounds the wait for the control connection and for each command's answer.
constexpr int CommandMs = 10000;
// The longest control message taken (a command's answer, an event).
constexpr int MaxMessage = 1 << 20;

// An empty result is what isAvailable() reports as baresip not being installed.
QString program()
{
    return ServerProcess::findProgram(QStringLiteral("baresip"));
}

// The modules every peer loads: SIP accounts, the commands and their TCP
// port, the sine source, a player that drops what it is given (the
// recorder has taken it by then), the recorder of both streams, G.711.
const char* const NeededModules[] = {"account", "menu", "ctrl_tcp", "ausine", "aubridge", "sndfile", "g711"};

// The folder of baresip's modules: the first of the usual places that
// holds them all.
QString moduleFolder()
{
    // Returns the first folder that has every module of NeededModules as "<name>.so", or an empty
    // string when none of the three has them all.
    for (const QString& folder :
         {QStringLiteral("/usr/lib/baresip/modules"), QStringLiteral("/usr/lib/x86_64-linux-gnu/baresip/modules"),
          QStringLiteral("/usr/local/lib/baresip/modules")}) {
        bool all = true;
        for (const char* module : NeededModules)
            all = all && QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(module) + QStringLiteral(".so"));
        if (all)
            return folder;
    }
    return QString();
}

// A port free for SIP over UDP and TCP whose next port is free for TCP
// too: baresip listens for SIP over TLS there, and gives up when it cannot
// (0 when none is found).
quint16 freeSipPorts()
{
    // At most 20 probes. Port 65535 is skipped because port + 1 would wrap a quint16 to 0.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const quint16 port = ServerProcess::freeTcpAndUdpPort();
        if (!port || port == 65535)
            continue;
        // The probe socket closes when it goes out of scope, so the next port is known to be free
        // only at this moment.
        QTcpServer next;
        if (next.listen(QHostAddress::LocalHost, quint16(port + 1)))
            return port;
    }
    return 0;
}

// A netstring: the length, a colon, the bytes, a comma.
QByteArray netstring(const QByteArray& bytes)
{
    // For example, "abc" becomes "3:abc,".
    return QByteArray::number(bytes.size()) + ':' + bytes + ',';
}

// The WAV file's sound: its rate, channels and where its samples begin.
struct WaveLayout
{
    int rate = 0;
    int channels = 0;
    qint64 dataAt = 0;
};

// Reads only the first 4096 bytes. It returns an all-zero layout when the file is not RIFF/WAVE or
// no "data" chunk starts within them. For a plain 44-byte header, "fmt " sits at 12 and "data" at
// 36, so dataAt is 44.
WaveLayout layoutOf(const QString& path)
{
    WaveLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return layout;
    const QByteArray head = file.read(4096);
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return layout;
    // Little-endian: for example, the bytes 44 AC 00 00 (hex) give 0xAC44 = 44100.
    const auto number = [&head](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | quint8(head[at + i]);
        return value;
    };
    for (int at = 12; at + 8 <= head.size();) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = number(at + 4, 4);
        if (id == "fmt " && at + 16 <= head.size()) {
            layout.channels = int(number(at + 10, 2));
            layout.rate = int(number(at + 12, 4));
        } else if (id == "data") {
            layout.dataAt = at + 8;
            return layout;
        }
        // A chunk claiming more bytes than were read ends the walk, which then returns an empty
        // layout.
        if (size > quint32(head.size()))
            break;
        // Chunks are padded to an even length: a chunk of size 17 moves `at` on by 8 + 17 + 1 =
        // 26.
        at += 8 + int(size) + int(size & 1);
    }
    return WaveLayout();
}

} // namespace

BaresipPeer::BaresipPeer() = default;

// Stopping comes first so that the process ends before its folder (log, config, recordings) is
// removed.
BaresipPeer::~BaresipPeer()
{
    stop();
    m_Dir.reset();
}

// Nothing is checked here; checkAccount() judges these values at the next start().
void BaresipPeer::setAccount(const QString& user, const QString& password, const QString& domain,
                             const QString& registrarHost, quint16 registrarPort)
{
    m_User = user;
    m_Password = password;
    m_Domain = domain;
    m_RegistrarHost = registrarHost;
    m_RegistrarPort = registrarPort;
}

QString BaresipPeer::address() const
{
    return QStringLiteral("sip:%1@%2").arg(m_User, m_Domain);
}

QString BaresipPeer::path(const QString& name) const
{
    // Empty before the first start(). Callers such as logText() then simply find no file.
    return m_Dir ? QDir(m_Dir->path()).filePath(name) : QString();
}

QString BaresipPeer::folder() const
{
    return m_Dir ? m_Dir->path() : QString();
}

bool BaresipPeer::isRunning() const
{
    return m_Process && m_Process->state() == QProcess::Running;
}

QString BaresipPeer::logText() const
{
    QFile file(path(QStringLiteral("baresip.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<BaresipPeer::Event> BaresipPeer::events(const QString& type) const
{
    // Keeps the order the events arrived in.
    QList<Event> found;
    for (const Event& event : m_Events)
        if (event.type == type)
            found.append(event);
    return found;
}

QStringList BaresipPeer::heardFiles() const
{
    if (!m_Dir)
        return {};
    // The recorder names its files by the second the call's sound began,
    // which sorts them in their order.
    const QDir sound(path(QStringLiteral("sound")));
    QStringList files;
    // Only the decoded side ("-dec") is listed. Sorting by name puts the oldest file first.
    for (const QString& name : sound.entryList({QStringLiteral("dump-*-dec.wav")}, QDir::Files, QDir::Name))
        files.append(sound.filePath(name));
    return files;
}

double BaresipPeer::heardSeconds() const
{
    const QStringList files = heardFiles();
    if (files.isEmpty())
        return 0;
    // The last file by name is the newest.
    const WaveLayout layout = layoutOf(files.last());
    if (layout.rate <= 0 || layout.channels <= 0)
        return 0;
    // The size comes from the file, not from the header, because the header is completed only when
    // the call ends.
    const qint64 bytes = QFileInfo(files.last()).size() - layout.dataAt;
    // Two bytes per sample, matching the s16 formats written in the configuration. At 48000 Hz in
    // 2 channels a second takes 192000 bytes, so a 384044-byte file with dataAt 44 gives 2.0 s.
    return qMax<qint64>(0, bytes) / (2.0 * layout.channels * layout.rate);
}

bool BaresipPeer::checkAccount(QString* why) const
{
    // These patterns keep each value from breaking the accounts line, whose parameters are split
    // by ';' and quoted with '"'. That is why the password may hold no quote, backslash, semicolon
    // or line break.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    static const QRegularExpression password(QStringLiteral("^[^\"\\\\;\\r\\n]{0,128}$"));
    static const QRegularExpression codec(QStringLiteral("^[A-Za-z0-9/._-]{1,32}$"));
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9._-]{1,253}$"));
    // Registrar port 0 is refused along with any value that fails its pattern.
    if (!name.match(m_User).hasMatch() || !name.match(m_Domain).hasMatch() || !password.match(m_Password).hasMatch()
        || !host.match(m_RegistrarHost).hasMatch() || !m_RegistrarPort) {
        *why = QStringLiteral("the account \"%1@%2\" or its registrar cannot go into baresip's accounts")
                   .arg(m_User, m_Domain);
        return false;
    }
    for (const QString& one : m_Codecs) {
        if (!codec.match(one).hasMatch()) {
            *why = QStringLiteral("the codec \"%1\" cannot go into baresip's accounts").arg(one);
            return false;
        }
    }
    // Also applied to the default of 440, so setToneHz() out of range fails here at start().
    if (m_ToneHz < 10 || m_ToneHz > 20000) {
        *why = QStringLiteral("baresip plays tones of 10 to 20000 Hz, not %1").arg(m_ToneHz);
        return false;
    }
    return true;
}

bool BaresipPeer::writeConfiguration(QString* why) const
{
    // Requires m_Dir to be set: start() creates it before launch() calls this.
    const QByteArray modules = moduleFolder().toUtf8();
    const QByteArray folder = m_Dir->path().toUtf8();
    QByteArray config;
    config += "poll_method epoll\n";
    // m_SipPort has already been checked to be free together with m_SipPort + 1.
    config += "sip_listen 127.0.0.1:" + QByteArray::number(m_SipPort) + "\n";
    // Its media on the loopback too, whatever the machine's interfaces.
    config += "net_interface 127.0.0.1\n";
    config += "call_local_timeout 120\ncall_max_calls 4\n";
    // The sine source plays at 48 kHz in two channels only; what it hears
    // goes to a bridge nobody reads and ring tones to another.
    config += "audio_source ausine," + QByteArray::number(m_ToneHz) + "\n";
    config += "audio_player aubridge,heard\naudio_alert aubridge,alerts\n";
    config += "ausrc_srate 48000\nauplay_srate 48000\nausrc_channels 2\nauplay_channels 2\n";
    config += "audio_level no\nausrc_format s16\nauplay_format s16\nauenc_format s16\naudec_format s16\n";
    config += "audio_buffer 20-160\nrtp_tos 0\nrtcp_mux no\njitter_buffer_delay 5-10\nrtp_stats no\n";
    config += "module_path " + modules + "\n";
    config += "module g711.so\n";
    // Opus is loaded only when its module lies in the same folder as the others.
    if (QFileInfo::exists(moduleFolder() + QStringLiteral("/opus.so")))
        config += "module opus.so\n";
    config += "module sndfile.so\nmodule aubridge.so\nmodule ausine.so\n";
    config += "module_tmp account.so\n";
    config += "module_app menu.so\nmodule_app ctrl_tcp.so\n";
    config += "ctrl_tcp_listen 127.0.0.1:" + QByteArray::number(m_ControlPort) + "\n";
    // The "sound" subfolder is created by start() before baresip runs.
    config += "snd_path " + folder + "/sound\n";
    // No call statistics line on its output, no redialling.
    config += "statmode_default off\nredial_attempts 0\n";

    // Its account: registered through the registrar, which is also the
    // proxy of its calls (the domain has no address of its own); no
    // message-waiting subscription, no presence.
    QByteArray account
        = "\"" + m_User.toUtf8() + "\" <sip:" + m_User.toUtf8() + "@" + m_Domain.toUtf8() + ";transport=udp>";
    account += ";auth_user=" + m_User.toUtf8() + ";auth_pass=" + m_Password.toUtf8();
    account += ";outbound=\"sip:" + m_RegistrarHost.toUtf8() + ":" + QByteArray::number(m_RegistrarPort)
               + ";transport=udp\"";
    account += ";regint=600;pubint=0;mwi=no;ptime=20";
    account += m_AutoAnswer ? ";answermode=auto" : ";answermode=manual";
    if (!m_Codecs.isEmpty())
        account += ";audio_codecs=" + m_Codecs.join(QLatin1Char(',')).toUtf8();
    account += "\n";

    // The contacts file is written empty. Each file is truncated first, and a short write or a
    // failed flush reports that file's name and error.
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("config"), config}, {QStringLiteral("accounts"), account}, {QStringLiteral("contacts"), ""}};
    for (const auto& file : files) {
        QFile out(path(file.first));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file.second) != file.second.size()
            || !out.flush()) {
            *why = QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
    }
    return true;
}

// Static: it can run before any account is set. A null `why` is allowed.
bool BaresipPeer::isAvailable(QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (program().isEmpty()) {
        *why = QStringLiteral("baresip is not installed (Debian package \"baresip-core\")");
        return false;
    }
    if (moduleFolder().isEmpty()) {
        *why = QStringLiteral("baresip's modules (account, menu, ctrl_tcp, ausine, aubridge, sndfile, g711) "
                              "are not installed");
        return false;
    }
    return true;
}

bool BaresipPeer::launch(QString* why)
{
    // 0 when no pair was found; that case is caught by the check below.
    m_SipPort = freeSipPorts();
    // A port nobody listens on is free again once probed: the next probe
    // may find the same one.
    m_ControlPort = 0;
    // Up to 20 probes, until the control port is non-zero and differs from both the SIP port and
    // the TLS port after it.
    for (int attempt = 0;
         attempt < 20 && (!m_ControlPort || m_ControlPort == m_SipPort || m_ControlPort == m_SipPort + 1); ++attempt)
        m_ControlPort = ServerProcess::freePort();
    if (!m_SipPort || !m_ControlPort || m_ControlPort == m_SipPort || m_ControlPort == m_SipPort + 1) {
        *why = QStringLiteral("no free port on 127.0.0.1 for baresip");
        return false;
    }
    if (!writeConfiguration(why))
        return false;
    // ChildProcess is held through the QProcess pointer, so it derives from QProcess.
    m_Process = std::make_unique<ServerProcess::ChildProcess>();
    // In the foreground, its configuration from the folder; it takes
    // commands once its control port listens.
    if (!ServerProcess::launch(m_Process.get(), program(), {QStringLiteral("-f"), folder()},
                               path(QStringLiteral("baresip.log")), m_ControlPort, why)) {
        // The exit status or exit code is appended to the reason set by ServerProcess::launch().
        if (m_Process->exitStatus() == QProcess::CrashExit)
            *why += QStringLiteral("\n(baresip crashed or was stopped)");
        else
            *why += QStringLiteral("\n(baresip ended with code %1)").arg(m_Process->exitCode());
        m_Process.reset();
        return false;
    }
    return true;
}

bool BaresipPeer::start(QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!isAvailable(why) || !checkAccount(why))
        return false;
    // Every start() begins fresh: the previous process ends, its folder goes, and old events and
    // unclaimed answers are dropped.
    stop();
    m_Dir.reset();
    m_Events.clear();
    m_Answers.clear();
    // In the test's private home, which the isolation gives every test.
    m_Dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("baresip-XXXXXX")));
    if (!m_Dir->isValid()) {
        *why = QStringLiteral("no folder for baresip: %1").arg(m_Dir->errorString());
        return false;
    }
    // baresip's snd_path points here, so the folder must exist before baresip records.
    QDir().mkpath(path(QStringLiteral("sound")));
    // A port found free may be taken before baresip binds it (it then
    // ends at once): once more on other ports.
    if (!launch(why)) {
        qWarning("baresip did not start, once more on other ports: %s", qPrintable(*why));
        // The second attempt probes new ports and rewrites the configuration with them.
        if (!launch(why))
            return false;
    }
    // On failure the last 1500 characters of baresip's log go into the reason, and the process is
    // stopped.
    if (!connectControl(why) || !waitForRegistration(why)) {
        *why += QStringLiteral("\n") + logText().right(1500);
        stop();
        return false;
    }
    return true;
}

bool BaresipPeer::connectControl(QString* why)
{
    m_Control = std::make_unique<QTcpSocket>();
    m_Buffer.clear();
    // The socket is the context of this connection, so the handler goes away with the socket. It
    // is connected before the one in command(), so it runs first on each readyRead.
    QObject::connect(m_Control.get(), &QTcpSocket::readyRead, m_Control.get(), [this] { readControl(); });
    m_Control->connectToHost(QStringLiteral("127.0.0.1"), m_ControlPort);
    // Blocks for up to CommandMs. No event loop is needed here.
    if (!m_Control->waitForConnected(CommandMs)) {
        *why = QStringLiteral("baresip's control port %1 took no connection: %2")
                   .arg(m_ControlPort)
                   .arg(m_Control->errorString());
        return false;
    }
    return true;
}

bool BaresipPeer::isRegistered()
{
    return registration() == QLatin1String("OK");
}

QString BaresipPeer::registration()
{
    QString output;
    // A failed or unanswered command gives "", just like an answer that names no state.
    if (!command(QStringLiteral("reginfo"), QString(), nullptr, &output))
        return QString();
    // One line per account: its address and, in colour, "OK" once
    // registered, "ERR" once refused, "zzz" until the registrar answered.
    static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
    static const QRegularExpression status(QStringLiteral("\\b(OK|ERR|zzz)\\b"));
    // Colour codes are stripped first so that the word boundaries of `status` can match "OK",
    // "ERR" or "zzz".
    output.remove(colour);
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = status.match(line);
        // The first line naming this account's address and carrying a state wins.
        if (line.contains(address()) && match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

bool BaresipPeer::waitForRegistration(QString* why)
{
    // Polls every 100 ms until it sees "OK", "ERR" or a REGISTER_FAIL event, the process exits, or
    // StartMs runs out. The short event loop between polls also lets readControl() collect events.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(StartMs);
    QString state;
    while (deadline.isActive() && isRunning()) {
        state = registration();
        if (state == QLatin1String("OK"))
            return true;
        if (state == QLatin1String("ERR") || has(QStringLiteral("REGISTER_FAIL")))
            break;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The reason prefers the last REGISTER_FAIL's param, then " (refused)" for "ERR", otherwise
    // nothing.
    const QList<Event> failed = events(QStringLiteral("REGISTER_FAIL"));
    *why = QStringLiteral("baresip's account %1 did not register at %2:%3%4")
               .arg(address(), m_RegistrarHost)
               .arg(m_RegistrarPort)
               .arg(failed.isEmpty() ? (state == QLatin1String("ERR") ? QStringLiteral(" (refused)") : QString())
                                     : QStringLiteral(" (") + failed.last().param + QLatin1Char(')'));
    return false;
}

bool BaresipPeer::command(const QString& name, const QString& params, QString* why, QString* output)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!m_Control || m_Control->state() != QAbstractSocket::ConnectedState) {
        *why = QStringLiteral("baresip is not running");
        return false;
    }
    // Each command gets a new token, so an answer is matched to its own request even when others
    // are pending.
    const QString token = QString::number(++m_NextToken);
    const QJsonObject request{
        {QStringLiteral("command"), name}, {QStringLiteral("params"), params}, {QStringLiteral("token"), token}};
    m_Control->write(netstring(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    m_Control->flush();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Queued, so the loop quits only after readControl(), which is connected directly, has already
    // stored the answer for this readyRead.
    QObject::connect(m_Control.get(), &QTcpSocket::readyRead, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(m_Control.get(), &QTcpSocket::disconnected, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    deadline.start(CommandMs);
    // Events that arrive first wake the loop too, and it goes back to waiting. The loop stops on
    // this token's answer, the deadline, or a lost connection.
    while (!m_Answers.contains(token) && deadline.isActive() && m_Control->state() == QAbstractSocket::ConnectedState)
        loop.exec();
    if (!m_Answers.contains(token)) {
        *why = QStringLiteral("baresip did not answer \"%1\"").arg(name);
        return false;
    }
    // take() removes the answer, so each token's answer is read once.
    const QPair<bool, QString> answer = m_Answers.take(token);
    if (output)
        *output = answer.second;
    if (!answer.first) {
        *why = QStringLiteral("baresip refused \"%1 %2\": %3").arg(name, params, answer.second);
        return false;
    }
    return true;
}

QList<QByteArray> BaresipPeer::takeNetstrings(QByteArray* buffer, bool* broken)
{
    // "<length>:<bytes>," each: the length in decimal digits, at most
    // MaxMessage.
    QList<QByteArray> messages;
    *broken = false;
    for (;;) {
        const int colon = buffer->indexOf(':');
        // With no colon yet, the whole buffer counts as the length digits seen so far.
        const int digits = colon < 0 ? buffer->size() : colon;
        // 1 to 7 digits: MaxMessage (1048576) has seven.
        bool ok = digits > 0 && digits <= 7;
        for (int i = 0; ok && i < digits; ++i)
            ok = buffer->at(i) >= '0' && buffer->at(i) <= '9';
        // A bad length is judged only once its colon has arrived or more than 7 bytes precede it.
        // Until then, for example with "12", the code waits for more bytes.
        if (!ok && (colon >= 0 || digits > 7)) {
            *broken = true;
            buffer->clear();
            return messages;
        }
        if (colon < 0)
            return messages;
        const int length = buffer->left(colon).toInt();
        if (length > MaxMessage) {
            *broken = true;
            buffer->clear();
            return messages;
        }
        // For example, "5:hello,3:ab" yields "hello" and leaves "3:ab" for the next read.
        if (buffer->size() < colon + 1 + length + 1)
            return messages;
        // A missing comma means the stream is out of step, so everything buffered is dropped.
        if (buffer->at(colon + 1 + length) != ',') {
            *broken = true;
            buffer->clear();
            return messages;
        }
        messages.append(buffer->mid(colon + 1, length));
        buffer->remove(0, colon + 1 + length + 1);
    }
}

void BaresipPeer::readControl()
{
    // Bytes of an unfinished netstring stay in m_Buffer until a later read completes them.
    m_Buffer += m_Control->readAll();
    bool broken = false;
    for (const QByteArray& message : takeNetstrings(&m_Buffer, &broken))
        take(message);
    if (broken)
        qWarning("baresip's control port sent something else than netstrings: the rest dropped");
}

void BaresipPeer::take(const QByteArray& message)
{
    // A message that is not a JSON object gives an empty object, which neither branch takes, so it
    // is dropped.
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    if (object.value(QStringLiteral("response")).toBool()) {
        // Answers are keyed by their token string, as command() sent it.
        m_Answers.insert(
            object.value(QStringLiteral("token")).toString(),
            {object.value(QStringLiteral("ok")).toBool(), object.value(QStringLiteral("data")).toString()});
    } else if (object.value(QStringLiteral("event")).toBool()) {
        // The JSON fields map to Event fields as follows: "id" to callId and "peeruri" to peer.
        // Missing fields are left empty.
        Event event;
        event.type = object.value(QStringLiteral("type")).toString();
        event.callId = object.value(QStringLiteral("id")).toString();
        event.direction = object.value(QStringLiteral("direction")).toString();
        event.peer = object.value(QStringLiteral("peeruri")).toString();
        event.param = object.value(QStringLiteral("param")).toString();
        m_Events.append(event);
    }
}

void BaresipPeer::stop()
{
    // The socket goes first, so no more events or answers are delivered while the process ends.
    m_Control.reset();
    if (!m_Process)
        return;
    // Waits for up to 5000 ms.
    ServerProcess::stop(m_Process.get(), 5000);
    m_Process.reset();
}

} // namespace TestSupport
