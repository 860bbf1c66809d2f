#include "Utils/Menu/comms_participants_handler.h"

#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <QAction>
#include <QMenu>

namespace Utils {

using MenuBar::ActionId;

namespace {

const QList<ActionId::Value> kParticipantEntries{ActionId::EMuteParticipant,    ActionId::EUnmuteParticipant,
                                                 ActionId::EPrivateChat,        ActionId::EDismissParticipant,
                                                 ActionId::EPromoteToModerator, ActionId::EDemoteFromModerator};

} // namespace

CommsParticipantsHandler::CommsParticipantsHandler(QMenu* menu, Vyx::Data::CommsSessionParticipants* participants,
                                                   Vyx::Controllers::CommunicationSession* session,
                                                   const ActionsSource& actions, QObject* parent)
    : SectionHandler(menu, parent)
    , m_Participants(participants)
    , m_Session(session)
    , m_ActionsSource(actions)
{
    if (!session)
        LOG_ERROR() << "m_Session"
                    << " failed. Continuing/breaking with failed assertion";
    if (session)
        CONNECT4(session, &Vyx::Controllers::CommunicationSession::stateChanged, this,
                 &CommsParticipantsHandler::refreshVisibility);
    m_Participants = nullptr;
    setParticipants(participants);
}

void CommsParticipantsHandler::setParticipants(Vyx::Data::CommsSessionParticipants* participants)
{
    if (m_Participants && m_Participants == participants)
        return;
    if (m_Participants)
        disconnect(m_Participants, nullptr, this, nullptr);
    m_Participants = participants;
    if (participants) {
        using Model = Vyx::Data::CommsSessionParticipants;
        CONNECT4(participants, &Model::rowsInserted, this, &CommsParticipantsHandler::rebuild);
        CONNECT4(participants, &Model::rowsRemoved, this, &CommsParticipantsHandler::rebuild);
        CONNECT4(participants, &Model::modelReset, this, &CommsParticipantsHandler::rebuild);
        CONNECT4(participants, &Model::layoutChanged, this, &CommsParticipantsHandler::rebuild);
    }
    rebuild();
}

QList<QMenu*> CommsParticipantsHandler::subMenus(const QMenu* menu) const
{
    QList<QMenu*> out;
    for (const QPointer<QMenu>& sub : m_SubMenus) {
        if (sub && sub->parent() == menu)
            out << sub.data();
    }
    return out;
}

void CommsParticipantsHandler::showInMenu(QMenu* menu)
{
    addSubMenus(menu);
    refreshVisibility();
}

void CommsParticipantsHandler::rebuild()
{
    for (const QPointer<QMenu>& sub : m_SubMenus) {
        if (!sub)
            continue;
        if (auto* holder = qobject_cast<QMenu*>(sub->parent()))
            holder->removeAction(sub->menuAction());
        // It may be open: it goes once its events are done.
        sub->deleteLater();
    }
    m_SubMenus.clear();
    for (const QPointer<MenuActionStore>& store : m_Stores)
        delete store.data();
    m_Stores.clear();
    if (!m_Actions && m_ActionsSource)
        m_Actions = m_ActionsSource();
    if (!m_Participants || !m_Session || !m_Actions)
        return;
    for (int row = 0; row < m_Participants->rowCount(); ++row) {
        Vyx::Data::CommsSessionParticipant* participant = m_Participants->participant(row);
        if (!participant)
            continue;
        auto* store = new MenuActionStore(participant);
        store->setParticipantServices(m_Session, m_Actions);
        m_Stores << store;
    }
    if (firstMenu())
        addSubMenus(firstMenu());
    for (QMenu* menu : furtherMenus())
        addSubMenus(menu);
    refreshVisibility();
}

void CommsParticipantsHandler::addSubMenus(QMenu* menu)
{
    CHECK_RETURN(menu);
    for (const QPointer<MenuActionStore>& store : m_Stores) {
        auto* participant = store ? qobject_cast<Vyx::Data::CommsSessionParticipant*>(store->parent()) : nullptr;
        if (!participant)
            continue;
        auto* sub = new QMenu(menuTitle(participant->name()), menu);
        sub->setObjectName(QStringLiteral("participantBarMenu"));
        for (ActionId::Value id : kParticipantEntries) {
            if (QAction* action = store->getCreateAction(id, sub))
                sub->addAction(action);
        }
        menu->addMenu(sub);
        m_SubMenus << sub;
    }
    // Entries change with the participant: looked at as the menu opens.
    if (!menu->property("participantsFollowed").toBool()) {
        menu->setProperty("participantsFollowed", true);
        CONNECT4(menu, &QMenu::aboutToShow, this, &CommsParticipantsHandler::refreshVisibility);
    }
}

void CommsParticipantsHandler::refreshVisibility()
{
    const bool group = m_Session && m_Session->isGroup();
    for (const QPointer<QMenu>& sub : m_SubMenus) {
        if (!sub)
            continue;
        bool any = false;
        for (const QAction* action : sub->actions())
            any = any || action->isVisible();
        sub->menuAction()->setVisible(group && any);
    }
}

} // namespace Utils
