/*
 * Gives a communications window its call actions: sound files played into the session's call, the
 * call's debugging window, and placing the detached dial pad. The session, window, dial pad,
 * chooser and debugging window are all held through QPointer, so each may go away first and each
 * method checks before using it. The file chooser and the debugging window are reused while open
 * and follow the window when it is destroyed.
 */
#include "libqml/components/communicationswindow/communications_call_pane.h"

#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/communications_pane_arrangement.h"
#include "Utils/window_geometry.h"
#include "libqml/components/calldebug/call_debug_window.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryFile>

namespace QML {

using Vyx::MediaEngine::CallBasePtr;

CommsCallPane::CommsCallPane(Vyx::Controllers::CommunicationSession* session, Window* window,
                             CommunicationWindowDialpad* dialpad)
    : QObject(window)
    , m_Session(session)
    , m_Window(window)
    , m_Dialpad(dialpad)
{
    // The call's debugging window, by its shortcut.
    auto* debugShortcut = new QShortcut(
        Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowCallDebugInfoWindow), window);
    // WindowShortcut limits the shortcut to when the window or one of its children is active.
    debugShortcut->setContext(Qt::WindowShortcut);
    CONNECT4(debugShortcut, &QShortcut::activated, this, &CommsCallPane::showDebugWindow);
}

void CommsCallPane::playIntoCall(const QString& file)
{
    // A missing session and a session without a call both end in the same warning.
    const Vyx::MediaEngine::Call call = m_Session ? m_Session->getCall() : Vyx::MediaEngine::Call();
    if (!call) {
        LOG_WARNING() << "No call to play the file " << file << " into";
        return;
    }
    call->playFile(file);
}

void CommsCallPane::insertFile(const QString& path)
{
    if (!path.isEmpty()) {
        QFile source(path);
        // The copy keeps the source's suffix, so "x.wav" becomes "sound_XXXXXX.wav" with the X's
        // replaced.
        QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/sound_XXXXXX.") + QFileInfo(path).suffix());
        if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly) || !copy.open()) {
            LOG_WARNING() << "The file " << path << " is not played into the call: it cannot be copied ("
                          << (source.isOpen() ? copy.errorString() : source.errorString()) << ")";
            return;
        }
        while (!source.atEnd()) {
            // Copied 64 KiB at a time, so a large file never sits in memory whole.
            const QByteArray chunk = source.read(64 * 1024);
            // An empty chunk is a failure only when the file reports an error; otherwise the loop
            // ends on atEnd().
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
                LOG_WARNING() << "The file " << path << " is not played into the call: " << source.errorString();
                return;
            }
            // A short write means the temporary file is incomplete, so nothing is played.
            if (copy.write(chunk) != chunk.size()) {
                LOG_WARNING() << "The file " << path << " is not played into the call: " << copy.errorString();
                return;
            }
        }
        // Flushed so the copy's bytes are on disk before anyone opens it by name.
        if (!copy.flush()) {
            LOG_WARNING() << "The file " << path << " is not played into the call: " << copy.errorString();
            return;
        }
        // Emitted while the temporary file still exists; it is removed when copy goes out of scope
        // on return.
        emit playFileWanted(copy.fileName());
        return;
    }
    // A chooser already open is raised rather than a second one made.
    if (m_FileChooser) {
        m_FileChooser->raise();
        m_FileChooser->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(m_Window ? m_Window->parentWidget() : nullptr, tr("Select File to Send..."),
                                   QString(), tr("*.wav *.amr"));
    dialog->setObjectName(QStringLiteral("insertFileChooser"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    // With WA_DeleteOnClose the dialog deletes itself when closed, and the QPointer in
    // m_FileChooser becomes null, which allows a new chooser.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    CONNECT4(dialog, &QFileDialog::fileSelected, this, &CommsCallPane::fileSelected);
    // The window may go first: its chooser goes with it.
    if (m_Window)
        CONNECT4(m_Window.data(), &QObject::destroyed, dialog, &QObject::deleteLater);
    m_FileChooser = dialog;
    Utils::WindowGeometry::stackAboveOnTopWindows(dialog);
    dialog->show();
}

void CommsCallPane::showDebugWindow()
{
    const Vyx::MediaEngine::Call call = m_Session ? m_Session->getCall() : Vyx::MediaEngine::Call();
    // Calls of the VideoConference and Dapi types get no debugging window.
    if (!call || call->getType() == CallBasePtr::VideoConference || call->getType() == CallBasePtr::Dapi)
        return;
    if (m_DebugWindow) {
        m_DebugWindow->show();
        m_DebugWindow->raise();
        m_DebugWindow->activateWindow();
        return;
    }
    QML::CallDebugWindow* debug
        = QML::CallDebugWindow::create(call.get(), m_Window ? m_Window->windowContext() : Utils::WindowContext());
    if (!debug)
        return;
    // It goes with this window.
    if (m_Window)
        CONNECT4(m_Window.data(), &QObject::destroyed, debug, &QWidget::close);
    debug->activateWindow();
    m_DebugWindow = debug;
}

bool CommsCallPane::dialpadVisible() const
{
    return m_Dialpad && m_Dialpad->isVisible();
}

void CommsCallPane::setDialpadVisible(bool visible)
{
    // A request for the state it already has does nothing, so repeated calls do not move a shown
    // dial pad.
    if (!m_Dialpad || visible == m_Dialpad->isVisible())
        return;
    if (!visible) {
        m_Dialpad->hideDialpad();
        return;
    }
    m_Dialpad->adjustSize();
    // Beside the cursor, on the cursor's screen.
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    // screenAt() gives null when the cursor is between screens; the window's screen is used then.
    if (!screen)
        screen = m_Window ? m_Window->screen() : nullptr;
    const QRect available
        = screen ? screen->availableGeometry() : QRect(QPoint(), m_Window ? m_Window->size() : QSize());
    m_Dialpad->move(CommsPaneArrangement::dialpadAtCursor(cursor, available, m_Dialpad->size()));
    // Follows the window's stay-on-top state so the pad is not hidden behind an on-top window.
    m_Dialpad->setAlwaysOnTop(m_Window && m_Window->isAlwaysOnTop());
    m_Dialpad->show();
    m_Dialpad->raise();
    m_Dialpad->activateWindow();
}

QWidget* CommsCallPane::fileChooser() const
{
    return m_FileChooser.data();
}

QWidget* CommsCallPane::debugWindow() const
{
    return m_DebugWindow.data();
}

} // namespace QML
