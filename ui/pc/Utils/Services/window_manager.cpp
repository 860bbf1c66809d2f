/*
 * Ties registered top-level widgets to two signals: a closing session deletes them and signing out
 * closes them.
 */
#include "Utils/Services/window_manager.h"

#include <Hyl/Core/Logging/Log.h>

#include <QWidget>

namespace Utils {

WindowManager::WindowManager(QObject* parent)
    : QObject(parent)
{}

WindowManager::~WindowManager() = default;

void WindowManager::registerWindow(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    // deleteLater defers deletion to the event loop, after the emitting call has returned.
    CONNECT4(this, &WindowManager::deleteWindows, window, &QObject::deleteLater);
    CONNECT4(this, &WindowManager::closeWindows, window, &QWidget::close);
}

void WindowManager::cbSessionClosed()
{
    emit deleteWindows();
}

void WindowManager::cbSigningOut()
{
    emit closeWindows();
}

} // namespace Utils
