#pragma once

#include <QtPlugin>

class QObject;

namespace Vyx {
namespace Backend {

class Connector;

// The back end that signs in to a real XMPP server lives in a library of
// its own ("vyxxmpp", with QXmpp behind it), loaded when the first account
// of such a server signs in, so that none of it is loaded while the program
// starts or while it talks to the embedded service. The library's plug-in
// object implements this.
class XmppModule
{
public:
    virtual ~XmppModule() = default;
    // A new back end for XMPP servers, owned by `parent`.
    virtual Connector* createConnector(QObject* parent) = 0;
};

} // namespace Backend
} // namespace Vyx

#define VYX_XMPP_MODULE_IID "tavo.Vyx.Backend.XmppModule/1.0"
Q_DECLARE_INTERFACE(Vyx::Backend::XmppModule, VYX_XMPP_MODULE_IID)
