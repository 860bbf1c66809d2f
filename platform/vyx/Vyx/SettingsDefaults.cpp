/*
 * Holds one table of settings defaults, built once, and reads a setting through it. A lookup scans
 * the table for the first entry that matches both the store type and the key. read() opens a new
 * Settings object of that type on each call and asks it for the key with the table's default. It
 * then converts the result to the default's type, since an INI file hands back text. Keys with an
 * invalid default, or not in the table at all, are returned exactly as stored.
 */
#include "SettingsDefaults.h"

#include <Vyx/Settings.h>

namespace Vyx {
namespace SettingsDefaults {

namespace {

// The int aliases keep each row short; the entries are grouped by the page or dialog that reads
// them.
QList<SettingDefault> makeTable()
{
    const int user = Settings::User;
    const int application = Settings::Application;
    const int defaults = Settings::Defaults;
    const int proxy = Settings::Proxy;
    // An invalid value marks a key whose absence has a meaning of its own; read() then returns the
    // stored value unconverted, or an invalid one when the key is missing.
    const QVariant none;
    return {
        // General page: confirmations, default ring device, directory search.
        {user, QStringLiteral("settings/confirmations/removeContact"), true},
        {user, QStringLiteral("settings/confirmations/historyRecord"), true},
        {user, QStringLiteral("settings/confirmations/deleteChatRoom"), true},
        // Stores "PC", "MOBILE", "DESKPHONE" or "ALL"; missing reads as "true".
        {user, QStringLiteral("settings/actions/defaultRingDevice"), QStringLiteral("true")},
        {user, QStringLiteral("settings/ldap_search_enabled"), true},
        // Add-ins page: the Outlook group.
        {user, QStringLiteral("settings/outlook_calendar_enabled"), false},
        {user, QStringLiteral("settings/outlook_search_enabled"), false},
        // Location publishing.
        {user, QStringLiteral("presence/location_publish/dontAskAgain"), false},
        {user, QStringLiteral("presence/location_publish/manually_published"), false},
        {user, QStringLiteral("presence/location_publish/last_published_manual_location"), QString()},
        {user, QStringLiteral("presence/location_publish/last_published_timezone"), QString()},
        {user, QStringLiteral("presence/location_publish/last_received_ip_address"), none},
        // Credentials page.
        {user, QStringLiteral("security/myRoomDialInNumber"), QString()},
        {user, QStringLiteral("security/myRoomHostPin"), QString()},
        {user, QStringLiteral("security/myRoomPin1"), QString()},
        {user, QStringLiteral("security/myRoomPin2"), QString()},
        {user, QStringLiteral("security/showResetWarning"), true},
        {application, QStringLiteral("defaults/dm_config_file"), none},
        {application, QStringLiteral("login/autologin"), false},
        {defaults, QStringLiteral("dm/url"), none},
        // Team telephony.
        {user, QStringLiteral("settings/showTeamTelephonyWindow"), true},
        {user, QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop"), true},
        {user, QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings"), true},
        {user, QStringLiteral("settings/bringTeamTelephonyWindowToFrontWhenRings"), true},
        {user, QStringLiteral("settings/closeTeamTelephonyWindow"), true},
        {user, QStringLiteral("settings/playTeamTelephonyAlert"), true},
        // Tab check boxes.
        {user, QStringLiteral("settings/messagesTabEnabled"), true},
        {user, QStringLiteral("settings/callhistoryTabEnabled"), true},
        {user, QStringLiteral("settings/newsTabEnabled"), true},
        {user, QStringLiteral("settings/facebookTabEnabled"), true},
        {user, QStringLiteral("settings/servicesTabEnabled"), true},
        {user, QStringLiteral("settings/dialpadTabEnabled"), true},
        // Sounds page.
        {user, QStringLiteral("settings/sounds/incomingCallEnabled"), true},
        {user, QStringLiteral("settings/sounds/incomingMessageEnabled"), true},
        {user, QStringLiteral("settings/sounds/defaultRinger"), QString()},
        {user, QStringLiteral("settings/sounds/defaultTeamTelephony"), QString()},
        // Audio page.
        {user, QStringLiteral("settings/audio/duringacalldevice"), QByteArray()},
        {user, QStringLiteral("settings/audio/recordingdevice"), QByteArray()},
        {user, QStringLiteral("settings/audio/withoutacalldevice"), QByteArray()},
        {application, QStringLiteral("audioprocessing/agc_mode"), 1},
        // Video page.
        {user, QStringLiteral("settings/video/capturedevice"), QByteArray()},
        {user, QStringLiteral("settings/video/captureresolution"), none},
        // Language and logging pages.
        {application, QStringLiteral("settings/language/active"), QStringLiteral("en")},
        {application, QStringLiteral("settings/loggingenabled"), true},
        {application, QStringLiteral("settings/xmpploggingenabled"), false},
        {application, QStringLiteral("settings/advloggingenabled"), false},
        // Add-ins page: connections of other applications.
        {application, QStringLiteral("settings/api_provider_allow_connectors"), none},
        {application, QStringLiteral("settings/api_connection_no_confirmation"), false},
        {application, QStringLiteral("settings/api_connection_accept_by_default"), false},
        // Password change dialog.
        {application, QStringLiteral("login/savepassword"), false},
        // Proxy page.
        {proxy, QStringLiteral("proxy_settings/type"), 0},
        {proxy, QStringLiteral("proxy_settings/httpserver"), QString()},
        {proxy, QStringLiteral("proxy_settings/httpport"), QString()},
        {proxy, QStringLiteral("proxy_settings/httpsserver"), QString()},
        {proxy, QStringLiteral("proxy_settings/httpsport"), QString()},
    };
}

} // namespace

const QList<SettingDefault>& all()
{
    // A function-local static, built on the first call; C++11 makes its initialization
    // thread-safe, and later calls return the same list.
    static const QList<SettingDefault> table = makeTable();
    return table;
}

bool find(int type, const QString& key, SettingDefault* entry)
{
    // A linear scan: should a type and key pair appear twice, the first entry wins. The same key
    // under another store type is a separate entry.
    for (const SettingDefault& known : all()) {
        if (known.type == type && known.key == key) {
            if (entry)
                *entry = known;
            return true;
        }
    }
    return false;
}

QVariant read(int type, const QString& key)
{
    // Starts with an invalid default, so a key outside the table stays invalid when find() leaves
    // this untouched.
    SettingDefault known{type, key, QVariant()};
    find(type, key, &known);
    // A missing key returns the default itself, whose type then matches and is returned below as
    // is.
    const QVariant stored = Settings(type).value(key, known.value);
    // A stored text is converted to the default's type (an INI file keeps
    // only text); one that does not convert gives the default.
    if (!known.value.isValid() || stored.userType() == known.value.userType())
        return stored;
    QVariant converted = stored;
    // Booleans accept only true, false, 1 or 0, trimmed and in any case; for example
    // "settings/loggingenabled" stored as "yes" gives the default true.
    if (known.value.userType() == QMetaType::Bool) {
        const QString text = stored.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return known.value;
    }
    // For example "proxy_settings/type" stored as "2" reads as the number 2; "2a" or an empty text
    // fails toInt and gives the default 0.
    if (known.value.userType() == QMetaType::Int) {
        bool ok = false;
        const int number = stored.toString().trimmed().toInt(&ok);
        return ok ? QVariant(number) : known.value;
    }
    // Any other type goes through QVariant::convert; a failed conversion yields the default.
    return converted.convert(known.value.userType()) ? converted : known.value;
}

} // namespace SettingsDefaults
} // namespace Vyx
