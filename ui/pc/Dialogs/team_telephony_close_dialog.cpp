/*
 * Builds the confirmation window shown before the team telephony window closes: a wrapped warning,
 * a check box preloaded from the user setting "settings/closeTeamTelephonyWindow" (true when the
 * key is unset), and Yes/No buttons. Yes runs confirm(), which writes the check box back, emits
 * accepted() and closes, while No and Escape only close. The window deletes itself on close, so an
 * opener must not keep a plain pointer to it after either answer.
 */
#include "Dialogs/team_telephony_close_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {

TeamTelephonyCloseDialog::TeamTelephonyCloseDialog(bool alwaysOnTop, Utils::WindowOwner parent)
    : Widgets::Window(parent, alwaysOnTop, true)
{
    setObjectName(QStringLiteral("teamTelephonyCloseDialog"));
    setWindowTitle(tr("Warning"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("By closing this window, you will no longer be able to receive team call status "
                               "updates. To open the window again, go to Preferences > Team Telephony.\n\n"
                               "Are you sure you want to close the window?"),
                            this);
    text->setObjectName(QStringLiteral("warningText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_AlwaysAsk = new QCheckBox(tr("Always ask before closing the TeamTelephony window"), this);
    m_AlwaysAsk->setObjectName(QStringLiteral("alwaysAsk"));
    const Vyx::Settings settings(Vyx::Settings::User);
    m_AlwaysAsk->setChecked(settings.value(QStringLiteral("settings/closeTeamTelephonyWindow"), true).toBool());
    layout->addWidget(m_AlwaysAsk);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    buttons->button(QDialogButtonBox::Yes)->setObjectName(QStringLiteral("yesButton"));
    buttons->button(QDialogButtonBox::No)->setObjectName(QStringLiteral("noButton"));
    // No is both the default and the escape button, so pressing Enter or Escape without a choice
    // neither stores the setting nor emits accepted().
    buttons->button(QDialogButtonBox::No)->setDefault(true);
    setEscapeButton(buttons->button(QDialogButtonBox::No));
    layout->addWidget(buttons);
    CONNECT4(buttons, &QDialogButtonBox::accepted, this, &TeamTelephonyCloseDialog::confirm);
    CONNECT4(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

void TeamTelephonyCloseDialog::confirm()
{
    // The setting is written before accepted() so a receiver that reads it already sees the new
    // choice; close() comes last, after which the window is deleted.
    Vyx::Settings settings(Vyx::Settings::User);
    settings.setValue(QStringLiteral("settings/closeTeamTelephonyWindow"), m_AlwaysAsk->isChecked());
    emit accepted();
    close();
}

} // namespace Dialogs
