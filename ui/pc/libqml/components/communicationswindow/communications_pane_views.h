#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizePolicy>
#include <QString>

class QKeyEvent;
class QQmlEngine;
class QWidget;

namespace Providers {
class Factory;
}
namespace Widgets {
namespace Custom {
class VideoCall;
}
} // namespace Widgets
namespace Vyx {
namespace Controllers {
class CommunicationSession;
class SecurityClassificationController;
} // namespace Controllers
} // namespace Vyx

namespace QML {

class CommsPaneArrangement;
class CommunicationWindowDialpad;
class NotificationsWidget;
class Style;
class View;

// The panes of a communications window, each a QML view over the window's
// one engine whose document reaches the window as "rootWindow": call, chat,
// footer, details, participants, video header, chat header, security bar
// and share, with the in-call strip, the video widget and the detached dial
// pad (a window of its own). Made hidden, with their fixed sizes and own
// context properties; their documents load once (load()). Made by the
// window (`window`, their parent and root), its child; the window deletes
// the views while it is whole (deleteViews()). Once activated, what the
// documents and the widgets ask of the window comes as the signals below.
class CommsPaneViews : public QObject
{
    Q_OBJECT

public:
    CommsPaneViews(QWidget* window, Style* theme, QQmlEngine* engine, Vyx::Controllers::CommunicationSession* session,
                   Providers::Factory* factory, Vyx::Controllers::SecurityClassificationController* classes);

    View* call() const { return m_Call; }
    View* chat() const { return m_Chat; }
    View* footer() const { return m_Footer; }
    View* details() const { return m_Details; }
    View* participants() const { return m_Participants; }
    View* videoHeader() const { return m_VideoHeader; }
    View* chatHeader() const { return m_ChatHeader; }
    View* securityBar() const { return m_SecurityBar; }
    View* share() const { return m_Share; }
    Widgets::Custom::VideoCall* video() const { return m_Video; }
    NotificationsWidget* strip() const { return m_Strip; }
    CommunicationWindowDialpad* dialpad() const { return m_Dialpad; }

    // The panes with the strip, in the order of the window's members.
    QList<View*> panes() const;
    // A pane by its object name ("CallWidget", "ChatWidget", "Footer", ...,
    // "NotificationsWidget"); null for another name.
    View* pane(const QString& objectName) const;
    // The documents of the panes and the dial pad, given the session's
    // texts (`uiHelper`) and the window as "commsWindow".
    void load(QObject* uiHelper);
    // Loads the documents (load()) and wires the dial pad, the video widget,
    // the share and chat documents and the strip to the signals below; the
    // strip works out whether it is needed.
    void activate(QObject* uiHelper);
    // Gives the arrangement its pieces: the panes, the video widget.
    void placeInto(CommsPaneArrangement* arrangement) const;
    // The chat pane takes the focus, unless the strip holds it.
    void focusChat();
    // The footer's document hears that the window was resized.
    void footerResized();
    // A key typed into the window itself: a digit sends its tone.
    void keyPressed(QKeyEvent* event);
    // The window was maximized or restored: the dial pad hides.
    void windowStateChanged();
    // The own video's preview in the video widget; true when it changed.
    // Shown, the preview takes the shape of the own video (`localVideo`,
    // when the call reports its size).
    bool setOwnVideoShown(bool shown, const QSize& localVideo = QSize());
    bool ownVideoShown() const { return m_OwnVideoShown; }
    // The dial pad's document (null until loaded).
    QObject* dialpadRoot() const;
    // The views and the dial pad go now.
    void deleteViews();

signals:
    void dialpadVisibleChanged();
    // The video or the share was double-clicked; Escape in the video.
    void fullScreenToggled();
    void fullScreenLeft();
    // The chat document's link to the preferences.
    void preferencesWanted();
    // The strip changed its height.
    void layoutWanted();

private:
    View* makePane(const QString& name, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);

    QWidget* m_Window;
    Style* m_Theme;
    QQmlEngine* m_Engine;
    View* m_Call = nullptr;
    View* m_Chat = nullptr;
    View* m_Footer = nullptr;
    View* m_Details = nullptr;
    View* m_Participants = nullptr;
    View* m_VideoHeader = nullptr;
    View* m_ChatHeader = nullptr;
    View* m_SecurityBar = nullptr;
    View* m_Share = nullptr;
    Widgets::Custom::VideoCall* m_Video = nullptr;
    NotificationsWidget* m_Strip = nullptr;
    CommunicationWindowDialpad* m_Dialpad = nullptr;
    bool m_OwnVideoShown = false;
};

} // namespace QML
