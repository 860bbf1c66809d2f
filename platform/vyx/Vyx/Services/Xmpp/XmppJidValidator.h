#pragma once

#include <QObject>

namespace Vyx {
namespace Services {
namespace Xmpp {

// Tells what kind of chat room an address names, from its user part:
// a room one made ("room"), a group chat that a one-to-one chat grew into
// ("groupchat-..."), or the chat of someone's personal room ("myroom-...").
class XmppJidValidator : public QObject
{
    Q_OBJECT

public:
    enum RoomType {
        NotARoom = -1,
        PersistentRoom = 0,
        AdHocGroupChat = 1,
        MyRoomChat = 2,
    };
    Q_ENUM(RoomType)

    explicit XmppJidValidator(QObject* parent = nullptr);

    // The type of the room whose user part (or whole address) is `room`;
    // `valid`, when given, tells whether it names a room at all.
    int getRoomType(const QString& room, bool* valid = nullptr) const;
    static bool isAdHocGroupChat(const QString& room);
    // Address of a new ad-hoc group chat on a conference service.
    static QString adHocRoomAddress(const QString& conferenceDomain, const QString& unique);
};

} // namespace Xmpp
} // namespace Services
} // namespace Vyx
