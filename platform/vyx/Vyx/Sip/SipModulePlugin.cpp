// The plug-in object of the SIP calls library (see Vyx/Backend/SipModule.h).

#include "SipCallsChannel.h"

#include <Vyx/Backend/SipModule.h>

#include <QObject>

namespace Vyx {
namespace Sip {

class SipModulePlugin : public QObject, public Backend::SipModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VYX_SIP_MODULE_IID)
    Q_INTERFACES(Vyx::Backend::SipModule)

public:
    Backend::Channel* createCallsChannel(const Backend::SipAccount& account, LinkStateSink linkState,
                                         QObject* parent) override
    {
        return SipCallsChannel::open(account, std::move(linkState), parent);
    }
};

} // namespace Sip
} // namespace Vyx

#include "SipModulePlugin.moc"
