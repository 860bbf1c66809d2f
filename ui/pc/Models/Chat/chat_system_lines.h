#pragma once

#include <Vyx/Data/CommsSessionParticipant.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace Vyx {
namespace Contacts {
class Contacts;
}
} // namespace Vyx

namespace Models {
namespace Chat {

// The texts of the chat transcript's system lines about the session's
// people (who joined, left or shares) and of its typing line. Every name
// from outside is escaped and set apart from the line's own text; `time` is
// the time a line reads. Its texts are the transcript's (they translate with
// the message model's).
class ChatSystemLines
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)

public:
    // The people in the chat when it starts (`initialList`), else the first
    // of `names` joining it; empty for no names.
    static QString participantsAdded(const QStringList& names, bool initialList, const QString& time);
    static QString guestPending(const QString& name, const QString& time);
    static QString guestAccepted(const QString& name, const QString& time);
    static QString participantRemoved(const QString& name,
                                      Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                                      Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason,
                                      const QString& time);
    static QString joinedShare(const QString& name, const QString& time);
    static QString leftShare(const QString& name, const QString& time);
    // The lines of a change of sharer: the old one's share stopped, the new
    // one's started (each only with a name).
    static QStringList sharerChanged(const QString& oldName, const QString& newName, const QString& time);
    // "... is typing..." for the names (set apart, not escaped: the line is
    // plain text), empty for none.
    static QString typingLine(const QStringList& names);
    // A sharer as the share's data name them: an address by its contact's
    // name (from `contacts`, may be null), a name given twice once.
    static QString desktopShareDisplayName(const Vyx::Contacts::Contacts* contacts, const QString& text);
};

} // namespace Chat
} // namespace Models
