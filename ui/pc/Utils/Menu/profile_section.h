#pragma once

// Communication > Profile of a communications window: shown only while the
// window's session has a single contact. A group session (a conference, a
// group chat, a room) has no one contact whose profile the entries could
// act on, so the sub-menu goes, in the window's menu bar and in every copy
// of its menu, and comes back if the session has one contact again.

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace Utils {

class MenuActionStore;

class ProfileSection : public QObject
{
    Q_OBJECT

public:
    // Follows `session` (null: no session, the Profile menus stay hidden)
    // and votes on the Profile menus of `store`; a child of the store.
    ProfileSection(MenuActionStore* store, Vyx::Controllers::CommunicationSession* session);

    // Whether the session has one contact whose profile can be shown.
    static bool hasSingleContact(const Vyx::Controllers::CommunicationSession* session);

private:
    void apply();

    QPointer<MenuActionStore> m_Store;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
};

} // namespace Utils
