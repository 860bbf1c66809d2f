#pragma once

#include <QObject>
#include <QString>

class QWidget;
class Ui_preferencesForm;

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The Corporate Directory (LDAP) group of the Proxy tab, beside the XMPP
// server: where the corporate directory is, in the application settings
// the next sign-in reads ("ldap/url" as ldap:// or ldaps:// with a host,
// "ldap/base", "ldap/binddn", "ldap/starttls"). The password is the LDAP
// account's of the Credentials tab. An empty address removes the directory:
// the corporate directory's searches then go to the account's service.
//
// OK checks the whole group first: a refused field writes nothing of it,
// says why on the page (and in the window's status line) and asks for the
// focus on the refused field.
class LdapServerGroup : public QObject
{
    Q_OBJECT

public:
    static const QLatin1String UrlKey;
    static const QLatin1String BaseKey;
    static const QLatin1String BindDnKey;
    static const QLatin1String StartTlsKey;

    struct Values
    {
        QString url;
        QString base;
        QString bindDn;
        bool startTls = false;
    };
    enum Field { NoField, UrlField, BaseField, BindDnField };

    LdapServerGroup(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent);

    // Trims `values`; false, with the reason in `error` and the field in
    // `field`, for an address that is no ldap:// or ldaps:// address with a
    // host, an address without a base, or a text with control characters
    // or longer than MaxLength.
    static bool check(Values& values, QString* error, Field* field);
    static constexpr int MaxLength = 1024;

public slots:
    void saveSettings();

private:
    void load();
    void showError(const QString& text, QWidget* field);

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
};

} // namespace Preferences
