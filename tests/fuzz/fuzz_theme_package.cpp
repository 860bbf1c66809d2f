// Theme packages (the resource data checked before it is registered).
#include "fuzz_support.h"

#include "application/theme_packages.h"

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    QString problem;
    const bool accepted = Utils::ThemePackages::checkResourceData(FuzzSupport::bytes(data, size), &problem);
    // A refused package says why.
    QVERIFY(accepted || !problem.isEmpty());
    const QString name = FuzzSupport::text(data, size);
    if (Utils::ThemePackages::isValidThemeName(name)) {
        // A valid name never leads out of the themes folder.
        QVERIFY(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."));
        QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    }
}
