// The plug-in object of the SIP calls library (see Vyx/Backend/SipModule.h).

#include "SipCallsChannel.h"

#include "SipCore.h"

#include <Vyx/Backend/SipModule.h>

#include <Hyl/Core/Logging/Log.h>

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
    bool useCredentials(Backend::Channel* calls, const Backend::SipAccount& account) override
    {
        auto* channel = qobject_cast<SipCallsChannel*>(calls);
        QString why;
        if (channel && channel->core()->useCredentials(account.address, account.password, &why))
            return true;
        LOG_WARNING() << "SIP: the calls account " << account.address.left(256)
                      << " is not taken: " << (channel ? why : QStringLiteral("no calls over SIP"));
        return false;
    }
};

} // namespace Sip
} // namespace Vyx

#include "SipModulePlugin.moc"
