/*
 * Opens a debug window for one call and loads one of two documents, depending on the call's media
 * engine. create builds the window and calls loadAndShow. The constructor picks the engine once
 * and makes the matching debug-information object as a child of the window. loadAndShow publishes
 * the window and that object to the document before loading it, and shows the window only when the
 * load worked. call() reads through a QPointer, so the document sees null once the call object is
 * destroyed.
 */
#include "libqml/components/calldebug/call_debug_window.h"

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallDebugInfo.h>

#include <QQmlContext>

namespace QML {

CallDebugWindow* CallDebugWindow::create(Vyx::MediaEngine::CallBasePtr* call, const Utils::WindowContext& context)
{
    auto* window = new CallDebugWindow(call, context);
    // A window whose document failed is never shown. deleteLater frees it once control returns to
    // the event loop, and the caller gets null instead of a half-built window.
    if (!window->loadAndShow()) {
        window->deleteLater();
        return nullptr;
    }
    return window;
}

CallDebugWindow::CallDebugWindow(Vyx::MediaEngine::CallBasePtr* call, Utils::WindowOwner parent)
    : Window(false, parent)
    , m_Call(call)
{
    setObjectName(QStringLiteral("callDebugWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle2(tr("Call Debug Info"));
    // The engine is decided once here. It selects both the debug-information class and the
    // document loaded in loadAndShow, so the two always match.
    m_IsWebRtc = Vyx::MediaEngine::CallDebugInfoBase::engineOf(call) == Vyx::MediaEngine::CallDebugInfoBase::WebRTC;
    if (m_IsWebRtc)
        m_DebugInfo = new Vyx::MediaEngine::WebRTC::CallDebugInfo(call, this);
    else
        m_DebugInfo = new Vyx::MediaEngine::Spirit::CallDebugInfo(call, this);
}

QObject* CallDebugWindow::call() const
{
    return m_Call.data();
}

bool CallDebugWindow::loadAndShow()
{
    // Both context properties are set before loadQML, so the document's bindings find "callDebug"
    // and "debugInfo" on their first evaluation.
    view()->rootContext()->setContextProperty(QStringLiteral("callDebug"), this);
    view()->rootContext()->setContextProperty(QStringLiteral("debugInfo"), m_DebugInfo);
    const bool ok = loadQML(m_IsWebRtc ? QStringLiteral("qrc:/windows/CallDebug/CallDebugInfoWebRTC.qml")
                                       : QStringLiteral("qrc:/windows/CallDebug/CallDebugInfoSpirit.qml"));
    if (!ok) {
        LOG_ERROR() << "The call debug window's document did not load";
        return false;
    }
    showAndActivate();
    return true;
}

} // namespace QML
