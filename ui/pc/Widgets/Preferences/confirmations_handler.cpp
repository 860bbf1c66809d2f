/*
 * Loads the confirmation, ringing device, Outlook and LDAP checkboxes from user settings and the
 * session's server configuration, and saves them, together with the proxy page. Setup records in
 * one flag per box whether that box was shown and loaded. saveSettings writes only those keys, so
 * a box the configuration hides never overwrites its stored value. The click-to-call box also
 * moves the application shell's link handler, but only when its state differs from the one read at
 * setup. Without a session only the proxy fields are saved.
 */
#include "Widgets/Preferences/confirmations_handler.h"

#include "Utils/application_shell.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "Widgets/Preferences/proxy_settings_page.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

namespace Preferences {

namespace {

// Keys in the signed-in user's settings.
const QLatin1String RemoveContactKey("settings/confirmations/removeContact");
const QLatin1String HistoryRecordKey("settings/confirmations/historyRecord");
const QLatin1String DeleteChatRoomKey("settings/confirmations/deleteChatRoom");
const QLatin1String LocationDontAskKey("presence/location_publish/dontAskAgain");
const QLatin1String RingDeviceKey("settings/actions/defaultRingDevice");
const QLatin1String OutlookCalendarKey("settings/outlook_calendar_enabled");
const QLatin1String OutlookSearchKey("settings/outlook_search_enabled");
const QLatin1String LdapSearchKey("settings/ldap_search_enabled");

} // namespace

ConfirmationsHandler::ConfirmationsHandler(Ui_preferencesForm* form, Vyx::Sessions::SessionManagerBase* session,
                                           Utils::ApplicationShell* shell, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
    , m_Session(session)
    , m_Shell(shell)
{
    // Only save is linked; there is no cancel slot.
    CONNECT4(this, &ConfirmationsHandler::enableSave, parent, &::Widgets::PreferencesWidget::enableSave);
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &ConfirmationsHandler::saveSettings);
    // The proxy fields follow the radio button whether or not a session exists.
    CONNECT4(m_Form->tavoProxy, &QRadioButton::toggled, this, &ConfirmationsHandler::tavoProxyToggled);
    if (session) {
        setUpConfirmations();
        setUpMiscellaneous();
    }
}

// False without a session or configuration, and also once the session object is gone, because
// m_Session is a QPointer.
bool ConfirmationsHandler::isSet(int id) const
{
    const Vyx::Configuration::Config* configuration = m_Session ? m_Session->getConfig() : nullptr;
    return configuration && configuration->isSet(id);
}

void ConfirmationsHandler::connectBox(QWidget* box)
{
    // Only checkboxes are linked; each state change enables the save button.
    if (auto* check = qobject_cast<QCheckBox*>(box))
        CONNECT4(check, &QCheckBox::stateChanged, this, &ConfirmationsHandler::changed);
}

QString ConfirmationsHandler::ringDeviceText(const QString& device)
{
    // Example: "Deskphone" matches "DESKPHONE" because the comparison ignores letter case.
    if (device.compare(QLatin1String("PC"), Qt::CaseInsensitive) == 0)
        return tr("Use PC Client as default ringing device");
    if (device.compare(QLatin1String("MOBILE"), Qt::CaseInsensitive) == 0)
        return tr("Use Mobile as default ringing device");
    if (device.compare(QLatin1String("DESKPHONE"), Qt::CaseInsensitive) == 0)
        return tr("Use Deskphone as default ringing device");
    if (device.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
        return tr("Ring all devices");
    return QString();
}

void ConfirmationsHandler::setUpConfirmations()
{
    Ui_preferencesForm& f = *m_Form;
    f.confirmationsBox->setEnabled(true);
    const Vyx::Settings settings(Vyx::Settings::User);
    f.removeContactConfirmation->setChecked(settings.value(RemoveContactKey, true).toBool());
    connectBox(f.removeContactConfirmation);

    m_HistoryLoaded = isSet(LocalHistory);
    // The chat-room box needs the history box as well as its own configuration value.
    m_ChatRoomLoaded = m_HistoryLoaded && isSet(DeleteChatRoom);
    if (m_HistoryLoaded) {
        f.historyRecordConfirmation->setChecked(settings.value(HistoryRecordKey, true).toBool());
        connectBox(f.historyRecordConfirmation);
    }
    f.historyRecordConfirmation->setVisible(m_HistoryLoaded);
    if (m_ChatRoomLoaded) {
        f.deleteChatRoomConfirmation->setChecked(settings.value(DeleteChatRoomKey, true).toBool());
        connectBox(f.deleteChatRoomConfirmation);
    }
    f.deleteChatRoomConfirmation->setVisible(m_ChatRoomLoaded);

    m_LocationLoaded = isSet(LocationPublish);
    if (m_LocationLoaded) {
        // Inverted: the stored key means "don't ask again", so a stored true shows the box
        // unchecked.
        f.locationPublishConfirmation->setChecked(!settings.value(LocationDontAskKey, false).toBool());
        connectBox(f.locationPublishConfirmation);
    }
    f.locationPublishConfirmation->setVisible(m_LocationLoaded);

    m_ClickToCallLoaded = isSet(ClickToCall) && m_Shell;
    if (m_ClickToCallLoaded) {
        // The desktop's current link handler state, compared against at save.
        m_ClickToCallWas = m_Shell->isClickToCallHandler();
        f.enableCallToHandler->setChecked(m_ClickToCallWas);
        connectBox(f.enableCallToHandler);
    }
    f.enableCallToHandler->setVisible(m_ClickToCallLoaded);

    m_RingDeviceShown = false;
    if (isSet(DefaultRingDevice)) {
        // A missing key yields the default true, whose text "true" matches no device, so the box
        // stays hidden. A known device shows the box checked.
        const QString text = ringDeviceText(settings.value(RingDeviceKey, true).toString().trimmed());
        if (!text.isEmpty()) {
            f.useDefaultRingDevice->setChecked(true);
            f.useDefaultRingDevice->setText(text);
            m_RingDeviceShown = true;
        }
    }
    f.useDefaultRingDevice->setVisible(m_RingDeviceShown);
}

void ConfirmationsHandler::setUpMiscellaneous()
{
    Ui_preferencesForm& f = *m_Form;
    const Vyx::Settings settings(Vyx::Settings::User);
    // The calendar box also needs its key already present in user settings; without the key it
    // stays hidden even when the configuration allows it.
    m_CalendarOffered = isSet(OutlookCalendar) && isSet(OutlookCalendarBase) && settings.contains(OutlookCalendarKey);
    LOG_INFO() << "OutlookCal: " << (isSet(OutlookCalendar) && isSet(OutlookCalendarBase));
    LOG_INFO() << "OutlookCal(Settings): " << settings.contains(OutlookCalendarKey);
    f.enableOutlookCalendar->setVisible(m_CalendarOffered);
    if (m_CalendarOffered) {
        f.enableOutlookCalendar->setChecked(settings.value(OutlookCalendarKey, false).toBool());
        connectBox(f.enableOutlookCalendar);
    }
    m_SearchOffered = isSet(OutlookSearch) && settings.contains(OutlookSearchKey);
    LOG_INFO() << "OutlookSearch: " << isSet(OutlookSearch);
    LOG_INFO() << "OutlookSearch(Settings): " << settings.contains(OutlookSearchKey);
    f.enableOutlookSearch->setVisible(m_SearchOffered);
    if (m_SearchOffered) {
        f.enableOutlookSearch->setChecked(settings.value(OutlookSearchKey, false).toBool());
        connectBox(f.enableOutlookSearch);
    }
    // The LDAP box depends on configuration alone and is checked by default.
    m_LdapOffered = isSet(LdapSearch);
    LOG_INFO() << "LdapSearch: " << m_LdapOffered;
    LOG_INFO() << "LdapSearch(Settings): " << settings.value(LdapSearchKey, true).toBool();
    f.enableLdapSearch->setVisible(m_LdapOffered);
    if (m_LdapOffered) {
        f.enableLdapSearch->setChecked(settings.value(LdapSearchKey, true).toBool());
        connectBox(f.enableLdapSearch);
    }
    // The Outlook group shows when either of its boxes shows; the Miscellaneous group only with
    // LDAP.
    f.outlookBox->setVisible(m_CalendarOffered || m_SearchOffered);
    f.outlookBox->setEnabled(true);
    f.miscellaneousBox->setVisible(m_LdapOffered);
    f.miscellaneousBox->setEnabled(true);
}

void ConfirmationsHandler::changed()
{
    emit enableSave(true);
}

void ConfirmationsHandler::tavoProxyToggled(bool on)
{
    ProxySettingsPage::enableFields(m_Form, on);
}

void ConfirmationsHandler::saveSettings()
{
    Ui_preferencesForm& f = *m_Form;
    // Without a session no box was loaded, so only the proxy is saved.
    if (m_Session) {
        {
            Vyx::Settings settings(Vyx::Settings::User);
            settings.setValue(RemoveContactKey, f.removeContactConfirmation->isChecked());
            // A box the configuration hid was never loaded: the stored value
            // stays.
            if (m_HistoryLoaded)
                settings.setValue(HistoryRecordKey, f.historyRecordConfirmation->isChecked());
            if (m_ChatRoomLoaded)
                settings.setValue(DeleteChatRoomKey, f.deleteChatRoomConfirmation->isChecked());
            if (m_LocationLoaded)
                settings.setValue(LocationDontAskKey, !f.locationPublishConfirmation->isChecked());
            if (m_CalendarOffered) {
                LOG_INFO() << "Saving Outlook cal " << f.enableOutlookCalendar->isChecked();
                settings.setValue(OutlookCalendarKey, f.enableOutlookCalendar->isChecked());
            }
            if (m_SearchOffered) {
                LOG_INFO() << "Saving Outlook search " << f.enableOutlookSearch->isChecked();
                settings.setValue(OutlookSearchKey, f.enableOutlookSearch->isChecked());
            }
            if (m_LdapOffered)
                settings.setValue(LdapSearchKey, f.enableLdapSearch->isChecked());
            // Unchecking stores an empty device, which hides the box at the next setup; a checked
            // box leaves the stored device as it is.
            if (m_RingDeviceShown && !f.useDefaultRingDevice->isChecked())
                settings.setValue(RingDeviceKey, QString());
            // Only a change the user made moves the link handler.
            const bool clickToCall = f.enableCallToHandler->isChecked();
            // The settings hold the opposite: declined is true when the handler is switched off.
            if (m_ClickToCallLoaded && clickToCall != m_ClickToCallWas)
                settings.setValue(QString(Vyx::SettingsKey::ClickToCallDeclined), !clickToCall);
            if (!settings.save())
                m_Widget->saveFailed(tr("Confirmations"));
        }
        const bool clickToCall = f.enableCallToHandler->isChecked();
        // The shell is switched after the settings block ends. Updating m_ClickToCallWas stops a
        // second save from switching it again.
        if (m_ClickToCallLoaded && clickToCall != m_ClickToCallWas) {
            m_Shell->setClickToCallHandler(clickToCall);
            m_ClickToCallWas = clickToCall;
        }
    }
    QString error;
    // The proxy is saved even without a session; its error goes into the failure notice.
    if (!ProxySettingsPage::save(m_Form, &error))
        m_Widget->saveFailed(tr("Proxy (%1)").arg(error));
}

} // namespace Preferences
