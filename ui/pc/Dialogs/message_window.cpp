/*
 * Builds and runs a message box: a popup window whose content is a plain QDialog holding an icon
 * label, word-wrapped text, an optional "Never ask again" check box and a centred
 * QDialogButtonBox. Button-box signals drive the QDialog, whose accepted and rejected signals
 * answer the box and then close the window, and closeEvent supplies an answer when none was given.
 * Each answer is also written to two file-level hashes keyed by the box's address, so execBox can
 * read the result after exec returns even though the self-deleting box may be gone. Each new box
 * clears its address's entries first. The static helpers either return a shown box for signal use
 * or block in execBox.
 */
#include "Dialogs/message_window.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// What each box was answered with, by the box's address: the standard
// button pressed and whether it was accepted. The blocking helpers read
// their box's entries after it is gone and erase them.
QHash<const void*, QDialogButtonBox::StandardButton>& clickedRecord()
{
    // Built on first use; an entry stays until a blocking helper takes it or a new box is
    // constructed at the same address.
    static QHash<const void*, QDialogButtonBox::StandardButton> record;
    return record;
}

// True for an accepted box, false for a rejected one; a modal box closed unanswered gets no entry,
// which execBox's take() reads as false.
QHash<const void*, bool>& acceptedRecord()
{
    static QHash<const void*, bool> record;
    return record;
}

struct ButtonText
{
    QDialogButtonBox::StandardButton button;
    const char* text;
};

// Text for each standard button, marked with QT_TRANSLATE_NOOP under the class's context so that
// tr() in retranslateButtons finds the translation and replaces the button box's own labels.
const ButtonText kButtonTexts[] = {
    {QDialogButtonBox::Ok, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "OK")},
    {QDialogButtonBox::Open, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Open")},
    {QDialogButtonBox::Save, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Save")},
    {QDialogButtonBox::Cancel, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Cancel")},
    {QDialogButtonBox::Close, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Close")},
    {QDialogButtonBox::Discard, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Discard")},
    {QDialogButtonBox::Apply, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Apply")},
    {QDialogButtonBox::Reset, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Reset")},
    {QDialogButtonBox::RestoreDefaults, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Restore Defaults")},
    {QDialogButtonBox::Help, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Help")},
    {QDialogButtonBox::SaveAll, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Save All")},
    {QDialogButtonBox::Yes, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Yes")},
    {QDialogButtonBox::YesToAll, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Yes to All")},
    {QDialogButtonBox::No, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "No")},
    {QDialogButtonBox::NoToAll, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "No to All")},
    {QDialogButtonBox::Abort, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Abort")},
    {QDialogButtonBox::Retry, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Retry")},
    {QDialogButtonBox::Ignore, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Ignore")},
};

// The button a modal box closed without an answer counts as: the first of
// these that it has.
const QDialogButtonBox::StandardButton kEscapeButtons[] = {
    QDialogButtonBox::Cancel, QDialogButtonBox::Ignore, QDialogButtonBox::No,      QDialogButtonBox::Ok,
    QDialogButtonBox::Close,  QDialogButtonBox::Abort,  QDialogButtonBox::NoToAll, QDialogButtonBox::Discard,
};

} // namespace

// reportClickedButton routes the button box's clicked signal to clicked(), which records the
// standard button for execBox; the signal-based helpers pass false, so for them only the accepted
// flag is recorded.
MessageWindow::MessageWindow(Utils::WindowOwner parent, const QString& title, const QString& text,
                             bool reportClickedButton, int iconType, QDialogButtonBox::StandardButtons buttons,
                             bool alwaysOnTop, bool showNeverAskAgain, bool modal)
    : Widgets::PopupWindow(alwaysOnTop, parent)
    , m_Modal(modal)
    , m_IconType(iconType)
{
    // A new box at the address of an earlier one starts without an answer.
    clickedRecord().remove(this);
    acceptedRecord().remove(this);

    setCanMinimize(false);
    setCanMaximize(false);
    if (modal)
        setWindowModality(Qt::ApplicationModal);

    // Created without a parent and deleted in the destructor; the QPointer turns null if the
    // dialog is deleted elsewhere first, and the delete of null then does nothing.
    m_Dialog = new QDialog();
    setupForm();

    m_MessageText->setText(text);
    // With setupForm's maximum of 500, the content is between 350 and 500 pixels wide, and the
    // message wraps inside that.
    m_Dialog->setMinimumSize(350, 0);

    // Replaces the Ok-only set from setupForm; retranslateButtons at the end relabels whatever
    // buttons this creates.
    m_ButtonBox->setStandardButtons(buttons);

    m_NeverAskAgain->setVisible(showNeverAskAgain);
    m_NeverAskAgain->setChecked(false);
    m_NeverAskAgain->setText(tr("Never ask again"));

    // Closing schedules deletion of the window, so a caller must not use a box pointer after the
    // box closes; execBox keeps only its address.
    setAttribute(Qt::WA_DeleteOnClose);

    // Named only when the set includes them, since button() returns null for a button the box
    // lacks.
    if (QPushButton* no = m_ButtonBox->button(QDialogButtonBox::No))
        no->setObjectName(QStringLiteral("noButton"));
    if (QPushButton* cancel = m_ButtonBox->button(QDialogButtonBox::Cancel))
        cancel->setObjectName(QStringLiteral("cancelButton"));

    setTitle(title);
    setContent(m_Dialog, 0);
    setResizable(false);

    // The dialogAccepted and dialogRejected connections are made before the close connections, so
    // the answer is recorded and m_Answered set before closeEvent runs, and closeEvent makes no
    // second answer.
    CONNECT4(m_ButtonBox, &QDialogButtonBox::accepted, m_Dialog.data(), &QDialog::accept);
    CONNECT4(m_ButtonBox, &QDialogButtonBox::rejected, m_Dialog.data(), &QDialog::reject);
    CONNECT4(m_Dialog.data(), &QDialog::accepted, this, &MessageWindow::dialogAccepted);
    CONNECT4(m_Dialog.data(), &QDialog::rejected, this, &MessageWindow::dialogRejected);
    CONNECT4(m_Dialog.data(), &QDialog::accepted, this, &QWidget::close);
    CONNECT4(m_Dialog.data(), &QDialog::rejected, this, &QWidget::close);
    // QDialogButtonBox emits clicked before accepted or rejected, so the button is recorded before
    // the accepted flag.
    if (reportClickedButton)
        CONNECT4(m_ButtonBox, &QDialogButtonBox::clicked, this, &MessageWindow::clicked);
    CONNECT4(m_NeverAskAgain, &QCheckBox::stateChanged, this, &MessageWindow::newerAskAgainStateChanged);

    adjustSize();
    resizeUpdate();
    retranslateButtons();
}

MessageWindow::~MessageWindow()
{
    delete m_Dialog.data();
}

// Lays out a top row of icon, a column of message and check box, and a spacer; below it, the
// button box sits between two expanding spacers. setStretch(0, 1) gives the top row any extra
// height.
void MessageWindow::setupForm()
{
    QDialog* dialog = m_Dialog;
    dialog->setObjectName(QStringLiteral("messageWindowDialog"));
    dialog->resize(179, 97);
    dialog->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    dialog->setMaximumSize(500, QWIDGETSIZE_MAX);

    auto* verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(12);
    verticalLayout->setContentsMargins(9, 9, 9, 9);

    auto* horizontalLayout3 = new QHBoxLayout();
    horizontalLayout3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout3->setSpacing(2);

    m_Icon = new QLabel(dialog);
    m_Icon->setObjectName(QStringLiteral("icon"));
    m_Icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_Icon->setTextInteractionFlags(Qt::NoTextInteraction);
    horizontalLayout3->addWidget(m_Icon);

    auto* verticalLayout2 = new QVBoxLayout();
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(3);
    // A margin of -1 leaves that side to the style's default.
    verticalLayout2->setContentsMargins(0, -1, -1, -1);

    m_MessageText = new QLabel(dialog);
    m_MessageText->setObjectName(QStringLiteral("messageText"));
    m_MessageText->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // Plain text, so markup in a message is shown literally.
    m_MessageText->setTextFormat(Qt::PlainText);
    m_MessageText->setWordWrap(true);
    m_MessageText->setIndent(9);
    m_MessageText->setTextInteractionFlags(Qt::NoTextInteraction);
    m_MessageText->setScaledContents(false);
    verticalLayout2->addWidget(m_MessageText);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(9, 9, -1, -1);
    m_NeverAskAgain = new QCheckBox(dialog);
    m_NeverAskAgain->setObjectName(QStringLiteral("newerAskAgain"));
    horizontalLayout->addWidget(m_NeverAskAgain);
    verticalLayout2->addLayout(horizontalLayout);

    horizontalLayout3->addLayout(verticalLayout2);
    horizontalLayout3->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout3);
    verticalLayout->setStretch(0, 1);

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ButtonBox = new QDialogButtonBox(dialog);
    m_ButtonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ButtonBox->setStandardButtons(QDialogButtonBox::Ok);
    m_ButtonBox->setCenterButtons(true);
    horizontalLayout2->addWidget(m_ButtonBox);
    horizontalLayout2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout2);
}

QString MessageWindow::text() const
{
    return m_MessageText ? m_MessageText->text() : QString();
}

void MessageWindow::retranslateButtons()
{
    // Only buttons the box has are relabelled; custom buttons from addButton keep their own text.
    // tr() runs at call time, so the current language applies.
    for (const ButtonText& entry : kButtonTexts) {
        if (QPushButton* button = m_ButtonBox->button(entry.button))
            button->setText(tr(entry.text));
    }
}

// insert() overwrites, so the last button recorded for a box is the one execBox reads.
void MessageWindow::recordClicked(QDialogButtonBox::StandardButton button)
{
    clickedRecord().insert(this, button);
}

void MessageWindow::recordAccepted(bool accepted)
{
    acceptedRecord().insert(this, accepted);
}

QPushButton* MessageWindow::addButton(const QString& text, QDialogButtonBox::ButtonRole role, bool isDefault)
{
    // The role decides whether the click makes the button box emit accepted, rejected or neither;
    // standardButton() of a custom button is NoButton, which is what clicked() records.
    QPushButton* button = m_ButtonBox->addButton(text, role);
    CHECK_RETURN_VALUE(button, nullptr);
    button->setDefault(isDefault);
    return button;
}

bool MessageWindow::setFocusButton(QDialogButtonBox::StandardButton button)
{
    QPushButton* target = m_ButtonBox->button(button);
    if (!target)
        return false;
    target->setFocus();
    return true;
}

QVariant MessageWindow::userData() const
{
    return m_UserData;
}

void MessageWindow::setUserData(const QVariant& data)
{
    m_UserData = data;
}

// Unlike dialogAccepted, this passes false whatever the check box holds and emits no
// accepted(bool, bool).
void MessageWindow::acceptAndClose()
{
    // One answer per box: closing must not reject it as well.
    m_Answered = true;
    recordAccepted(true);
    emit messageAccepted(false);
    close();
}

void MessageWindow::closeAfter(int ms)
{
    // The box is the timer's context object, so the timer is dropped if the box is deleted first;
    // a timeout that arrives while the box is closing passes closeEvent's m_Closed check.
    QTimer::singleShot(ms, this, &MessageWindow::closeMessage);
}

void MessageWindow::setModality(bool modal, Qt::WindowModality modality)
{
    // Changes only the window's modality; m_Modal, which closeEvent uses to choose the unanswered
    // path, keeps the constructor's value.
    setWindowModality(modal ? modality : Qt::NonModal);
}

void MessageWindow::setVisible(bool visible)
{
    Widgets::PopupWindow::setVisible(visible);
    if (visible)
        move(pos());
}

void MessageWindow::clicked(QAbstractButton* button)
{
    m_Answered = true;
    // A custom button maps to NoButton, so its click is recorded as NoButton.
    recordClicked(m_ButtonBox->standardButton(button));
}

void MessageWindow::closeMessage()
{
    close();
}

void MessageWindow::newerAskAgainStateChanged(int state)
{
    // Only Qt::Checked counts; a partly checked state reads as unchecked.
    m_DontAskAgain = (state == Qt::Checked);
}

// Called by the dialog's rejected signal and by closeEvent for an unanswered non-modal box, so
// closing such a box by its frame reports a rejection with the current check box state.
void MessageWindow::dialogRejected()
{
    m_Answered = true;
    recordAccepted(false);
    emit messageRejected(m_DontAskAgain);
    emit accepted(false, m_DontAskAgain);
}

void MessageWindow::dialogAccepted()
{
    m_Answered = true;
    recordAccepted(true);
    emit messageAccepted(m_DontAskAgain);
    emit accepted(true, m_DontAskAgain);
}

void MessageWindow::closeEvent(QCloseEvent* event)
{
    if (m_Closed) {
        // Already closed and on its way out (a late closeAfter, say).
        event->accept();
        return;
    }
    // Unanswered close: a modal box records an escape button but no accepted entry, so execBox
    // returns 0 with that button; for example, a Yes|No box has neither Cancel nor Ignore and
    // records No. A non-modal box is rejected instead, with its signals.
    if (!m_Answered) {
        if (m_Modal) {
            m_Answered = true;
            for (QDialogButtonBox::StandardButton button : kEscapeButtons) {
                if (m_ButtonBox->button(button)) {
                    recordClicked(button);
                    break;
                }
            }
        } else {
            dialogRejected();
        }
    }
    // closed() is emitted even when the base class then refuses the close.
    emit closed();
    Widgets::PopupWindow::closeEvent(event);
    // A refused close leaves m_Closed false, so a later close runs this path again, but m_Answered
    // is already set and no second answer is made.
    if (!event->isAccepted())
        return;
    m_Closed = true;
    // Ends a blocking helper's run of the dialog.
    if (m_Dialog && m_Dialog->isVisible())
        m_Dialog->hide();
}

void MessageWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_NeverAskAgain->setText(tr("Never ask again"));
        retranslateButtons();
    }
    Widgets::PopupWindow::changeEvent(event);
}

bool MessageWindow::event(QEvent* event)
{
    const bool handled = Widgets::PopupWindow::event(event);
    // The button box puts its own texts back on a language change after the
    // window has set ours: set them again.
    if (event->type() == QEvent::LanguageChange)
        retranslateButtons();
    return handled;
}

int MessageWindow::execBox(MessageWindow* box, QDialogButtonBox::StandardButton* clicked)
{
    // Only the address is kept, because the box may be deleted by the time exec returns; the
    // QPointer shows whether the dialog still exists.
    const void* key = box;
    QPointer<QDialog> dialog = box->dialog();
    if (dialog)
        dialog->exec();
    // take() removes the entries, so they do not pile up, and a missing entry reads as false and
    // NoButton. For example, a modal box closed unanswered returns 0 with its escape button, while
    // a box accepted with Yes returns 1 and Yes.
    const int result = acceptedRecord().take(key) ? 1 : 0;
    const QDialogButtonBox::StandardButton button = clickedRecord().take(key);
    if (clicked)
        *clicked = button;
    return result;
}

MessageWindow* MessageWindow::information(Utils::WindowOwner parent, const QString& title, const QString& text,
                                          bool alwaysOnTop, int delayMs, QDialogButtonBox::StandardButtons buttons,
                                          bool showNeverAskAgain)
{
    auto* box
        = new MessageWindow(parent, title, text, false, Information, buttons, alwaysOnTop, showNeverAskAgain, false);
    // The box is shown through a timer even for delayMs 0, so it appears only when the event loop
    // runs; the timer is dropped if the box is deleted first.
    QTimer::singleShot(delayMs, box, &MessageWindow::showAndActivate);
    return box;
}

MessageWindow* MessageWindow::warning(Utils::WindowOwner parent, const QString& title, const QString& text,
                                      bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons)
{
    // Nothing records the button pressed here; the caller connects to the returned box's signals,
    // and the box deletes itself on close.
    auto* box = new MessageWindow(parent, title, text, false, Warning, buttons, alwaysOnTop, false, false);
    box->show();
    return box;
}

MessageWindow* MessageWindow::critical(Utils::WindowOwner parent, const QString& title, const QString& text,
                                       bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons)
{
    auto* box = new MessageWindow(parent, title, text, false, Critical, buttons, alwaysOnTop, false, false);
    box->show();
    return box;
}

MessageWindow* MessageWindow::question(Utils::WindowOwner parent, const QString& title, const QString& text,
                                       bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons,
                                       bool showNeverAskAgain, bool modal)
{
    auto* box = new MessageWindow(parent, title, text, false, Question, buttons, alwaysOnTop, showNeverAskAgain, modal);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

int MessageWindow::informationExec(Utils::WindowOwner parent, const QString& title, const QString& text,
                                   bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons,
                                   QDialogButtonBox::StandardButton* clicked, bool showNeverAskAgain, bool modal)
{
    // A modal box closed without an answer returns 0 and the first escape button it has, e.g. Ok
    // for an Ok-only set.
    auto* box
        = new MessageWindow(parent, title, text, true, Information, buttons, alwaysOnTop, showNeverAskAgain, modal);
    box->show();
    return execBox(box, clicked);
}

int MessageWindow::warningExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool alwaysOnTop,
                               QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked)
{
    // Non-modal: closing without an answer goes through dialogRejected, so the result is 0 and
    // clicked is NoButton.
    auto* box = new MessageWindow(parent, title, text, true, Warning, buttons, alwaysOnTop, false, false);
    box->show();
    return execBox(box, clicked);
}

int MessageWindow::criticalExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool alwaysOnTop,
                                QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked)
{
    auto* box = new MessageWindow(parent, title, text, true, Critical, buttons, alwaysOnTop, false, false);
    box->show();
    return execBox(box, clicked);
}

int MessageWindow::questionExec(Utils::WindowOwner parent, const QString& title, const QString& text, bool modal,
                                bool alwaysOnTop, QDialogButtonBox::StandardButtons buttons,
                                QDialogButtonBox::StandardButton* clicked, QDialogButtonBox::StandardButton focusButton)
{
    auto* box = new MessageWindow(parent, title, text, true, Question, buttons, alwaysOnTop, false, modal);
    box->show();
    box->raise();
    box->activateWindow();
    // With the default NoButton, setFocusButton finds no button and changes nothing.
    box->setFocusButton(focusButton);
    return execBox(box, clicked);
}

int MessageWindow::informationTimed(Utils::WindowOwner parent, const QString& title, const QString& text, int timeoutMs,
                                    bool alwaysOnTop)
{
    auto* box
        = new MessageWindow(parent, title, text, true, Information, QDialogButtonBox::Ok, alwaysOnTop, false, false);
    box->show();
    // When the timeout closes the non-modal box unanswered, dialogRejected runs and the result is
    // 0; pressing OK first gives 1.
    box->closeAfter(timeoutMs);
    return execBox(box, nullptr);
}

} // namespace Dialogs
