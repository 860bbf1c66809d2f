#include "ApplicationInfo.h"

#include <QtGlobal>

// Each .qrc of the program is listed here once (by its base name).
static void initTavoResources()
{
    Q_INIT_RESOURCE(windows);
    Q_INIT_RESOURCE(communications);
    Q_INIT_RESOURCE(controls);
    Q_INIT_RESOURCE(components);
    Q_INIT_RESOURCE(utils);
    Q_INIT_RESOURCE(js);
    Q_INIT_RESOURCE(presence_request);
    Q_INIT_RESOURCE(contact_card);
    Q_INIT_RESOURCE(qml_items);
    Q_INIT_RESOURCE(vyx_demo);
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
