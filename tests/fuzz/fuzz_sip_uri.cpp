// SIP and tel addresses: parsed, written and parsed again.
#include "fuzz_support.h"

#include <Hyl/Core/Refcounting/SmartPtr.h>
#include <Hyl/Sip/Uri.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    using Handle = Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>;
    Handle uri(Hyl::Sip::UriPtr::Parse(Hyl::Bytes::fromByteArray(FuzzSupport::bytes(data, size))));
    if (uri) {
        // An address we write is one we read back.
        Handle again(Hyl::Sip::UriPtr::Parse(uri->toString(true)));
        QVERIFY(again);
    }
}
