#pragma once

#include <QObject>
#include <QPointer>

namespace QML {

class Window;

// Where and how a communications window shows on the desktop: placed once,
// at its first show (sized by its session, cascading from the last window
// of its kind and clear of the main and the team-telephony windows), and
// cascaded once its documents are loaded; brought to the front for new
// media while the user looks elsewhere, or with every window of the
// program when its session became active away from the program; in and
// out of full screen. Made by the window, its child; `window` is the window
// it places.
class CommsWindowStage : public QObject
{
    Q_OBJECT

public:
    explicit CommsWindowStage(Window* window);

    // The window is about to show (`spontaneous`: the window system's own
    // show, after a minimize): placed at its first show of its own.
    void showing(bool spontaneous);
    bool placed() const { return m_Placed; }
    // The documents are loaded: the window cascades from its siblings.
    void cascade();
    // New media in the session: a visible window that is not the active
    // one comes to the front.
    void raiseForNewMedia();
    // The session became active away from the program.
    void backgroundActivate();
    void toggleFullScreen();
    void exitFullScreen();

private:
    QPointer<Window> m_Window;
    bool m_Placed = false;
};

} // namespace QML
