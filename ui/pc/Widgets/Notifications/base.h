#pragma once

#include <QWidget>

class QTimer;

namespace Widgets {
namespace Notifications {

// A small frameless tool window that stays on top, closes itself after a
// time-out and deletes itself when closed. The count-down starts at
// construction and pauses while the mouse rests on the pop-up; leaving it
// starts a full time-out again. The pop-up never shows or moves itself: the
// notification manager places it. Translucent where a compositing manager
// draws it; opaque (the style's background) where none runs, so that a plain
// X server shows no black box.
class Base : public QWidget
{
    Q_OBJECT

public:
    explicit Base(int timeout);
    ~Base() override;

    virtual void retranslate();

    int timeout() const { return m_Timeout; }

    // Whether a compositing manager runs on this display: on X11 the owner
    // of the _NET_WM_CM_S<screen> selection; other platforms compose always
    // (offscreen: never).
    static bool compositingManagerRunning();

signals:
    void closed(Widgets::Notifications::Base* notification);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QTimer* m_Timer;
    int m_Timeout;
};

} // namespace Notifications
} // namespace Widgets
