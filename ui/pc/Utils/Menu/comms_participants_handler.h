#pragma once

// The participants section of the communications window's Communication
// menu: one sub-menu per participant of the window's session, titled with
// the participant's name, holding that participant's entries (Mute,
// Unmute, Private Chat, Dismiss, Promote to Moderator, Demote from
// Moderator). Each participant gets a store of its own (a child of the
// participant, so it goes when the participant does) whose entries act on
// that participant alone. A sub-menu shows while the session is a group
// session and one of its entries applies. The sub-menus are made anew when
// the participants change.

#include "Utils/Menu/section_handler.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Data {
class CommsSessionParticipant;
class CommsSessionParticipants;
} // namespace Data
} // namespace Vyx

namespace Utils {
namespace Actions {
class ParticipantMenuActions;
}
class MenuActionStore;

class CommsParticipantsHandler : public SectionHandler
{
    Q_OBJECT

public:
    // `actions` gives the window's participant actions (null while the
    // window has none yet: asked again when the participants change).
    using ActionsSource = std::function<Actions::ParticipantMenuActions*()>;
    CommsParticipantsHandler(QMenu* menu, Vyx::Data::CommsSessionParticipants* participants,
                             Vyx::Controllers::CommunicationSession* session, const ActionsSource& actions,
                             QObject* parent);

    // The window's participants are a new list (null: none).
    void setParticipants(Vyx::Data::CommsSessionParticipants* participants);

    // The participants' sub-menus of `menu`, in the participants' order.
    QList<QMenu*> subMenus(const QMenu* menu) const;

protected:
    void showInMenu(QMenu* menu) override;

private:
    void rebuild();
    void addSubMenus(QMenu* menu);
    void refreshVisibility();

    QPointer<Vyx::Data::CommsSessionParticipants> m_Participants;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    ActionsSource m_ActionsSource;
    QPointer<Actions::ParticipantMenuActions> m_Actions;
    QList<QPointer<MenuActionStore>> m_Stores;
    QList<QPointer<QMenu>> m_SubMenus;
};

} // namespace Utils
