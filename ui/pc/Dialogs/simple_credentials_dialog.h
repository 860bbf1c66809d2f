#pragma once

#include "Widgets/popup_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Dialogs {

// Asks for a user name and a password (proxy credentials). Application-modal
// and on top; however it ends it answers once through credentialsProvided():
// OK (or Return in the password field) with the typed values, Cancel or the
// frame's close button with two empty strings. Deletes itself when closed.
class SimpleCredentialsDialog : public Widgets::PopupWindow
{
    Q_OBJECT

public:
    SimpleCredentialsDialog(const QString& title, const QString& message, const QString& username,
                            const QString& password, Utils::WindowOwner parent);
    ~SimpleCredentialsDialog() override;

    QString username() const;
    QString password() const;
    QString message() const;
    QLineEdit* usernameEdit() const { return m_UsernameEdit; }
    QLineEdit* passwordEdit() const { return m_PasswordEdit; }
    QPushButton* okButton() const { return m_OkButton; }
    QPushButton* cancelButton() const { return m_CancelButton; }

    bool canClose() override;

signals:
    void credentialsProvided(const QString& username, const QString& password);

public slots:
    void onClicked();

private:
    QWidget* m_Content = nullptr;
    QLabel* m_TitleLabel = nullptr;
    QLineEdit* m_UsernameEdit = nullptr;
    QLineEdit* m_PasswordEdit = nullptr;
    QPushButton* m_OkButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
    bool m_Accepted = false;
    bool m_Answered = false;
};

} // namespace Dialogs
