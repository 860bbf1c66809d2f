/*
 * Gives the main window its my-room state and actions: whether the session has a room controller,
 * whether that room is ready, its tool tip, starting a room and sending invitations. The
 * constructor connects the controller's ready signal and three menu-bar actions, and only does so
 * when the session has a controller. Invitations go through a helper that is made on first use and
 * parented to this host.
 */
#include "libqml/components/mainwindow/my_room_host.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/my_room_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QList>
#include <QPair>

namespace QML {

MyRoomHost::MyRoomHost(Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session, Utils::MenuActionStore* menuBar,
                       QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Session(session)
{
    Vyx::Sessions::SessionManagerBase* s = session;
    // The menu bar's My Room and my-room invitations do something once the
    // session has a room.
    if (s && s->myroomController()) {
        CONNECT4(s->myroomController(), &Vyx::MyRoom::Controller::myRoomReady, this, &MyRoomHost::myRoomReady);
        // The controller may already be ready before this host exists, so the slot is called here;
        // the guard in myRoomReady keeps a later signal from reporting it twice.
        if (s->myroomController()->isReady())
            myRoomReady();
        // Each entry pairs a menu-bar action id with the slot it triggers; an id the store does
        // not hold is skipped.
        const QList<QPair<int, void (MyRoomHost::*)()>> invitations{
            {Utils::MenuBar::ActionId::ECopyMyRoomInvitation, &MyRoomHost::copyInvitation},
            {Utils::MenuBar::ActionId::EEmailMyRoomInvitation, &MyRoomHost::sendInvitation},
            {Utils::MenuBar::ActionId::EOpenMyRoom, &MyRoomHost::startMyRoom}};
        for (const auto& entry : invitations) {
            if (QAction* action = menuBar ? menuBar->getAction(entry.first) : nullptr) {
                action->setEnabled(true);
                action->setVisible(true);
                // Qt::UniqueConnection keeps one slot from being connected twice to the same
                // action.
                CONNECT5(action, &QAction::triggered, this, entry.second, Qt::UniqueConnection);
            }
        }
    }
}

bool MyRoomHost::hasMyRoom() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    return s && s->myroomController();
}

void MyRoomHost::myRoomReady()
{
    // The flag is never cleared here, so myRoomReadyChanged is emitted at most once per host.
    if (m_MyRoomReady)
        return;
    m_MyRoomReady = true;
    emit myRoomReadyChanged();
}

Utils::MyRoomHelper* MyRoomHost::helper()
{
    // If the QPointer has gone null because the helper was deleted elsewhere, the next call makes
    // a new one.
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(m_Session.data(), this);
    return m_MyRoomHelper.data();
}

void MyRoomHost::copyInvitation()
{
    helper()->copyInvitation();
}

void MyRoomHost::sendInvitation()
{
    helper()->sendInvitation();
}

QString MyRoomHost::getMyRoomToolTip() const
{
    // The own room with the user's numbers (the host PIN as moderator PIN).
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    // A short-lived helper with no parent is enough for the text. Without a config, both flags are
    // false.
    return Utils::MyRoomHelper(m_Session.data(), nullptr)
        .ownRoomToolTip(config && config->isSet(MainWindowConfig::ProjectRooms),
                        config && config->isSet(MainWindowConfig::RoomHideModeratorPin));
}

void MyRoomHost::startRoom(const QString& roomId)
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::MyRoom::Controller* rooms = s ? s->myroomController() : nullptr;
    // Without a session or a controller, only a warning is logged. An empty roomId goes on to
    // startMyRoom unchanged.
    if (!rooms) {
        LOG_WARNING() << "My room: no room service in this session";
        return;
    }
    rooms->startMyRoom(roomId);
}

} // namespace QML
