/*
 * Shows the history's "Action failed" boxes, keeping one slot per kind. Each show* call passes its
 * own QPointer to show, which opens a new box only while that pointer is null. Because the pointer
 * clears when its box is destroyed, the next failure after that opens a fresh box.
 */
#include "Utils/Windows/timeline_ui_helper.h"

#include "Dialogs/message_window.h"

namespace Utils {

TimelineUiHelper::TimelineUiHelper(const WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Windows(windows)
{}

void TimelineUiHelper::show(QPointer<Dialogs::MessageWindow>& window, const QString& text, bool alwaysOnTop)
{
    // A live pointer means a box of this kind still exists, so show never opens a second one for
    // that kind.
    if (window) {
        // Still waiting to appear, or hidden: nothing to raise.
        if (window->isVisible())
            window->showAndActivate();
        return;
    }
    // The returned box is stored in the caller's own pointer, which is how the two kinds stay
    // apart.
    window = Dialogs::MessageWindow::information(m_Windows, tr("Action failed"), text, alwaysOnTop, 1000,
                                                 QDialogButtonBox::Ok, false);
}

void TimelineUiHelper::showDeleteFailed(bool alwaysOnTop)
{
    show(m_DeleteFailed,
         tr("Unable to delete selected message(s). Please try again later or contact your administrator."),
         alwaysOnTop);
}

void TimelineUiHelper::showReadStatusFailed(bool alwaysOnTop)
{
    show(m_ReadStatusFailed,
         tr("Unable to set selected state for message(s). Please try again later or contact your administrator."),
         alwaysOnTop);
}

} // namespace Utils
