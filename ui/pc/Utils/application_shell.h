#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace Utils {

// What the windows and their bases ask of the application above them. The
// application object implements it; code below the application reaches it
// only through this interface, handed down by its creator in the context of
// its windows (Utils::WindowContext, Utils::HelpInterface::windowContext()).
//
// The application also registers itself while it lives, for the one kind of
// object nothing can hand it to: types that QML makes with no arguments (the
// drag area of documents). Nothing else looks it up with instance(). There
// is none in tests that build windows without an application object.
class ApplicationShell
{
public:
    // The registered shell, or null. Only for the types QML makes with no
    // arguments; everything else is handed its shell by its creator.
    static ApplicationShell* instance();

    // Server configuration of the client; null while no client exists.
    virtual const Vyx::Configuration::Config* config() const = 0;
    // The application-wide actions that every window binds its shortcuts
    // to (the menus own them and their ids).
    enum class WindowAction { SignOut, Exit, Help };
    // One of those actions; null when the shell has none.
    virtual QAction* windowAction(WindowAction action) const = 0;
    // The main window; null while signed out.
    virtual QWidget* mainWindowWidget() const = 0;
    // Whether message windows open always on top.
    virtual bool isMessageOnTop() const = 0;
    // Hands a top-level window to the window manager, which closes it at
    // sign-out and deletes it when the session closes.
    virtual void registerWindow(QWidget* window) = 0;
    // Runs a drag of `data` under `mimeType` (the drag areas of documents
    // ask for it, queued); nothing for an empty type or empty data.
    virtual void startDrag(QString mimeType, QByteArray data, QPixmap pixmap) = 0;
    // Whether this program handles the desktop's "callto:" links, and the
    // preferences' switch of it (only what is this program's is removed).
    // A shell without the desktop's links answers false and does nothing.
    virtual bool isClickToCallHandler() const { return false; }
    virtual void setClickToCallHandler(bool enable) { Q_UNUSED(enable) }
    // The folder the program runs from (its translations are found beside
    // it or one level above).
    virtual QString programFolder() const;

protected:
    ApplicationShell();
    virtual ~ApplicationShell();
    ApplicationShell(const ApplicationShell&) = delete;
    ApplicationShell& operator=(const ApplicationShell&) = delete;

    // The application registers itself once it is built, and leaves in its
    // destructor.
    static void registerShell(ApplicationShell* shell);
    static void unregisterShell(ApplicationShell* shell);
};

} // namespace Utils
