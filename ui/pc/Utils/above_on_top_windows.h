#pragma once

// Every window the user opens comes up above the program's windows that stay
// on top (the team-telephony window by default, a communications window or
// the main window set to Always on Top): a window manager keeps those over
// every normal window, so a dialog or window shown while one of them is on
// screen would open partly covered by it. Each normal window or dialog, as
// it is shown, takes their stacking class (WindowGeometry's
// stackAboveOnTopWindows) and comes to the front. Pop-ups, tool tips,
// frameless windows (the notification pop-ups) and the windows with an
// Always on Top switch of their own (main, communications) are left alone.

#include <QObject>

class QWidget;

namespace Utils {

class AboveOnTopWindows : public QObject
{
    Q_OBJECT

public:
    // Watches the application's windows while it lives.
    explicit AboveOnTopWindows(QObject* parent);
    ~AboveOnTopWindows() override;

    // Whether `window` is a normal window or dialog that the user opens.
    static bool isOpenedWindow(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Utils
