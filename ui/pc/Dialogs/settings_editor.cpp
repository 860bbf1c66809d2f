/*
 * Runs the OK and Cancel frame around a settings page. The constructor builds the button row;
 * setContent() wires the page to the save and cancel signals and puts the row below it.
 * okPressed() saves, then either closes or shows which pages failed, and closeEvent() cancels any
 * close that did not follow a full save. m_Saved is the shared state: okPressed() sets it and
 * closeEvent() reads it. makeRoomForStatus() runs after a failed save and on every resize so that
 * the status line keeps clear of the buttons.
 */
#include "Dialogs/settings_editor.h"

#include "Widgets/Preferences/preferences_widget.h"

#include <Hyl/Core/Logging/Log.h>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QVariant>

namespace Dialogs {

SettingsEditor::SettingsEditor(Utils::WindowOwner parent, bool alwaysOnTop)
    : Widgets::PopupWindow(alwaysOnTop, parent)
{
    setObjectName(QStringLiteral("settingsEditorWindow"));
    m_Buttons = new QWidget(this);
    m_Buttons->setObjectName(QStringLiteral("settingsEditorButtons"));
    auto* row = new QHBoxLayout(m_Buttons);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_OkButton = new QPushButton(m_Buttons);
    m_OkButton->setObjectName(QStringLiteral("okButton"));
    m_OkButton->setDefault(true);
    row->addWidget(m_OkButton);
    m_CancelButton = new QPushButton(m_Buttons);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(m_CancelButton);
    CONNECT4(m_OkButton, &QPushButton::clicked, this, &SettingsEditor::okPressed);
    // Cancel goes through close(), so its cancelSettings() comes from closeEvent() like any other
    // close.
    CONNECT4(m_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    if (QLayout* main = layout())
        main->setContentsMargins(10, 0, 10, 20);
    retranslate();
}

void SettingsEditor::setContent(QWidget* content, int bottomSpacing)
{
    // The spacing is ignored and the base always gets 0; a preferences widget is wired with typed
    // connections, any other page by signal name.
    Q_UNUSED(bottomSpacing)
    if (auto* form = qobject_cast<Widgets::PreferencesWidget*>(content)) {
        CONNECT4(form, &Widgets::PreferencesWidget::enableSave, this, &SettingsEditor::enableSave);
        CONNECT4(this, &SettingsEditor::saveSettings, form, &Widgets::PreferencesWidget::saveSettings);
        CONNECT4(this, &SettingsEditor::cancelSettings, form, &Widgets::PreferencesWidget::cancelSettings);
        CONNECT4(form, &Widgets::PreferencesWidget::qualityDetectionEnabled, this,
                 &SettingsEditor::cbQualityDetectionEnabled);
    } else if (content) {
        // By signature: any other page, whose optional signals are found by
        // name at run time.
        if (content->metaObject()->indexOfSignal("enableSave(bool)") >= 0)
            CONNECT4(content, SIGNAL(enableSave(bool)), this, SLOT(enableSave(bool)));
        if (content->metaObject()->indexOfSignal("saveSettings()") >= 0)
            CONNECT4(this, SIGNAL(saveSettings()), content, SIGNAL(saveSettings()));
        if (content->metaObject()->indexOfSignal("cancelSettings()") >= 0)
            CONNECT4(this, SIGNAL(cancelSettings()), content, SIGNAL(cancelSettings()));
        if (content->metaObject()->indexOfSignal("qualityDetectionEnabled()") >= 0)
            CONNECT4(content, SIGNAL(qualityDetectionEnabled()), this, SLOT(cbQualityDetectionEnabled()));
    }
    Widgets::PopupWindow::setContent(content, 0);
    // Below the content.
    if (auto* main = qobject_cast<QBoxLayout*>(layout()))
        main->insertWidget(main->count() + 1, m_Buttons);
}

void SettingsEditor::cbQualityDetectionEnabled()
{
    emit qualityDetectionEnabled();
}

void SettingsEditor::enableSave(bool enable)
{
    Q_UNUSED(enable)
}

void SettingsEditor::okPressed()
{
    // A second press while the first is being handled, or after the window
    // saved, writes nothing again.
    if (m_Saving || m_Saved)
        return;
    // Set around the emit: a slot that reenters okPressed() while the pages save finds it set and
    // returns.
    m_Saving = true;
    emit saveSettings();
    m_Saving = false;
    // A content without the property, or with an empty list, counts as a full save.
    const QStringList failed = content() ? content()->property("failedPages").toStringList() : QStringList();
    if (!failed.isEmpty()) {
        // Pages that did wrote their settings: listeners re-read them. The
        // window stays open for the failed ones.
        const QVariant pages = content()->property("savingPages");
        // Example: 1 failed of 3 saving pages emits settingsWritten(); 3 of 3 does not; a content
        // without a savingPages property always emits.
        if (!pages.isValid() || failed.size() < pages.toInt())
            emit settingsWritten();
        setStatus(QStringLiteral("red"),
                  tr("Could not save the settings of: %1").arg(failed.join(QStringLiteral(", "))));
        makeRoomForStatus();
        return;
    }
    // Set before close() so that closeEvent() does not emit cancelSettings() after a save.
    m_Saved = true;
    emit settingsWritten();
    close();
}

void SettingsEditor::closeEvent(QCloseEvent* event)
{
    if (!m_Saved)
        emit cancelSettings();
    Widgets::PopupWindow::closeEvent(event);
}

void SettingsEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Widgets::PopupWindow::changeEvent(event);
}

void SettingsEditor::resizeEvent(QResizeEvent* event)
{
    Widgets::PopupWindow::resizeEvent(event);
    makeRoomForStatus();
}

void SettingsEditor::makeRoomForStatus()
{
    QLayout* main = layout();
    if (!main || !m_Buttons->layout())
        return;
    // The line stands 10 pixels above the window's bottom edge; the buttons
    // end their row's margin above the window's bottom margin.
    const int line = statusLabel()->text().isEmpty() ? 0 : statusLabel()->height() + 10;
    const int bottom = qMax(20, line - m_Buttons->layout()->contentsMargins().bottom());
    QMargins margins = main->contentsMargins();
    // Returning early keeps a resize from relaying out when nothing changed.
    if (margins.bottom() == bottom)
        return;
    margins.setBottom(bottom);
    main->setContentsMargins(margins);
    main->activate();
}

void SettingsEditor::retranslate()
{
    m_OkButton->setText(tr("OK"));
    m_CancelButton->setText(tr("Cancel"));
}

} // namespace Dialogs
