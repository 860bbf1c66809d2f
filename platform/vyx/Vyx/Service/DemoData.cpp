/*
 * Builds the demo service's in-memory data from two JSON documents: a service document (addresses,
 * accounts, configuration, search settings) and a directory document (contacts, search directory,
 * address books, rosters). builtIn() reads both from compiled-in resources, the service document
 * first. Each load method parses the whole document with parseObject and then checks entry by
 * entry, logging and skipping bad entries instead of failing. Lookups normalise their argument the
 * same way the loaders normalised the stored values (lower case, host only) and scan in list
 * order, so the first stored match wins. Lookups of contacts by id go through a lazily rebuilt
 * id-to-position index that loadDirectory keeps in step as it appends.
 */
#include "DemoData.h"

#include <Hyl/Core/Logging/Log.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <Vyx/Backend/AddressKey.h>

// Resources compiled into a static library need an explicit initialisation,
// from the global namespace.
static void initVyxDemoResources()
{
    Q_INIT_RESOURCE(vyx_demo);
}

namespace Vyx {
namespace Service {

namespace {

// Returns an empty array when the file cannot be opened, after logging why; parseObject then
// rejects that empty input.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_ERROR() << "Demo data " << path << " cannot be read: " << file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

// Turns an object keyed by decimal strings into numbered values: key "7" becomes 7, while "-1",
// "x" or "7a" are skipped with a warning naming `where`. Booleans, numbers, strings and arrays are
// kept as QVariants of the matching kind; null and nested objects are skipped.
QMap<int, QVariant> readConfiguration(const QJsonObject& object, const QString& where)
{
    QMap<int, QVariant> values;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        if (!ok || id < 0) {
            LOG_WARNING() << where << ": configuration key \"" << it.key() << "\" is no value number; skipped";
            continue;
        }
        const QJsonValue value = it.value();
        if (value.isBool())
            values.insert(id, value.toBool());
        else if (value.isDouble())
            values.insert(id, value.toVariant());
        else if (value.isString())
            values.insert(id, value.toString());
        else if (value.isArray())
            values.insert(id, value.toArray().toVariantList()); // a list, e.g. value 72's (language, number) pairs
        else
            LOG_WARNING() << where << ": configuration value " << id
                          << " is neither text, number, boolean nor list; skipped";
    }
    return values;
}

// Keeps only the numeric items, in order and with repeats; a value that is not an array yields an
// empty list.
QList<int> readIds(const QJsonValue& value)
{
    QList<int> ids;
    for (const QJsonValue& item : value.toArray()) {
        if (item.isDouble())
            ids.append(item.toInt());
    }
    return ids;
}

// On failure *object is left untouched, and `error`, when given, gets the parser's message with
// its byte offset or a note that the top level is no object; the same text is logged. A valid
// top-level array such as "[]" fails too.
bool parseObject(const QByteArray& json, QJsonObject* object, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString text
            = parseError.error != QJsonParseError::NoError
                  ? QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)
                  : QStringLiteral("the document is not a JSON object");
        if (error)
            *error = text;
        LOG_ERROR() << "Demo data not loaded: " << text;
        return false;
    }
    *object = document.object();
    return true;
}

} // namespace

QString Account::domain() const
{
    const int at = user.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : user.mid(at + 1);
}

// Resources are registered again on each call. A resource that cannot be read gives an empty
// array, which parseObject rejects with a log record, so that half of the data stays empty.
DemoData DemoData::builtIn()
{
    initVyxDemoResources();
    DemoData data;
    data.loadService(readResource(QStringLiteral(":/vyx/demo/service.json")));
    data.loadDirectory(readResource(QStringLiteral(":/vyx/demo/directory.json")));
    return data;
}

QString DemoData::hostOf(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    // Strict mode makes malformed text invalid, giving an empty host instead of a guessed one;
    // port and path are dropped because only host() is returned.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    return url.host().toLower();
}

bool DemoData::loadService(const QByteArray& json, QString* error)
{
    QJsonObject root;
    if (!parseObject(json, &root, error))
        return false;

    // Configuration and search are replaced by each call, whereas addresses and accounts below are
    // appended, so a second document adds to those lists.
    configuration = readConfiguration(root.value(QLatin1String("configuration")).toObject(), QStringLiteral("service"));
    search = root.value(QLatin1String("search")).toObject().toVariantMap();

    for (const QJsonValue& item : root.value(QLatin1String("services")).toArray()) {
        const QJsonObject object = item.toObject();
        ServiceAddress address;
        address.host = hostOf(object.value(QLatin1String("address")).toString());
        address.domain = object.value(QLatin1String("domain")).toString().trimmed().toLower();
        address.name = object.value(QLatin1String("name")).toString();
        // A missing status counts as "available"; any other word skips the entry before host and
        // domain are checked.
        const QString status = object.value(QLatin1String("status")).toString(QStringLiteral("available"));
        if (status == QLatin1String("available")) {
            address.status = ServiceAddress::Available;
        } else if (status == QLatin1String("unavailable")) {
            address.status = ServiceAddress::Unavailable;
        } else if (status == QLatin1String("unregistered")) {
            address.status = ServiceAddress::Unregistered;
        } else {
            LOG_WARNING() << "Service address " << address.host << " has the unknown status \"" << status
                          << "\"; skipped";
            continue;
        }
        if (address.host.isEmpty() || address.domain.isEmpty()) {
            LOG_WARNING() << "A service address without host or domain is skipped";
            continue;
        }
        // Addresses are not deduplicated; findAddress returns the first with a given host.
        addresses.append(address);
    }

    for (const QJsonValue& item : root.value(QLatin1String("accounts")).toArray()) {
        const QJsonObject object = item.toObject();
        Account account;
        account.user = object.value(QLatin1String("user")).toString().trimmed().toLower();
        account.password = object.value(QLatin1String("password")).toString();
        // A missing display name falls back to the normalised user; missing enabled or
        // configurationAvailable flags mean true.
        account.displayName = object.value(QLatin1String("displayName")).toString(account.user);
        account.enabled = object.value(QLatin1String("enabled")).toBool(true);
        account.configurationAvailable = object.value(QLatin1String("configurationAvailable")).toBool(true);
        account.passwordExpiryDays = object.value(QLatin1String("passwordExpiryDays")).toInt(-1);
        account.detectedLocation = object.value(QLatin1String("detectedLocation")).toObject().toVariantMap();
        // Entries of the account's history (HistoryArea), as maps; only
        // objects are taken.
        for (const QJsonValue& entry : object.value(QLatin1String("history")).toArray())
            if (entry.isObject())
                account.history << entry.toObject().toVariantMap();
        // Executive addresses are trimmed, lower-cased and kept once each; empty ones and ones
        // over 1024 characters are skipped with a warning.
        for (const QJsonValue& executive : object.value(QLatin1String("executives")).toArray()) {
            const QString address = executive.toString().trimmed().toLower();
            if (address.isEmpty() || address.size() > 1024)
                LOG_WARNING() << "Account " << account.user << " has an executive that is no address; skipped";
            else if (!account.executives.contains(address))
                account.executives << address;
        }
        account.webLinks = object.value(QLatin1String("webLinks")).toObject().toVariantMap();
        account.myRoom = object.value(QLatin1String("myRoom")).toObject().toVariantMap();
        account.directory = object.value(QLatin1String("directory")).toObject().toVariantMap();
        account.webCollaboration = object.value(QLatin1String("webCollaboration")).toObject().toVariantMap();
        account.callCenter = object.value(QLatin1String("callCenter")).toObject().toVariantMap();
        if (object.contains(QLatin1String("groupCommunicationLimit"))) {
            const QJsonValue limit = object.value(QLatin1String("groupCommunicationLimit"));
            // Only a whole number replaces the default 10: 12 is taken, while 12.5 or the string
            // "12" keeps 10 and logs a warning.
            if (limit.isDouble() && limit.toDouble() == limit.toInt())
                account.groupCommunicationLimit = limit.toInt();
            else
                LOG_WARNING() << "Account " << account.user << " has a group limit that is no whole number; 10 is used";
        }
        // Non-empty strings are kept in order, with repeats, cut to 64 characters; supplementary
        // service ids below must be whole numbers and are kept once each.
        for (const QJsonValue& name : object.value(QLatin1String("callServices")).toArray())
            if (name.isString() && !name.toString().isEmpty())
                account.callServices << name.toString().left(64);
        for (const QJsonValue& id : object.value(QLatin1String("supplementaryServices")).toArray())
            if (id.isDouble() && id.toDouble() == id.toInt() && !account.supplementaryServices.contains(id.toInt()))
                account.supplementaryServices << id.toInt();
        if (object.contains(QLatin1String("recordingMode"))) {
            const QJsonValue mode = object.value(QLatin1String("recordingMode"));
            const int value = mode.isDouble() ? mode.toInt(-1) : -1;
            if (value >= 3 && value <= 5 && mode.toDouble() == value)
                account.recordingMode = value;
            else
                LOG_WARNING() << "Account " << account.user
                              << " has a recording mode other than 3, 4 or 5; none is used";
        }
        account.configuration = readConfiguration(object.value(QLatin1String("configuration")).toObject(),
                                                  QStringLiteral("account ") + account.user);
        // The domain check comes after every field has been parsed, so a rejected entry still logs
        // its own field warnings first.
        if (!account.user.contains(QLatin1Char('@')) || account.domain().isEmpty()) {
            LOG_WARNING() << "Account \"" << account.user << "\" has no domain; skipped";
            continue;
        }
        // findAccount scans the accounts already stored, including those from an earlier
        // loadService call, so the earliest entry for a user is kept.
        if (findAccount(account.user)) {
            LOG_WARNING() << "Account " << account.user << " is listed twice; the first entry is kept";
            continue;
        }
        accounts.append(account);
    }

    // defaultAccount is lower-cased but not trimmed; defaultAddress goes through hostOf and is
    // empty when it names no host.
    defaultAccount = root.value(QLatin1String("defaultAccount")).toString().toLower();
    defaultAddress = hostOf(root.value(QLatin1String("defaultAddress")).toString());
    LOG_INFO() << "Service data: " << int(addresses.size()) << " addresses, " << int(accounts.size()) << " accounts";
    return true;
}

bool DemoData::loadDirectory(const QByteArray& json, QString* error)
{
    QJsonObject root;
    if (!parseObject(json, &root, error))
        return false;

    // Contacts are appended to any loaded earlier; a missing id reads as 0 and is rejected below,
    // after the whole entry has been parsed.
    for (const QJsonValue& item : root.value(QLatin1String("contacts")).toArray()) {
        const QJsonObject object = item.toObject();
        Contact contact;
        contact.id = object.value(QLatin1String("id")).toInt(0);
        contact.name = object.value(QLatin1String("name")).toString();
        contact.account = object.value(QLatin1String("account")).toString().toLower();
        contact.sip = object.value(QLatin1String("sip")).toString();
        contact.jid = object.value(QLatin1String("jid")).toString();
        contact.phone = object.value(QLatin1String("phone")).toString();
        contact.mobile = object.value(QLatin1String("mobile")).toString();
        contact.email = object.value(QLatin1String("email")).toString();
        contact.title = object.value(QLatin1String("title")).toString();
        contact.company = object.value(QLatin1String("company")).toString();
        contact.location = object.value(QLatin1String("location")).toString();
        // A missing presence means 2; an out-of-range one is corrected to 2 further down instead
        // of skipping the contact.
        contact.presence = object.value(QLatin1String("presence")).toInt(2);
        contact.statusText = object.value(QLatin1String("status")).toString();
        // An invalid device is skipped without counting towards MaxDevices. The cap is tested
        // before appending, so the 21st valid device ends the loop and the first 20 are kept.
        for (const QJsonValue& entry : object.value(QLatin1String("devices")).toArray()) {
            const QJsonObject device = entry.toObject();
            Device read;
            read.resource = device.value(QLatin1String("resource")).toString().trimmed();
            read.presence = device.value(QLatin1String("presence")).toInt(10);
            read.statusText = device.value(QLatin1String("status")).toString();
            if (read.resource.isEmpty() || read.resource.size() > MaxDeviceNameLength || read.presence < 1
                || read.presence > 19) {
                LOG_WARNING() << "Directory contact " << contact.id
                              << ": a device needs a name of 1 to 256 characters and presence 1 to 19; skipped";
                continue;
            }
            if (contact.devices.size() == MaxDevices) {
                LOG_WARNING() << "Directory contact " << contact.id << ": more than " << MaxDevices
                              << " devices; the rest are skipped";
                break;
            }
            contact.devices.append(read);
        }
        // A missing profile reads as an empty object, so every profile field takes its default.
        const QJsonObject profile = object.value(QLatin1String("profile")).toObject();
        contact.profile.answersAfterMs = profile.value(QLatin1String("answersAfterMs")).toInt(-1);
        contact.profile.busy = profile.value(QLatin1String("busy")).toBool(false);
        contact.profile.declines = profile.value(QLatin1String("declines")).toBool(false);
        contact.profile.voicemail = profile.value(QLatin1String("voicemail")).toBool(false);
        {
            // A missing or negative delay means never (-1); larger ones are capped at 3600000 ms,
            // so 5000000 becomes 3600000.
            const int back = profile.value(QLatin1String("callsBackAfterMs")).toInt(-1);
            contact.profile.callsBackAfterMs = back < 0 ? -1 : qMin(back, 3600000);
        }
        contact.profile.chatReply = profile.value(QLatin1String("chatReply")).toString();
        // Defaults to 1500 ms and is clamped to 0..3600000, so -20 becomes 0.
        contact.profile.chatReplyAfterMs
            = qBound(0, profile.value(QLatin1String("chatReplyAfterMs")).toInt(1500), 3600000);
        const QJsonObject schedule = profile.value(QLatin1String("presenceSchedule")).toObject();
        contact.profile.presenceEveryMs = schedule.value(QLatin1String("everyMs")).toInt(0);
        // Each state is a pair [presence, text]; a missing or out-of-range presence reads as 0 or
        // fails the 1 to 19 test and is skipped, and a missing text becomes empty.
        for (const QJsonValue& entry : schedule.value(QLatin1String("states")).toArray()) {
            const QJsonArray pair = entry.toArray();
            const int state = pair.at(0).toInt(0);
            if (state < 1 || state > 19) {
                LOG_WARNING() << "Directory contact " << contact.id << ": scheduled presence " << state
                              << " is outside 1 to 19; skipped";
                continue;
            }
            contact.profile.presenceSchedule.append(qMakePair(state, pair.at(1).toString()));
        }
        // An interval under one second, including the default 0, discards a non-empty schedule; an
        // empty schedule keeps whatever everyMs was given.
        if (!contact.profile.presenceSchedule.isEmpty() && contact.profile.presenceEveryMs < 1000) {
            LOG_WARNING() << "Directory contact " << contact.id
                          << ": a presence schedule needs everyMs of at least 1000; the schedule is dropped";
            contact.profile.presenceSchedule.clear();
        }
        {
            // A word's line state is its position here plus one: "offline" 1, "idle" 2, "ringing"
            // 3, "ringing-out" 4, "in-call" 5. An unknown word gives indexOf -1, hence 0, and is
            // skipped.
            static const QStringList words{QStringLiteral("offline"), QStringLiteral("idle"), QStringLiteral("ringing"),
                                           QStringLiteral("ringing-out"), QStringLiteral("in-call")};
            const QJsonObject lines = profile.value(QLatin1String("lineSchedule")).toObject();
            contact.profile.lineEveryMs = lines.value(QLatin1String("everyMs")).toInt(0);
            for (const QJsonValue& entry : lines.value(QLatin1String("states")).toArray()) {
                // A step is either a bare word ("idle") or an array whose first item is the word;
                // a bare word is wrapped so both forms are read through step.at(0).
                const QJsonArray step = entry.isArray() ? entry.toArray() : QJsonArray{entry};
                const int state = words.indexOf(step.at(0).toString()) + 1;
                if (state < 1) {
                    LOG_WARNING() << "Directory contact " << contact.id << ": scheduled line state "
                                  << step.at(0).toString().left(32) << " is unknown; skipped";
                    continue;
                }
                Profile::LineStep line;
                line.state = state;
                // Only a ringing step (3) carries a caller: the array's second and third items,
                // cut to 256 characters and empty when absent.
                if (state == 3) {
                    line.callerName = step.at(1).toString().left(256);
                    line.callerAddress = step.at(2).toString().left(256);
                }
                contact.profile.lineSchedule.append(line);
            }
            if (!contact.profile.lineSchedule.isEmpty() && contact.profile.lineEveryMs < 1000) {
                LOG_WARNING() << "Directory contact " << contact.id
                              << ": a line schedule needs everyMs of at least 1000; the schedule is dropped";
                contact.profile.lineSchedule.clear();
            }
        }
        if (contact.id <= 0 || contact.name.isEmpty()) {
            LOG_WARNING() << "Directory contact without a positive id or a name is skipped";
            continue;
        }
        // The duplicate test uses findContact over what is stored, so the first contact with an id
        // is kept, including one from an earlier call.
        if (findContact(contact.id)) {
            LOG_WARNING() << "Directory contact id " << contact.id << " is used twice; the first is kept";
            continue;
        }
        if (contact.presence < 1 || contact.presence > 19) {
            LOG_WARNING() << "Directory contact " << contact.id << " has presence " << contact.presence
                          << " outside 1 to 19; offline (2) is used";
            contact.presence = 2;
        }
        contacts.append(contact);
        // Keeps the id index in step without a rebuild: when it covered every contact before this
        // append (3 entries for 3 contacts, now 4), the new id is mapped to position 3; otherwise
        // the next findContact rebuilds it.
        if (m_ContactIndex.size() == contacts.size() - 1)
            m_ContactIndex.insert(contact.id, contacts.size() - 1);
    }

    // The search directory is replaced by each call; address books are cleared and rebuilt with
    // lower-case account keys, so keys differing only in case collapse into one entry.
    searchDirectory = root.value(QLatin1String("searchDirectory")).toArray().toVariantList();
    const QVariantMap books = root.value(QLatin1String("addressBooks")).toObject().toVariantMap();
    addressBooks.clear();
    for (auto it = books.cbegin(); it != books.cend(); ++it)
        addressBooks.insert(it.key().toLower(), it.value());
    const QJsonObject rosterObject = root.value(QLatin1String("rosters")).toObject();
    // Rosters are read after this document's contacts, so they can name those as well as earlier
    // ones; an id not in the list is skipped with a warning, and a roster key already present is
    // replaced.
    for (auto it = rosterObject.begin(); it != rosterObject.end(); ++it) {
        Roster roster;
        const QJsonObject object = it.value().toObject();
        for (int id : readIds(object.value(QLatin1String("contacts")))) {
            if (!findContact(id)) {
                LOG_WARNING() << "Roster of " << it.key() << " names the unknown contact " << id << "; skipped";
                continue;
            }
            // Roster contacts are kept once each, in first-seen order; group members are added
            // below as well, so the list holds every contact of the roster.
            if (!roster.contacts.contains(id))
                roster.contacts.append(id);
        }
        for (const QJsonValue& groupValue : object.value(QLatin1String("groups")).toArray()) {
            const QJsonObject groupObject = groupValue.toObject();
            Group group;
            // A group needs a positive id and a name; its q stays 0, and its member list is not
            // deduplicated.
            group.id = groupObject.value(QLatin1String("id")).toInt(0);
            group.name = groupObject.value(QLatin1String("name")).toString();
            if (group.id <= 0 || group.name.isEmpty()) {
                LOG_WARNING() << "Roster of " << it.key() << " has a group without id or name; skipped";
                continue;
            }
            for (int id : readIds(groupObject.value(QLatin1String("contacts")))) {
                if (!findContact(id)) {
                    LOG_WARNING() << "Group " << group.name << " names the unknown contact " << id << "; skipped";
                    continue;
                }
                group.contacts.append(id);
                if (!roster.contacts.contains(id))
                    roster.contacts.append(id);
            }
            roster.groups.append(group);
        }
        rosters.insert(it.key().toLower(), roster);
    }
    return true;
}

const ServiceAddress* DemoData::findAddress(const QString& address) const
{
    const QString host = hostOf(address);
    if (host.isEmpty())
        return nullptr;
    for (const ServiceAddress& entry : addresses) {
        if (entry.host == host)
            return &entry;
    }
    return nullptr;
}

const Account* DemoData::findAccount(const QString& user) const
{
    // Trimmed and lower-cased to match the form loadService stores; the scan is linear and returns
    // the first match.
    const QString key = user.trimmed().toLower();
    for (const Account& account : accounts) {
        if (account.user == key)
            return &account;
    }
    return nullptr;
}

void DemoData::indexContacts() const
{
    // With duplicate ids, a later position overwrites an earlier one in the hash. The method is
    // const because the index is mutable.
    m_ContactIndex.clear();
    m_ContactIndex.reserve(contacts.size());
    for (int i = 0; i < contacts.size(); ++i)
        m_ContactIndex.insert(contacts.at(i).id, i);
}

const Contact* DemoData::findContact(int id) const
{
    // Size is the only staleness test; an index of the right size but with wrong positions is
    // caught by the id check below, which falls back to a linear scan.
    if (m_ContactIndex.size() != contacts.size())
        indexContacts();
    const int position = m_ContactIndex.value(id, -1);
    if (position >= 0 && position < contacts.size() && contacts.at(position).id == id)
        return &contacts.at(position);
    for (const Contact& contact : contacts) {
        if (contact.id == id)
            return &contact;
    }
    return nullptr;
}

namespace {

// The digits of a dialled number, with its leading "+"; empty when the text
// holds anything but digits, "+" and the usual separators.
QString dialledDigits(const QString& text)
{
    QString digits;
    // Only the first 512 characters are read, and longer text gives an empty result at the end. A
    // '+' is kept only before any digit; any other character outside the listed separators empties
    // the result: "+1 (555) 010-2030" gives "+15550102030", "555+1" gives "".
    for (int i = 0; i < text.size() && i < 512; ++i) {
        const ushort u = text.at(i).unicode();
        if (u >= '0' && u <= '9')
            digits.append(QChar(u));
        else if (u == '+' && digits.isEmpty())
            digits.append(QChar(u));
        else if (u != ' ' && u != '-' && u != '.' && u != '(' && u != ')' && u != '/')
            return QString();
    }
    return text.size() > 512 ? QString() : digits;
}

// Whether the text is a dialled number whose digits are `digits` (as
// dialledDigits gives them), read in place.
bool sameDigits(const QString& text, const QString& digits)
{
    if (text.size() > 512)
        return false;
    // `matched` counts the digits of `text` consumed so far, each of which must equal the next
    // character of `digits`. For example "+1 555 0102030" matches "+15550102030" after 12; a
    // leading '+' fails when `digits` has none.
    int matched = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        const bool digit = (u >= '0' && u <= '9') || (u == '+' && matched == 0);
        if (digit) {
            if (matched >= digits.size() || digits.at(matched).unicode() != u)
                return false;
            ++matched;
        } else if (u != ' ' && u != '-' && u != '.' && u != '(' && u != ')' && u != '/') {
            return false;
        }
    }
    return matched == digits.size();
}

} // namespace

const Contact* DemoData::findContactByAddress(const QString& address) const
{
    const QString key = Backend::addressKey(address);
    // An empty key matches nobody.
    if (key.isEmpty())
        return nullptr;
    // Compared in place, without a lower-case copy of each contact's
    // addresses: a roster may hold thousands, and a history asks for each
    // of its parties.
    const auto sameText = [](QStringView text, const QString& lowered) {
        return text.size() == lowered.size() && text.compare(lowered, Qt::CaseInsensitive) == 0;
    };
    const QLatin1String scheme("sip:");
    for (const Contact& contact : contacts) {
        // The lengths first: most contacts differ there already.
        const int sipSize = contact.sip.size();
        bool same = false;
        if (sipSize == key.size() + scheme.size())
            same
                = contact.sip.startsWith(scheme, Qt::CaseInsensitive) && sameText(QStringView(contact.sip).mid(4), key);
        else if (sipSize == key.size())
            same = !contact.sip.startsWith(scheme, Qt::CaseInsensitive) && sameText(contact.sip, key);
        // The jid is compared ignoring case, while the account must equal the key exactly because
        // it is stored in lower case; the first contact matching any of these wins before numbers
        // are tried.
        if (same || sameText(contact.jid, key) || contact.account == key)
            return &contact;
    }
    // A dialled number reaches the person whose phone it is, however the
    // number was written: the service compares the digits (the client's
    // parser has checked what it dials).
    const QString number = dialledDigits(key);
    // Fewer than three kept characters, a '+' included, end the number search, so "12" and
    // non-numeric keys stop here.
    if (number.size() < 3)
        return nullptr;
    // Every desk phone is tried before any mobile, so a number that is one person's phone and
    // another's mobile reaches the phone's owner.
    for (const Contact& contact : contacts) {
        if (!contact.phone.isEmpty() && sameDigits(contact.phone, number))
            return &contact;
    }
    // A mobile number reaches its person too.
    for (const Contact& contact : contacts) {
        if (!contact.mobile.isEmpty() && sameDigits(contact.mobile, number))
            return &contact;
    }
    return nullptr;
}

Roster DemoData::roster(const QString& account) const
{
    // Looked up by lower-cased account; an unknown account gets an empty Roster.
    return rosters.value(account.toLower());
}

} // namespace Service
} // namespace Vyx
