#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QTimer;

namespace Vyx {
namespace Presence {

class PresenceController;

// The presence of one contact: its state (1 to 19), status text and
// location. The own contact's presence data publishes through the
// session's presence controller; the others only show what arrives.
class PresenceData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int internalPresence READ internalPresence NOTIFY presenceChanged)
    Q_PROPERTY(bool online READ online NOTIFY presenceChanged)
    Q_PROPERTY(bool manual READ isManual NOTIFY presenceChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY presenceChanged)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    // The wall-clock time at the location (its time zone's UTC offset);
    // invalid while the location names no time zone. It moves on every
    // minute.
    Q_PROPERTY(QDateTime date READ date NOTIFY dateChanged)
    Q_PROPERTY(QString avatar READ avatar NOTIFY avatarChanged)
    // The contact's signed-in devices, each a map {resource, state, status}.
    Q_PROPERTY(QVariantList extendedInfos READ extendedInfos NOTIFY extendedInfosChanged)

public:
    // The presence states, as the service numbers them.
    enum IMPState {
        Unknown = 0,
        Pending = 1,
        Offline = 2,
        Inactive = 3,
        Idle = 4,
        Away = 5,
        BeRightBack = 6,
        Present = 7,
        OnDesk = 8,
        OnMobile = 9,
        Available = 10,
        BusyIdle = 11,
        InMeeting = 12,
        InMeetingIdle = 13,
        InCall = 14,
        InCallIdle = 15,
        BusyAuto = 16,
        Busy = 17,
        BusyManual = 18,
        DoNotDisturb = 19,
    };
    Q_ENUM(IMPState)

    explicit PresenceData(QObject* parent = nullptr);

    int internalPresence() const { return m_State; }
    bool online() const;
    // Whether a contact in that state counts as online.
    static bool isOnlineState(int state);
    bool isManual() const { return m_Manual; }
    QString statusText() const { return m_StatusText; }
    QString location() const;
    QVariantMap getLocationInfo() const { return m_Location; }
    QDateTime date() const;
    // When the service last saw the presence change (UTC).
    QDateTime changedDate() const { return m_Changed; }
    // The time now, UTC (the computer's clock unless a test drives it).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);
    // Paces `date` (single shot, armed for the next minute while the
    // location has a time zone); a test may fire it.
    QTimer* minuteTimer() const { return m_Minute; }
    // The offset of a time zone text "+hh:mm" or "-hh:mm" (hours up to 14,
    // minutes below 60) in seconds; false for any other text.
    static bool utcOffsetSeconds(const QString& zone, int* seconds);
    // The picture (a data address; empty: the default picture).
    QString avatar() const { return m_Avatar; }
    void setAvatar(const QString& avatar);
    QVariantList extendedInfos() const { return m_Devices; }

    // Shows what the service reported (no publishing).
    void setInternalPresence(int state);
    void update(int state, const QString& statusText, bool manual);
    void setLocationInfo(const QVariantMap& location);
    // What the service tells of another person's presence besides its
    // state: their own location (text), the date of the last change (ms
    // since 1970; 0 keeps the date) and the signed-in devices.
    void setDetails(const QString& location, qint64 dateMs, const QVariantList& devices);

    // The controller that publishes the own contact's changes (the session's
    // presence controller sets itself); others have none.
    void setController(PresenceController* controller);
    bool canPublish() const;

public slots:
    // Publishes the own presence; the new state shows when the service
    // reports it back. States outside 1 to 19 are refused (logged).
    void publishInternalPresence(int state, bool manual);
    void setStatusText(const QString& text);
    void setLocation(const QVariantMap& location);
    // The own contact: the picture of that file becomes the user's (an
    // empty path clears it). A "file:" address (a picture dropped from the
    // desktop) names its local file; any other address is no file and is
    // refused as unreadable. The contacts manager checks and sends it.
    void setAvatarPath(const QString& path);

signals:
    void presenceChanged();
    void locationChanged();
    void avatarChanged();
    void avatarPathChosen(const QString& path);
    void extendedInfosChanged();
    void dateChanged();

private:
    void armMinute();
    QDateTime now() const;

    int m_State = Unknown;
    bool m_Manual = false;
    QString m_StatusText;
    QVariantMap m_Location;
    QDateTime m_Changed;
    Clock m_Clock;
    QTimer* m_Minute = nullptr;
    QVariantList m_Devices;
    QString m_Avatar;
    QPointer<PresenceController> m_Controller;
};

} // namespace Presence
} // namespace Vyx
