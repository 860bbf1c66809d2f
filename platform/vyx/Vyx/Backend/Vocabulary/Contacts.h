#pragma once

#include <QString>

// The envelope's words of the area "contacts", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Contacts {

inline const QString Area = QStringLiteral("contacts");

namespace Verb {
inline const QString AddGroup = QStringLiteral("add-group");
inline const QString RemoveGroup = QStringLiteral("remove-group");
inline const QString AddFavourite = QStringLiteral("add-favourite");
inline const QString RemoveFavourite = QStringLiteral("remove-favourite");
inline const QString AcceptRequest = QStringLiteral("accept-request");
inline const QString DeclineRequest = QStringLiteral("decline-request");
} // namespace Verb

namespace Event {
inline const QString Own = QStringLiteral("own");
inline const QString Groups = QStringLiteral("groups");
inline const QString Batch = QStringLiteral("batch");
inline const QString Complete = QStringLiteral("complete");
inline const QString GroupAdded = QStringLiteral("group-added");
inline const QString GroupRemoved = QStringLiteral("group-removed");
inline const QString FavouriteAdded = QStringLiteral("favourite-added");
inline const QString FavouriteRemoved = QStringLiteral("favourite-removed");
inline const QString PresenceRequest = QStringLiteral("presence-request");
inline const QString RequestRemoved = QStringLiteral("request-removed");
} // namespace Event

namespace Field {
inline const QString Name = QStringLiteral("name");
inline const QString Address = QStringLiteral("address");
inline const QString Accepted = QStringLiteral("accepted");
inline const QString Groups = QStringLiteral("groups");
inline const QString Group = QStringLiteral("group");
inline const QString Favourites = QStringLiteral("favourites");
inline const QString Count = QStringLiteral("count");
inline const QString Contacts = QStringLiteral("contacts");
inline const QString Presence = QStringLiteral("presence");
inline const QString Status = QStringLiteral("status");
inline const QString Jid = QStringLiteral("jid");
inline const QString Sip = QStringLiteral("sip");
inline const QString Location = QStringLiteral("location");
inline const QString Company = QStringLiteral("company");
inline const QString Email = QStringLiteral("email");
inline const QString Mobile = QStringLiteral("mobile");
inline const QString Phone = QStringLiteral("phone");
inline const QString Title = QStringLiteral("title");
// The presence's location, date and devices, as the presence area's
// "changed" carries them (location above is the directory's office).
inline const QString PresenceLocation = QStringLiteral("presence-location");
inline const QString PresenceDate = QStringLiteral("presence-date");
inline const QString Devices = QStringLiteral("devices");
} // namespace Field

namespace Value {
inline const QString GroupTarget = QStringLiteral("g%1");
} // namespace Value

// Contact commands: adding, removing, editing and grouping contacts, the own
// picture and the read-only roster.
namespace Verb {
inline const QString AddContact = QStringLiteral("add-contact");
inline const QString RemoveContacts = QStringLiteral("remove-contacts");
inline const QString AddToGroup = QStringLiteral("add-to-group");
inline const QString RemoveFromGroup = QStringLiteral("remove-from-group");
inline const QString UpdateContact = QStringLiteral("update-contact");
inline const QString SetAvatar = QStringLiteral("set-avatar");
inline const QString ClearAvatar = QStringLiteral("clear-avatar");
} // namespace Verb

namespace Event {
inline const QString ContactAdded = QStringLiteral("contact-added");
inline const QString ContactRemoved = QStringLiteral("contact-removed");
inline const QString ContactChanged = QStringLiteral("contact-changed");
inline const QString Avatar = QStringLiteral("avatar");
inline const QString ReadOnly = QStringLiteral("read-only");
} // namespace Event

namespace Field {
inline const QString Properties = QStringLiteral("properties");
inline const QString Ids = QStringLiteral("ids");
inline const QString Bytes = QStringLiteral("bytes");
inline const QString Type = QStringLiteral("type");
inline const QString ReadOnly = QStringLiteral("read-only");
inline const QString Error = QStringLiteral("error");
// A contact's picture in its record (the bytes of a PNG or JPEG; empty:
// none). A record without it leaves the picture as it is.
inline const QString Avatar = QStringLiteral("avatar");
} // namespace Field

namespace Value {
// The reasons a contact command is refused, as the reply's error and its
// "error" field carry them.
inline const QString Exists = QStringLiteral("exists");
inline const QString ReadOnly = QStringLiteral("read-only");
inline const QString Png = QStringLiteral("png");
inline const QString Jpeg = QStringLiteral("jpeg");
} // namespace Value

// The open state of the contact list's groups, kept per account: the
// verb, the event that tells every session of the account, and the ids of
// the closed groups that come with "groups".
namespace Verb {
inline const QString SetGroupOpen = QStringLiteral("set-group-open");
} // namespace Verb
namespace Event {
inline const QString GroupOpen = QStringLiteral("group-open");
} // namespace Event
namespace Field {
inline const QString Open = QStringLiteral("open");
inline const QString ClosedGroups = QStringLiteral("closed-groups");
} // namespace Field

// Renaming a group, and the user's own choice whether a contact may watch
// the user's presence (whether or not it asked): the verbs, and the events
// that tell every session of the account.
namespace Verb {
inline const QString RenameGroup = QStringLiteral("rename-group");
inline const QString Subscribe = QStringLiteral("subscribe");
inline const QString Unsubscribe = QStringLiteral("unsubscribe");
} // namespace Verb
namespace Event {
inline const QString GroupRenamed = QStringLiteral("group-renamed");
inline const QString Subscription = QStringLiteral("subscription");
} // namespace Event
namespace Field {
inline const QString Subscribed = QStringLiteral("subscribed");
} // namespace Field
namespace Value {
// A group name that another group of the account has already, and one
// holding the character that the service keeps as a separator ("|").
inline const QString GroupExists = QStringLiteral("group-exists");
inline const QString Separator = QStringLiteral("separator");
} // namespace Value

// The order of the user's groups, kept per account as each group's q value
// (an int; the smaller stands first): move-first, move-up, move-down and
// move-last on a group (target g<id>) number the groups afresh, and
// group-order {groups: [{id, q}]} tells every session of the account the q
// value of each group. Every group record carries its q.
namespace Verb {
inline const QString MoveFirst = QStringLiteral("move-first");
inline const QString MoveUp = QStringLiteral("move-up");
inline const QString MoveDown = QStringLiteral("move-down");
inline const QString MoveLast = QStringLiteral("move-last");
} // namespace Verb
namespace Event {
inline const QString GroupOrder = QStringLiteral("group-order");
} // namespace Event
namespace Field {
inline const QString Q = QStringLiteral("q");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::Contacts
