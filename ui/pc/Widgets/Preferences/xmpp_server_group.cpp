/*
 * Loads, checks and stores the XMPP server group of the preferences. The constructor fills the
 * host, port, TLS and authority-file fields from the application settings, then wires the TLS box,
 * the file button and the preferences widget's save signal. On save, saveSettings gathers the
 * fields into Values, and check() trims and validates them and makes the file path absolute; only
 * then are the four keys written and the settings saved. A refused field or a failed write shows
 * the reason under the group, focuses the field where there is one and reports the failure to the
 * preferences widget.
 */
#include "Widgets/Preferences/xmpp_server_group.h"

#include "Dialogs/file_dialog.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/proxy_settings_page.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/AuthorityFile.h>
#include <Vyx/Settings.h>

#include <QFileInfo>

namespace Preferences {

const QLatin1String XmppServerGroup::HostKey("xmpp/host");
const QLatin1String XmppServerGroup::PortKey("xmpp/port");
const QLatin1String XmppServerGroup::TlsKey("xmpp/tls");
const QLatin1String XmppServerGroup::CaFileKey("xmpp/cafile");

namespace {

// Indexed by the Tls enum: row 0 is stored as "required", 1 as "optional" and 2 as "off".
// saveSettings writes TlsValues[values.tls], so check() must have brought tls into 0 to 2 first.
const char* const TlsValues[] = {"required", "optional", "off"};

// A file's name as a message shows it: no folders, no control characters,
// not endless.
QString shownName(const QString& path)
{
    // fileName() is empty for a path ending in a separator, such as "certs/", so the whole path is
    // shown then.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QChar(0xFFFD);
    // A name of 100 characters becomes its first 79 plus one ellipsis character, 80 in all; names
    // of 80 or fewer stay whole.
    return name.size() > 80 ? name.left(79) + QChar(0x2026) : name;
}

} // namespace

XmppServerGroup::XmppServerGroup(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
{
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &XmppServerGroup::saveSettings);
    CONNECT4(m_Form->xmppTlsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
             &XmppServerGroup::showTlsWarning);
    CONNECT4(m_Form->xmppCaFileButton, &QPushButton::clicked, this, &XmppServerGroup::chooseCaFile);
    // load() runs after the connections are made, so setting the TLS row below already updates the
    // warning.
    load();
}

// The comparison ignores case and surrounding blanks: " Optional " and "OFF" map to their rows,
// while an empty, unknown or "required" value gives TlsRequired.
int XmppServerGroup::tlsRow(const QString& stored)
{
    const QString value = stored.trimmed().toLower();
    if (value == QLatin1String(TlsValues[TlsOptional]))
        return TlsOptional;
    if (value == QLatin1String(TlsValues[TlsOff]))
        return TlsOff;
    return TlsRequired;
}

void XmppServerGroup::load()
{
    Ui_preferencesForm& f = *m_Form;
    f.xmppServerBox->setEnabled(true);
    const Vyx::Settings settings(Vyx::Settings::Application);
    f.xmppHostField->setText(settings.value(HostKey, QString()).toString().trimmed());
    // A port the sign-in would not use (it takes 5222 then) shows as none.
    bool number = false;
    const int port = settings.value(PortKey, 0).toInt(&number);
    // For example, a stored 70000 or "abc" leaves the field empty, so the next save removes the
    // key.
    f.xmppPortField->setText(number && port > 0 && port < 65536 ? QString::number(port) : QString());
    // An unknown stored value shows as Required, and the next save writes it back as "required".
    f.xmppTlsCombo->setCurrentIndex(tlsRow(settings.value(TlsKey, QString()).toString()));
    f.xmppCaFileField->setText(settings.value(CaFileKey, QString()).toString().trimmed());
    f.xmppServerError->clear();
    f.xmppServerError->setVisible(false);
    f.xmppServerError->setStyleSheet(QStringLiteral("color: #c00000;"));
    f.xmppTlsWarning->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Called directly because setCurrentIndex emits no change when the row is already the one
    // being set, which would leave the warning's visibility unset.
    showTlsWarning();
}

void XmppServerGroup::showTlsWarning()
{
    m_Form->xmppTlsWarning->setVisible(m_Form->xmppTlsCombo->currentIndex() == TlsOff);
}

void XmppServerGroup::chooseCaFile()
{
    // m_Chooser is a QPointer, so once the dialog deletes itself after a choice or a cancel it
    // reads as null and the next click builds a new one.
    if (m_Chooser) {
        m_Chooser->start(); // to the front
        return;
    }
    auto* dialog = new Dialogs::FileDialog(m_Form->xmppCaFileButton, Dialogs::FileDialog::OpenFile, QString());
    m_Chooser = dialog;
    const QString current = m_Form->xmppCaFileField->text().trimmed();
    // The chooser opens in the folder of the file already typed, even if that file no longer
    // exists.
    if (!current.isEmpty())
        dialog->setInitialDir(QFileInfo(current).absolutePath());
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, this, ([this, dialog](const QString& path) {
                 m_Form->xmppCaFileField->setText(path);
                 // A chosen path only fills the field; it is checked when the page is saved, not
                 // here.
                 dialog->deleteLater();
             }));
    dialog->start();
    // The title, the filters and the cleanup on cancel are set only when chooser() returns a
    // window after start().
    if (QFileDialog* window = dialog->chooser()) {
        window->setWindowTitle(tr("Certificate Authority File"));
        window->setNameFilters({tr("Certificates (*.pem *.crt *.cer)"), tr("All files (*)")});
        // Deleting on cancel as well clears m_Chooser, so the next click opens a fresh chooser.
        CONNECT4(window, &QFileDialog::rejected, dialog, &QObject::deleteLater);
    }
}

// The fields are checked in order (host, port, file) and the first refusal returns at once, so
// fields after it are neither checked nor trimmed.
bool XmppServerGroup::check(Values& values, QString* error, Field* field)
{
    *field = NoField;
    const ProxySettingsPage::ServerTexts texts{
        tr("The XMPP server's host must not hold blanks or control characters."),
        tr("The XMPP server's host must be a host name or an address, without \"xmpp:\" or a port."),
        tr("The XMPP server's port must be a number from 1 to 65535.")};
    // The shared host and port checks produce their messages from these XMPP texts.
    if (!ProxySettingsPage::checkHost(values.host, texts, error)) {
        *field = HostField;
        return false;
    }
    values.port = values.port.trimmed();
    // An empty port passes: the key is then removed rather than stored.
    if (!values.port.isEmpty() && !ProxySettingsPage::checkPort(values.port, QString(), texts, error)) {
        *field = PortField;
        return false;
    }
    // A combo with no row gives -1, which becomes Required here and keeps the TlsValues index in
    // range.
    if (values.tls < TlsRequired || values.tls > TlsOff)
        values.tls = TlsRequired;
    values.caFile = values.caFile.trimmed();
    if (!values.caFile.isEmpty()) {
        Vyx::Backend::AuthorityFile::Problem problem = Vyx::Backend::AuthorityFile::NoProblem;
        (void)Vyx::Backend::AuthorityFile::read(values.caFile, &problem);
        const QString name = shownName(values.caFile);
        switch (problem) {
        case Vyx::Backend::AuthorityFile::NoProblem: break;
        case Vyx::Backend::AuthorityFile::Unreadable:
            *error = tr("The certificate authority file \"%1\" cannot be read.").arg(name);
            break;
        case Vyx::Backend::AuthorityFile::TooLarge:
            *error = tr("The certificate authority file \"%1\" is larger than %2 MiB.")
                         .arg(name)
                         .arg(Vyx::Backend::AuthorityFile::MaximumBytes / (1024 * 1024));
            break;
        case Vyx::Backend::AuthorityFile::NoCertificate:
            *error = tr("The certificate authority file \"%1\" holds no PEM certificate.").arg(name);
            break;
        }
        if (problem != Vyx::Backend::AuthorityFile::NoProblem) {
            *field = CaFileField;
            return false;
        }
        // Storing the absolute path keeps the stored value independent of the working directory of
        // whoever reads it later.
        values.caFile = QFileInfo(values.caFile).absoluteFilePath();
    }
    return true;
}

// An empty text hides the error line. A null field leaves the tab and the focus as they are;
// otherwise the Proxy tab, which holds this group, is brought forward first.
void XmppServerGroup::showError(const QString& text, QWidget* field)
{
    m_Form->xmppServerError->setText(text);
    m_Form->xmppServerError->setVisible(!text.isEmpty());
    if (!field)
        return;
    if (QTabWidget* tabs = m_Form->preferencesTabs)
        tabs->setCurrentWidget(m_Form->proxyTab);
    field->setFocus();
}

void XmppServerGroup::saveSettings()
{
    Ui_preferencesForm& f = *m_Form;
    Values values{f.xmppHostField->text(), f.xmppPortField->text(), f.xmppTlsCombo->currentIndex(),
                  f.xmppCaFileField->text()};
    QString error;
    Field field = NoField;
    if (!check(values, &error, &field)) {
        LOG_WARNING() << "XMPP server settings refused: " << error;
        // Every false return of check() names a field, so the last arm stands for CaFileField.
        showError(error, field == HostField   ? static_cast<QWidget*>(f.xmppHostField)
                         : field == PortField ? static_cast<QWidget*>(f.xmppPortField)
                                              : static_cast<QWidget*>(f.xmppCaFileField));
        m_Widget->saveFailed(tr("XMPP Server (%1)").arg(error));
        return;
    }
    // Clears an error left from an earlier refused save.
    showError(QString(), nullptr);
    Vyx::Settings settings(Vyx::Settings::Application);
    // Empty values are removed rather than stored empty, so the sign-in falls back to the
    // account's domain and the protocol's port.
    const auto store = [&settings](const QLatin1String& key, const QString& value) {
        if (value.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, value);
    };
    store(HostKey, values.host);
    if (values.port.isEmpty())
        settings.remove(PortKey);
    else
        settings.setValue(PortKey, values.port.toInt());
    settings.setValue(TlsKey, QString::fromLatin1(TlsValues[values.tls]));
    store(CaFileKey, values.caFile);
    // When save() fails, the page shows the error and reports it to the widget; no success line is
    // logged.
    if (!settings.save()) {
        showError(tr("The XMPP server settings could not be written."), nullptr);
        m_Widget->saveFailed(tr("XMPP Server"));
        return;
    }
    LOG_INFO() << "XMPP server: host \"" << values.host << "\", port \"" << values.port << "\", TLS "
               << TlsValues[values.tls] << (values.caFile.isEmpty() ? "" : ", with an extra authority file");
}

} // namespace Preferences
