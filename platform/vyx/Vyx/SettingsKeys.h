#pragma once

#include <QLatin1String>

namespace Vyx {

// The keys of the settings the program keeps (Vyx::Settings), by store.
// (const, not constexpr: QLatin1String from a literal is constexpr only
// where strlen is, as with GCC, not with clang.)
namespace SettingsKey {

// Application settings (Settings::Application).
const QLatin1String LoginUserName("login/username");
const QLatin1String LoginDisplayName("login/displayname");
const QLatin1String LoginConfig("login/config");
const QLatin1String LoginAutologin("login/autologin");
const QLatin1String LoginSavePassword("login/savepassword");
const QLatin1String DeviceManagementAddress("defaults/dm_config_file");
const QLatin1String LoggingEnabled("settings/loggingenabled");
const QLatin1String XmppLoggingEnabled("settings/xmpploggingenabled");
const QLatin1String AdvancedLoggingEnabled("settings/advloggingenabled");
const QLatin1String ActiveLanguage("settings/language/active");

// The signed-in account's settings (Settings::User).
const QLatin1String AlwaysOnTop("mainWindow/alwaysontop");
// The user switched click-to-call off in the preferences: the sign-in no
// longer registers the program for "callto:" links.
const QLatin1String ClickToCallDeclined("settings/actions/clickToCallDeclined");

// Installation defaults (Settings::Defaults).
const QLatin1String HelpFile("defaults/help_file");
const QLatin1String ForgotPasswordUrl("defaults/forgot_password_url");
const QLatin1String CuttingLabelMaxTooltipLength("widgets/cuttingLabel/maxTooltipTextLength");

} // namespace SettingsKey
} // namespace Vyx
