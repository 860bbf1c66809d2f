#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>

namespace Dialogs {
class MessageWindow;
}

namespace Utils {

// The "Action failed" messages of the history: one window for failed
// deletions and one for failed read-state changes. While a window is open,
// a further failure of its kind only brings it to the front.
class TimelineUiHelper : public QObject
{
    Q_OBJECT

public:
    TimelineUiHelper(const WindowContext& windows, QObject* parent);

    void showDeleteFailed(bool alwaysOnTop);
    void showReadStatusFailed(bool alwaysOnTop);

    // The open windows (null when closed), for tests.
    Dialogs::MessageWindow* deleteFailedWindow() const { return m_DeleteFailed.data(); }
    Dialogs::MessageWindow* readStatusFailedWindow() const { return m_ReadStatusFailed.data(); }

private:
    void show(QPointer<Dialogs::MessageWindow>& window, const QString& text, bool alwaysOnTop);

    QPointer<Dialogs::MessageWindow> m_DeleteFailed;
    QPointer<Dialogs::MessageWindow> m_ReadStatusFailed;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Utils
