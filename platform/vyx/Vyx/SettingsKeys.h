#pragma once

#include <QLatin1String>

namespace Vyx {

// The keys of the settings the program keeps (Vyx::Settings), by store.
namespace SettingsKey {

// Application settings (Settings::Application).
constexpr QLatin1String LoginUserName("login/username");
constexpr QLatin1String LoginDisplayName("login/displayname");
constexpr QLatin1String LoginConfig("login/config");
constexpr QLatin1String LoginAutologin("login/autologin");
constexpr QLatin1String LoginSavePassword("login/savepassword");
constexpr QLatin1String DeviceManagementAddress("defaults/dm_config_file");
constexpr QLatin1String LoggingEnabled("settings/loggingenabled");
constexpr QLatin1String XmppLoggingEnabled("settings/xmpploggingenabled");
constexpr QLatin1String ActiveLanguage("settings/language/active");

// The signed-in account's settings (Settings::User).
constexpr QLatin1String AlwaysOnTop("mainWindow/alwaysontop");

// Installation defaults (Settings::Defaults).
constexpr QLatin1String HelpFile("defaults/help_file");
constexpr QLatin1String ForgotPasswordUrl("defaults/forgot_password_url");
constexpr QLatin1String CuttingLabelMaxTooltipLength("widgets/cuttingLabel/maxTooltipTextLength");

} // namespace SettingsKey
} // namespace Vyx
