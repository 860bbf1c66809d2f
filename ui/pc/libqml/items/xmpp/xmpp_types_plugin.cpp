/*
 * The library's plugin object: Qt's plugin loader finds it by the interface id, and its
 * registerTypes() adds QXmppLogger to "Kavrel" 1.0.
 */
#include "libqml/items/xmpp/xmpp_types_plugin.h"

#include <QXmppLogger.h>

#include <QObject>
#include <QQmlEngine>

namespace QML {

class XmppTypes : public QObject, public XmppTypesPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TAVO_XMPP_TYPES_PLUGIN_IID)
    Q_INTERFACES(QML::XmppTypesPlugin)

public:
    void registerTypes() override { qmlRegisterType<QXmppLogger>("Kavrel", 1, 0, "QXmppLogger"); }
};

} // namespace QML

#include "xmpp_types_plugin.moc"
