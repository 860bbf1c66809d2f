#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Vyx {
namespace Service {

// A login point of the service, as typed into the login window or given
// by the installation ("demo.tavo", "https://demo.tavo/dm").
struct ServiceAddress
{
    enum Status {
        Available = 0,    // signs in
        Unavailable = 1,  // answers, but cannot serve (server error)
        Unregistered = 2, // device management does not know this device
    };

    QString host;   // lower case, without scheme, port or path
    QString domain; // the domain of the accounts it serves
    QString name;
    Status status = Available;
};

// An account of the service.
struct Account
{
    QString user; // full form: "alice@demo.tavo"
    QString password;
    QString displayName;
    bool enabled = true;
    // False: the service has no usable configuration for the account.
    bool configurationAvailable = true;
    // The account's password expires in this many days (-1: no notice).
    int passwordExpiryDays = -1;
    // Where the service places the account's network address (the
    // presence area's location-detected at session opening): city,
    // country, state, countryCode, timeZone, ipAddress, accuracy; empty:
    // nothing is told.
    QVariantMap detectedLocation;
    // The server configuration values of the account (over the service's own).
    QMap<int, QVariant> configuration;
    // The account's history at the service's start: entries of the history
    // area with "minutesAgo" in place of the time.
    QVariantList history;
    // The addresses of the account's executives: the account takes calls
    // on their behalf (CallsArea).
    QStringList executives;
    // The account's web button (area "web-links"): {url, target, tooltip} for
    // one direct link, or {groups: [{name: {lang: text}, links: [{title,
    // description, url}]}], defaultLang, tooltip}; empty: no web links.
    QVariantMap webLinks;
    // The account's personal meeting room (area "my-room"): the room
    // contact's keys "52" to "58" as texts, "title" and "guestLink"; empty:
    // no room.
    QVariantMap myRoom;
    // The account's corporate directory (LDAP) account: {user, password};
    // a query made with other credentials is refused (401). Empty: the
    // directory takes the session's own.
    QVariantMap directory;
    // The account's web-collaboration account: {user, password}; a session
    // opened with other credentials of that kind is told that the
    // web-collaboration service refused them. Empty: no check.
    QVariantMap webCollaboration;
    // The account's call-centre agent record (area "call-center"): basic,
    // state, code, codesRequired, defaultReason, states, codes, queues (see
    // Vocabulary/CallCenter.h); empty: no agent until a scenario assigns one.
    QVariantMap callCenter;
    // How the account's calls are recorded (area "calls", told with each
    // call): 3 always, the user pauses; 4 on request; 5 on request, with
    // a stop; 0 not at all.
    int recordingMode = 0;
    // The most contacts a group chat or call of the account may start with
    // or add ("groupCommunicationLimit" in the demo data).
    int groupCommunicationLimit = 10;
    // The names of the account's supplementary call services ("callServices"
    // in the demo data), told at session opening.
    QStringList callServices;
    // The ids of the account's supplementary services of the area
    // "call-services" ("supplementaryServices" in the demo data).
    QList<int> supplementaryServices;

    QString domain() const;
};

// How a remote party of the demo behaves (see platform/vyx/README.md).
// Deterministic: the same data and clock give the same events.
struct Profile
{
    int answersAfterMs = -1; // answers a call after this many ms (-1: does not answer by itself)
    bool busy = false;       // every call finds the line busy
    bool declines = false;   // declines every call
    bool voicemail = false;  // sends every call to voice mail
    QString chatReply;       // answers every chat message with this text
    int chatReplyAfterMs = 1500;
    // Calls the user back (from its phone number) this many ms after a
    // call of the user's to it was placed, while that call goes on: a
    // waiting second call (-1: never).
    int callsBackAfterMs = -1;
    // Presence on a schedule: every `presenceEveryMs` the next entry of
    // `presenceSchedule` (presence number, status text), round and round.
    int presenceEveryMs = 0;
    QList<QPair<int, QString>> presenceSchedule;
    // The line (team telephony) on a schedule: every `lineEveryMs` the next
    // entry of `lineSchedule` (line state 1 to 5, and for a ringing line
    // the caller's name and address), round and round.
    struct LineStep
    {
        int state = 2;
        QString callerName;
        QString callerAddress;
    };
    int lineEveryMs = 0;
    QList<LineStep> lineSchedule;

    bool isEmpty() const
    {
        return answersAfterMs < 0 && !busy && !declines && !voicemail && chatReply.isEmpty()
               && presenceSchedule.isEmpty() && lineSchedule.isEmpty() && callsBackAfterMs < 0;
    }
};

// One signed-in device of a person (a desk phone, a laptop), with the
// presence it shows of its own.
struct Device
{
    QString resource; // the device's name, as the IM address's resource
    int presence = 10;
    QString statusText;

    bool operator==(const Device& other) const
    {
        return resource == other.resource && presence == other.presence && statusText == other.statusText;
    }
};

// A person of the demo directory.
struct Contact
{
    int id = 0;
    QString name;
    QString account; // the service account of the person, when there is one
    QString sip;
    QString jid;
    QString phone;
    QString mobile;
    QString email;
    QString title;
    QString company;
    QString location;
    int presence = 2; // the service's presence number, 1 to 19 (10 available, 5 away, 17 busy, 2 offline)
    QString statusText;
    QList<Device> devices; // signed-in devices, at most MaxDevices
    Profile profile;
};

// The most devices a contact shows, the longest device name and the
// longest presence location.
inline constexpr int MaxDevices = 20;
inline constexpr int MaxDeviceNameLength = 256;
inline constexpr int MaxLocationLength = 1024;

struct Group
{
    int id = 0;
    QString name;
    QList<int> contacts;
    // Its place among the account's groups (the smaller first; equal ones
    // in list order).
    int q = 0;
};

// What an account sees of the directory: its groups (with their members)
// and the contacts it watches.
struct Roster
{
    QList<Group> groups;
    QList<int> contacts; // every contact of the roster, grouped or not
};

// The service's data: addresses, accounts, configuration, directory.
// Loaded from JSON (see platform/vyx/demo/); bad entries are logged and
// skipped, never fatal.
class DemoData
{
public:
    // The data shipped with the program (":/vyx/demo/service.json" and
    // ":/vyx/demo/directory.json").
    static DemoData builtIn();

    // Reads the service document; false (and *error) when it is not a JSON
    // object. Entries that make no sense are skipped with a log record.
    bool loadService(const QByteArray& json, QString* error = nullptr);
    bool loadDirectory(const QByteArray& json, QString* error = nullptr);

    // Normalises a typed address to its host ("https://Demo.Tavo:443/dm" ->
    // "demo.tavo"); empty for text that names no host.
    static QString hostOf(const QString& address);

    const ServiceAddress* findAddress(const QString& address) const;
    const Account* findAccount(const QString& user) const;
    const Contact* findContact(int id) const;
    const Contact* findContactByAddress(const QString& address) const;
    Roster roster(const QString& account) const;
    // Builds the look-up of contacts by id; findContact() rebuilds it when
    // the list changed size, so callers that add many contacts at once call
    // this when they are done rather than leave it to the first look-up.
    void indexContacts() const;

    QList<ServiceAddress> addresses;
    QList<Account> accounts;
    QList<Contact> contacts;
    QHash<QString, Roster> rosters;    // by account, lower case
    QMap<int, QVariant> configuration; // values every account gets
    // The directory search (area "search"): the per-type checks and limits
    // (service document, "search"), the people of the telephony and
    // corporate directories and the accounts' local address books
    // (directory document, "searchDirectory" and "addressBooks").
    QVariantMap search;
    QVariantList searchDirectory;
    QVariantMap addressBooks; // by account, lower case
    QString defaultAccount;
    QString defaultAddress;

private:
    mutable QHash<int, int> m_ContactIndex; // id -> position in contacts, rebuilt when stale
};

} // namespace Service
} // namespace Vyx
