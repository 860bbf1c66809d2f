/*
 * Applies the area "chats"' occupant events for one room to its XmppChat and its session's
 * participants. A leave event either marks the user as sent out, which the caller learns from the
 * return value and from by, or removes a participant with the way they left. Any other event kind
 * is read as one record, or for room-occupants as a list of records, each of which adds or updates
 * a participant.
 */
#include "XmppRoomOccupants.h"

#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <Hyl/Core/Logging/Log.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

bool XmppRoomOccupants::apply(const Backend::Event& event, const QString& roomAddress, XmppChat* chat,
                              Data::CommsSessionParticipants* participants, QString* by)
{
    if (!chat || !participants) {
        LOG_DEBUG() << "XmppChatController: occupants of a room not entered ignored";
        return false;
    }
    if (event.kind == ChatsWords::Event::OccupantLeft) {
        const QVariantMap& data = event.data;
        const bool dismissed = data.value(ChatsWords::Field::Reason).toString() == ChatsWords::Value::Dismissed;
        // A self-leave that is no dismissal, or that comes while the chat is not active, changes
        // nothing and returns false, so the user's own leaving is not reported as being sent out.
        if (data.value(ChatsWords::Field::Self).toBool()) {
            // The user was sent out: the room's window says so and by whom.
            if (!dismissed || chat->getState() != XmppChat::Active)
                return false;
            const QString who = data.value(ChatsWords::Field::By).toString().left(1024);
            LOG_INFO() << "XmppChatController: dismissed from " << chat->roomJid() << " by " << who;
            chat->setState(XmppChat::Left);
            if (by)
                *by = who;
            return true;
        }
        participants->remove(data.value(ChatsWords::Field::Jid).toString(),
                             dismissed ? Data::CommsSessionParticipant::Dismissed
                                       : Data::CommsSessionParticipant::LeftByThemselves);
        return false;
    }
    // The room's own address is the session's peer, never one of its people.
    participants->forget(roomAddress);
    // A room-occupants event carries a list under its occupants key; any other kind is taken as a
    // single record, which is its data itself.
    const QVariantList records = event.kind == ChatsWords::Event::RoomOccupants
                                     ? event.data.value(ChatsWords::Field::Occupants).toList()
                                     : QVariantList{event.data};
    for (const QVariant& item : records) {
        const QVariantMap record = item.toMap();
        const QString jid = record.value(ChatsWords::Field::Jid).toString();
        bool number = false;
        const int affiliation = record.value(ChatsWords::Field::Affiliation).toInt(&number);
        // The affiliation must convert as an integer from 0 up to OwnerAffiliation; text that is
        // no number clears toInt's ok flag.
        if (jid.isEmpty() || !number || affiliation < 0 || affiliation > ChatsWords::OwnerAffiliation) {
            LOG_WARNING() << "XmppChatController: an occupant record without jid or affiliation ignored";
            continue;
        }
        if (record.value(ChatsWords::Field::Self).toBool()) {
            chat->setOwnAffiliation(affiliation);
            continue;
        }
        // An unknown occupant is added with its nickname as name, or with its address if it has
        // none. A known occupant keeps its name. Both then get the record's affiliation, mute and
        // talking flags and the Chat state bit.
        if (!participants->find(jid)) {
            const QString nick = record.value(ChatsWords::Field::Nick).toString();
            participants->add(jid, nick.isEmpty() ? jid : nick, -1);
        }
        if (Data::CommsSessionParticipant* participant = participants->find(jid)) {
            participant->setChatAffiliation(affiliation);
            participant->setState(participant->getState() | Data::CommsSessionParticipant::Chat);
            participant->setMuted(record.value(ChatsWords::Field::Muted).toBool());
            participant->setActiveTalker(record.value(ChatsWords::Field::Talking).toBool());
        }
    }
    return false;
}

} // namespace Controllers
} // namespace Vyx
