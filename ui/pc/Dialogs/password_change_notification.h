#pragma once

#include "Widgets/popup_window.h"

#include <Vyx/Dapi/DapiErrorInfo.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Dialogs {

// The password notice and change form of the web-services account: a notice
// that the password expires ("Update Now", "Cancel"), and the form with the
// current and the new password ("Update", "Cancel"). The change goes out by
// sendCredentials(); the core library answers through passwordChangeResult()
// or pwdUpdateNetworkError(). Without an open session the window is
// application-modal. It deletes itself when closed and reports how the
// matter ended exactly once. Closed (or deleted with the session) while the
// change is under way, it hides and closes when the answer has come, so a
// confirmed change is stored.
class PasswordChangeNotification : public Widgets::PopupWindow
{
    Q_OBJECT

public:
    enum Mode { ExpiryNotice = 0, UpdateForm = 1, Sending = 2, Succeeded = 3, Failed = 4, NetworkError = 5 };
    Q_ENUM(Mode)

    // `credentials`: the client's credentials; `type`: the kind whose
    // password changes (2, the web services'); `days`: days to expiry.
    PasswordChangeNotification(const Vyx::Utils::Credentials::UserCredentials& credentials, int type, int days,
                               bool sessionOpen, bool alwaysOnTop, Utils::WindowOwner parent);
    ~PasswordChangeNotification() override;

    // The user asked from the menu: the form's neutral prompt, and a cancel
    // that is no dismissed expiry notice.
    void setUserInitiated(bool userInitiated);

    // Show the window in that mode and bring it forward.
    void showUpdateForm();
    void showExpiryNotice();

    Mode mode() const { return m_Mode; }
    int days() const { return m_Days; }
    QString message() const;
    Vyx::Utils::Credentials::UserCredentials credentials() const { return m_Credentials; }

    QLabel* textLabel() const { return m_TextLabel; }
    QLineEdit* oldPasswordEdit() const { return m_OldPassEdit; }
    QLineEdit* newPasswordEdit() const { return m_NewPassEdit; }
    QLineEdit* newPasswordEdit2() const { return m_NewPassEdit2; }
    QLabel* warningLabel() const { return m_WarningLabel; }
    QCheckBox* rememberCheckBox() const { return m_RememberCheckBox; }
    QLabel* forgotLink() const { return m_ForgotLink; }
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

signals:
    void saveCredentials(const Vyx::Utils::Credentials::UserCredentials& credentials);
    void sendCredentials(const QString& oldPassword, const QString& newPassword);
    void pwdUpdateFailedOrCancelled(bool storeTimeStamp = false);
    void pwdUpdateSuccessful();
    void expiryNotifyCancelled();

public slots:
    void passwordChangeResult(bool succeeded, const Vyx::Dapi::DapiErrorInfo& error);
    void pwdUpdateNetworkError();
    void okClicked();
    void onCancelled();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void setMode(Mode mode);
    void setMessage(const QString& text);
    void showWarning(QLineEdit* field, const QString& text);
    void clearWarnings();
    void showForgotLink();
    void applyButtonTexts();
    // Closes a window the user closed while sending, once the answer came.
    void finishPendingClose();

    Vyx::Utils::Credentials::UserCredentials m_Credentials;
    int m_Type;
    int m_Days;
    bool m_SignedIn;
    bool m_UserInitiated = false;
    bool m_Reported = false;
    bool m_CloseWhenAnswered = false;
    bool m_DeletionPostponed = false;
    Mode m_Mode = ExpiryNotice;
    QString m_Message;

    QWidget* m_Content = nullptr;
    QLabel* m_TextLabel = nullptr;
    QWidget* m_InputWidget = nullptr;
    QLineEdit* m_OldPassEdit = nullptr;
    QLineEdit* m_NewPassEdit = nullptr;
    QLineEdit* m_NewPassEdit2 = nullptr;
    QLabel* m_OldPassLabel = nullptr;
    QLabel* m_NewPassLabel = nullptr;
    QLabel* m_NewPassLabel2 = nullptr;
    QLabel* m_WarningLabel = nullptr;
    QCheckBox* m_RememberCheckBox = nullptr;
    QLabel* m_ForgotLink = nullptr;
    QDialogButtonBox* m_Buttons = nullptr;
};

} // namespace Dialogs
