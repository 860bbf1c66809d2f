#pragma once

#include "Utils/help_interface.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QLabel;

namespace Widgets {

// The base of the program's widget dialogs: a status line at the bottom with
// an optional time-out, an optional header logo placed by the theme,
// window-flag switches, the user's always-on-top choice, the Close key,
// centring and registration with the window manager. Escape presses the
// window's Cancel button (its escape button, or else the visible, enabled
// button named "cancelButton"), as in a dialog.
class Window : public Utils::HelpInterface
{
    Q_OBJECT

public:
    // alwaysOnTop false still keeps the window on top when the user chose
    // so ("mainWindow/alwaysontop"); shown while another window of the
    // program stays on top (the team-telephony window), it comes up above
    // that one. The window starts centred in the available area of the main
    // window's screen (Utils::WindowManager::centerWindow) and stays there
    // when it shows. A registered window is closed at sign-out and deleted
    // when the session closes (by the shell of its context).
    explicit Window(Utils::WindowOwner parent, bool alwaysOnTop = false, bool registerWithWindowManager = true);
    ~Window() override;

    // Whether a close request is accepted.
    virtual bool canClose();
    // Sets the window title and the icon text.
    virtual void setWindowTitle(const QString& title);

    void setStaysOnTop(bool on);

    bool canMinimize() const { return m_CanMinimize; }
    bool canMaximize() const { return m_CanMaximize; }
    // The text the status line returns to when a timed status expires.
    QString persistentStatusText() const { return m_PersistentStatus; }
    QLabel* statusLabel() const { return m_StatusLabel; }
    QLabel* headerLabel() const { return m_HeaderLabel; }
    QString headerIconPath() const { return m_HeaderIconPath; }
    // The button Escape presses (a window whose Cancel has another name);
    // null: the button named "cancelButton".
    void setEscapeButton(QAbstractButton* button);
    // The button Escape would press now, or null.
    QAbstractButton* escapeButton() const;

protected slots:
    void resizeUpdate();

public slots:
    void showAndActivate();
    void setCanMinimize(bool canMinimize);
    void setCanMaximize(bool canMaximize);
    void setResizable(bool resizable);
    // Shows message in colour on the status line; with a timeout of one
    // second or more the line returns to the persistent text afterwards,
    // otherwise the message becomes the persistent text.
    void setStatus(const QString& color, const QString& message, int timeout);
    void setStatus(const QString& color, const QString& message);
    void setHeaderIcon(const QString& path);
    void showHeaderIcon(bool b);
    void updateHeaderIcon();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // At its first show the window stacks above the program's windows that
    // stay on top, so that no question hides under them.
    void showEvent(QShowEvent* event) override;

    // Applies new window flags; a visible window keeps its place, its
    // visibility and its activation.
    void applyWindowFlags(Qt::WindowFlags flags);

private:
    void stopStatusTimer();

    int m_StatusBottomMargin = 10;
    bool m_CanMinimize = true;
    bool m_CanMaximize = true;
    int m_StatusTimerId = -1;
    QString m_PersistentStatus;
    QLabel* m_StatusLabel = nullptr;
    QLabel* m_HeaderLabel = nullptr;
    QPixmap m_HeaderPixmap;
    QString m_HeaderIconPath;
    bool m_Shown = false;
    QPointer<QAbstractButton> m_EscapeButton;
};

} // namespace Widgets
