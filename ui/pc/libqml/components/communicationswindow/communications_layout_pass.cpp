/*
 * Recomputes a communications window's panes and minimum size from the session state. run builds
 * its inputs from the state's layout inputs, overridden by this pass's left pane and video panel
 * flags and the strip height. It may first open the left pane and stop, since that change runs the
 * pass again; otherwise it applies the panes, sets a new minimum size unless the window is
 * maximized, full screen or just restored, and resizes to it where the user left the size alone.
 * After a restore from maximized, passes wait until a resize fits the window inside the available
 * area, then one is queued.
 */
#include "libqml/components/communicationswindow/communications_layout_pass.h"

#include "Utils/communications_pane_arrangement.h"
#include "Utils/communications_session_state.h"
#include "Utils/window_geometry.h"
#include "Utils/window_growth.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communications_pane_views.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QBoxLayout>

namespace QML {

using Vyx::Controllers::CommunicationSession;
namespace L = CommsLayout;

CommsLayoutPass::CommsLayoutPass(CommunicationSession* session, CommsSessionState* state, CommsPaneArrangement* panes,
                                 CommsPaneViews* views, Window* window)
    : QObject(window)
    , m_Session(session)
    , m_State(state)
    , m_Panes(panes)
    , m_Views(views)
    , m_Window(window)
{}

void CommsLayoutPass::setVideoPanelVisible(bool visible)
{
    // Both setters signal only on a real change.
    if (visible == m_VideoPanelVisible)
        return;
    m_VideoPanelVisible = visible;
    emit videoPanelVisibleChanged(visible);
}

void CommsLayoutPass::setLeftPaneVisible(bool visible)
{
    if (visible == m_LeftPaneVisible)
        return;
    m_LeftPaneVisible = visible;
    emit leftPaneVisibleChanged(visible);
}

void CommsLayoutPass::windowStateChanged(bool maximized)
{
    if (maximized != m_WasMaximized) {
        m_WasMaximized = maximized;
        // Leaving maximized marks the window as restored, which holds minimum-size changes until
        // resized() clears it.
        if (!maximized)
            m_RestoredFromMaximized = true;
    }
}

void CommsLayoutPass::resized(const QSize& size)
{
    if (!m_RestoredFromMaximized)
        return;
    const QRect area = Utils::WindowGeometry::availableGeometry();
    // Example: with an available area of 1920x1040, a restored size of 1920x1000 still waits, as
    // its width is not smaller.
    if (size.width() < area.width() && size.height() < area.height()) {
        m_RestoredFromMaximized = false;
        // Queued, so the pass runs after the current resize is handled.
        QMetaObject::invokeMethod(this, &CommsLayoutPass::run, Qt::QueuedConnection);
    }
}

CommsLayout::Inputs CommsLayoutPass::inputs() const
{
    CommsLayout::Inputs in = m_State->layoutInputs();
    // Without a session the state's inputs stand as they are.
    if (!m_Session)
        return in;
    in.leftPane = m_LeftPaneVisible;
    in.videoPanelVisible = m_VideoPanelVisible;
    in.stripHeight = stripHeight();
    return in;
}

int CommsLayoutPass::stripHeight() const
{
    // A missing or hidden strip adds no height.
    return m_Views->strip() && !m_Views->strip()->isHidden() ? m_Views->strip()->height() : 0;
}

int CommsLayoutPass::baseHeight(bool security) const
{
    // The qualified call uses Window's own minimumWindowSize, not an override.
    const QSize menu = m_Window->Window::minimumWindowSize();
    return qMax(0, menu.height()) + m_Views->footer()->minimumHeight()
           + (security ? m_Views->securityBar()->height() : 0);
}

void CommsLayoutPass::run()
{
    CommunicationSession* session = m_Session;
    Window* w = m_Window;
    // m_InPass keeps signals sent during a pass from starting another.
    if (!session || !w || m_InPass)
        return;
    // 1. The values.
    const L::Inputs in = inputs();
    const uint state = session->getState();
    const bool wasFullScreen = w->isFullScreen();
    // True when the inputs show the video but its widget is still hidden; the widget is updated at
    // the end.
    const bool videoVisibilityChanged = L::isVisible(L::VideoWidget, in) && m_Views->video()->isHidden();
    LOG_CAT_FN(1, "AppLogger", "QML::CommsLayoutPass::run")
        << "state: " << state << ", audioCall: " << in.audioCall << ", videoCall: " << in.videoCall
        << ", chat: " << in.chatVisible << ", group: " << bool(state & CommunicationSession::GroupMedia);
    LOG_CAT_FN(1, "AppLogger", "QML::CommsLayoutPass::run")
        << "webcollab: " << in.share << ", webcollabParticipant: " << in.participant
        << ", chatVisible: " << in.chatVisible;
    LOG_CAT_FN(1, "AppLogger", "QML::CommsLayoutPass::run")
        << "security: " << in.security << ", wasFullScreen: " << wasFullScreen
        << ", videoVisibilityChanged: " << videoVisibilityChanged;

    // 2. Groups open the left pane (the change signal runs the pass again).
    if (!m_LeftPaneVisible && m_State->wantsLeftPane(in)) {
        setLeftPaneVisible(true);
        // Returns before m_InPass is set, so the pass the change triggers is not blocked.
        return;
    }
    m_InPass = true;

    // 3. The base height, then the panes: visibility, sizes, arrangement,
    // headers and dividers.
    const int base = baseHeight(in.security);
    // A failed apply sets the flag directly, with no change signal.
    if (!m_Panes->apply(in))
        m_VideoPanelVisible = true;

    // 4. The window's minimum size.
    int width = 0;
    int height = base;
    // Without any content the height is just the base, and the width falls back to the footer's
    // below.
    if (in.videoCall || in.audioCall || in.leftPane || in.chatVisible || in.share) {
        const QSize row = m_Panes->minimumOf(m_Panes->contentRow());
        height = base + row.height();
        width = row.width();
        // An audio call beside the left pane keeps at least the call view's minimum width.
        if (in.audioCall && in.leftPane)
            width = qMax(width, m_Views->call()->minimumWidth());
        if (in.audioCall && in.stripHeight > 0)
            m_Views->strip()->setFocus();
    }
    // Full screen is wanted only with video or a share.
    if (!in.videoCall && !in.share && w->wantsFullscreen())
        w->setWantsFullscreen(false);
    height += in.stripHeight;
    if (width == 0)
        width = m_Views->footer()->width();

    // 5. Minimum size, unless maximized or full screen.
    const QSize current = w->minimumSize();
    // Within 10 px of the old minimum in both directions counts as minimum-sized: with a 600x400
    // minimum, a 608x405 window does.
    const bool wasMinimumSized = w->width() <= current.width() + 10 && w->height() <= current.height() + 10;
    bool changed = false;
    // The minimum is touched only while not maximized, not just restored and not wanting full
    // screen.
    const bool free = !m_RestoredFromMaximized && !w->isMaximized() && !m_WasMaximized && !w->wantsFullscreen();
    if (width >= 0 && height >= 0 && QSize(width, height) != current && free) {
        Utils::WindowGrowth::setMinimumSizeAwayFrom(w, QSize(width, height), Utils::WindowGeometry::mainWindow());
        changed = true;
    }
    LOG_CAT_FN(1, "AppLogger", "QML::CommsLayoutPass::run")
        << "visible: " << w->isVisible() << ", minSize: (" << width << ", " << height << "), "
        << "fullscreen: " << w->wantsFullscreen() << ", wasMinimumSized" << wasMinimumSized
        << ", wasFullScreen: " << wasFullScreen;
    // 6. Grow or shrink to the new minimum where the user left the size alone.
    if (free && (w->isHidden() || wasMinimumSized || wasFullScreen)) {
        LOG_CAT_FN(1, "AppLogger", "QML::CommsLayoutPass::run") << "Adapting to new minimum size";
        w->resize(w->minimumSize());
        Utils::WindowGeometry::keepOnScreen(w, w->minimumWidth(), w->minimumHeight());
    } else {
        LOG_CAT_FN(1, "AppLogger", "QML::CommsLayoutPass::run") << "Not changing window size or location";
        // A new minimum alone still keeps the window on screen.
        if (changed && !m_RestoredFromMaximized)
            Utils::WindowGeometry::keepOnScreen(w, w->minimumWidth(), w->minimumHeight());
    }
    if (videoVisibilityChanged)
        m_Views->video()->update();
    // Cleared before done, so a handler of done may run the pass again.
    m_InPass = false;
    emit done();
}

} // namespace QML
