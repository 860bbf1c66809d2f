/*
 * Keeps the list of banner rows, one per kind of problem (lost network, calls, chat or web
 * services unavailable, history, desktop share, directory credentials, Outlook, emergency calls,
 * read-only contacts, communication limit, password expiry), for a view that reads the title, text
 * and allowIgnore roles. Rows change in two ways: updateSessionStatuses() recomputes the whole
 * wanted set from the session manager and reconciles m_Data with it, while single-kind slots add
 * or remove one row directly. addData() ignores a kind already present, so each kind appears at
 * most once. Texts come from fillTexts() and are rebuilt on a language change. showExtendedInfo()
 * lazily opens one message window per row, which is closed when its row is removed.
 */
#include "Models/Banners/error_info_model.h"

#include "Models/Banners/link_availability.h"

#include "Dialogs/message_window.h"
#include "Utils/help_interface.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QDateTime>
#include <QEvent>
#include <QMetaMethod>

namespace Models {

namespace {

// Server configuration values read here.
constexpr int EmergencyNotSupportedValue = 166;
constexpr int EmergencySupportedValue = 165;
constexpr int CallSettingsValue = 199;
constexpr int ShareCredentialsFixedValue = 310;
constexpr int CallFromPhoneValue = 398;
constexpr int PasswordExpiryThresholdValue = 442;
// The session is open.
constexpr int OperatingState = 14;
constexpr qint64 MillisecondsPerDay = 24LL * 60 * 60 * 1000;
// The preferences' tab of the credentials.
constexpr int CredentialsTab = 3;

} // namespace

// m_WebcollabEnabler is null when the given object is not a WebcollabEnabler. Each connect helper
// returns quietly when the manager or its part is missing, so a null manager yields a model with
// no connections that stays empty.
ErrorInfoModel::ErrorInfoModel(Vyx::Sessions::SessionManagerBase* sessionManager, QObject* webcollabEnabler,
                               const Utils::WindowContext& windows, QObject* parent)
    : QAbstractListModel(parent)
    , m_SessionManager(sessionManager)
    , m_WebcollabEnabler(qobject_cast<Vyx::Actions::WebcollabEnabler*>(webcollabEnabler))
{
    m_Windows = windows;
    LOG_INFO() << "Construct";
    connectSessionStateSignals();
    connectDapiCallHistorySignals();
    connectContactSignals();
    connectCredentialControlSignals();
    if (m_WebcollabEnabler)
        CONNECT4(m_WebcollabEnabler.data(), &Vyx::Actions::WebcollabEnabler::failureChanged, this,
                 &ErrorInfoModel::webCollabAuthorizationChanged);
    // Run once directly so a desktop share failure that already exists at construction shows up
    // without waiting for failureChanged.
    webCollabAuthorizationChanged();
    // Qt hands the language change to widgets only.
    Utils::QObjectLanguageChange::registerObject(this);
}

// Rows are owned raw pointers; any popup still open is closed before its row is freed.
ErrorInfoModel::~ErrorInfoModel()
{
    for (ErrorInfoData* row : qAsConst(m_Data)) {
        if (row->popup)
            row->popup->close();
        delete row;
    }
    m_Data.clear();
}

void ErrorInfoModel::connectSessionStateSignals()
{
    Vyx::Sessions::SessionManagerBase* session = m_SessionManager.data();
    if (!session)
        return;
    CONNECT4(session, &Vyx::Sessions::SessionManagerBase::subSessionStateChanged, this,
             &ErrorInfoModel::updateSessionStatuses);
    CONNECT4(session, &Vyx::Sessions::SessionManagerBase::reconnectionStateChanged, this,
             &ErrorInfoModel::reconnectionStateChanged);
}

void ErrorInfoModel::connectDapiCallHistorySignals()
{
    Vyx::Models::Timeline* history = m_SessionManager ? m_SessionManager->dapiCallHistoryController() : nullptr;
    if (!history)
        return;
    CONNECT4(history, &Vyx::Models::Timeline::dapiCallLogsReceived, this, &ErrorInfoModel::dapiCallLogsReceived);
    CONNECT4(history, &Vyx::Models::Timeline::dapiCallLogsRetrievalFailed, this,
             &ErrorInfoModel::dapiCallLogsRetrievalFailed);
}

// The contact list's read-only mode, as the contacts manager tells it.
void ErrorInfoModel::connectContactSignals()
{
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = m_SessionManager ? m_SessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    if (!contacts)
        return;
    // The current flag is read before connecting so that a later updateSessionStatuses() keeps or
    // adds the row even if readOnlyChanged never fires.
    m_ContactsReadOnly = contacts->isReadOnly();
    CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::readOnlyChanged, this,
             &ErrorInfoModel::contactsReadOnlyChanged);
}

void ErrorInfoModel::connectCredentialControlSignals()
{
    Vyx::Dapi::DapiCredentialsControl* control = m_SessionManager ? m_SessionManager->credentialsControl() : nullptr;
    if (!control)
        return;
    using Control = Vyx::Dapi::DapiCredentialsControl;
    // Two of the model's own signals are forwarded to the control, and the control's expiry
    // signals come back in. A failed password change keeps the row, since
    // removeCredentialsExpiryNotify(false) does nothing.
    CONNECT4(this, &ErrorInfoModel::credentialUpdateSelected, control, &Control::credentialsUpdateNeeded);
    CONNECT4(this, &ErrorInfoModel::pwdExpiryNotifyIgnored, control, &Control::storeNotificationCancelledTimeStamp);
    CONNECT4(control, &Control::notifyCredentialsExpiry, this, &ErrorInfoModel::notifyCredentialsExpiry);
    CONNECT4(control, &Control::removeExpiryNotification, this,
             qOverload<>(&ErrorInfoModel::removeCredentialsExpiryNotify));
    CONNECT4(control, &Control::passwordChangeResult, this,
             [this](bool succeeded, const Vyx::Dapi::DapiErrorInfo&) { removeCredentialsExpiryNotify(succeeded); });
}

int ErrorInfoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Data.size();
}

QVariant ErrorInfoModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows and any column other than 0 give an empty QVariant.
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_Data.size())
        return QVariant();
    const ErrorInfoData* row = m_Data.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row->title;
    case Qt::StatusTipRole: return row->text;
    case AllowIgnoreRole: return row->allowIgnore;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ErrorInfoModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    // The extra role is added to the base names so views that look roles up by name can read it as
    // "allowIgnore".
    names.insert(AllowIgnoreRole, QByteArrayLiteral("allowIgnore"));
    return names;
}

QList<int> ErrorInfoModel::kinds() const
{
    QList<int> result;
    for (const ErrorInfoData* row : m_Data)
        result.append(row->kind);
    return result;
}

QWidget* ErrorInfoModel::popupAt(int row) const
{
    // Gives null for an out-of-range row and for a row whose popup was never opened or no longer
    // exists, because popup is a QPointer.
    return row >= 0 && row < m_Data.size() ? m_Data.at(row)->popup.data() : nullptr;
}

// True only when a config exists and the id is set; a missing manager or config counts as unset.
bool ErrorInfoModel::configValue(int id) const
{
    const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    return config && config->isSet(id);
}

void ErrorInfoModel::fillTexts(ErrorInfoData& row) const
{
    switch (row.kind) {
    case NetworkLost:
        row.title = tr("Network connection lost");
        row.text = tr("All network based features are unavailable. Please check your network connection.");
        break;
    case CallsUnavailable:
        row.title = tr("Calls unavailable");
        row.text = tr("Calling is unavailable. Please check your network connection and ensure that SIP is allowed.");
        break;
    case ChatUnavailable:
        row.title = tr("Chat unavailable");
        row.text = tr("Chat is unavailable. Please check your network connection and ensure that XMPP is allowed.");
        break;
    // The texts depend on which of the two features is configured. When neither is, both stay
    // empty, and getCreateMissingServices() drops a row whose title is empty.
    case WebServicesUnavailable:
        if (configValue(CallSettingsValue)) {
            row.title = tr("Some events are unavailable");
            row.text = tr("Call settings and calling from phone is unavailable. Please check your network connection.");
        } else if (configValue(CallFromPhoneValue)) {
            row.title = tr("Calling from phone unavailable");
            row.text = tr("Calling from phone is unavailable. Please check your network connection and ensure that "
                          "your account is properly provisioned.");
        } else {
            row.title.clear();
            row.text.clear();
        }
        break;
    case HistoryError:
        row.title = tr("Error retrieving history");
        row.text = tr("Unable to retrieve updated call logs. Please check your network connection.");
        break;
    case DesktopShare:
        // Reset first so refilling an existing row clears an earlier 1. With 0 showExtendedInfo()
        // offers Ok only; with 1 it adds Cancel and wires Ok to openPreferences().
        row.extendedInfoAction = 0;
        if (m_WebcollabEnabler && m_WebcollabEnabler->hasConnectionFailed()) {
            row.title = tr("Desktop share unavailable");
            row.text = tr("Unable to start desktop share. Please try again later. If the problem persists, please "
                          "contact your service provider.");
        } else {
            row.title = tr("Desktop share credential error");
            if (configValue(ShareCredentialsFixedValue)) {
                row.text = tr("Your Desktop Share credentials seem to be unavailable or invalid.");
            } else {
                row.text = tr("Your Desktop Share credentials seem to be unavailable or invalid. You can update your "
                              "credentials from the Preferences.");
                row.extendedInfoAction = 1;
            }
        }
        break;
    case DirectoryCredentials:
        row.title = tr("Corporate directory credential error");
        row.text = tr("Your LDAP credentials seem to be unavailable or invalid. You can update your credentials from "
                      "the Preferences.");
        row.extendedInfoAction = 1;
        break;
    case OutlookMissing:
        row.title = tr("Outlook not detected");
        row.text = tr("There was an error locating Microsoft Outlook on your system. If you have Outlook installed, "
                      "please exit and restart your client. If you do not have Outlook installed, you can disable "
                      "Outlook features via Preferences.");
        break;
    case EmergencyCalls:
        row.title = tr("Emergency calls unavailable");
        row.text = tr("Emergency calls are not supported. Please use another phone.");
        break;
    case ContactsReadOnly:
        row.title = tr("Contact list version mismatch");
        row.text = tr("Contact list version mismatch - contact list is read only.");
        break;
    case CommunicationLimit:
        row.title = tr("No new communications allowed");
        row.text = tr("The maximum amount of communication windows has been reached. Please close some to open new "
                      "ones.");
        break;
    case PasswordExpiry:
        // Without a credentials control the row keeps its previous texts, which are empty for a
        // new row. A negative day count means the password has already expired.
        if (Vyx::Dapi::DapiCredentialsControl* control
            = m_SessionManager ? m_SessionManager->credentialsControl() : nullptr) {
            row.title
                = control->getDaysToPasswordExpiry() < 0 ? tr("Password has expired") : tr("Password expires soon");
            row.text = QStringLiteral(" ");
        }
        break;
    default: break;
    }
}

ErrorInfoData ErrorInfoModel::makeRow(int kind, bool ldapLoginFailed) const
{
    ErrorInfoData row(kind);
    fillTexts(row);
    // ldapLoginFailed only swaps the title of a directory row; any other kind ignores it.
    if (kind == DirectoryCredentials && ldapLoginFailed)
        row.title = tr("Corporate Directory (LDAP) Error");
    return row;
}

// Linear search by kind; returns -1 when absent.
int ErrorInfoModel::indexOf(int kind) const
{
    for (int i = 0; i < m_Data.size(); ++i) {
        if (m_Data.at(i)->kind == kind)
            return i;
    }
    return -1;
}

void ErrorInfoModel::addData(const ErrorInfoData& row)
{
    LOG_DEBUG() << "Data: " << row.kind << " text: " << row.title;
    // A kind already shown keeps its existing row and texts, so a caller that needs fresh texts
    // must remove the row first or refill it in place.
    if (indexOf(row.kind) >= 0)
        return;
    LOG_DEBUG() << "Did not find data. Adding.";
    // New rows always go to the end of the list.
    const int at = m_Data.size();
    beginInsertRows(QModelIndex(), at, at);
    m_Data.append(new ErrorInfoData(row));
    endInsertRows();
}

void ErrorInfoModel::removeData(int kind)
{
    LOG_DEBUG() << "Removing data: " << kind;
    const int i = indexOf(kind);
    if (i < 0)
        return;
    LOG_DEBUG() << "Found data at " << i;
    removeAt(i);
}

void ErrorInfoModel::removeAt(int i)
{
    // Out-of-range indexes are ignored. The popup is closed and the row freed between
    // beginRemoveRows and endRemoveRows.
    if (i < 0 || i >= m_Data.size())
        return;
    beginRemoveRows(QModelIndex(), i, i);
    ErrorInfoData* row = m_Data.takeAt(i);
    if (row->popup)
        row->popup->close();
    delete row;
    endRemoveRows();
}

bool ErrorInfoModel::isSessionAvailable(const Vyx::Sessions::SubSession* sess)
{
    return LinkAvailability::isAvailable(sess);
}

// Due when the day count is negative or at most the configured threshold (0 without a config), and
// the stored dismissal time is at least one whole day away. Example: with threshold 7 and 5 days
// left, a dismissal 30 hours ago gives 30/24 = 1, so it is due; 20 hours ago gives 0, so it is
// not. With no stored dismissal the value 0 makes the gap the whole time since the epoch, so it is
// due.
bool ErrorInfoModel::isPasswordExpiryDue() const
{
    Vyx::Dapi::DapiCredentialsControl* control = m_SessionManager ? m_SessionManager->credentialsControl() : nullptr;
    if (!control)
        return false;
    const int days = control->getDaysToPasswordExpiry();
    const Vyx::Configuration::Config* config = m_SessionManager->getConfig();
    const int threshold = config ? config->getInt(PasswordExpiryThresholdValue, 0) : 0;
    if (!(days < 0 || days <= threshold))
        return false;
    const Vyx::Settings user(Vyx::Settings::User);
    const qint64 dismissed
        = user.value(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey), 0).toLongLong();
    const qint64 wholeDays = (QDateTime::currentMSecsSinceEpoch() - dismissed) / MillisecondsPerDay;
    return qAbs(wholeDays) >= 1;
}

bool ErrorInfoModel::contactsReadOnly() const
{
    return m_ContactsReadOnly;
}

bool ErrorInfoModel::webcollabFailed() const
{
    return m_WebcollabEnabler
           && (m_WebcollabEnabler->hasAuthorizationFailed() || m_WebcollabEnabler->hasConnectionFailed());
}

void ErrorInfoModel::getCreateMissingLDAPServices(QList<ErrorInfoData>& wanted) const
{
    // No manager, or isLdapAuthenticated() returning true, adds nothing. Otherwise the loginFailed
    // value it leaves picks the plain or the LDAP error title.
    bool loginFailed = false;
    if (!m_SessionManager || m_SessionManager->isLdapAuthenticated(loginFailed))
        return;
    if (!loginFailed) {
        LOG_DEBUG() << "Creating.";
        wanted.append(makeRow(DirectoryCredentials));
    } else {
        LOG_DEBUG() << "Appending.";
        wanted.append(makeRow(DirectoryCredentials, true));
    }
}

QList<ErrorInfoData> ErrorInfoModel::getCreateMissingServices() const
{
    QList<ErrorInfoData> wanted;
    Vyx::Sessions::SessionManagerBase* session = m_SessionManager.data();
    if (!session)
        return wanted;
    // const_cast lets this const method call isSessionAvailable() and removeData(PasswordExpiry),
    // so computing the wanted set can itself remove a row.
    auto* self = const_cast<ErrorInfoModel*>(this);

    // The chat is fine in offline mode (the account has no XMPP).
    bool chatOk = false;
    // Chat is fine when a presence controller exists, XMPP is off for the account and an XMPP
    // sub-session exists; otherwise it is fine only when the XMPP sub-session is disabled or
    // available. With no XMPP sub-session at all chatOk stays false and a chat row is wanted.
    if (session->presenceController() && !session->isXmppEnabled() && session->xmppSession())
        chatOk = true;
    else if (const Vyx::Sessions::SubSession* xmpp = session->xmppSession())
        chatOk = !xmpp->isEnabled() || self->isSessionAvailable(xmpp);
    bool callsOk = false;
    const Vyx::Sessions::SubSession* sip = session->sipSession();
    if (sip)
        callsOk = !sip->isEnabled() || self->isSessionAvailable(sip);
    const bool emergency = configValue(EmergencyNotSupportedValue) && !configValue(EmergencySupportedValue);

    // While reconnecting, NetworkLost stands in for every per-service network row, and none of
    // those checks run.
    if (m_Reconnecting) {
        wanted.append(makeRow(NetworkLost));
    } else {
        const Vyx::Sessions::SubSession* dapi = session->dapiSession();
        // The web services row needs the DAPI sub-session enabled, at least one of the two
        // features configured, and the sub-session unavailable.
        if (dapi && dapi->isEnabled() && (configValue(CallFromPhoneValue) || configValue(CallSettingsValue))
            && !self->isSessionAvailable(dapi)) {
            const ErrorInfoData row = makeRow(WebServicesUnavailable);
            if (!row.title.isEmpty())
                wanted.append(row);
        }
        if (!chatOk)
            wanted.append(makeRow(ChatUnavailable));
        if (!callsOk) {
            ErrorInfoData row = makeRow(CallsUnavailable);
            // LinkAvailability::callsText() may replace the generic text based on the SIP
            // sub-session.
            row.text = LinkAvailability::callsText(sip, row.text);
            wanted.append(row);
        }
        if (emergency)
            wanted.append(makeRow(EmergencyCalls));
        if (webcollabFailed())
            wanted.append(makeRow(DesktopShare));
        getCreateMissingLDAPServices(wanted);
    }

    // Password expiry is checked unless the model is reconnecting with no expiry row shown yet. A
    // row that is already present is removed first so that the re-added row carries fresh texts,
    // which addData() alone would not replace.
    if (!(m_Reconnecting && indexOf(PasswordExpiry) < 0) && isPasswordExpiryDue()) {
        self->removeData(PasswordExpiry);
        ErrorInfoData row = makeRow(PasswordExpiry);
        row.allowIgnore = true;
        wanted.append(row);
    }
    // The Outlook and read-only contacts rows are checked whether or not the model is
    // reconnecting.
    if (!session->isOutlookAvailable())
        wanted.append(makeRow(OutlookMissing));
    if (contactsReadOnly())
        wanted.append(makeRow(ContactsReadOnly));
    return wanted;
}

void ErrorInfoModel::updateSessionStatuses()
{
    // Nothing changes unless the session manager is in the operating state.
    if (!m_SessionManager || m_SessionManager->getState() != OperatingState) {
        LOG_DEBUG() << "Not operating. Returning.";
        return;
    }
    const QList<ErrorInfoData> wanted = getCreateMissingServices();
    if (wanted.isEmpty() && m_Data.isEmpty())
        return;
    // Walks backwards so a removal does not shift indexes still to be checked. Every row whose
    // kind is not wanted is dropped, including history-error and communication-limit rows, which
    // getCreateMissingServices() never produces.
    for (int i = m_Data.size() - 1; i >= 0; --i) {
        const int kind = m_Data.at(i)->kind;
        bool found = false;
        for (const ErrorInfoData& each : wanted) {
            LOG_DEBUG() << "Looking for data: " << each.kind << " " << each.title;
            if (each.kind == kind) {
                LOG_DEBUG() << "Found.";
                found = true;
                break;
            }
        }
        if (!found) {
            LOG_DEBUG() << "Did not find. Removing at " << i;
            removeAt(i);
        }
    }
    // Kinds that are already shown keep their row, so only new kinds are appended.
    for (const ErrorInfoData& each : wanted) {
        LOG_DEBUG() << "Adding data: " << each.kind << " " << each.title;
        addData(each);
    }
}

void ErrorInfoModel::clearAllNetworkRelatedData()
{
    // NetworkLost is cleared here too; reconnectionStateChanged() adds it back while reconnecting.
    for (int kind :
         {WebServicesUnavailable, ChatUnavailable, CallsUnavailable, NetworkLost, DesktopShare, DirectoryCredentials}) {
        LOG_DEBUG() << "Clearing: " << kind;
        removeData(kind);
    }
}

void ErrorInfoModel::reconnectionStateChanged(Vyx::Sessions::SessionManagerBase* manager, bool reconnecting)
{
    Q_UNUSED(manager)
    m_Reconnecting = reconnecting;
    clearAllNetworkRelatedData();
    if (reconnecting)
        addData(makeRow(NetworkLost));
    else
        removeData(NetworkLost);
}

void ErrorInfoModel::contactsReadOnlyChanged(bool readOnly)
{
    // Stored so that updateSessionStatuses() keeps this row rather than dropping it as unwanted.
    m_ContactsReadOnly = readOnly;
    if (readOnly)
        addData(makeRow(ContactsReadOnly));
    else
        removeData(ContactsReadOnly);
}

void ErrorInfoModel::allowedToStartNewCommsSessionChanged()
{
    // Works only when called through a connection from a CommsSessionWatcherEnabler; without such
    // a sender it does nothing.
    auto* enabler = qobject_cast<Vyx::Actions::CommsSessionWatcherEnabler*>(sender());
    if (!enabler)
        return;
    if (enabler->isEnabled())
        removeData(CommunicationLimit);
    else
        addData(makeRow(CommunicationLimit));
}

void ErrorInfoModel::dapiCallLogsReceived()
{
    removeData(HistoryError);
}

void ErrorInfoModel::dapiCallLogsRetrievalFailed(int error, const Vyx::Dapi::DapiErrorInfo& info)
{
    LOG_INFO() << "The call history could not be fetched: " << error << " " << info.code;
    // The row stays until a later successful fetch or an updateSessionStatuses() pass removes it.
    addData(makeRow(HistoryError));
}

void ErrorInfoModel::notifyCredentialsExpiry()
{
    // Removed first so a row that is no longer due disappears, and a due row is re-added with the
    // current expired or expires-soon title.
    removeData(PasswordExpiry);
    if (!isPasswordExpiryDue())
        return;
    ErrorInfoData row = makeRow(PasswordExpiry);
    row.allowIgnore = true;
    addData(row);
}

void ErrorInfoModel::removeCredentialsExpiryNotify(bool remove)
{
    if (remove)
        removeData(PasswordExpiry);
}

// Overload without arguments for the control's removeExpiryNotification signal.
void ErrorInfoModel::removeCredentialsExpiryNotify()
{
    removeCredentialsExpiryNotify(true);
}

void ErrorInfoModel::ldapQueryAuthenticationFailed()
{
    addData(makeRow(DirectoryCredentials, true));
}

void ErrorInfoModel::ldapQueryAuthenticationFixed()
{
    removeData(DirectoryCredentials);
}

void ErrorInfoModel::outlookFeatureChanged()
{
    if (m_SessionManager && !m_SessionManager->isOutlookAvailable())
        addData(makeRow(OutlookMissing));
    else
        removeData(OutlookMissing);
}

void ErrorInfoModel::webCollabAuthorizationChanged()
{
    // The failure may have switched between connection and authorization, so an existing row is
    // refilled in place and views are told through dataChanged; addData() then finds the kind and
    // does nothing.
    if (webcollabFailed()) {
        // A failure of another sort shows its own texts.
        const int at = indexOf(DesktopShare);
        if (at >= 0) {
            ErrorInfoData& row = *m_Data[at];
            fillTexts(row);
            emit dataChanged(index(at), index(at));
        }
        addData(makeRow(DesktopShare));
    } else {
        removeData(DesktopShare);
    }
}

void ErrorInfoModel::infoIgnored(int idx)
{
    // Only a password expiry row can be dismissed. The signal is forwarded to the control's
    // storeNotificationCancelledTimeStamp.
    if (idx < 0 || idx >= m_Data.size() || m_Data.at(idx)->kind != PasswordExpiry)
        return;
    removeAt(idx);
    emit pwdExpiryNotifyIgnored();
}

void ErrorInfoModel::openPreferences()
{
    // Asks for the credentials tab of the preferences.
    emit preferenceActivated(CredentialsTab);
}

void ErrorInfoModel::showExtendedInfo(int idx)
{
    if (idx < 0 || idx >= m_Data.size())
        return;
    ErrorInfoData* row = m_Data.at(idx);
    // A password expiry row opens no window; the day count goes out through
    // credentialUpdateSelected to the control's credentialsUpdateNeeded.
    if (row->kind == PasswordExpiry) {
        if (Vyx::Dapi::DapiCredentialsControl* control
            = m_SessionManager ? m_SessionManager->credentialsControl() : nullptr)
            emit credentialUpdateSelected(control->getDaysToPasswordExpiry());
        return;
    }
    // One window per row is created and then reused. Title and text are passed at creation, so a
    // later refill or language change does not update a window already made.
    const bool created = !row->popup;
    if (created) {
        const QDialogButtonBox::StandardButtons buttons
            = row->extendedInfoAction != 0 ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok;
        auto* window = new Dialogs::MessageWindow(m_Windows, row->title, row->text, false,
                                                  Dialogs::MessageWindow::Information, buttons, false, false, false);
        window->setObjectName(QStringLiteral("errorInfoWindow"));
        row->popup = window;
        // Only rows whose action is 1 open the preferences when Ok is pressed.
        if (row->extendedInfoAction == 1)
            CONNECT4(window, &Dialogs::MessageWindow::messageAccepted, this, &ErrorInfoModel::openPreferences);
    }
    QWidget* window = row->popup.data();
    window->show();
    window->raise();
    window->activateWindow();
}

bool ErrorInfoModel::event(QEvent* event)
{
    // A language change refills every row and reports each one changed. The event is consumed and
    // not passed to the base class.
    if (event->type() == QEvent::LanguageChange) {
        for (int i = 0; i < m_Data.size(); ++i) {
            ErrorInfoData& row = *m_Data[i];
            fillTexts(row);
            emit dataChanged(index(i), index(i));
        }
        return true;
    }
    return QAbstractListModel::event(event);
}

} // namespace Models
