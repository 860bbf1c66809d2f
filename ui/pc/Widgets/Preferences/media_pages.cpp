/*
 * Creates the handlers for the Audio, Video and sounds groups, and the team-telephony switches
 * when team telephony is available. Each handler is parented to the widget. Nothing is added
 * unless there is a session whose call controller exists.
 */
#include "Widgets/Preferences/media_pages.h"

#include "Widgets/Preferences/audio_handler.h"
#include "Widgets/Preferences/blf_handler.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/sounds_handler.h"
#include "Widgets/Preferences/video_handler.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>

namespace Preferences {

namespace {

// The server lets incoming messages make a sound.
constexpr int MessageSounds = 129;

} // namespace

void addMediaPages(::Widgets::PreferencesWidget* widget, Vyx::Sessions::SessionManagerBase* session)
{
    // A null session, or a session without a call controller, gets no media handler at all, so
    // those groups stay as the widget disabled them. Past this check the session is known to be
    // non-null.
    Vyx::MediaEngine::CallControllerBase* calls = session ? session->callController() : nullptr;
    if (!calls)
        return;
    Ui_preferencesForm* f = widget->form();
    // Each page lets its own groups be used.
    if (Vyx::MediaEngine::IMediaHandlerAudio* audio = calls->GetMediaHandlerAudio()) {
        new AudioHandler(f, audio, widget);
    }
    if (Vyx::MediaEngine::IMediaHandlerVideo* video = calls->GetMediaHandlerVideo()) {
        new VideoHandler(f, video, widget);
    }
    const Vyx::Sessions::Sip::Utils::IServiceHolder* lines = session->blfServiceHolder();
    const Vyx::Configuration::Config* configuration = session->getConfig();
    // Without a configuration, message sounds stay allowed; with one, the configuration value
    // decides.
    const bool messageSounds = !configuration || configuration->isSet(MessageSounds);
    const bool teamTelephony = lines && lines->available();
    new SoundsHandler(f, calls, teamTelephony, widget, messageSounds);
    // The team-telephony switches, only while team telephony is ready.
    if (teamTelephony) {
        // This handler is created only when the service holder exists and reports available(), the
        // same flag that was passed to SoundsHandler.
        auto* blf = new BlfHandler(f, widget);
        CONNECT4(widget, &::Widgets::PreferencesWidget::saveSettings, blf, &BlfHandler::saveSettings);
    }
}

} // namespace Preferences
