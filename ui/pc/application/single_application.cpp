/*
 * Keeps one instance per user and id, and delivers the messages of later starts to it. The
 * constructor tries a lock file without waiting: the holder starts a local server, a process that
 * finds the lock held marks itself as the second one, and any other lock error leaves the process
 * running without either role. sendMessage, in the second process, connects with retries, sends
 * one length-prefixed frame and waits for a single acknowledgement byte. In the holder,
 * onNewConnection tracks each socket in m_Pending (its buffer) and m_PendingOrder (its age).
 * readFrom acknowledges and emits a complete, valid frame, and drop removes every other connection
 * from both containers.
 */
#include "single_application.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

// A sender has this long to deliver its whole frame.
constexpr int FrameTimeoutMs = 10000;
// The single byte the running instance sends back for an accepted message; any other byte counts
// as a refusal in sendMessage.
constexpr char Acknowledgement = '\x06';
// Connections still waiting for their message; more are refused.
constexpr int MaxPendingConnections = 16;
// A longer runtime folder is replaced by the fallback so that the folder plus the base name and
// ".socket" stays within the socket path limit.
constexpr int MaxFolderLength = 64;

// The user's private runtime folder; without one, a folder of our own in the
// temporary folder named after the user id.
QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A local socket's path is limited to about a hundred bytes.
    if (folder.isEmpty() || folder.toLocal8Bit().size() > MaxFolderLength) {
        folder = QDir::tempPath() + QStringLiteral("/tavo-runtime-") + QString::number(::getuid());
        QDir().mkpath(folder);
        // Owner-only permissions; ownership is only logged, and the folder is still returned.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (QFileInfo(folder).ownerId() != ::getuid())
            LOG_ERROR() << "The runtime folder " << folder << " belongs to another user";
    }
    return folder;
}

QString baseName(const QString& id)
{
    // The id is ours, but keep the file name tame whatever it is.
    QString safe;
    for (const QChar c : id)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    // For example, id "my app.1" with user id 1000 gives "tavo-my_app_1-1000".
    return QStringLiteral("tavo-") + safe + QLatin1Char('-') + QString::number(::getuid());
}

QByteArray frame(const QByteArray& payload)
{
    // For example, a 5-byte payload becomes 00 00 00 05 followed by the 5 bytes, 9 bytes in all.
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

} // namespace

SingleApplication::SingleApplication(const QString& id, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_Id(id)
{
    m_Lock.reset(new QLockFile(lockPath(id)));
    // Only a lock whose owner process is gone counts as stale, never an old one.
    m_Lock->setStaleLockTime(0);
    // A timeout of 0 tries once without waiting; of two simultaneous starts, only one can get the
    // lock.
    if (m_Lock->tryLock(0)) {
        startServer();
        return;
    }
    // LockFailedError means a live process holds the lock. Other errors leave m_OtherInstance
    // false and start no server, so isRunning() and isListening() are both false.
    if (m_Lock->error() == QLockFile::LockFailedError) {
        m_OtherInstance = true;
        LOG_INFO() << "Another instance of \"" << id << "\" is running";
        return;
    }
    // The lock file cannot be written at all: run, but without the hand-off.
    LOG_ERROR() << "Cannot create the instance lock " << lockPath(id) << ": running without single-instance check";
}

SingleApplication::~SingleApplication()
{
    if (m_Server) {
        m_Server->close();
        delete m_Server;
        m_Server = nullptr;
    }
    // Unlocking lets the next start take the lock directly rather than through stale detection.
    if (m_Lock && m_Lock->isLocked())
        m_Lock->unlock();
}

bool SingleApplication::isRunning() const
{
    return m_OtherInstance;
}

bool SingleApplication::isListening() const
{
    return m_Server && m_Server->isListening();
}

QString SingleApplication::socketPath(const QString& id)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(id) + QStringLiteral(".socket");
}

QString SingleApplication::lockPath(const QString& id)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(id) + QStringLiteral(".lock");
}

void SingleApplication::startServer()
{
    const QString path = socketPath(m_Id);
    m_Server = new QLocalServer;
    // UserAccessOption limits the socket to the current user.
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file here belongs to a dead instance.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Removed again before each of the two attempts.
        QLocalServer::removeServer(path);
        if (m_Server->listen(path))
            break;
        LOG_WARNING() << "Cannot listen on " << path << ": " << m_Server->errorString();
    }
    if (!m_Server->isListening()) {
        LOG_ERROR() << "Later starts cannot reach this instance: no local socket";
        return;
    }
    CONNECT4(m_Server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    if (!m_OtherInstance) {
        LOG_WARNING() << "No other instance to send to";
        return false;
    }
    const QByteArray payload = message.toUtf8();
    if (payload.size() > MaxMessageBytes) {
        LOG_ERROR() << "Message of " << payload.size() << " bytes is too long to send (limit " << MaxMessageBytes
                    << ")";
        return false;
    }
    // A timeoutMs of 0 or less still makes one connection attempt with no wait.
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    const QString path = socketPath(m_Id);
    QLocalSocket socket;
    // The running instance may hold the lock but not listen yet: retry until
    // the deadline.
    while (true) {
        socket.connectToServer(path);
        // Each attempt waits at most 500 ms, then pauses 50 ms, until the overall deadline runs
        // out.
        if (socket.waitForConnected(int(qMin<qint64>(deadline.remainingTime(), 500))))
            break;
        socket.abort();
        if (deadline.hasExpired()) {
            LOG_WARNING() << "The running instance did not answer on " << path;
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(frame(payload));
    while (socket.bytesToWrite() > 0) {
        // Each wait gets the time left, at least 1 ms.
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            LOG_WARNING() << "Sending to the running instance failed: " << socket.errorString();
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            LOG_WARNING() << "The running instance did not acknowledge the message";
            return false;
        }
    }
    char ack = 0;
    socket.getChar(&ack);
    socket.disconnectFromServer();
    // Only the acknowledgement byte counts as success.
    return ack == Acknowledgement;
}

void SingleApplication::onNewConnection()
{
    while (QLocalSocket* socket = m_Server->nextPendingConnection()) {
        // Too many waiting: the oldest makes room, so that a crowd of silent
        // connections cannot keep a later start out.
        if (m_Pending.size() >= MaxPendingConnections && !m_PendingOrder.isEmpty())
            drop(m_PendingOrder.first(), QStringLiteral("too many connections waiting; the oldest is dropped"));
        m_Pending.insert(socket, QByteArray());
        m_PendingOrder.append(socket);
        // The timer is the socket's child, so it goes away with the socket; each readyRead
        // restarts it.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(m_IdleTimeoutMs);
        CONNECT4(idle, &QTimer::timeout, this, ([this, socket]() {
                     if (m_Pending.contains(socket))
                         drop(socket, QStringLiteral("nothing sent for %1 ms").arg(m_IdleTimeoutMs));
                 }));
        idle->start();
        CONNECT4(socket, &QLocalSocket::readyRead, this, ([this, socket, idle]() {
                     idle->start();
                     readFrom(socket);
                 }));
        CONNECT4(socket, &QLocalSocket::disconnected, this, ([this, socket]() {
                     if (m_Pending.contains(socket)) {
                         // Data may still be buffered after the peer hung up.
                         readFrom(socket);
                         if (m_Pending.contains(socket))
                             drop(socket, QStringLiteral("sender went away before its message was complete"));
                     }
                 }));
        // The socket is the context, so the timer is cancelled when the socket is deleted; it
        // limits a whole frame even while bytes keep trickling in.
        QTimer::singleShot(FrameTimeoutMs, socket, [this, socket]() {
            if (m_Pending.contains(socket))
                drop(socket, QStringLiteral("message not complete in time"));
        });
        // Bytes that arrived before the connections were made cannot be counted on to raise
        // readyRead again.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleApplication::readFrom(QLocalSocket* socket)
{
    auto it = m_Pending.find(socket);
    if (it == m_Pending.end())
        return;
    QByteArray& buffer = it.value();
    // Reads at most one byte more than a maximal frame, so an over-long stream shows up without
    // unbounded buffering. For an empty buffer that is 65536 + 4 + 1 = 65541 bytes.
    buffer += socket->read(qint64(MaxMessageBytes) + 4 + 1 - buffer.size());
    if (buffer.size() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > quint32(MaxMessageBytes)) {
        drop(socket,
             QStringLiteral("announced length %1 is over the limit of %2 bytes").arg(length).arg(MaxMessageBytes));
        return;
    }
    if (buffer.size() < int(4 + length))
        return;
    // For example, a length of 3 and a 9-byte buffer leave one extra byte, so the connection is
    // dropped.
    if (buffer.size() > int(4 + length) || socket->bytesAvailable() > 0) {
        drop(socket, QStringLiteral("bytes after the message"));
        return;
    }
    const QByteArray payload = buffer.mid(4);
    QTextCodec::ConverterState state;
    const QString message = QTextCodec::codecForName("UTF-8")->toUnicode(payload.constData(), payload.size(), &state);
    // remainingChars counts a multi-byte sequence cut off at the end of the payload.
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        drop(socket, QStringLiteral("message is not UTF-8 text"));
        return;
    }
    const QString refused = refusalOf(message);
    if (!refused.isEmpty()) {
        drop(socket, refused);
        return;
    }
    // Removed from both containers before disconnecting, so the disconnected handler finds the
    // socket gone and does nothing.
    m_Pending.erase(it);
    m_PendingOrder.removeOne(socket);
    socket->putChar(Acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    socket->deleteLater();
    LOG_DEBUG() << "Message from a later start (" << payload.size() << " bytes)";
    emit messageReceived(message);
}

QString SingleApplication::refusalOf(const QString&) const
{
    return QString();
}

void SingleApplication::drop(QLocalSocket* socket, const QString& reason)
{
    // Removed first, so a disconnected signal caused by abort finds the socket gone and neither
    // reads from it nor drops it again.
    m_Pending.remove(socket);
    m_PendingOrder.removeOne(socket);
    LOG_WARNING() << "Dropped a message from a later start: " << reason;
    socket->abort();
    socket->deleteLater();
}
