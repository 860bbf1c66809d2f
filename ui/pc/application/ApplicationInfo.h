#pragma once

#include "tavo_version.h"

#include <QByteArray>
#include <QString>

namespace ApplicationInfo {

// The build's version, as set on the application and reported to the crash reporter.
inline QString version()
{
    return QStringLiteral(TAVO_VERSION_STRING);
}

// The single-instance id shared by every start of the program.
inline QString instanceId()
{
    return QStringLiteral("TAVO");
}

// Built-in names used when "application_name.txt" is missing.
inline QString defaultApplicationName()
{
    return QStringLiteral("Ardel Telvano");
}
inline QString defaultOrganizationName()
{
    return QStringLiteral("Ardel Global");
}
inline QString defaultOrganizationDomain()
{
    return QStringLiteral("telvano.ardel.example");
}

// The 56-byte key of the program's cipher (Blowfish, mode 2), with which the
// configuration files beside the program and in the data folder are encrypted.
inline QByteArray configurationKey()
{
    static const char key[] = "\xdd\x1b\xd2\x9a\x1b\x9a\xd0\x64\x49\x1f\x74\x73\x26\x00\xaf\x94"
                              "\xa7\x28\xc0\x4f\x17\x4f\x46\xca\xa7\x16\x5c\xd2\x93\x9d\xde\x2e"
                              "\xfb\x93\x7c\xa6\xdc\x71\xc7\x98\x9f\x19\xd5\x06\x43\x0c\xbd\x27"
                              "\x60\x4f\x23\x64\x7e\xba\xc0\x7d";
    static_assert(sizeof(key) == 56 + 1, "the cipher key has 56 bytes");
    return QByteArray(key, 56);
}

// Makes the program's built-in resources (QML, images, scripts) available.
// Resources compiled into a static library need an explicit initialisation.
void initResources();

} // namespace ApplicationInfo
