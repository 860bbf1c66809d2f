#pragma once

#include "Utils/window_geometry.h"

#include <QObject>

class QWidget;

namespace Utils {

// Places top-level windows (the helpers of WindowGeometry) and closes or
// deletes the registered dialogs at sign-out and when the session closes.
class WindowManager : public QObject, public WindowGeometry
{
    Q_OBJECT

public:
    explicit WindowManager(QObject* parent = nullptr);
    ~WindowManager() override;

    // Connects deleteWindows() to the window's deleteLater() and
    // closeWindows() to its close(). Widgets that are not windows are ignored.
    void registerWindow(QWidget* window);

signals:
    void closeWindows();
    void deleteWindows();

public slots:
    void cbSessionClosed();
    void cbSigningOut();
};

} // namespace Utils
