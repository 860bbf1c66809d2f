#pragma once

// WebKit's settings shared by every web view of the program.

namespace QML {
namespace WebView {

// Settles them when the first web view is made (and not before: nothing of
// WebKit is touched until then): software rendering, and plug-ins as the
// program asked. Later calls do nothing.
void prepareWebKit();

// Plug-ins on or off for every web view, as the program asks. Kept until
// the first web view is made, or set at once when one was; each page still
// narrows it to the program's own content (QDeclarativeWebPage::prepareFor()).
void setPluginsEnabled(bool enabled);

} // namespace WebView
} // namespace QML
