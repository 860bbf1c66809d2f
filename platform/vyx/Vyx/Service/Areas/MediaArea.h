#pragma once

#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Backend/Vocabulary/Media.h>

namespace Vyx {
namespace Service {

// Area "media": the devices of the user's computer as the media engine sees
// them, simulated per account so that scripts can plug cameras in and out.
// Every account starts with one camera, "integrated-camera" ("Integrated
// Camera"); the list lives in the world and survives sign-out.
//
// The audio devices: the sinks and sources of the user's sound server when
// one runs (listed once per account with pactl), else the demo pair
// "demo-speakers" ("Speakers") and "demo-microphone" ("Microphone").
//
// No verbs. Events: "cameras" {cameras: [{name, display, levels}]} and
// "audio-devices" {outputs, inputs: [{id, name}]} at session opening;
// "camera-added" {name, display, levels}, "camera-removed" {name},
// "camera-levels" {name, levels}, "audio-device-added" {kind, id, name},
// "audio-device-removed" {kind, id} at every change and "microphone-level"
// {level} from scripts, to every session of the account.
class MediaArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::Media::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // A camera plugged in (a known name changes nothing) or unplugged (an
    // unknown name changes nothing); an empty account means every account
    // with an open session.
    static void plugCamera(Service* service, const QString& account, const QString& name, const QString& display);
    static void unplugCamera(Service* service, const QString& account, const QString& name);
    // The cameras of the account, as {name, display, levels} maps.
    static QVariantList cameras(Service* service, const QString& account);
    // The profile levels a camera offers (unknown cameras change nothing).
    static void setCameraLevels(Service* service, const QString& account, const QString& name,
                                const QVariantList& levels);
    // The account's output or input devices, as {id, name} maps.
    static QVariantList audioDevices(Service* service, const QString& account, bool input);
    // An audio device plugged in (a known identifier changes nothing) or
    // unplugged (an unknown one changes nothing).
    static void plugAudioDevice(Service* service, const QString& account, bool input, const QString& id,
                                const QString& name);
    static void unplugAudioDevice(Service* service, const QString& account, bool input, const QString& id);
    // The level the microphone picks up (0 to 100) while a test measures it.
    static void setMicrophoneLevel(Service* service, const QString& account, int level);
};

} // namespace Service
} // namespace Vyx
