#pragma once

#include "libqml/items/list_row_face.h"

#include <QMetaObject>
#include <QPointer>

namespace Utils {
class SelectionHandlerBase;
}

namespace Vyx::Data {
class CommsSessionParticipant;
}

namespace QML {

// One participant of a group session's list of participants, painted as a
// ListRowFace. The row reads its participant itself (name, contact,
// affiliation, call role, state, mute, talking) and follows its changes, and
// works out what it shows from them: the name (the contact's name when it
// has one), the place ("owner", "moderator", "participant", "pending chat",
// "pending call"; "Contact Added" while the contact is just added), the
// call glyph and the chat state. A long list then sets
// one binding a row where each of these was a binding of its own.
//
// The texts come translated from the look's `texts`, in this order:
// "pending chat", "owner", "moderator", "participant", "pending call", the
// chat state "In Chat" and "In Share", and for the call button's tip
// "%1 Participant", "Unmute", "Mute", "Muted Participant" and "In Call",
// then "Contact Added".
class ParticipantRowFace : public ListRowFace
{
    Q_OBJECT
    // The participant (a Vyx::Data::CommsSessionParticipant; any other
    // object counts as none).
    Q_PROPERTY(QObject* participant READ participantObject WRITE setParticipant NOTIFY participantChanged)
    Q_PROPERTY(QObject* contact READ contact NOTIFY participantChanged)
    Q_PROPERTY(QString name READ name NOTIFY participantChanged)
    Q_PROPERTY(int affiliation READ affiliation NOTIFY stateChanged)
    Q_PROPERTY(int callRole READ callRole NOTIFY stateChanged)
    Q_PROPERTY(int partState READ partState NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(bool talking READ talking NOTIFY stateChanged)
    // A guest waiting to be let in, and a participant in the call (never a
    // pending guest).
    Q_PROPERTY(bool pendingGuest READ pendingGuest NOTIFY stateChanged)
    Q_PROPERTY(bool inCall READ inCall NOTIFY stateChanged)

    // What the list gives each row: its shared values (the selection
    // handler as `handler`, the rows' look as `look`, what the user may do)
    // and the row's index. The row takes its look from them (when they have
    // one), and is
    // selected while the handler says its index is.
    Q_PROPERTY(QObject* common READ common WRITE setCommon NOTIFY commonChanged)
    Q_PROPERTY(int rowIndex READ rowIndex WRITE setRowIndex NOTIFY rowIndexChanged)
    // While the participant's contact is just added.
    Q_PROPERTY(bool added READ added WRITE setAdded NOTIFY addedChanged)

public:
    // The look's texts, in their order.
    enum LookText {
        PendingChatText,
        OwnerText,
        ModeratorText,
        ParticipantText,
        PendingCallText,
        InChatText,
        InShareText,
        ParticipantTipText,
        UnmuteText,
        MuteText,
        MutedParticipantText,
        InCallText,
        ContactAddedText
    };
    Q_ENUM(LookText)

    explicit ParticipantRowFace(QQuickItem* parent = nullptr);
    ~ParticipantRowFace() override;

    QObject* participantObject() const;
    void setParticipant(QObject* participant);
    QObject* contact() const { return m_Contact; }
    QString name() const;
    int affiliation() const { return m_Affiliation; }
    int callRole() const { return m_CallRole; }
    int partState() const { return m_State; }
    bool muted() const { return m_Muted; }
    bool talking() const { return m_Talking; }
    bool pendingGuest() const;
    bool inCall() const;

    QObject* common() const { return m_Common; }
    void setCommon(QObject* common);
    int rowIndex() const { return m_RowIndex; }
    void setRowIndex(int index);
    bool added() const { return m_Added; }
    void setAdded(bool added);

    // A guest, let in or waiting.
    Q_INVOKABLE bool isGuest() const;
    // The call button's tip (worked out when asked for: nothing shows it
    // on every row).
    Q_INVOKABLE QString callTip() const;

signals:
    void participantChanged();
    void stateChanged();
    void commonChanged();
    void rowIndexChanged();
    void addedChanged();

protected:
    void lookApplied() override;

private slots:
    // The participant's contact, or its name, changed.
    void readContact();
    // The shared values' handler or look changed.
    void readCommon();
    // Whether the handler has the row's index selected.
    void readSelected();

private:
    // Reads the participant's affiliation, call role, state, mute and
    // talking, and shows them.
    void readState();
    // The texts the row shows, from what it read.
    void showTexts();
    QString workedOutPlace() const;
    QString text(LookText which) const;

    QPointer<Vyx::Data::CommsSessionParticipant> m_Participant;
    QPointer<QObject> m_Contact;
    QMetaObject::Connection m_ContactNameConnection;
    QPointer<QObject> m_Common;
    QMetaObject::Connection m_CommonHandlerConnection;
    QMetaObject::Connection m_CommonLookConnection;
    QPointer<Utils::SelectionHandlerBase> m_Handler;
    QMetaObject::Connection m_SelectionConnection;
    int m_Affiliation = 0;
    int m_CallRole = 0;
    int m_State = 0;
    bool m_Muted = false;
    bool m_Talking = false;
    int m_RowIndex = -1;
    bool m_Added = false;
};

} // namespace QML
