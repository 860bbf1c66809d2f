// Scenario files of the embedded service.
#include "fuzz_support.h"

#include <Vyx/Service/Scenario.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    Vyx::Service::Scenario scenario(nullptr);
    QString error;
    const bool ok = scenario.parse(FuzzSupport::text(data, size), &error);
    // A refused file says why; an accepted one has nothing to say.
    QVERIFY(ok == error.isEmpty());
}
