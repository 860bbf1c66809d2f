/*
 * Keeps WebKit's global plug-in and compositing settings in one function-local state.
 * setPluginsEnabled() only records the wish until prepareWebKit() has run, and prepareWebKit()
 * applies the recorded value, so the result is the same whichever of the two is called first.
 */
#include "webkit_globals.h"

#include <QWebSettings>

namespace QML {
namespace WebView {

namespace {

struct Globals
{
    bool prepared = false;
    bool pluginsEnabled = false;
};

Globals& globals()
{
    static Globals shared;
    return shared;
}

} // namespace

void prepareWebKit()
{
    Globals& state = globals();
    if (state.prepared)
        return;
    // The flag is set before WebKit is touched, so every later call returns at once.
    state.prepared = true;
    QWebSettings* global = QWebSettings::globalSettings();
    global->setAttribute(QWebSettings::PluginsEnabled, state.pluginsEnabled);
    // Pages render in software, also where there is no GPU.
    global->setAttribute(QWebSettings::AcceleratedCompositingEnabled, false);
}

void setPluginsEnabled(bool enabled)
{
    Globals& state = globals();
    state.pluginsEnabled = enabled;
    if (state.prepared)
        QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, enabled);
}

} // namespace WebView
} // namespace QML
