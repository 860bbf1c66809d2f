// Theme packages (the resource data checked before it is registered).
#include "fuzz_support.h"

#include "application/theme_packages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    QString problem;
    Utils::ThemePackages::checkResourceData(FuzzSupport::bytes(data, size), &problem);
    Utils::ThemePackages::isValidThemeName(FuzzSupport::text(data, size));
    return 0;
}
