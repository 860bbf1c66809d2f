#pragma once

#include <BrevClient/BrevTypes.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models
namespace Utils {
class CommunicationSessionUiHelper;
}
namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Webcollab {
class WindowModel;
}
} // namespace Vyx

namespace QML {

class BrevShareSelector;
class CommsWindowAlerts;
class ShareControlPanel;
class Window;

// The share road of a communications window: the share source selector and
// the floating control panel, the suppression list of the windows that
// float over a shared desktop, share reports in the warning line (brevError),
// the "Dismissed from Share" box and the sharing notice. It follows the
// session's web collaboration as the session changes it. The window it
// serves is reached as a plain window (placement, activation); what else the
// window does for the share it asks through its signals. Made by the
// window, its child.
class CommsShare : public QObject
{
    Q_OBJECT

public:
    CommsShare(Vyx::Controllers::CommunicationSession* session, Window* window,
               Utils::CommunicationSessionUiHelper* uiHelper, QObject* parent);

    // The open selector, control panel and dismissal box (null when none).
    BrevShareSelector* selector() const;
    ShareControlPanel* controlPanel() const;
    QMessageBox* dismissedBox() const;
    // The native ids of the floating share windows (-1 when not open).
    qint64 selectorWindowId() const;
    qint64 controlPanelWindowId() const;
    // The window model of the session's web collaboration of the
    // screen-sharing library (null otherwise).
    Vyx::Webcollab::WindowModel* windowModel() const;
    // The texts of share reports.
    static QString errorText(int code, int type);
    static QString inactivityText(uint seconds);

    QString error() const { return m_Error; }
    void setError(const QString& error);
    bool sharing() const { return m_Sharing; }

    // The share's reports reach the transcript `model` (as its owner:
    // joins, leaves, the room closing).
    void addNotifications(bool isOwner, Models::Chat::MessageModel* model);
    void removeNotifications(Models::Chat::MessageModel* model);
    // The floating windows go quietly (the window is being taken apart).
    void closeFloatingWindows();

    // The share pane's share started or stopped: a started share maximizes
    // the window (unless it waits alerted, `alerts`, or is full screen)
    // without the own video; a stopped one brings the window back to normal
    // with the own video, its share alert cleared.
    void shareChanged(bool started, CommsWindowAlerts* alerts);

signals:
    void errorChanged();
    // What the window does for the share: the chat line takes the focus,
    // the panes are laid out again, the window is alerted for a share that
    // became active.
    void chatFocusWanted();
    void layoutWanted();
    void activatedInWindow();
    void ownVideoWanted(bool shown);
    // The in-call strip's answers to a share invitation (the window's
    // signals reach the share through these).
    void invitationAccepted();
    void invitationIgnored();

public slots:
    void openSelector();
    void closeSelector();
    void openControlPanel();
    void controlPanelClosed();
    void selectorCancelled();
    void selectorDestroyed();
    void onShareStopped();
    void onError(BrevClient::BREVLIBERROR code, BrevClient::ErrorType type);
    void onRoomIsClosing(uint seconds);
    void onStoppedForContentDestroyed();
    void onKicked();
    void webcollabStateChanged();
    void onInvitationChanged();
    void showSharingNotification();

private:
    void wireWebcollab();

    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Window> m_Window;
    QPointer<Utils::CommunicationSessionUiHelper> m_UiHelper;
    QPointer<BrevShareSelector> m_Selector;
    QPointer<ShareControlPanel> m_ControlPanel;
    QPointer<QMessageBox> m_KickedBox;
    QPointer<QObject> m_WiredWebcollab;
    QString m_Error;
    bool m_Sharing = false;
};

} // namespace QML
