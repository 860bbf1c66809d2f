#pragma once

#include <QIcon>

namespace Utils {

// The program's own icon for its windows and the tray, from the theme's PNG
// pictures ":/images/app_icon-16.png" and ":/images/app_icon-32.png". They
// are read as PNG and nothing else: no image plug-in is loaded to find out
// what they are. A theme without them gives the icon from ":/app_icon.ico"
// (decoded through the plug-ins). Null when neither can be read.
QIcon applicationIcon();

// The icon of a PNG picture, read as PNG with no format detection (which
// would load every image plug-in of the machine). Null, with a warning in
// the log, when the picture cannot be read.
QIcon pngIcon(const QString& path);

} // namespace Utils
