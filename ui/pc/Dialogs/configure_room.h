#pragma once

#include "Widgets/window.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Utils/SharedPointer.h>

#include <Vyx/Controllers/DataForm.h>

#include <QRegularExpression>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QRegularExpressionValidator;

namespace Models {
namespace Chat {
class RoomMembersModel;
}
} // namespace Models

namespace Dialogs {

// The configuration of a chat room, on the room's configuration form: its
// name, whether it is private (members only), whether joining members see
// recent history and, for an existing private room, which members to
// remove. Create mode (a room being created) offers "Create", which needs a
// live XMPP connection; edit mode offers "Save". Only the fields of the room
// name, members-only, public, persistent, password and history-fetch keys
// are written; every other field of the form goes back as it came. Cancel or
// the close button report roomConfigCanceled (never after an accept).
// Deletes itself when closed.
class ConfigureRoom : public Widgets::Window
{
    Q_OBJECT

public:
    static constexpr int NameMaxLength = 128;

    // `historySize`: how many past messages a joining member sees when
    // history is on.
    ConfigureRoom(const QString& roomJid, const Vyx::Controllers::DataForm& configuration, bool createMode,
                  int historySize, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                  Utils::WindowOwner parent);

    QString roomJid() const { return m_RoomJid; }
    bool createMode() const { return m_CreateMode; }
    // The form as an accept would send it now.
    Vyx::Controllers::DataForm filledForm() const;

    // Adds the members of a member list that arrived.
    void setMembers(const QStringList& members);
    Models::Chat::RoomMembersModel* memberModel() const { return m_MemberModel; }

    QString helpContext() const override;

signals:
    void roomConfigAccepted(const QString& roomJid, const Vyx::Controllers::DataForm& configuration, bool createMode);
    void roomConfigCanceled(const QString& roomJid);
    void removeParticipants(const QString& roomJid, const QStringList& jids);

public slots:
    void accepted();
    void enableCreateIfValidName();
    void removeClicked();
    void privateStatusChanged(bool isPrivate);
    void onXmppSessionStateChanged(const Vyx::Sessions::SubSession* session, Vyx::Sessions::SubSession::State state);
    void enableCreate();
    void disableCreate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void retranslate();
    void fillFromForm();
    void updateRemoveButton();

    QString m_RoomJid;
    Vyx::Controllers::DataForm m_Form;
    bool m_CreateMode;
    bool m_XmppConnected = true;
    bool m_Accepted = false;
    bool m_CancelReported = false;
    bool m_WasMembersOnly = false;
    int m_HistorySize;
    QRegularExpression m_BadCharacters;
    QRegularExpressionValidator* m_NameValidator = nullptr;
    Models::Chat::RoomMembersModel* m_MemberModel = nullptr;

    QLabel* m_NameLabel = nullptr;
    QLineEdit* m_NameEdit = nullptr;
    QRadioButton* m_PrivateRoom = nullptr;
    QRadioButton* m_PublicRoom = nullptr;
    QCheckBox* m_EnableHistory = nullptr;
    QWidget* m_MembersWidget = nullptr;
    QLabel* m_RemoveParticipantsLabel = nullptr;
    QListView* m_MembersList = nullptr;
    QPushButton* m_RemoveButton = nullptr;
    QPushButton* m_CreateButton = nullptr;
    QPushButton* m_EditButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
};

} // namespace Dialogs
