// The function-name cleaner of the log (compiler names, but the input of
// the cleaner is a text like any other).
#include "fuzz_support.h"

#include <Hyl/Core/Logging/Log.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Hyl::Core::Logging::parseQualifiedFunctionName(FuzzSupport::bytes(data, size));
    return 0;
}
