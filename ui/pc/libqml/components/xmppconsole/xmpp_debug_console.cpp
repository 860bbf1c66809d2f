#include "libqml/components/xmppconsole/xmpp_debug_console.h"

#include "libqml/items/xmpp/xmpp_types.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>

#include <QQmlContext>

namespace QML {

XmppDebugConsole::XmppDebugConsole(QObject* xmppClient, QWidget* parent)
    : Window(false, parent)
    , m_Client(xmppClient)
{
    setObjectName(QStringLiteral("xmppDebugConsole"));
    setWindowTitle2(tr("XMPP Console"));
    m_TypesAvailable = ensureXmppTypes();
    if (!m_TypesAvailable)
        LOG_ERROR() << "The XMPP console cannot show the traffic: the XMPP types did not load";
}

XmppDebugConsole::~XmppDebugConsole()
{
    // The client keeps no logger of ours.
    if (m_Client && m_Logger && m_Client->property("logger").value<QObject*>() == m_Logger)
        m_Client->setProperty("logger", QVariant::fromValue(m_PreviousLogger.data()));
}

void XmppDebugConsole::connectAndShow()
{
    if (!m_Loaded) {
        m_Loaded = true;
        view()->rootContext()->setContextProperty(QStringLiteral("xmppConsole"), this);
        if (!loadQML(QStringLiteral("qrc:/windows/XmppDebugConsole/XmppDebugConsole.qml")))
            LOG_ERROR() << "The XMPP console's document did not load";
    }
    showAndActivate();
}

void XmppDebugConsole::attachLogger(QObject* logger)
{
    if (!m_Client || !logger) {
        LOG_WARNING() << "XMPP console: " << (m_Client ? "no logger" : "no XMPP client");
        return;
    }
    const QVariant previous = m_Client->property("logger");
    if (!previous.isValid()) {
        LOG_WARNING() << "XMPP console: the client has no logger to replace";
        return;
    }
    if (previous.value<QObject*>() != logger)
        m_PreviousLogger = previous.value<QObject*>();
    if (!m_Client->setProperty("logger", QVariant::fromValue(logger))) {
        LOG_WARNING() << "XMPP console: the client refused the logger";
        return;
    }
    m_Logger = logger;
    if (!m_Attached) {
        m_Attached = true;
        emit attachedChanged();
    }
}

void XmppDebugConsole::closeOnSignOut()
{
    hide();
    deleteLater();
}

} // namespace QML
