#include "libqml/components/sessiondebug/session_debug_window.h"

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>

namespace QML {

SessionDebugWindow::SessionDebugWindow(Utils::WindowOwner parent)
    : Window(false, parent)
{
    setObjectName(QStringLiteral("sessionDebugWindow"));
    setWindowTitle2(tr("Session Debug"));
}

SessionDebugWindow::~SessionDebugWindow() = default;

bool SessionDebugWindow::loadQml()
{
    const bool ok = loadQML(QStringLiteral("qrc:/windows/SessionDebugWindow/SessionDebugWindow.qml"));
    if (!ok)
        LOG_ERROR() << "The session debug window's document did not load";
    return ok;
}

void SessionDebugWindow::setModel(QAbstractItemModel* model)
{
    if (model == m_Model)
        return;
    if (m_Model)
        disconnect(m_Model, nullptr, this, nullptr);
    m_Model = model;
    if (model)
        CONNECT4(model, &QObject::destroyed, this, qOverload<>(&SessionDebugWindow::setModel));
    emit modelChanged(model);
}

void SessionDebugWindow::setModel()
{
    // The model is going: nothing of it is read any more.
    m_Model.clear();
    emit modelChanged(nullptr);
}

} // namespace QML
