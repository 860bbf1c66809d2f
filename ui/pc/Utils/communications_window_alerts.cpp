/*
 * Keeps the alert state of one window. alert() adds kinds to a bit mask and flashes the task bar.
 * While alerted, applyTitle stores the newest title instead of showing it, and windowActivated or
 * setAlerted(false) clears the mask and shows the stored title.
 */
#include "Utils/communications_window_alerts.h"

#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>

#include <QApplication>

namespace QML {

CommsWindowAlerts::CommsWindowAlerts(Window* window)
    : QObject(window)
    , m_Window(window)
{}

void CommsWindowAlerts::alert(int kind)
{
    // Kinds build up as bits; a message alert followed by a call alert leaves a mask of 3.
    m_Mask |= kind;
    // The task-bar entry flashes until the user comes to the window (an
    // active window is not flashed); only an inactive one holds its title.
    if (m_Window) {
        // A timeout of 0 keeps the alert going until the window becomes active.
        QApplication::alert(m_Window, 0);
        if (!m_Window->isActiveWindow())
            m_Alerted = true;
    }
    if (kind & MessageAlert)
        emit messageAlerted();
}

void CommsWindowAlerts::alertUnlessActive(int kind)
{
    if (m_Window && !m_Window->isActiveWindow())
        alert(kind);
}

void CommsWindowAlerts::windowActivated()
{
    // A pending share alert maximizes the window when the user comes to it.
    if ((m_Mask & ShareAlert) && m_Window)
        m_Window->showMaximized();
    setAlerted(false);
}

void CommsWindowAlerts::setAlerted(bool alerted)
{
    m_Alerted = alerted;
    if (!alerted) {
        m_Mask = 0;
        if (!m_HeldTitle.isEmpty()) {
            if (m_Window)
                m_Window->setWindowTitle2(m_HeldTitle);
            m_HeldTitle.clear();
        }
    }
}

void CommsWindowAlerts::applyTitle(const QString& title)
{
    LOG_CAT_FN(1, "AppLogger", "QML::CommsWindowAlerts::applyTitle") << title;
    if (!m_Window)
        return;
    if (m_Alerted) {
        m_HeldTitle = title;
        // While alerted the title is only stored, and the change signal still fires so that
        // readers can pick up heldTitle.
        emit m_Window->windowTitle2Changed();
    } else {
        m_Window->setWindowTitle2(title);
        m_HeldTitle.clear();
    }
}

} // namespace QML
