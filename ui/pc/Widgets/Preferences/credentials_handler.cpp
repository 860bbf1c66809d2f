/*
 * Fills and runs the Credentials tab. For each credentials type the session's manager offers, the
 * constructor places a CredentialWidget in the web collaboration, directory or protocols group, or
 * skips that type, then loads the My Room fields from the user settings. updateWidgets reloads
 * every widget from the signed-in account, which loginAccount fetches from the manager by its
 * login type and user name. A widget's Save or Remove changes that account at once through the
 * modifyCredentials, updateCredentials and removeCredentials signals, which are wired to the
 * credentials control or the manager. saveSettings, run on the parent's save request, only checks
 * and writes the My Room values.
 */
#include "Widgets/Preferences/credentials_handler.h"

#include "Widgets/Preferences/credential_widget.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Sessions/SessionCalls.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QGroupBox>
#include <QLayout>
#include <QMessageBox>

namespace Preferences {

namespace {

using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::UserCredentials;

const QLatin1String DmUrlKey("dm/url");
const QLatin1String DmConfigFileKey("defaults/dm_config_file");
const QLatin1String DialInKey("security/myRoomDialInNumber");
const QLatin1String HostPinKey("security/myRoomHostPin");
const QLatin1String Pin1Key("security/myRoomPin1");
const QLatin1String Pin2Key("security/myRoomPin2");
const QLatin1String AutologinKey("login/autologin");

constexpr int MaxPinDigits = 16;
constexpr int MaxDialInLength = 32;

// False without a session or configuration, so a missing configuration behaves as if every option
// were unset.
bool isSet(Vyx::Sessions::SessionManagerBase* session, int id)
{
    const Vyx::Configuration::Config* configuration = session ? session->getConfig() : nullptr;
    return configuration && configuration->isSet(id);
}

// Whether the session's calls go over SIP beside its server, by the
// registrar the application settings name.
bool callsOverSip(Vyx::Sessions::SessionManagerBase* session)
{
    return session && session->sipSession() && session->sipSession()->isEnabled()
           && Vyx::Sessions::SessionCalls::isNamed(Vyx::Settings(Vyx::Settings::Application));
}

} // namespace

CredentialsHandler::CredentialsHandler(Ui_preferencesForm* form, Vyx::Sessions::SessionManagerBase* session,
                                       ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
    , m_Session(session)
{
    Ui_preferencesForm& f = *m_Form;
    // True when the defaults give no device management address; the device management group then
    // shows and protocol accounts are listed.
    m_Downloaded = Vyx::Settings(Vyx::Settings::Defaults).value(DmUrlKey).toString().isEmpty();
    f.groupDeviceManagement->setVisible(m_Downloaded);
    f.textDMUrl->setText(Vyx::Settings(Vyx::Settings::Application).value(DmConfigFileKey).toString());
    f.textDMUrl->setCursorPosition(0);

    // The page's Save button is enabled through the parent, and the parent's save request reaches
    // saveSettings here.
    CONNECT4(this, &CredentialsHandler::enableSave, parent, &::Widgets::PreferencesWidget::enableSave);
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &CredentialsHandler::saveSettings);
    Vyx::Utils::Credentials::CredentialsManager* manager = session ? session->getCredentialsManager() : nullptr;
    // Without a manager, remove and update requests go nowhere, and no widgets are created because
    // the type list below is empty.
    if (manager) {
        CONNECT4(this, &CredentialsHandler::removeCredentials, manager,
                 &Vyx::Utils::Credentials::CredentialsManager::removeCredentials);
        CONNECT4(this, &CredentialsHandler::updateCredentials, manager,
                 &Vyx::Utils::Credentials::CredentialsManager::updateCredentials);
    }
    // Web collaboration is offered only when the server neither locks it nor supplies it.
    m_WebCollaborationEditable = !isSet(session, WebCollaborationLocked) && !isSet(session, WebCollaborationFromServer);
    // A changed account goes through the session's credentials control,
    // which keeps it in the store; without one, straight to the store.
    if (Vyx::Dapi::DapiCredentialsControl* control = session ? session->credentialsControl() : nullptr) {
        using Setter = void (Vyx::Dapi::DapiCredentialsControl::*)(const UserCredentials&, const CredentialsData&,
                                                                   Vyx::Utils::Credentials::Type);
        // The typed pointer picks the setCredentials signature that matches the three arguments of
        // modifyCredentials.
        const Setter setter = &Vyx::Dapi::DapiCredentialsControl::setCredentials;
        CONNECT4(this, &CredentialsHandler::modifyCredentials, control, setter);
    } else if (manager) {
        // On the manager path only the new account is kept; the old data and the type are dropped.
        CONNECT4(this, &CredentialsHandler::modifyCredentials, manager,
                 [manager](const UserCredentials& account) { manager->updateCredentials(account); });
    }

    // Both groups start hidden and show only when a widget goes into them; the protocols group is
    // hidden after the loop if it stayed empty.
    f.webCollab->setVisible(false);
    f.ldap->setVisible(false);
    const QList<int> types = manager ? manager->availableTypes() : QList<int>();
    for (int type : types) {
        QGroupBox* group = nullptr;
        if (type == Vyx::Utils::Credentials::WebCollaboration) {
            if (!m_WebCollaborationEditable)
                continue;
            group = f.webCollab;
        } else if (type == Vyx::Utils::Credentials::Ldap) {
            group = f.ldap;
        } else {
            // The protocols' accounts where no device management gives the
            // settings; the calls account also where the session's calls go
            // over SIP beside its own server (it registers in place of the
            // sign-in).
            if (!m_Downloaded && !(type == Vyx::Utils::Credentials::Sip && callsOverSip(session)))
                continue;
            group = f.protocols;
        }
        group->setVisible(true);
        auto* widget = new Widgets::CredentialWidget(type, group);
        group->layout()->addWidget(widget);
        CONNECT4(widget, &Widgets::CredentialWidget::changed, this, &CredentialsHandler::changed);
        // The type is captured so that each widget's save or remove reaches the handler with the
        // type it belongs to.
        const auto save = [this, type](const CredentialsData& data) { saveCredentials(type, data); };
        const auto remove = [this, type] { removeAccount(type); };
        CONNECT4(widget, &Widgets::CredentialWidget::saveCredentials, this, save);
        CONNECT4(widget, &Widgets::CredentialWidget::removeAccount, this, remove);
        // Places the device management field after this row's last control in the tab order, so
        // after the loop it follows the last row.
        QWidget::setTabOrder(widget->lastFocusWidget(), f.textDMUrl);
    }
    if (f.protocols->findChildren<Widgets::CredentialWidget*>().isEmpty())
        f.protocols->setVisible(false);

    {
        // The block scope ends the settings object once the four values are read.
        const Vyx::Settings user(Vyx::Settings::User);
        f.textDialInNumber->setText(user.value(DialInKey).toString());
        f.textHostPin->setText(user.value(HostPinKey).toString());
        f.textPin1->setText(user.value(Pin1Key).toString());
        f.textPin2->setText(user.value(Pin2Key).toString());
    }
    // A server-set MyRoomReadOnly locks the four fields; an edit to any of them enables Save.
    const bool readOnly = isSet(session, MyRoomReadOnly);
    for (QLineEdit* field : {f.textDialInNumber, f.textHostPin, f.textPin1, f.textPin2}) {
        field->setReadOnly(readOnly);
        CONNECT4(field, &QLineEdit::textEdited, this, &CredentialsHandler::changed);
    }
    // Fills the widgets just created; without a signed-in account they are hidden.
    updateWidgets();

    QString notice;
    // E.g. with m_Downloaded true, WebCollaborationNotice set and web collaboration neither locked
    // nor from the server, both sentences show; with m_Downloaded false the text stays empty and
    // the label is hidden.
    if (m_Downloaded) {
        notice = tr("The credentials below are downloaded from the network, they cannot be modified here.");
        if (isSet(session, WebCollaborationNotice) && !isSet(session, WebCollaborationFromServer)
            && !isSet(session, WebCollaborationLocked))
            notice += tr(" Web Collaboration credentials can be edited above.");
    }
    f.credentialsLabel->setText(notice);
    f.credentialsLabel->setVisible(!notice.isEmpty());
    // My Room shows only when the session has a My Room controller and the server does not hide
    // it.
    f.myRoomConfigBox->setVisible(session && session->myroomController() && !isSet(session, MyRoomHidden));
    // The groups are enabled only at the end, once they are filled.
    for (QWidget* group : {static_cast<QWidget*>(f.myRoomConfigBox), static_cast<QWidget*>(f.webCollab),
                           static_cast<QWidget*>(f.ldap), static_cast<QWidget*>(f.protocols),
                           static_cast<QWidget*>(f.groupDeviceManagement), static_cast<QWidget*>(f.credentialsLabel)})
        group->setEnabled(true);
}

// Mirrors the placement in the constructor, so widgetOf searches the group that a type's widget
// went into.
QGroupBox* CredentialsHandler::groupOf(int type) const
{
    if (type == Vyx::Utils::Credentials::WebCollaboration)
        return m_Form->webCollab;
    if (type == Vyx::Utils::Credentials::Ldap)
        return m_Form->ldap;
    return m_Form->protocols;
}

Widgets::CredentialWidget* CredentialsHandler::widgetOf(int type) const
{
    // Returns null for a type that got no widget, e.g. a protocol type skipped because device
    // management supplied the settings.
    const QList<Widgets::CredentialWidget*> widgets = groupOf(type)->findChildren<Widgets::CredentialWidget*>();
    for (Widgets::CredentialWidget* widget : widgets) {
        if (widget->type() == type)
            return widget;
    }
    return nullptr;
}

bool CredentialsHandler::loginAccount(UserCredentials& account) const
{
    Vyx::Utils::Credentials::CredentialsManager* manager = m_Session ? m_Session->getCredentialsManager() : nullptr;
    // Looks the account up by the manager's login type and login user name; false without a
    // manager or when the store has no such account.
    return manager && manager->getCredentials(manager->loginType(), manager->getLoginUsername(), account);
}

void CredentialsHandler::updateWidgets()
{
    Vyx::Utils::Credentials::CredentialsManager* manager = m_Session ? m_Session->getCredentialsManager() : nullptr;
    UserCredentials account;
    const bool found = loginAccount(account);
    const QList<int> types = manager ? manager->availableTypes() : QList<int>();
    for (int type : types) {
        Widgets::CredentialWidget* widget = widgetOf(type);
        if (!widget)
            continue;
        // Without a signed-in account every row is hidden and left unfilled.
        widget->setVisible(found);
        if (!found)
            continue;
        const CredentialsData data = account.getCredentials(type);
        // setUsername and setPassword reset each widget's baseline, so earlier edits stop counting
        // as changes.
        widget->setUsername(data.getUsername());
        widget->setPassword(data.getPassword());
        // Hides Remove on every row, and Save on the read-only rows.
        widget->hideButtons(true);
    }
}

void CredentialsHandler::changed()
{
    emit enableSave(true);
}

void CredentialsHandler::saveCredentials(int type, const CredentialsData& data)
{
    // Without a session there is no store to change; the error is logged and nothing is sent.
    if (!m_Session) {
        LOG_ERROR() << "m_Session"
                    << " "
                    << "failed. Returning from failed assertion";
        return;
    }
    UserCredentials account;
    if (!loginAccount(account)) {
        LOG_WARNING() << "The signed-in account is no longer stored; credentials of type " << type << " not kept";
        return;
    }
    // The previous data of this type is sent along with the changed account.
    const CredentialsData old = account.getCredentials(type);
    account.setCredentials(type, data);
    emit modifyCredentials(account, old, Vyx::Utils::Credentials::Type(type));
    // Re-reads the account so that the rows show what the store now returns.
    updateWidgets();
}

void CredentialsHandler::removeAccount(int type)
{
    if (!m_Session)
        return;
    Vyx::Utils::Credentials::CredentialsManager* manager = m_Session->getCredentialsManager();
    UserCredentials account;
    const bool found = loginAccount(account);
    // Removing the login type's credentials removes the whole account through removeCredentials;
    // any other type is dropped from the account, and the changed account is sent through
    // updateCredentials.
    if (manager && type == manager->loginType()) {
        // Every account goes with the login account: only a clear Yes does it.
        QMessageBox question(QMessageBox::Warning, tr("Remove Account"),
                             tr("Primary account removal will lead to removal of all accounts. Do you want to "
                                "proceed?"),
                             QMessageBox::Yes | QMessageBox::No);
        question.setObjectName(QStringLiteral("removeAccountQuestion"));
        // No is both the default and the Escape answer, so Enter or Escape keeps the account.
        question.setDefaultButton(QMessageBox::No);
        question.setEscapeButton(QMessageBox::No);
        // exec runs a nested event loop, so the guarded session is checked again in case it went
        // away while the question was open.
        if (question.exec() != QMessageBox::Yes || !found || !m_Session)
            return;
        emit removeCredentials(account);
    } else {
        if (!found)
            return;
        account.removeCredentials(type);
        emit updateCredentials(account);
    }
    updateWidgets();
    // Enables the page's Save even though the account change has already been sent.
    emit enableSave(true);
}

QString CredentialsHandler::pinProblem(const QString& pin)
{
    // An empty PIN passes because only length and ASCII digits are checked: "1234" gives no
    // problem, "12a4" gives the digits message and 17 digits give the length message.
    if (pin.size() > MaxPinDigits)
        return tr("A PIN has at most %1 digits.").arg(MaxPinDigits);
    for (QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return tr("A PIN has digits only.");
    }
    return QString();
}

QString CredentialsHandler::dialInProblem(const QString& number)
{
    if (number.size() > MaxDialInLength)
        return tr("The dial-in number has at most %1 characters.").arg(MaxDialInLength);
    // A "+" is allowed only at index 0, so "+1 (555) 010" passes and "1+2" fails.
    for (int i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ')
                             || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')
                             || (i == 0 && c == QLatin1Char('+'));
        if (!allowed)
            return tr("The dial-in number has digits, blanks, \"-\", brackets and a leading \"+\" only.");
    }
    return QString();
}

void CredentialsHandler::saveSettings()
{
    if (!m_Session)
        return;
    Ui_preferencesForm& f = *m_Form;
    UserCredentials account;
    // With no signed-in account in the store, the saved login name is cleared and automatic
    // sign-in is switched off.
    if (!loginAccount(account)) {
        Vyx::Settings::setLoginUsername(m_Session->getCredentialsManager(), QString());
        Vyx::Settings(Vyx::Settings::Application).setValue(AutologinKey, false);
    }
    // Nothing of the My Room group is written while one value is refused.
    QString problem = dialInProblem(f.textDialInNumber->text());
    // wrong follows the field being checked: the loop stops before any PIN once the dial-in number
    // fails, and right after the first refused PIN, so a bad host PIN leaves wrong on textHostPin.
    QLineEdit* wrong = f.textDialInNumber;
    for (QLineEdit* pin : {f.textHostPin, f.textPin1, f.textPin2}) {
        if (!problem.isEmpty())
            break;
        problem = pinProblem(pin->text());
        wrong = pin;
    }
    if (!problem.isEmpty()) {
        // Names the problem, switches to the Credentials tab and focuses the refused field; none
        // of the four values is written.
        m_Widget->saveFailed(tr("Credentials (%1)").arg(problem));
        f.preferencesTabs->setCurrentWidget(f.credentialsTab);
        wrong->setFocus();
        return;
    }
    Vyx::Settings user(Vyx::Settings::User);
    user.setValue(DialInKey, f.textDialInNumber->text());
    user.setValue(HostPinKey, f.textHostPin->text());
    user.setValue(Pin1Key, f.textPin1->text());
    user.setValue(Pin2Key, f.textPin2->text());
    // A failed write of the user settings is reported under this page's name.
    if (!user.save())
        m_Widget->saveFailed(tr("Credentials"));
}

} // namespace Preferences
