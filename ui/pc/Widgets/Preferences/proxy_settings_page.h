#pragma once

#include <QString>

class Ui_preferencesForm;

namespace Preferences {

// The Proxy tab: how the client reaches the network (proxy settings store,
// Vyx::Settings::Proxy). Loaded by the preferences widget, saved by the
// confirmations handler; the next sign-in reads the keys.
class ProxySettingsPage
{
public:
    // "proxy_settings/type": 0 no proxy, 1 the system's, 2 the client's own.
    enum Type { NoProxy = 0, SystemProxy = 1, ClientProxy = 2 };

    static const QLatin1String TypeKey;
    static const QLatin1String HttpServerKey;
    static const QLatin1String HttpPortKey;
    static const QLatin1String HttpsServerKey;
    static const QLatin1String HttpsPortKey;

    // What a refused server says, for the server it is about.
    struct ServerTexts
    {
        QString blanks;  // a host with blanks or control characters
        QString notHost; // a host no name or address holds
        QString port;    // a port that is no number from 1 to 65535
    };
    static ServerTexts proxyTexts();

    // A host as typed becomes what is stored: trimmed, in its ASCII form; an
    // empty host is valid. False, with `texts.blanks` or `texts.notHost` in
    // `error`, for a host with blanks, control characters, a scheme, a path,
    // a port, or what no host name holds.
    static bool checkHost(QString& host, const ServerTexts& texts, QString* error);
    // A port as typed becomes digits (`defaultPort` when empty). False, with
    // `texts.port` in `error`, for anything but a number from 1 to 65535.
    static bool checkPort(QString& port, const QString& defaultPort, const ServerTexts& texts, QString* error);

    // One proxy server as typed: `host` and `port` become what is stored
    // (as checkHost() and checkPort() make them). False, with the reason in
    // `error`, for a refused host or port (then `portRefused`). An empty
    // host is valid (no server), whatever the port.
    static bool checkServer(QString& host, QString& port, const QString& defaultPort, QString* error,
                            bool* portRefused = nullptr);

    static void load(Ui_preferencesForm* form);
    // Writes the tab. False, with the reason in `error` and nothing written,
    // when a field is refused; the field then has the focus.
    static bool save(Ui_preferencesForm* form, QString* error);
    static void enableFields(Ui_preferencesForm* form, bool enable);
};

} // namespace Preferences
