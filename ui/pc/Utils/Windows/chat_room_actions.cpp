/*
 * Builds the pop-up menu of one chat room and turns its three entries into signals addressed to
 * the session controller, the chats controller and the chat helper. Each QAction stores the room's
 * jid and name as dynamic properties, so the shared slots read the room back through sender().
 * m_Actions tracks the actions of every menu made so far through QPointers. roomGone uses that
 * list to mark and disable the entries of a destroyed room, and each slot checks the mark before
 * emitting anything.
 */
#include "Utils/Windows/chat_room_actions.h"

#include "Utils/Windows/window_manager_chat_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/XmppChatController.h>

#include <QAction>
#include <QMenu>

namespace Utils {

namespace {

// Dynamic property names set on every action; the slots and roomGone read the room back through
// them, so all three places must use the same keys.
const char RoomJidProperty[] = "roomJid";
const char RoomNameProperty[] = "roomName";
const char RoomGoneProperty[] = "roomGone";

} // namespace

ChatRoomActions::ChatRoomActions(QObject* sessionController, QObject* chatController, QObject* chatHelper,
                                 QObject* parent)
    : QObject(parent)
{
    using Vyx::Controllers::CommsSessionController;
    using Vyx::Controllers::XmppChatController;
    // A null collaborator is skipped silently, while a non-null one of the wrong type is only
    // logged; either way its signal stays unconnected.
    if (auto* chats = qobject_cast<XmppChatController*>(chatController)) {
        CONNECT4(this, &ChatRoomActions::requestRoomConfig, chats, &XmppChatController::requestRoomConfiguration);
        CONNECT4(chats, &XmppChatController::roomDestroyed, this, &ChatRoomActions::roomGone);
    } else if (chatController)
        LOG_WARNING() << "The room actions got no chats controller";
    if (auto* sessions = qobject_cast<CommsSessionController*>(sessionController))
        CONNECT4(this, &ChatRoomActions::createGroupChat, sessions, &CommsSessionController::createGroupChat);
    else if (sessionController)
        LOG_WARNING() << "The room actions got no session controller";
    // deleteRoom is overloaded, so qOverload picks the two-argument signal, which is the one the
    // chat helper receives.
    if (auto* helper = qobject_cast<WindowManagerChatHelper*>(chatHelper))
        CONNECT4(this, (qOverload<const QString&, const QString&>(&ChatRoomActions::deleteRoom)), helper,
                 &WindowManagerChatHelper::deleteRoom);
    else if (chatHelper)
        LOG_WARNING() << "The room actions got no chat helper";
}

QMenu* ChatRoomActions::createMenu(const QString& roomJid, const QString& roomName)
{
    auto* menu = new QMenu();
    // Actions die with the menus their callers delete, leaving null QPointers; pruning them here
    // keeps the list from growing with every menu opened.
    m_Actions.removeAll(QPointer<QAction>());
    // Captures menu, roomJid and roomName by reference, which is valid only while createMenu runs;
    // the values are copied into the action's properties.
    const auto add = [&](const QString& text, void (ChatRoomActions::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setProperty(RoomJidProperty, roomJid);
        action->setProperty(RoomNameProperty, roomName);
        CONNECT4(action, &QAction::triggered, this, slot);
        m_Actions.append(action);
        return action;
    };
    add(tr("Join Room"), &ChatRoomActions::joinRoom)->setObjectName(QStringLiteral("joinRoom"));
    add(tr("Edit Room"), &ChatRoomActions::editRoom)->setObjectName(QStringLiteral("editRoom"));
    menu->addSeparator();
    // qOverload<>() selects the argument-less slot rather than the two-argument signal of the same
    // name.
    add(tr("Delete Room"), qOverload<>(&ChatRoomActions::deleteRoom))->setObjectName(QStringLiteral("deleteRoom"));
    return menu;
}

void ChatRoomActions::joinRoom()
{
    // sender() is the QAction only when the slot runs from a triggered connection; a direct call
    // yields null, and stillThere then refuses.
    const auto* action = qobject_cast<QAction*>(sender());
    if (stillThere(action, "Join Room"))
        emit createGroupChat(action->property(RoomJidProperty).toString());
}

void ChatRoomActions::editRoom()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (stillThere(action, "Edit Room"))
        emit requestRoomConfig(action->property(RoomJidProperty).toString());
}

void ChatRoomActions::deleteRoom()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (stillThere(action, "Delete Room"))
        emit deleteRoom(action->property(RoomJidProperty).toString(), action->property(RoomNameProperty).toString());
}

void ChatRoomActions::roomGone(const QString& roomJid)
{
    // Every open menu's entry for that jid is marked, not just the first; entries of other rooms
    // are untouched.
    for (const QPointer<QAction>& action : qAsConst(m_Actions)) {
        if (action && action->property(RoomJidProperty).toString() == roomJid) {
            action->setProperty(RoomGoneProperty, true);
            action->setEnabled(false);
        }
    }
}

bool ChatRoomActions::stillThere(const QAction* action, const char* choice) const
{
    if (!action)
        return false;
    // The mark is permanent, since nothing here clears it or re-enables the action, so a choice
    // still arriving for a gone room is dropped.
    if (action->property(RoomGoneProperty).toBool()) {
        LOG_INFO() << choice << "chosen for a room that no longer exists; nothing done";
        return false;
    }
    return true;
}

} // namespace Utils
