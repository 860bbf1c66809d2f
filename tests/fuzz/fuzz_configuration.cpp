// Configuration documents (the plain XML of a configuration file).
#include "fuzz_support.h"

#include <Vyx/Configuration/Config.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    const QByteArray input = FuzzSupport::bytes(data, size);
    Vyx::Configuration::Config config(input, QString());
    Vyx::Configuration::Config again(input, QString());
    // Reading a configuration depends on nothing but its bytes.
    assert(config.getName() == again.getName());
    assert(config.getString(1) == again.getString(1));
    assert(config.getInt(1002, 0) == again.getInt(1002, 0));
    return 0;
}
