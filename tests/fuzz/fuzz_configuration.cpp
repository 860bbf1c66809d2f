// Configuration documents (the plain XML of a configuration file).
#include "fuzz_support.h"

#include <Vyx/Configuration/Config.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    Vyx::Configuration::Config config(FuzzSupport::bytes(data, size), QString());
    config.getName();
    config.getString(1);
    config.getInt(1002, 0);
    return 0;
}
