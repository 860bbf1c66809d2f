// Scenario files of the embedded service.
#include "fuzz_support.h"

#include <Vyx/Service/Scenario.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    Vyx::Service::Scenario scenario(nullptr);
    QString error;
    scenario.parse(FuzzSupport::text(data, size), &error);
    return 0;
}
