#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace Dialogs {
class MessageWindow;
}
namespace Providers {
class Factory;
}
namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace QML {

class CommsSessionState;
class Window;

// Whether a communications window may close now: without a call in
// progress, or sharing as a room's owner, or once the user confirmed
// ending it; otherwise the closing question "Ending Communication" (End,
// Cancel) opens, one at a time, and the answer decides: End closes the
// window. Made by the window, its child.
class CommsCloseGuard : public QObject
{
    Q_OBJECT

public:
    CommsCloseGuard(Vyx::Controllers::CommunicationSession* session, Providers::Factory* factory, Window* window);

    // True when the window may close now; false when the question opened
    // (or came to the front) instead.
    bool mayClose();
    // The close went ahead: a later one asks again.
    void closed() { m_Confirmed = false; }
    // The window's close: false while the question decides (or without a
    // session: true); else the session ends, its party's presence no longer
    // reaching the title (`state`) and its signals no longer the `receivers`.
    bool closeSession(CommsSessionState* state, const QList<QObject*>& receivers);
    // The question while it is open (null otherwise).
    Dialogs::MessageWindow* question() const;
    // The question's answers.
    void confirmed();
    void rejected();
    // The window goes: an open question goes with it, its answer unheard.
    void dropQuestion();

private:
    void openQuestion(bool owner);
    void disconnectQuestion();

    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Window> m_Window;
    QPointer<Dialogs::MessageWindow> m_Question;
    bool m_Confirmed = false;
};

} // namespace QML
