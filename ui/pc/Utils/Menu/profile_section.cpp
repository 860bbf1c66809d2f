/*
 * Votes each Profile menu of the store visible only while the followed session has one contact.
 * The vote is cast at construction and again at each stateChanged of the session, into every
 * menu's aggregator alongside any other voters.
 */
#include "Utils/Menu/profile_section.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QMenu>

namespace Utils {

ProfileSection::ProfileSection(MenuActionStore* store, Vyx::Controllers::CommunicationSession* session)
    : QObject(store)
    , m_Store(store)
    , m_Session(session)
{
    if (session)
        CONNECT4(session, &Vyx::Controllers::CommunicationSession::stateChanged, this, &ProfileSection::apply);
    apply();
}

bool ProfileSection::hasSingleContact(const Vyx::Controllers::CommunicationSession* session)
{
    return session && !session->isGroup() && session->contactObject();
}

void ProfileSection::apply()
{
    if (!m_Store)
        return;
    // A session that went reads as null here, so it counts as no single contact and the menus are
    // voted hidden.
    const bool single = hasSingleContact(m_Session);
    for (QMenu* menu : m_Store->getMenus(MenuBar::MenuId::EProfile))
        if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(menu))
            aggregator->setVisible(single, this);
}

} // namespace Utils
