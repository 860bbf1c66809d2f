#pragma once

#include "Utils/communications_window_layout.h"

#include <QObject>
#include <QPointer>
#include <QSize>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace QML {

class CommsPaneArrangement;
class CommsPaneViews;
class CommsSessionState;
class Window;

// The layout pass of a communications window: what the session's media
// ask for (CommsSessionState's inputs, the two panel flags, the strip's
// height) laid out over the panes (CommsPaneArrangement), then the
// window's minimum size, grown away from the main window and kept on the
// screen, and its size where the user left it alone (not while maximized,
// back from maximized or full screen). A group opens the left pane first.
// Made by the window, its child; `window` is the frame it sizes.
class CommsLayoutPass : public QObject
{
    Q_OBJECT

public:
    CommsLayoutPass(Vyx::Controllers::CommunicationSession* session, CommsSessionState* state,
                    CommsPaneArrangement* panes, CommsPaneViews* views, Window* window);

    // The two panel flags; each change asks for a pass (the window runs it).
    bool videoPanelVisible() const { return m_VideoPanelVisible; }
    void setVideoPanelVisible(bool visible);
    bool leftPaneVisible() const { return m_LeftPaneVisible; }
    void setLeftPaneVisible(bool visible);
    bool wasMaximized() const { return m_WasMaximized; }
    bool restoredFromMaximized() const { return m_RestoredFromMaximized; }
    // The window was maximized or restored; it was resized (back inside
    // the screen after a restore: a pass follows from the event loop).
    void windowStateChanged(bool maximized);
    void resized(const QSize& size);

    // One pass (none while one runs, none without a session).
    void run();
    CommsLayout::Inputs inputs() const;

signals:
    void videoPanelVisibleChanged(bool visible);
    void leftPaneVisibleChanged(bool visible);
    // A pass ended.
    void done();

private:
    int baseHeight(bool security) const;
    int stripHeight() const;

    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    CommsSessionState* m_State;
    CommsPaneArrangement* m_Panes;
    CommsPaneViews* m_Views;
    QPointer<Window> m_Window;
    bool m_VideoPanelVisible = true;
    bool m_LeftPaneVisible = false;
    bool m_WasMaximized = false;
    bool m_RestoredFromMaximized = false;
    bool m_InPass = false;
};

} // namespace QML
