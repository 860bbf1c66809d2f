#pragma once

#include "Widgets/popup_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QVariant>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace Dialogs {

// The program's one message box: a plain-text message, standard and custom
// buttons and an optional "Never ask again" check box. Signal-based helpers
// show the box and return it; blocking helpers run its dialog and return the
// result and the button pressed. The box deletes itself when it closes and
// is answered at most once.
class MessageWindow : public Widgets::PopupWindow
{
    Q_OBJECT

public:
    // Kinds of message passed as iconType.
    enum IconType { Information = 9, Warning = 10, Critical = 11, Question = 12 };

    MessageWindow(Utils::WindowOwner parent, const QString& title, const QString& text, bool reportClickedButton,
                  int iconType, QDialogButtonBox::StandardButtons buttons, bool alwaysOnTop, bool showNeverAskAgain,
                  bool modal);
    ~MessageWindow() override;

    // Adds a custom button; its role decides whether it accepts (AcceptRole,
    // YesRole) or rejects (RejectRole, NoRole) the box; other roles only
    // report the click.
    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role, bool isDefault);
    // Gives the keyboard focus to a standard button; false when the box does
    // not have it.
    bool setFocusButton(QDialogButtonBox::StandardButton button);

    QVariant userData() const;
    void setUserData(const QVariant& data);

    // Answers the box as accepted (messageAccepted(false)) and closes it.
    void acceptAndClose();
    // Closes the box after ms milliseconds.
    void closeAfter(int ms);
    void setModality(bool modal, Qt::WindowModality modality);

    void setVisible(bool visible) override;

    bool isAnswered() const { return m_Answered; }
    bool isModalBox() const { return m_Modal; }
    bool dontAskAgain() const { return m_DontAskAgain; }
    int iconType() const { return m_IconType; }
    QDialog* dialog() const { return m_Dialog; }
    QDialogButtonBox* buttonBox() const { return m_ButtonBox; }
    QCheckBox* neverAskAgainCheckBox() const { return m_NeverAskAgain; }
    QString text() const;

    // Signal-based helpers: create, show and return the box (a window in the
    // context `parent` gives, and owned by its widget when it has one).
    static MessageWindow* information(Utils::WindowOwner parent, const QString& title, const QString& text,
                                      bool alwaysOnTop, int delayMs = 0,
                                      QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                                      bool showNeverAskAgain = false);
    static MessageWindow* warning(Utils::WindowOwner parent, const QString& title, const QString& text,
                                  bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok);
    static MessageWindow* critical(Utils::WindowOwner parent, const QString& title, const QString& text,
                                   bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok);
    static MessageWindow*
    question(Utils::WindowOwner parent, const QString& title, const QString& text, bool alwaysOnTop,
             QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
             bool showNeverAskAgain = false, bool modal = false);

    // Blocking helpers: return 1 when the box was accepted, 0 otherwise, and
    // write the button pressed (NoButton for none or a custom one) to clicked.
    static int informationExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool alwaysOnTop,
                               QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                               QDialogButtonBox::StandardButton* clicked = nullptr, bool showNeverAskAgain = false,
                               bool modal = false);
    static int warningExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool alwaysOnTop,
                           QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                           QDialogButtonBox::StandardButton* clicked = nullptr);
    static int criticalExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool alwaysOnTop,
                            QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                            QDialogButtonBox::StandardButton* clicked = nullptr);
    static int questionExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool modal,
                            bool alwaysOnTop,
                            QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
                            QDialogButtonBox::StandardButton* clicked = nullptr,
                            QDialogButtonBox::StandardButton focusButton = QDialogButtonBox::NoButton);
    static int informationTimed(Utils::WindowOwner parent, const QString& title, const QString& text, int timeoutMs,
                                bool alwaysOnTop);

signals:
    void messageRejected(bool dontAskAgain);
    void messageAccepted(bool dontAskAgain);
    void accepted(bool accepted, bool dontAskAgain);
    void closed();

protected slots:
    void clicked(QAbstractButton* button);
    void closeMessage();
    void newerAskAgainStateChanged(int state);
    void dialogRejected();
    void dialogAccepted();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void retranslateButtons();
    void recordClicked(QDialogButtonBox::StandardButton button);
    void recordAccepted(bool accepted);

    // Runs the box's dialog and returns its answer (1 accepted, 0 otherwise)
    // and the recorded button; the box is gone afterwards.
    static int execBox(MessageWindow* box, QDialogButtonBox::StandardButton* clicked);

    QVariant m_UserData;
    QPointer<QDialog> m_Dialog;
    bool m_DontAskAgain = false;
    bool m_Answered = false;
    bool m_Modal = false;
    bool m_Closed = false;
    int m_IconType = Information;

    QLabel* m_Icon = nullptr;
    QLabel* m_MessageText = nullptr;
    QCheckBox* m_NeverAskAgain = nullptr;
    QDialogButtonBox* m_ButtonBox = nullptr;
};

} // namespace Dialogs
