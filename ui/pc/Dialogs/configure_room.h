#pragma once

#include "Widgets/window.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QXmppDataForm.h>

#include <QHash>

class QListView;
class QPushButton;

namespace Models {
namespace Chat {
class RoomMembersModel;
}
} // namespace Models

namespace Dialogs {

// The settings of a chat room, from the room's configuration form: one
// control per field (check boxes, text fields, a password field, choice
// lists; hidden fields kept as they came). In edit mode it also lists the
// room's members (setMembers), and the checked ones can be removed. OK
// ("Create" for a new room) sends the filled form; Cancel or closing the
// window gives up. While the XMPP connection is down, OK is disabled.
// Deletes itself when closed.
class ConfigureRoom : public Widgets::Window
{
    Q_OBJECT

public:
    // `maximum`: the largest number of occupants offered (0: no limit).
    ConfigureRoom(const QString& roomJid, const QXmppDataForm& configuration, bool createMode, int maximum,
                  Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, QWidget* parent = nullptr);

    QString roomJid() const { return m_RoomJid; }
    bool createMode() const { return m_CreateMode; }
    // The form as the controls fill it now.
    QXmppDataForm filledForm() const;

    // Adds the members of a member list that arrived.
    void setMembers(const QStringList& members);
    // Null in create mode.
    Models::Chat::RoomMembersModel* memberModel() const;

signals:
    void roomConfigAccepted(const QString& roomJid, const QXmppDataForm& configuration, bool createMode);
    void roomConfigCanceled(const QString& roomJid);
    void removeParticipants(const QString& roomJid, const QStringList& jids);

public slots:
    void onXmppSessionStateChanged(const Vyx::Sessions::SubSession* session, Vyx::Sessions::SubSession::State state);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accept();
    void removeSelectedMembers();
    void updateRemoveButton();

    QString m_RoomJid;
    QXmppDataForm m_Form;
    bool m_CreateMode;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    // The control of each field, by the field's key.
    QHash<QString, QWidget*> m_Controls;
    QListView* m_Members = nullptr;
    Models::Chat::RoomMembersModel* m_MemberModel = nullptr;
    QPushButton* m_RemoveMembers = nullptr;
    QPushButton* m_Ok = nullptr;
    bool m_Answered = false;
};

} // namespace Dialogs
