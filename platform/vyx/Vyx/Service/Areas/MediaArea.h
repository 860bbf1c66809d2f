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
// No verbs. Events: "cameras" {cameras: [{name, display}]} at session
// opening; "camera-added" {name, display} and "camera-removed" {name} at
// every change, to every session of the account.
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
    // The cameras of the account, as {name, display} maps.
    static QVariantList cameras(Service* service, const QString& account);
};

} // namespace Service
} // namespace Vyx
