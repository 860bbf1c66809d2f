#pragma once

namespace QML {

// Makes the web view item available to QML documents: loads the web view
// library (and with it WebKit) and registers `WebView2` with its attached
// type in "Kavrel" 1.0. A window whose documents show web content calls it
// before it loads them; nothing else in the program loads WebKit.
//
// The library is looked for in the folders of
// QCoreApplication::libraryPaths(), the program's own folder among them.
// True once the types are registered; later calls do nothing and answer
// true. False (and an error in the log) when the library cannot be loaded;
// a later call tries again.
bool ensureWebViewTypes();

// Plug-ins on or off for every web view, as the start-up asks. Loads
// nothing: the wish is kept and handed to the web view library when it
// loads, or at once when it is loaded already; the library applies it to
// WebKit when its first web view is made.
void setWebPluginsEnabled(bool enabled);
// The last wish; false until one is made.
bool webPluginsEnabled();

} // namespace QML
