#pragma once

#include <Vyx/Backend/SipModule.h>

#include <QString>

#include <memory>

namespace linphone {
class Account;
class Core;
} // namespace linphone

namespace Vyx {
namespace Sip {

class SipVideo;

namespace SipSetup {

// A core of the SIP library made for an account, not yet started, and the
// account's registration (not yet added to it).
struct Made
{
    std::shared_ptr<linphone::Core> core;
    std::shared_ptr<linphone::Account> account;
    // The registrar's address as the core uses it ("sip:host:port;transport=").
    QString server;
    // The drawing of the core's video (no parent: the caller owns it).
    SipVideo* video = nullptr;
};

// Checks the account (transport, address, registrar, folder) and makes its
// core: the library's files in the account's folder, one transport on a
// free port, audio and video (VP8, drawn by a SipVideo), media from files
// (and the static picture as the camera) where the account says so, STUN,
// SRTP, the registrar (or the outbound proxy) as every request's route and
// the digest credentials. An empty core, with the reason in `why`, when the
// account cannot be used.
Made makeCore(const Backend::SipAccount& account, QString* why);

// Gives the core's `account` another address ("user@domain") and password
// (its display name kept), and registers it again; false, with the reason
// in `why` and nothing changed, when the address is no SIP address.
bool changeCredentials(const std::shared_ptr<linphone::Core>& core, const std::shared_ptr<linphone::Account>& account,
                       const QString& address, const QString& password, const QString& displayName, QString* why);

} // namespace SipSetup
} // namespace Sip
} // namespace Vyx
