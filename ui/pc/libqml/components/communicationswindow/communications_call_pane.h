#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace QML {

class CommunicationWindowDialpad;
class Window;

// The call side of a communications window: sound files played into the
// session's call (a temporary copy of a given file, or the file the user
// picks in a non-modal chooser), the call's debugging window (its shortcut
// and the window), and the detached dial pad shown beside the pointer.
// Made by the window, its child; `window` parents the chooser's and the
// debugging window's context and is the window they go with.
class CommsCallPane : public QObject
{
    Q_OBJECT

public:
    CommsCallPane(Vyx::Controllers::CommunicationSession* session, Window* window, CommunicationWindowDialpad* dialpad);

    // Plays a sound file into the session's call: a temporary copy of
    // `path` ("sound_XXXXXX.<suffix>" in the temporary folder, removed when
    // this returns), or, with an empty path, the file the user picks in a
    // non-modal chooser ("*.wav *.amr"). Either way playFileWanted tells
    // the name; the call reads the file before this returns.
    void insertFile(const QString& path);
    void fileSelected(const QString& name) { emit playFileWanted(name); }
    // The sound-file chooser while it is open (null otherwise).
    QWidget* fileChooser() const;
    // Plays `file` into the session's call (logged without a call).
    void playIntoCall(const QString& file);

    // The call's debugging window (its shortcut in the window), for a call
    // that does not run on the desk phone (kinds 2 and 5); null while none
    // is open.
    void showDebugWindow();
    QWidget* debugWindow() const;

    // The dial pad beside the pointer, on the pointer's screen, on top as
    // the window is; or hidden.
    bool dialpadVisible() const;
    void setDialpadVisible(bool visible);

signals:
    void playFileWanted(const QString& file);

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Window> m_Window;
    QPointer<CommunicationWindowDialpad> m_Dialpad;
    QPointer<QWidget> m_FileChooser;
    QPointer<QWidget> m_DebugWindow;
};

} // namespace QML
