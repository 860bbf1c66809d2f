// The plug-in object of the XMPP back-end library (see
// Vyx/Backend/XmppModule.h).

#include "XmppConnector.h"

#include <Vyx/Backend/XmppModule.h>

#include <QObject>

namespace Vyx {
namespace Xmpp {

class XmppModulePlugin : public QObject, public Backend::XmppModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VYX_XMPP_MODULE_IID)
    Q_INTERFACES(Vyx::Backend::XmppModule)

public:
    Backend::Connector* createConnector(QObject* parent) override { return new XmppConnector(parent); }
};

} // namespace Xmpp
} // namespace Vyx

#include "XmppModulePlugin.moc"
