#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

namespace Vyx {
namespace MediaEngine {
class CallBasePtr;
class CallDebugInfoBase;
} // namespace MediaEngine
} // namespace Vyx

namespace QML {

// The debugging window of a call ("Call Debug Info"): who it is with, its
// kind, direction and state, and the media statistics of the engine the
// call runs on (the media engine's debug information: the WebRTC document
// for calls with video, the Spirit one with its editable audio parameters
// for the others). It deletes itself when closed.
class CallDebugWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* call READ call CONSTANT)
    Q_PROPERTY(bool isWebRtc READ isWebRtc CONSTANT)

public:
    // A new window for the call in `context`, its document loaded and
    // shown; null when the document did not load.
    static CallDebugWindow* create(Vyx::MediaEngine::CallBasePtr* call, const Utils::WindowContext& context);

    QObject* call() const;
    bool isWebRtc() const { return m_IsWebRtc; }
    Vyx::MediaEngine::CallDebugInfoBase* debugInfo() const { return m_DebugInfo; }

    // Gives the document its debug information, loads the engine's
    // document and shows the window; false, not shown, when it did not load.
    bool loadAndShow();

private:
    CallDebugWindow(Vyx::MediaEngine::CallBasePtr* call, Utils::WindowOwner parent);

    QPointer<Vyx::MediaEngine::CallBasePtr> m_Call;
    Vyx::MediaEngine::CallDebugInfoBase* m_DebugInfo = nullptr;
    bool m_IsWebRtc = false;
};

} // namespace QML
