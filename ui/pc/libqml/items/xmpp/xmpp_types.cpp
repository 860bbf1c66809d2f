/*
 * Loads the QXmpp types library and has it register its type. The static flag is set only after
 * registration, so later calls return true at once, while a failed load leaves the next call to
 * retry.
 */
#include "libqml/items/xmpp/xmpp_types.h"

#include "libqml/items/xmpp/xmpp_types_plugin.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Utils/ModuleLoader.h>

#ifndef TAVO_XMPP_TYPES_LIBRARY_NAME
#error TAVO_XMPP_TYPES_LIBRARY_NAME must name the QXmpp types library file
#endif

namespace QML {

bool ensureXmppTypes()
{
    static bool registered = false;
    if (registered)
        return true;

    auto* plugin = Vyx::Utils::loadModule<XmppTypesPlugin>(QStringLiteral(TAVO_XMPP_TYPES_LIBRARY_NAME),
                                                           QStringLiteral("The QXmpp types"));
    if (!plugin)
        return false;
    plugin->registerTypes();
    registered = true;
    return true;
}

} // namespace QML
