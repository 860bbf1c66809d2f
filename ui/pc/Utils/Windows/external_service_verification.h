#pragma once

#include "Utils/window_context.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;

namespace Dialogs {
class MessageWindow;
}
namespace QML {
class ViewTimer;
}

namespace Utils {

// Lets the signed-in user confirm or update an address kept by an external
// web service (the account's emergency address) and tells whether that
// worked.
//
// start() asks the user first; update() goes straight on. The flow then
// fetches a session description (JSON: "redirect_url", "status_url",
// "token") from the configured address, opens the redirect page in the
// desktop's browser with the user's credentials, and waits on the status
// address, whose body streams JSON pieces with "statusCode": 0 success; 1, 3,
// 5 and 30 failure; anything else is not final yet. A "Waiting..." box stays
// open meanwhile; its Cancel ends the flow as failed.
//
// Failures the user did not choose (the service unreachable, a description
// without usable addresses, the status address failing again and again) close
// the waiting box, say so in a message box and emit verificationFailed().
// A status request that fails is tried again after 1, 2, 4 ... (at most 30)
// seconds, at most MaxStatusRetries times.
//
// The password is never logged; it reaches the browser only in the page
// address (in its user-info part, or as the query item "pwd"), and only
// after the redirect address proved to be http or https.
class ExternalServiceVerification : public QObject
{
    Q_OBJECT

public:
    enum State { None = 0, FetchingSession = 1, WaitingStatus = 2, Finished = 3, Error = 4 };
    Q_ENUM(State)

    // Server configuration values the application reads to set this up.
    enum ConfigurationValue {
        RequiredAtSignIn = 428,  // bool: verify at every session opening
        RequiredOnRequest = 429, // bool: prepare it; it runs on request and after reconnections
        ServiceUrl = 430,        // text: the address of the session description
        Allowed = 431,           // bool: the account may use the service
        CredentialsInQuery = 432 // bool: the credentials travel as query items
    };

    static constexpr int MaxStatusRetries = 10;
    static constexpr int MaxRetryDelayMs = 30000;
    // The largest session description or status piece read.
    static constexpr int MaxBodyBytes = 64 * 1024;

    // `retryTimer` (taken over) replaces the object's own single-shot timer
    // for the pauses before a status request is tried again (tests).
    explicit ExternalServiceVerification(const WindowContext& windows, QObject* parent = nullptr,
                                         QML::ViewTimer* retryTimer = nullptr);
    ~ExternalServiceVerification() override;

    void setUrl(const QString& url);
    void setCredentials(const QString& user, const QString& password);
    void setCredentialsInQuery(bool inQuery);

    QString url() const { return m_Url; }
    QString user() const { return m_User; }
    bool credentialsInQuery() const { return m_CredentialsInQuery; }

    // Runs the flow without asking; only logs while the question is open.
    void update();

    State state() const { return m_State; }
    QString statusUrl() const { return m_StatusUrl; }
    // The status requests that failed in a row so far.
    int statusRetries() const { return m_StatusRetries; }
    Dialogs::MessageWindow* questionBox() const;
    Dialogs::MessageWindow* waitingBox() const;
    // The box that told the user of the last failure, while it is open.
    Dialogs::MessageWindow* failureBox() const;
    QNetworkAccessManager* networkAccessManager() const { return m_Network; }

    // The pause before the n-th retry (1-based): 1 s, 2 s, 4 s ..., at most 30 s.
    static int retryDelayMs(int retry);
    // Why a service address cannot be used (empty when it can): it must be
    // a valid absolute http or https address with a host.
    static QString addressProblem(const QString& address);
    // The page address the browser opens: the redirect address with the
    // credentials in its user-info part, or, inQuery, with the query items
    // "username" and "pwd" after its own.
    static QUrl pageUrl(const QUrl& redirect, const QString& user, const QString& password, bool inQuery);
    // An address as it may be logged: without user-info and without the
    // value of a "pwd" query item.
    static QString loggable(const QUrl& url);

    // A session description as the service sent it; `problem` says why it
    // cannot be used (empty when both addresses are usable).
    struct SessionDescription
    {
        QString redirectUrl;
        QString statusUrl;
        QString token;
        QString problem;
    };
    static SessionDescription parseSessionDescription(const QByteArray& body);
    // The status code of one status piece; false for a piece that is not a
    // JSON object with an integer "statusCode".
    static bool statusCodeOf(const QByteArray& piece, int* code);

signals:
    void verificationFailed();
    void verificationSuccessful();

public slots:
    void start();
    void stop();
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void accepted();
    void closed();
    void finished();
    void error(QNetworkReply::NetworkError code);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onSslErrors(QNetworkReply* reply, QList<QSslError> errors);

private:
    void startWaitingStatus(const QString& address);
    void retryStatusLater();
    void retryTimeout();
    // Reads and handles the status pieces that arrived.
    void readStatus();
    void handleSessionDescription(const QByteArray& body);
    // Ends the flow as failed, closing the waiting box and telling the user.
    void fail(const QString& reason);
    QNetworkReply* get(const QUrl& url);
    void releaseReply();
    void deleteBoxes();
    // Parses the complete pieces in m_StatusBuffer; true when a final code ended the flow.
    bool consumeStatusPieces();
    bool handleStatusPiece(const QByteArray& piece);

    QString m_Url;
    QNetworkAccessManager* m_Network = nullptr;
    QNetworkReply* m_Reply = nullptr;
    State m_State = None;
    QPointer<Dialogs::MessageWindow> m_WaitingBox;
    QPointer<Dialogs::MessageWindow> m_QuestionBox;
    QPointer<Dialogs::MessageWindow> m_FailureBox;
    QString m_User;
    QString m_Password;
    QString m_StatusUrl;
    bool m_CredentialsInQuery = false;

    QML::ViewTimer* m_RetryTimer = nullptr;
    int m_StatusRetries = 0;
    // The status request in flight failed (its finished() is not a normal end).
    bool m_StatusFailed = false;
    // Status data received and not yet parsed (an incomplete piece).
    QByteArray m_StatusBuffer;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Utils
