#pragma once

#include <QString>

namespace ApplicationInfo {

// The build's version, as set on the application and reported to the crash reporter.
inline QString version() { return QStringLiteral("21.3.0.1347"); }

// The single-instance id shared by every start of the program.
inline QString instanceId() { return QStringLiteral("TAVO"); }

// Built-in names used when "application_name.txt" is missing.
inline QString defaultApplicationName() { return QStringLiteral("Ardel Telvano"); }
inline QString defaultOrganizationName() { return QStringLiteral("Ardel Global"); }
inline QString defaultOrganizationDomain() { return QStringLiteral("telvano.ardel.example"); }

// Makes the program's built-in resources (QML, images, scripts) available.
// Resources compiled into a static library need an explicit initialisation.
void initResources();

} // namespace ApplicationInfo
