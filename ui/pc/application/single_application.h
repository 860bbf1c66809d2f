#pragma once

#include <QApplication>
#include <QHash>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// An application that runs once per user: the first start owns a lock file
// and a local socket in the user's runtime folder; later starts find the lock
// taken, hand their message to the first over the socket and end.
//
// Messages travel as one frame each: a 4-byte big-endian length, then that
// many bytes of UTF-8 text (at most MaxMessageBytes). The running instance
// answers a whole, valid frame with one acknowledgement byte and emits
// messageReceived(); anything else (a too long length, bytes that are not
// UTF-8, a frame that stays incomplete) is logged and dropped with the
// connection. A connection that sends nothing for idleTimeout() (5 s) is
// dropped too, and when too many wait at once the oldest goes first, so
// silent connections cannot keep later starts out.
//
// A lock or socket file left by a killed instance does not stop the next
// start: the lock is taken over when its owner process is gone, and the
// socket file is removed before listening. Of two starts at the same moment
// exactly one takes the lock.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    static constexpr int MaxMessageBytes = 64 * 1024;

    SingleApplication(const QString& id, int& argc, char** argv);
    ~SingleApplication() override;

    // True when another instance with the same id runs for this user; this
    // process then only sends its message and ends.
    bool isRunning() const;

    // Hands the message to the running instance and waits for its
    // acknowledgement, at most timeoutMs milliseconds in all. False when
    // there is no other instance, the message is too long or it was not
    // acknowledged in time.
    bool sendMessage(const QString& message, int timeoutMs);

    QString id() const { return m_Id; }

    // How long a connection may send nothing before it is dropped.
    static constexpr int DefaultIdleTimeoutMs = 5000;
    int idleTimeout() const { return m_IdleTimeoutMs; }
    void setIdleTimeout(int ms) { m_IdleTimeoutMs = qMax(1, ms); }

    // Whether this process listens for the messages of later starts.
    bool isListening() const;

    // Where the socket and the lock file of an id live for the current user.
    static QString socketPath(const QString& id);
    static QString lockPath(const QString& id);

signals:
    void messageReceived(const QString& message);

protected:
    // Why a whole, valid message is refused before it is acknowledged (the
    // later start then hears no acknowledgement), or an empty string to take
    // it. Takes every message by default.
    virtual QString refusalOf(const QString& message) const;

private slots:
    void onNewConnection();

private:
    void startServer();
    void readFrom(QLocalSocket* socket);
    void drop(QLocalSocket* socket, const QString& reason);

    QString m_Id;
    std::unique_ptr<QLockFile> m_Lock;
    QLocalServer* m_Server = nullptr;
    bool m_OtherInstance = false;
    QHash<QLocalSocket*, QByteArray> m_Pending;
    QList<QLocalSocket*> m_PendingOrder; // oldest first
    int m_IdleTimeoutMs = DefaultIdleTimeoutMs;
};
