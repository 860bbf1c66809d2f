#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Utils {

// Loads a library that the program keeps out of its start-up (web views,
// sound output, XMPP types) from the first of the application's library
// folders that holds it, and answers its plug-in object, or null. Every
// failure is logged as "<what> are not available: ...".
// The library stays loaded for the rest of the run.
QObject* loadModuleObject(const QString& fileName, const QString& what);

// Logs a library whose plug-in object is not of the expected kind.
void logWrongModule(const QString& fileName, const QString& what);

template <class Interface>
Interface* loadModule(const QString& fileName, const QString& what)
{
    QObject* object = loadModuleObject(fileName, what);
    auto* module = qobject_cast<Interface*>(object);
    if (object && !module)
        logWrongModule(fileName, what);
    return module;
}

} // namespace Utils
} // namespace Vyx
