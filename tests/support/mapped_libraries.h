#pragma once

// Which shared libraries this process has loaded, for tests of what the
// program leaves unloaded until it needs it.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestSupport {

// Whether this process has a library whose file name contains `name` mapped.
inline bool mapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace TestSupport
