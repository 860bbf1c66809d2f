#pragma once

// Calls > Voicemail: "Show Voicemail" and the calls to the voice-mail box
// (server configuration value 128). The section gets a store of its own,
// whose core actions act on the voice-mail box's contact, so that each entry
// shows while its call can be placed and places it when chosen; the window's
// "Show Voicemail" switches it to the voice-mail history.

class QMenu;
class QWidget;

namespace Vyx {
namespace Actions {
class Provider;
}
namespace Contacts {
class IContact;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

class VoiceMailSection
{
public:
    // Fills `menu` through a store that is a child of `window`; `provider`
    // (taken over by that store) gets `mailbox` as its source. False, and
    // nothing added, without a session, a provider or a voice-mail box.
    static bool fill(QMenu* menu, Vyx::Sessions::SessionManagerBase* session, Vyx::Actions::Provider* provider,
                     Vyx::Contacts::IContact* mailbox, QWidget* window);
};

} // namespace Utils
