/*
 * Loads the corporate directory fields from the application settings into the form when the group
 * is built. On the widget's saveSettings() it trims the fields and checks them with check() before
 * anything is written. A refused or unwritten group is reported on the page through showError()
 * and to the widget through saveFailed(), so the window can name it. The settings are touched only
 * after every field passes.
 */
#include "Widgets/Preferences/ldap_server_group.h"

#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QUrl>

namespace Preferences {

const QLatin1String LdapServerGroup::UrlKey("ldap/url");
const QLatin1String LdapServerGroup::BaseKey("ldap/base");
const QLatin1String LdapServerGroup::BindDnKey("ldap/binddn");
const QLatin1String LdapServerGroup::StartTlsKey("ldap/starttls");

namespace {

// True when any character is a control or format character (Unicode categories Cc and Cf), such as
// a tab, a line break or a zero-width joiner.
bool hasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

} // namespace

LdapServerGroup::LdapServerGroup(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
{
    // The group saves each time the widget emits saveSettings(). It keeps no copy of the stored
    // values, so each save reads the fields as they are at that moment.
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &LdapServerGroup::saveSettings);
    load();
}

void LdapServerGroup::load()
{
    Ui_preferencesForm& f = *m_Form;
    // The page's groups start disabled until their handler fills them.
    f.ldapServerBox->setEnabled(true);
    const Vyx::Settings settings(Vyx::Settings::Application);
    // Stored values are trimmed on the way in as well, so a field never shows outer spaces that
    // check() would strip anyway. A missing key shows as an empty field.
    f.ldapUrlField->setText(settings.value(UrlKey, QString()).toString().trimmed());
    f.ldapBaseField->setText(settings.value(BaseKey, QString()).toString().trimmed());
    f.ldapBindDnField->setText(settings.value(BindDnKey, QString()).toString().trimmed());
    // A missing starttls key reads as false, which matches saveSettings(): that method removes the
    // key rather than storing false.
    f.ldapStartTlsCheck->setChecked(settings.value(StartTlsKey, false).toBool());
    f.ldapServerError->clear();
    f.ldapServerError->setVisible(false);
    // The label starts empty and hidden. showError() shows it only when it is given a non-empty
    // text.
    f.ldapServerError->setStyleSheet(QStringLiteral("color: #c00000;"));
}

bool LdapServerGroup::check(Values& values, QString* error, Field* field)
{
    *field = NoField;
    // The fields are trimmed in place, so saveSettings() stores the trimmed text and the length
    // limit counts characters without the outer spaces.
    values.url = values.url.trimmed();
    values.base = values.base.trimmed();
    values.bindDn = values.bindDn.trimmed();
    const QList<QPair<Field, QString*>> texts{
        {UrlField, &values.url}, {BaseField, &values.base}, {BindDnField, &values.bindDn}};
    // The fields are tested in the order address, base, bind DN, and the first one that fails is
    // reported. For example, a base of 1025 characters together with a tab in the bind DN reports
    // BaseField.
    for (const auto& text : texts) {
        if (hasControl(*text.second) || text.second->size() > MaxLength) {
            *error = tr("The corporate directory's settings must not hold control characters or more than %1 "
                        "characters.")
                         .arg(MaxLength);
            *field = text.first;
            return false;
        }
    }
    // An empty address skips the address and base checks, so an empty base is accepted in that
    // case. saveSettings() then removes every key whose text is empty.
    if (values.url.isEmpty())
        return true; // no directory
    const QUrl address(values.url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("ldap") && scheme != QLatin1String("ldaps"))
        || address.host().isEmpty() || (!address.path().isEmpty() && address.path() != QLatin1String("/"))) {
        *error = tr("The corporate directory's address must be ldap://host[:port] or ldaps://host[:port].");
        *field = UrlField;
        return false;
    }
    // A base is required only once an address has been given.
    if (values.base.isEmpty()) {
        *error = tr("The corporate directory needs the base its search starts from (for example "
                    "ou=people,dc=example,dc=com).");
        *field = BaseField;
        return false;
    }
    return true;
}

void LdapServerGroup::showError(const QString& text, QWidget* field)
{
    m_Form->ldapServerError->setText(text);
    m_Form->ldapServerError->setVisible(!text.isEmpty());
    if (!field)
        return;
    // The group sits on the Proxy tab, so that tab is brought forward before the refused field
    // takes the focus.
    if (QTabWidget* tabs = m_Form->preferencesTabs)
        tabs->setCurrentWidget(m_Form->proxyTab);
    field->setFocus();
}

void LdapServerGroup::saveSettings()
{
    Ui_preferencesForm& f = *m_Form;
    // check() trims these values in place, so the text that gets stored is the trimmed text, not
    // the text exactly as typed.
    Values values{f.ldapUrlField->text(), f.ldapBaseField->text(), f.ldapBindDnField->text(),
                  f.ldapStartTlsCheck->isChecked()};
    QString error;
    Field field = NoField;
    if (!check(values, &error, &field)) {
        LOG_WARNING() << "Corporate directory settings refused: " << error;
        // check() returns false only with UrlField, BaseField or BindDnField set, so the last
        // branch stands for the bind DN.
        showError(error, field == UrlField    ? static_cast<QWidget*>(f.ldapUrlField)
                         : field == BaseField ? static_cast<QWidget*>(f.ldapBaseField)
                                              : static_cast<QWidget*>(f.ldapBindDnField));
        m_Widget->saveFailed(tr("Corporate Directory (%1)").arg(error));
        return;
    }
    // When the check passes, any earlier error is cleared and its label hidden before the settings
    // are written.
    showError(QString(), nullptr);
    Vyx::Settings settings(Vyx::Settings::Application);
    // An empty text removes its key instead of storing an empty string, so a later read of that
    // key falls back to its default.
    const auto store = [&settings](const QLatin1String& key, const QString& value) {
        if (value.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, value);
    };
    store(UrlKey, values.url);
    store(BaseKey, values.base);
    store(BindDnKey, values.bindDn);
    if (values.startTls)
        settings.setValue(StartTlsKey, true);
    else
        settings.remove(StartTlsKey);
    // When the file cannot be written, no field takes the focus and the fields keep their values;
    // the widget learns only the page name.
    if (!settings.save()) {
        showError(tr("The corporate directory settings could not be written."), nullptr);
        m_Widget->saveFailed(tr("Corporate Directory"));
        return;
    }
    LOG_INFO() << "Corporate directory: \"" << values.url << "\", base \"" << values.base << "\""
               << (values.startTls ? ", StartTLS" : "");
}

} // namespace Preferences
