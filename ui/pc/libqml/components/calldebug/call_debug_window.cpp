#include "libqml/components/calldebug/call_debug_window.h"

#include "libqml/window/qml_view.h"

#include <Vyx/MediaEngine/Call.h>

#include <QQmlContext>

namespace QML {

CallDebugWindow* CallDebugWindow::create(Vyx::MediaEngine::CallBasePtr* call)
{
    auto* window = new CallDebugWindow(call);
    window->showAndActivate();
    return window;
}

CallDebugWindow::CallDebugWindow(Vyx::MediaEngine::CallBasePtr* call)
    : Window(false, nullptr)
    , m_Call(call)
{
    setObjectName(QStringLiteral("callDebugWindow"));
    setWindowTitle2(tr("Call Debug Information"));
    view()->rootContext()->setContextProperty(QStringLiteral("callDebug"), this);
    loadQML(QStringLiteral("qrc:/windows/CallDebugWindow/CallDebugWindow.qml"));
}

QObject* CallDebugWindow::call() const
{
    return m_Call.data();
}

} // namespace QML
