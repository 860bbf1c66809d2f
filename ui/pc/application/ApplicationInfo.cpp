#include "ApplicationInfo.h"

#include <QtGlobal>

// Each .qrc of the program is listed here once (by its base name).
static void initTavoResources()
{
}

namespace ApplicationInfo {

void initResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initTavoResources();
}

} // namespace ApplicationInfo
