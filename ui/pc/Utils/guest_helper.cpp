/*
 * Counts the guests waiting at the user's rooms. Each knock or answer adds its room to a set, and
 * recount sums the controller's waiting list over every room in that set, emitting a change only
 * when the total differs. Rooms stay in the set, so the count falls as the controller's lists
 * shrink.
 */
#include "Utils/guest_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MyRoom/Controller.h>

namespace Utils {

GuestHelper::GuestHelper(Vyx::MyRoom::Controller* controller, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
{
    if (!controller)
        return;
    CONNECT4(controller, &Vyx::MyRoom::Controller::guestWaiting, this, [this](const QString& room, const QString&) {
        m_Rooms.insert(room);
        recount();
    });
    CONNECT4(controller, &Vyx::MyRoom::Controller::guestAnswered, this,
             [this](const QString& room, const QString&, bool) {
                 m_Rooms.insert(room);
                 recount();
             });
}

void GuestHelper::recount()
{
    int count = 0;
    // Once the controller is gone the guarded pointer is null, and the count drops to 0.
    if (m_Controller)
        for (const QString& room : qAsConst(m_Rooms))
            count += m_Controller->waitingGuests(room).size();
    if (count == m_Count)
        return;
    m_Count = count;
    emit myroomPendingGuestsCountChanged();
}

} // namespace Utils
