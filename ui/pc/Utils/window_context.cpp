/*
 * Gives windows their shell and theme. WindowContext forwards window registration and window
 * actions to the shell when there is one, and holds the theme by QPointer, so a destroyed theme
 * reads as null. A WindowOwner made from a widget copies the context of the first HelpInterface
 * window found walking up the parents.
 */
#include "Utils/window_context.h"

#include "Utils/help_interface.h"
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>

#include <QWidget>

namespace Utils {

WindowContext::WindowContext(ApplicationShell* shell, QML::Style* theme)
    : m_Shell(shell)
    , m_Theme(theme)
{}

QML::Style* WindowContext::theme() const
{
    return m_Theme.data();
}

bool WindowContext::registerWindow(QWidget* window) const
{
    if (!m_Shell) {
        LOG_DEBUG() << "No application object: window not registered";
        return false;
    }
    m_Shell->registerWindow(window);
    return true;
}

QAction* WindowContext::windowAction(ApplicationShell::WindowAction action) const
{
    return m_Shell ? m_Shell->windowAction(action) : nullptr;
}

WindowOwner::WindowOwner(QWidget* parent)
    : m_Owner(parent)
{
    // With no such window above the parent, the context stays default and the flag records why.
    if (!contextAbove(parent, &m_Context))
        m_WithoutContext = true;
}

WindowOwner::WindowOwner(const WindowContext& context, QWidget* owner)
    : m_Owner(owner)
    , m_Context(context)
{}

WindowOwner WindowOwner::withTheme(QML::Style* theme) const
{
    WindowOwner owner(m_Context.withTheme(theme), m_Owner);
    // Copied explicitly, since the two-argument constructor leaves the flag false.
    owner.m_WithoutContext = m_WithoutContext;
    return owner;
}

bool WindowOwner::contextAbove(QWidget* widget, WindowContext* context)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<HelpInterface*>(widget)) {
            if (context)
                *context = window->windowContext();
            return true;
        }
    }
    return false;
}

} // namespace Utils
