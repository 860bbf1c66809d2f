#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Data {

// One file transfer of a one-to-one chat, as the program shows it. The
// file-transfer controller owns it and changes it; the program reads it and
// may cancel it.
class FTAdapter : public QObject
{
    Q_OBJECT

public:
    enum State {
        Created = 0,
        Pending = 1,
        Offered = 3,
        Accepted = 4,
        Connecting = 5,
        Running = 6,
        Sent = 7,
        Cancelled = 8,
        Failed = 9,
        TimedOut = 10,
        WaitingForUs = 12,
        Negotiating = 14,
        EncryptionMismatch = 18,
        Received = 19
    };
    Q_ENUM(State)
    enum RejectReason { NotRejected = 0, Declined = 1, ForbiddenType = 2 };
    Q_ENUM(RejectReason)
    // 1: the user sends the file; 0: the user receives it.
    enum Direction { Incoming = 0, Outgoing = 1 };

    // Configuration values of the size limits, in bytes (0: no limit).
    static constexpr int MaxIncomingSizeId = 1010;
    static constexpr int MaxOutgoingSizeId = 1011;

    // What cancel() does: the controller's part.
    using Canceller = std::function<void(FTAdapter*, bool notifyPeer)>;

    explicit FTAdapter(const QString& id, QObject* parent = nullptr);

    QString getId() const { return m_Id; }
    QString getFileName() const { return m_FileName; }
    QString getLocalFilePath() const { return m_LocalPath; }
    QString getPeerId() const { return m_PeerId; }
    QString getSenderId() const { return m_SenderId; }
    QDateTime getTime() const { return m_Time; }
    State getState() const { return m_State; }
    qint64 getFileSize() const { return m_Size; }
    int getDirection() const { return m_Direction; }
    int getProgress() const { return m_Progress; }
    qint64 getBytesDone() const { return m_Done; }
    bool isValid() const { return m_Valid; }
    bool isRejectedForType() const { return m_RejectedForType; }
    // Why a received file could not be saved (the system's words), empty
    // when nothing went wrong on this side.
    QString getSaveError() const { return m_SaveError; }

    void setFileName(const QString& name) { m_FileName = name; }
    void setLocalFilePath(const QString& path) { m_LocalPath = path; }
    void setPeerId(const QString& id) { m_PeerId = id; }
    void setSenderId(const QString& id) { m_SenderId = id; }
    void setTime(const QDateTime& time) { m_Time = time; }
    void setFileSize(qint64 size) { m_Size = size; }
    void setDirection(int direction) { m_Direction = direction; }
    void setValid(bool valid) { m_Valid = valid; }
    void setRejectedForType(bool rejected) { m_RejectedForType = rejected; }
    void setSaveError(const QString& error) { m_SaveError = error; }
    void setCanceller(Canceller canceller) { m_Canceller = std::move(canceller); }
    // Changes the state; stateChanged follows a real change.
    void setState(State state);
    // Records bytes moved; progressChanged follows a change of them.
    void setBytesDone(qint64 bytes);
    void reject(RejectReason reason);

    void cancel(bool notifyPeer);

    // Whether a size is beyond the configured limit of its side.
    static bool isFileSizeTooLarge(const Configuration::Config* config, qint64 size, bool outgoing);

signals:
    void stateChanged(Vyx::Data::FTAdapter::State state);
    void progressChanged(QString id, int percent, qint64 bytes);
    void transferRejected(Vyx::Data::FTAdapter::RejectReason reason);

private:
    QString m_Id;
    QString m_FileName;
    QString m_LocalPath;
    QString m_PeerId;
    QString m_SenderId;
    QString m_SaveError;
    QDateTime m_Time;
    State m_State = Created;
    qint64 m_Size = 0;
    qint64 m_Done = 0;
    int m_Direction = Incoming;
    int m_Progress = 0;
    bool m_Valid = true;
    bool m_RejectedForType = false;
    Canceller m_Canceller;
};

} // namespace Data
} // namespace Vyx
