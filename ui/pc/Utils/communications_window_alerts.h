#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace QML {

class Window;

// The alerts of a communications window: a message, a call or a share
// that came while the user looked elsewhere flashes the task-bar entry
// (an active window is not flashed), and an inactive window holds its
// title meanwhile: the newest title shows once the user comes to the
// window. Made by the window, its child; `window` is the window alerted.
class CommsWindowAlerts : public QObject
{
    Q_OBJECT

public:
    // The alert kinds of alert().
    enum Kind { MessageAlert = 1, CallAlert = 2, ShareAlert = 4 };

    explicit CommsWindowAlerts(Window* window);

    void alert(int kind);
    // The same, only while the window is not the active one.
    void alertUnlessActive(int kind);
    // The user came to the window: a share alert maximizes it, and the
    // alerts are taken up (setAlerted(false)).
    void windowActivated();
    int mask() const { return m_Mask; }
    void clear(int kind) { m_Mask &= ~kind; }
    bool alerted() const { return m_Alerted; }
    // Not alerted any more: the mask clears and the held title shows.
    void setAlerted(bool alerted);
    // The session's newest title: held while alerted, shown otherwise.
    void applyTitle(const QString& title);
    // The title held while alerted (empty when none).
    QString heldTitle() const { return m_Alerted ? m_HeldTitle : QString(); }

signals:
    // A message alert: the incoming-message sound plays.
    void messageAlerted();

private:
    QPointer<Window> m_Window;
    bool m_Alerted = false;
    int m_Mask = 0;
    QString m_HeldTitle;
};

} // namespace QML
