#pragma once

// The entry point of the library that registers the QXmpp types (see
// xmpp_types.h). It links no code of the program.

#include <QtPlugin>

namespace QML {

class XmppTypesPlugin
{
public:
    virtual ~XmppTypesPlugin() = default;
    // Registers the types in "Kavrel" 1.0. Called once.
    virtual void registerTypes() = 0;
};

} // namespace QML

#define TAVO_XMPP_TYPES_PLUGIN_IID "tavo.QML.XmppTypesPlugin/1.0"
Q_DECLARE_INTERFACE(QML::XmppTypesPlugin, TAVO_XMPP_TYPES_PLUGIN_IID)
