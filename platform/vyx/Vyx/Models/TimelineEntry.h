#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace Vyx {
namespace Models {

// One entry of the history: a call made, received or missed, a chat, or a
// voice, video or fax message, with the other party. Made and kept up to
// date by the history model (Timeline) from the service's entries; every
// text is plain text, as the service gave it.
class TimelineEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString identifier READ identifier CONSTANT)
    Q_PROPERTY(int type READ type NOTIFY changed)
    Q_PROPERTY(int subType READ subType NOTIFY changed)
    Q_PROPERTY(int direction READ direction NOTIFY changed)
    Q_PROPERTY(bool missed READ isMissed NOTIFY changed)
    Q_PROPERTY(QString contact READ contact NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QDateTime time READ time NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)
    Q_PROPERTY(QString snippet READ snippet NOTIFY changed)
    Q_PROPERTY(bool read READ isRead NOTIFY changed)
    Q_PROPERTY(bool hasNewComms READ hasNewComms NOTIFY newCommsChanged)

public:
    enum Type { Call = 0, Chat = 1, VoiceMail = 2 };
    Q_ENUM(Type)
    // A message's kind (voice mail entries).
    enum SubType { Audio = 0, Video = 1, Fax = 2 };
    Q_ENUM(SubType)
    enum Direction { Outgoing = 0, Incoming = 1 };
    Q_ENUM(Direction)

    explicit TimelineEntry(QObject* parent = nullptr)
        : QObject(parent)
    {}
    TimelineEntry(const QString& identifier, QObject* parent)
        : QObject(parent)
        , m_Id(identifier)
    {}

    QString identifier() const { return m_Id; }
    int type() const { return m_Type; }
    int subType() const { return m_SubType; }
    int direction() const { return m_Direction; }
    bool isMissed() const { return m_Missed; }
    // The party's address (SIP or XMPP).
    QString contact() const { return m_Contact; }
    // The party's name, else its address.
    QString displayName() const { return m_Name.isEmpty() ? m_Contact : m_Name; }
    // The party's number: the user part of its address.
    QString phone() const;
    QDateTime time() const { return m_Time; }
    int duration() const { return m_Duration; }
    QString snippet() const { return m_Snippet; }
    bool isRead() const { return m_Read; }
    // A missed call or message the user has not looked at.
    bool hasNewComms() const { return m_NewComms; }

    // Takes the service's map of the entry; false (nothing changed) for a
    // map that is no entry (no known type).
    virtual bool update(const QVariantMap& entry);
    // A call entry was acted on: it no longer counts as new (the history
    // model, its parent, tells the service).
    Q_INVOKABLE void resetMissedCalls();
    Q_INVOKABLE bool isCallEntry() const { return m_Type == Call; }
    void setHasNewComms(bool value)
    {
        if (m_NewComms == value)
            return;
        m_NewComms = value;
        emit newCommsChanged();
    }

signals:
    void changed();
    void newCommsChanged();
    // The user asks for the entry to count as read (a message, a chat) or
    // as new again (a message): the history model, its parent, tells the
    // service.
    void voiceMailRead();
    void voiceMailUnRead();
    void dismissUnreadMessages();

private:
    QString m_Id;
    int m_Type = Call;
    int m_SubType = Audio;
    int m_Direction = Incoming;
    bool m_Missed = false;
    QString m_Contact;
    QString m_Name;
    QDateTime m_Time;
    int m_Duration = 0;
    QString m_Snippet;
    bool m_Read = true;
    bool m_NewComms = false;
};

} // namespace Models
} // namespace Vyx
