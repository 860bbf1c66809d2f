/*
 * Checks and stores the proxy tab of the preferences form in the proxy settings store. load() sets
 * the three type buttons and the four server fields from the stored keys. save() runs the HTTP
 * server and then the HTTPS server through checkServer(), which calls checkHost() and then
 * checkPort(). On the first refusal it reports the reason, shows the proxy tab and focuses the
 * refused field without writing anything. Otherwise it writes the type and both servers in their
 * checked form. ServerTexts carries the translated refusal messages down through the checks.
 */
#include "Widgets/Preferences/proxy_settings_page.h"

#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QUrl>

namespace Preferences {

// load() reads and save() writes these same keys in the proxy store.
const QLatin1String ProxySettingsPage::TypeKey("proxy_settings/type");
const QLatin1String ProxySettingsPage::HttpServerKey("proxy_settings/httpserver");
const QLatin1String ProxySettingsPage::HttpPortKey("proxy_settings/httpport");
const QLatin1String ProxySettingsPage::HttpsServerKey("proxy_settings/httpsserver");
const QLatin1String ProxySettingsPage::HttpsPortKey("proxy_settings/httpsport");

namespace {

// The class is no QObject and so has no tr() of its own; this translates in the class's context.
QString tr(const char* text)
{
    return QCoreApplication::translate("Preferences::ProxySettingsPage", text);
}

// The longest name the domain name system allows.
const int MaximumHostLength = 253;

} // namespace

// Built on each call, so the texts are in the language current at the time of the check.
ProxySettingsPage::ServerTexts ProxySettingsPage::proxyTexts()
{
    return {tr("The proxy host must not hold blanks or control characters."),
            tr("The proxy host must be a host name or an address, without \"http://\" or a port."),
            tr("The proxy port must be a number from 1 to 65535.")};
}

// Trims the host, then passes an empty one; otherwise it refuses blanks first, then anything QUrl
// does not take as a host. On success the host is replaced by its ASCII form.
bool ProxySettingsPage::checkHost(QString& host, const ServerTexts& texts, QString* error)
{
    host = host.trimmed();
    // No server at all; nothing further is checked.
    if (host.isEmpty())
        return true;
    // Whitespace, control and format characters are refused with the blanks text before QUrl sees
    // the host.
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            *error = texts.blanks;
            return false;
        }
    }
    QUrl url;
    // In strict mode an invalid host leaves the URL invalid, which the test below catches.
    url.setHost(host, QUrl::StrictMode);
    // A Unicode name comes back in its ASCII-compatible form, and the 253 limit is measured on
    // that form, not on what was typed.
    const QString ascii = url.host(QUrl::EncodeUnicode);
    if (!url.isValid() || ascii.isEmpty() || ascii.size() > MaximumHostLength || host.contains(QLatin1Char('/'))
        || (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))) {
        *error = texts.notHost;
        return false;
    }
    // What is stored is the ASCII form.
    host = ascii;
    return true;
}

// An empty port takes defaultPort, and the rest must be one to five ASCII digits in 1..65535.
// Example: " 080 " becomes "080", then 80, then "80", while "70000" and "+80" are refused.
bool ProxySettingsPage::checkPort(QString& port, const QString& defaultPort, const ServerTexts& texts, QString* error)
{
    port = port.trimmed();
    if (port.isEmpty())
        port = defaultPort;
    // The five-digit cap keeps toInt() well inside int. The port is empty here only when
    // defaultPort is empty too, and that is refused.
    bool digits = !port.isEmpty() && port.size() <= 5;
    for (const QChar c : port)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Anything that is not all digits becomes 0, which the range test refuses.
    const int number = digits ? port.toInt() : 0;
    if (number < 1 || number > 65535) {
        *error = texts.port;
        return false;
    }
    // Rewritten from the number, so leading zeros are dropped.
    port = QString::number(number);
    return true;
}

// `portRefused` is reset first, so it is true only when the host passed and the port was refused.
bool ProxySettingsPage::checkServer(QString& host, QString& port, const QString& defaultPort, QString* error,
                                    bool* portRefused)
{
    if (portRefused)
        *portRefused = false;
    const ServerTexts texts = proxyTexts();
    if (!checkHost(host, texts, error))
        return false;
    // With no host the port is only trimmed, never checked, so stray port text does not block
    // saving; save() then removes both keys.
    if (host.isEmpty()) {
        port = port.trimmed();
        return true;
    }
    if (!checkPort(port, defaultPort, texts, error)) {
        if (portRefused)
            *portRefused = true;
        return false;
    }
    return true;
}

// A stored type other than 0, 1 or 2 leaves all three buttons unchecked, and a missing key counts
// as no proxy.
void ProxySettingsPage::load(Ui_preferencesForm* form)
{
    form->ProxySettingsBox->setEnabled(true);
    const Vyx::Settings settings(Vyx::Settings::Proxy);
    switch (settings.value(TypeKey, 0).toInt()) {
    case NoProxy: form->noProxy->setChecked(true); break;
    case SystemProxy: form->systemProxy->setChecked(true); break;
    case ClientProxy: form->tavoProxy->setChecked(true); break;
    default:
        // None checked: the group's buttons are exclusive only once one is.
        for (QRadioButton* button : {form->noProxy, form->systemProxy, form->tavoProxy}) {
            // An auto-exclusive button that is checked cannot be unchecked directly, so
            // exclusivity is switched off around the change.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
        break;
    }
    // A missing key shows an empty field.
    form->proxyhostfield->setText(settings.value(HttpServerKey, QString()).toString());
    form->proxyportfield->setText(settings.value(HttpPortKey, QString()).toString());
    form->secureproxyhostfield->setText(settings.value(HttpsServerKey, QString()).toString());
    form->secureproxyportfield->setText(settings.value(HttpsPortKey, QString()).toString());
    // The server fields can be edited only when the client's own proxy is chosen.
    enableFields(form, form->tavoProxy->isChecked());
}

void ProxySettingsPage::enableFields(Ui_preferencesForm* form, bool enable)
{
    for (QLineEdit* field :
         {form->proxyhostfield, form->proxyportfield, form->secureproxyhostfield, form->secureproxyportfield})
        field->setEnabled(enable);
}

// Both servers are checked before anything is written. HTTP comes first, so when both are wrong
// the HTTP field is reported; their default ports are 80 and 443.
bool ProxySettingsPage::save(Ui_preferencesForm* form, QString* error)
{
    QString httpHost = form->proxyhostfield->text();
    QString httpPort = form->proxyportfield->text();
    QString httpsHost = form->secureproxyhostfield->text();
    QString httpsPort = form->secureproxyportfield->text();
    QString reason;
    bool port = false;
    QLineEdit* wrong = nullptr;
    // `port` decides whether the port field or the host field of the refused server gets the
    // focus.
    if (!checkServer(httpHost, httpPort, QStringLiteral("80"), &reason, &port))
        wrong = port ? form->proxyportfield : form->proxyhostfield;
    else if (!checkServer(httpsHost, httpsPort, QStringLiteral("443"), &reason, &port))
        wrong = port ? form->secureproxyportfield : form->secureproxyhostfield;
    if (wrong) {
        *error = reason;
        LOG_WARNING() << "Proxy settings refused: " << reason;
        // Without a tab widget in the form, only the focus moves.
        if (QTabWidget* tabs = form->preferencesTabs)
            tabs->setCurrentWidget(form->proxyTab);
        wrong->setFocus();
        return false;
    }

    // With no button checked, NoProxy is stored, so an unknown stored type becomes 0 after a save.
    const int type = form->noProxy->isChecked()       ? NoProxy
                     : form->systemProxy->isChecked() ? SystemProxy
                     : form->tavoProxy->isChecked()   ? ClientProxy
                                                      : NoProxy;
    Vyx::Settings settings(Vyx::Settings::Proxy);
    settings.setValue(TypeKey, type);
    // An empty host clears the server: the proxy can be switched off by
    // emptying the field.
    const auto store = [&settings](const QLatin1String& hostKey, const QLatin1String& portKey, const QString& host,
                                   const QString& port) {
        if (host.isEmpty()) {
            settings.remove(hostKey);
            settings.remove(portKey);
        } else {
            // Host and port are stored as the checks made them: ASCII host and plain decimal port.
            settings.setValue(hostKey, host);
            settings.setValue(portKey, port);
        }
    };
    store(HttpServerKey, HttpPortKey, httpHost, httpPort);
    store(HttpsServerKey, HttpsPortKey, httpsHost, httpsPort);
    // The values were already set on `settings`; only a failed save() is reported as an error.
    if (!settings.save()) {
        *error = tr("The proxy settings could not be written.");
        return false;
    }
    return true;
}

} // namespace Preferences
