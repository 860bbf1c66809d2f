// The function-name cleaner of the log (compiler names, but the input of
// the cleaner is a text like any other).
#include "fuzz_support.h"

#include <Hyl/Core/Logging/Log.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QByteArray name = Hyl::Core::Logging::parseQualifiedFunctionName(input);
    // The cleaner only takes away.
    QVERIFY(name.size() <= input.size());
}
