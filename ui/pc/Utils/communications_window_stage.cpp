/*
 * Moves the window it belongs to on the desktop: cascading it, raising it, and entering or leaving
 * full screen. Every action first checks the guarded pointer, which becomes null once the window
 * is destroyed, so a late call does nothing.
 */
#include "Utils/communications_window_stage.h"

#include "Utils/window_geometry.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>

namespace QML {

CommsWindowStage::CommsWindowStage(Window* window)
    : QObject(window)
    , m_Window(window)
{}

void CommsWindowStage::cascade()
{
    if (m_Window)
        Utils::WindowGeometry::positionCascadingWindow(m_Window);
}

void CommsWindowStage::raiseForNewMedia()
{
    // An active or hidden window is left where it is; only a visible window that is not active is
    // raised and activated.
    if (m_Window && !m_Window->isActiveWindow() && m_Window->isVisible()) {
        m_Window->raise();
        m_Window->activateWindow();
    }
}

void CommsWindowStage::backgroundActivate()
{
    LOG_CAT_FN(0, "AppLogger", "QML::CommunicationsWindow::backgroundActivateWindow") << "backgroundActivateWindow";
    if (m_Window)
        Utils::WindowGeometry::forceRaiseAllWindowsInFront(m_Window);
}

void CommsWindowStage::toggleFullScreen()
{
    // Asks for the opposite of the window's current full-screen state.
    if (m_Window)
        m_Window->setWantsFullscreen(!m_Window->isFullScreen());
}

void CommsWindowStage::exitFullScreen()
{
    if (m_Window && m_Window->isFullScreen())
        m_Window->setWantsFullscreen(false);
}

} // namespace QML
