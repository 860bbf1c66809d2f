#pragma once

#include "Utils/window_context.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <Vyx/Dapi/DapiErrorInfo.h>

namespace Vyx {
namespace Actions {
class WebcollabEnabler;
}
namespace Sessions {
class SessionManagerBase;
class SubSession;
} // namespace Sessions
} // namespace Vyx

namespace Models {

// One banner of the strip.
struct ErrorInfoData
{
    ErrorInfoData(int kind = 0)
        : kind(kind)
    {}

    int kind;
    QString title;
    // The explanation; a non-empty text offers "More".
    QString text;
    // The explanation window while it is open.
    QPointer<QWidget> popup;
    // 0: the explanation has OK alone; 1: OK and Cancel, and OK opens the
    // preferences.
    int extendedInfoAction = 0;
    // The banner offers "[X]".
    bool allowIgnore = false;
};

// The banners at the top of the main window, one per service problem, at
// most one of each kind. It follows the session's sub-sessions, its
// reconnection, the call history, the contact list, the credentials and the
// share enabler, and is the session's error-info handler (the directory's
// login and the mail program reach it through the session).
class ErrorInfoModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Kind {
        NetworkLost = 0,
        CallsUnavailable = 1,
        ChatUnavailable = 2,
        WebServicesUnavailable = 3,
        HistoryError = 4,
        DesktopShare = 7,
        DirectoryCredentials = 8,
        OutlookMissing = 9,
        EmergencyCalls = 10,
        ContactsReadOnly = 11,
        CommunicationLimit = 12,
        PasswordExpiry = 13,
    };
    static constexpr int AllowIgnoreRole = 369;

    ErrorInfoModel(Vyx::Sessions::SessionManagerBase* sessionManager, QObject* webcollabEnabler,
                   const Utils::WindowContext& windows, QObject* parent);
    ~ErrorInfoModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The kinds of the rows, in display order.
    QList<int> kinds() const;
    // The explanation window of the row (null while none is open).
    QWidget* popupAt(int row) const;
    bool isReconnecting() const { return m_Reconnecting; }

signals:
    void preferenceActivated(int tab = 0);
    void credentialUpdateSelected(int days);
    void pwdExpiryNotifyIgnored();

public slots:
    void showExtendedInfo(int idx);
    void allowedToStartNewCommsSessionChanged();
    void infoIgnored(int idx);
    bool isSessionAvailable(const Vyx::Sessions::SubSession* sess);
    void updateSessionStatuses();
    void reconnectionStateChanged(Vyx::Sessions::SessionManagerBase* manager, bool reconnecting);
    void contactsReadOnlyChanged(bool readOnly);
    void dapiCallLogsReceived();
    void dapiCallLogsRetrievalFailed(int error, const Vyx::Dapi::DapiErrorInfo& info);
    void notifyCredentialsExpiry();
    void removeCredentialsExpiryNotify(bool remove);
    void removeCredentialsExpiryNotify();
    void ldapQueryAuthenticationFailed();
    void ldapQueryAuthenticationFixed();
    void outlookFeatureChanged();
    void webCollabAuthorizationChanged();
    void openPreferences();

protected:
    bool event(QEvent* event) override;

private:
    void connectSessionStateSignals();
    void connectDapiCallHistorySignals();
    void connectContactSignals();
    void connectCredentialControlSignals();
    void fillTexts(ErrorInfoData& row) const;
    ErrorInfoData makeRow(int kind, bool ldapLoginFailed = false) const;
    void addData(const ErrorInfoData& row);
    void removeData(int kind);
    void removeAt(int i);
    int indexOf(int kind) const;
    QList<ErrorInfoData> getCreateMissingServices() const;
    void getCreateMissingLDAPServices(QList<ErrorInfoData>& wanted) const;
    void clearAllNetworkRelatedData();
    bool isPasswordExpiryDue() const;
    bool configValue(int id) const;
    bool contactsReadOnly() const;
    bool webcollabFailed() const;

    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    bool m_Reconnecting = false;
    QList<ErrorInfoData*> m_Data;
    QPointer<Vyx::Actions::WebcollabEnabler> m_WebcollabEnabler;
    // The contact list's read-only mode as last told (for a contacts
    // manager that cannot be asked).
    bool m_ContactsReadOnly = false;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Models
