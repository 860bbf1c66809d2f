#pragma once

#include "Widgets/popup_window.h"

class QPushButton;

namespace Dialogs {

// A pop-up window with OK and Cancel below its content. OK emits
// saveSettings() (the content relays it to its pages) and closes; Cancel or
// any other close emits cancelSettings() and writes nothing. A content that
// reports pages it could not save (its "failedPages" property) keeps the
// window open and the user is told which pages failed; settingsWritten()
// follows only when some page wrote (fewer failures than its "savingPages").
class SettingsEditor : public Widgets::PopupWindow
{
    Q_OBJECT

public:
    SettingsEditor(Utils::WindowOwner parent, bool alwaysOnTop);

    void setContent(QWidget* content, int bottomSpacing) override;

    QPushButton* okButton() const { return m_OkButton; }
    QPushButton* cancelButton() const { return m_CancelButton; }

signals:
    void qualityDetectionEnabled();
    void saveSettings();
    void cancelSettings();
    // After a save: at least one page wrote its settings.
    void settingsWritten();

public slots:
    void cbQualityDetectionEnabled();
    // Accepted and ignored: OK is always enabled.
    void enableSave(bool enable);
    void okPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    // Room below OK and Cancel for the status line, however many lines it
    // wraps to.
    void makeRoomForStatus();

    bool m_Saved = false;
    bool m_Saving = false;
    QWidget* m_Buttons = nullptr;
    QPushButton* m_OkButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
};

} // namespace Dialogs
