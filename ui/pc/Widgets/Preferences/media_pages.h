#pragma once

namespace Vyx::Sessions {
class SessionManagerBase;
}

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// Gives the preferences widget its Audio, Video and sounds pages when the
// session's call controller has the media engine's handlers for them, and
// lets their controls be used.
void addMediaPages(::Widgets::PreferencesWidget* widget, Vyx::Sessions::SessionManagerBase* session);

} // namespace Preferences
