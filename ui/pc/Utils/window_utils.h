#pragma once

#include <QString>
#include <QWidget>

namespace Utils {

// The name of a Qt event type as QEvent::Type spells it ("MouseMove"), for
// log lines; the empty string for a value without a name.
QString eventTypeName(int type);

// Keeps a top-level window above all normal windows (onTop) or releases it.
// Only the stacking class changes: the window keeps its position, size,
// visibility and focus. `window` is the native id of a window of this
// program; false when no such window exists.
bool setTopmost(WId window, bool onTop);

// Gives a window new flags. A window that already has its native window is
// not re-created (as QWidget::setWindowFlags does, which hides it): the hints
// are handed to the window system in place, so it stays where it is, shown
// and focused. Before that the flags are set the ordinary way.
void applyWindowFlags(QWidget* window, Qt::WindowFlags flags);

// Takes a window off the screen at once and deletes it when the event loop
// runs again. Windows that go away because of something done in them (a
// button's onClicked, a shortcut of the window, a slot either of them
// reached) must not be deleted on the spot: Qt aborts the program when a
// document's object is destroyed while one of its signal handlers runs.
void deleteWindowLater(QWidget* window);

} // namespace Utils
