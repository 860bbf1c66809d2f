#pragma once

#include <Vyx/Utils/Credentials/CredentialsData.h>

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Preferences {
namespace Widgets {

// One account's credentials of one type on the Credentials tab: a user
// name and, for the directory (3) and web collaboration (4), a password the
// user may change and Save. Other types show the user name read-only.
class CredentialWidget : public QWidget
{
    Q_OBJECT

public:
    CredentialWidget(int type, QWidget* parent);

    int type() const { return m_Type; }
    void setUsername(const QString& text);
    void setPassword(const QString& text);
    void hideButtons(bool hidden);
    // The last control in the tab order.
    QWidget* lastFocusWidget() const;

    QLineEdit* usernameField() const { return m_Username; }
    QLineEdit* passwordField() const { return m_Password; }
    QPushButton* saveButton() const { return m_Save; }
    QPushButton* removeButton() const { return m_Remove; }

signals:
    void changed();
    void saveCredentials(const Vyx::Utils::Credentials::CredentialsData& data);
    void removeAccount();

public slots:
    void usernameEdited(const QString& username);
    void passwordEdited(const QString& password);
    void removeAccountWarning();
    void removeAccountWarningAccepted(bool dontAskAgain);
    void onClickedsaveCredentials();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool editable() const;
    void updateSave();
    void retranslate();

    const int m_Type;
    QLabel* m_Title;
    QLineEdit* m_Username;
    QLineEdit* m_Password;
    QPushButton* m_Save;
    QPushButton* m_Remove;
    QString m_StoredUsername;
    QString m_StoredPassword;
};

} // namespace Widgets
} // namespace Preferences
