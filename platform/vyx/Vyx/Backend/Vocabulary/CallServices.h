#pragma once

#include <QString>

// The envelope's words of the area "call-services": the account's
// supplementary call services (forwarding, do not disturb, hide number,
// remote office), its Anywhere locations and its simultaneous-ring
// locations. For the service handler, the client controllers and the
// scenario commands alike.
namespace Vyx::Backend::Vocabulary::CallServices {

inline const QString Area = QStringLiteral("call-services");

namespace Verb {
// The account's services: replies {services: [{service, state, attributes}]}.
inline const QString List = QStringLiteral("list");
// One service {service}: replies {service, state, attributes}; with {kind:
// anywhere|simring} the locations instead (replies as the event "locations").
inline const QString Fetch = QStringLiteral("fetch");
// Changes one service {service, state, attributes}: replies as fetch.
inline const QString Push = QStringLiteral("push");
// A new location {kind, location}: replies as fetch of the kind.
inline const QString Add = QStringLiteral("add");
// Saves locations: {kind: anywhere, index, location, alertAll} or {kind:
// simring, locations, mainActive, doNotRing}: replies as fetch of the kind.
inline const QString Save = QStringLiteral("save");
// Removes a location {kind, index}: replies as fetch of the kind.
inline const QString Remove = QStringLiteral("remove");
} // namespace Verb

namespace Event {
// At session opening: the ids of the account's services {services}.
inline const QString Services = QStringLiteral("services");
// A service changed (to every session of the account): {service, state, attributes}.
inline const QString Changed = QStringLiteral("changed");
// The locations of a kind changed (to every session of the account):
// {kind, locations, alertAll | mainActive, doNotRing}.
inline const QString Locations = QStringLiteral("locations");
} // namespace Event

namespace Field {
inline const QString Services = QStringLiteral("services");
inline const QString Service = QStringLiteral("service");
inline const QString State = QStringLiteral("state");
inline const QString Attributes = QStringLiteral("attributes");
inline const QString Kind = QStringLiteral("kind");
inline const QString Locations = QStringLiteral("locations");
inline const QString Location = QStringLiteral("location");
inline const QString Index = QStringLiteral("index");
inline const QString Description = QStringLiteral("description");
inline const QString Number = QStringLiteral("number");
inline const QString Active = QStringLiteral("active");
inline const QString CallControl = QStringLiteral("callControl");
inline const QString DiversionInhibitor = QStringLiteral("diversionInhibitor");
inline const QString AnswerConfirmation = QStringLiteral("answerConfirmation");
inline const QString CriteriaActive = QStringLiteral("criteriaActive");
inline const QString AlertAll = QStringLiteral("alertAll");
inline const QString MainActive = QStringLiteral("mainActive");
inline const QString DoNotRing = QStringLiteral("doNotRing");
// A refused request's reply: the failure's kind (1 no credentials, 2
// authentication, 3 network, 5 the server's text, others with a code),
// its code and its text.
inline const QString ErrorKind = QStringLiteral("errorKind");
inline const QString Code = QStringLiteral("code");
inline const QString Text = QStringLiteral("text");
} // namespace Field

namespace Value {
// The service ids.
inline constexpr int ForwardAlways = 0;
inline constexpr int ForwardBusy = 2;
inline constexpr int ForwardNotReachable = 3;
inline constexpr int ForwardNoAnswer = 4;
inline constexpr int HideNumber = 11;
inline constexpr int DoNotDisturb = 18;
inline constexpr int RemoteOffice = 19;
// The location kinds.
inline const QString Anywhere = QStringLiteral("anywhere");
inline const QString SimRing = QStringLiteral("simring");
// The attributes: the forwarding number and the remote-office number.
inline const QString ForwardToPhoneNumber = QStringLiteral("forwardToPhoneNumber");
inline const QString RemoteOfficeNumber = QStringLiteral("remoteOfficePhoneNumber");
// The longest number kept; the most locations of each kind.
inline constexpr int MaxNumberLength = 80;
inline constexpr int MaxDescriptionLength = 256;
inline constexpr int MaxAnywhereLocations = 100;
inline constexpr int MaxSimRingLocations = 10;
// The failure kinds.
inline constexpr int NoCredentials = 1;
inline constexpr int AuthenticationFailed = 2;
inline constexpr int NetworkError = 3;
inline constexpr int ServerError = 5;
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::CallServices
