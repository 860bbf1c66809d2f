#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;

namespace Dialogs {
class MessageWindow;
}

namespace Vyx {
namespace MediaEngine {
class CallControllerBase;
}
} // namespace Vyx

// Exit as the user asks for it (File > Exit, Ctrl+Q in any window, the
// tray's Exit): while calls go on, the question that closing a call's
// window asks comes first ("Ending Communication", End or Cancel). End
// exits (the calls end with the session), Cancel leaves everything as it
// was; without a call the exit goes on at once. One question at a time: a
// second request while it is open brings it forward.
class ExitQuestion : public QObject
{
    Q_OBJECT

public:
    // The calls of the open session; null while none is open.
    using CallsLookup = std::function<Vyx::MediaEngine::CallControllerBase*()>;
    // `exit` is the program's Exit, run once the user has agreed; the
    // question stays on top as the shell's message windows do.
    ExitQuestion(QAction* exit, CallsLookup calls, const Utils::WindowContext& windows, QObject* parent = nullptr);
    ~ExitQuestion() override;

    // The action the user's Exit entries and shortcut trigger: the Exit's
    // text and role, asking first.
    QAction* action() const { return m_Request; }
    // The open question, null when none (tests).
    Dialogs::MessageWindow* question() const;

    // Whether any call of theirs has not ended (ringing, in progress, held).
    static bool callsGoOn(const Vyx::MediaEngine::CallControllerBase* calls);

public slots:
    // Exits, or asks first while calls go on.
    void request();

private:
    QPointer<QAction> m_Exit;
    QAction* m_Request;
    CallsLookup m_Calls;
    Utils::WindowContext m_Windows;
    QPointer<Dialogs::MessageWindow> m_Question;
};
