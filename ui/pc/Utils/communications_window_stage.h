#pragma once

#include <QObject>
#include <QPointer>

namespace QML {

class Window;

// Where and how a communications window shows on the desktop: placed once
// its documents are loaded, at the first free cascade position in the middle
// of the main window's screen (Utils::WindowManager's positionCascadingWindow,
// away from the windows of its kind); brought to the front for new media
// while the user looks elsewhere, or with every window of the program when
// its session became active away from the program; in and out of full
// screen. Made by the window, its child; `window` is the window it places.
class CommsWindowStage : public QObject
{
    Q_OBJECT

public:
    explicit CommsWindowStage(Window* window);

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
};

} // namespace QML
