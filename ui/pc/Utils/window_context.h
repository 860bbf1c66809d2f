#pragma once

#include "Utils/application_shell.h"

#include <QPointer>

#include <cstddef>

class QAction;
class QWidget;

namespace QML {
class Style;
}

namespace Utils {

// What every window takes from the application that made it: the shell's
// services (registering a top-level window with the window manager, the
// Exit, Sign Out and Help actions its shortcuts run) and the theme of its
// documents. The application builds one and hands it to the windows it
// makes; a window made under another window takes that window's.
class WindowContext
{
public:
    // No shell and no theme: windows made apart from an application.
    WindowContext() = default;
    WindowContext(ApplicationShell* shell, QML::Style* theme);

    // The shell; null for windows made apart from an application.
    ApplicationShell* shell() const { return m_Shell; }
    // The theme of the windows' documents; null when there is none.
    QML::Style* theme() const;
    // The same shell with another theme.
    WindowContext withTheme(QML::Style* theme) const { return WindowContext(m_Shell, theme); }

    // Hands a top-level window to the shell's window manager; false (and a
    // debug record) without a shell.
    bool registerWindow(QWidget* window) const;
    // One of the shell's window actions; null without a shell.
    QAction* windowAction(ApplicationShell::WindowAction action) const;

private:
    ApplicationShell* m_Shell = nullptr;
    QPointer<QML::Style> m_Theme;
};

// What a window constructor takes instead of a bare parent widget: the
// widget it belongs to (may be none) and the context it works in.
//
// Made from a widget, the window takes the context of the nearest window
// above it (Utils::HelpInterface::windowContext()). A top-level window is
// made from a context, with an optional owner. A plain null pointer is
// refused at compile time: a top-level window must be told its context.
class WindowOwner
{
public:
    // The owner widget; its window's context (or, with no window above that
    // has one, an empty context: no shell and no theme; the window made with
    // it then says so in a debug record naming its class).
    WindowOwner(QWidget* parent); // NOLINT: converts like the parent it replaces
    // A window in `context`, optionally owned by `owner`.
    WindowOwner(const WindowContext& context, QWidget* owner = nullptr);
    WindowOwner(std::nullptr_t) = delete;

    // The parent widget, as the constructor body used it before.
    operator QWidget*() const { return m_Owner; } // NOLINT
    QWidget* widget() const { return m_Owner; }
    const WindowContext& context() const { return m_Context; }
    // Whether the context is empty because neither the creator nor a window
    // above the owner gave one.
    bool madeWithoutContext() const { return m_WithoutContext; }
    // The same owner, in its context with another theme.
    WindowOwner withTheme(QML::Style* theme) const;

    // The context of the nearest window among `widget` and its ancestors
    // that has one; false when none has.
    static bool contextAbove(QWidget* widget, WindowContext* context);

private:
    QWidget* m_Owner = nullptr;
    WindowContext m_Context;
    bool m_WithoutContext = false;
};

} // namespace Utils
