/*
 * Runs the address verification flow: an optional question box, then a JSON session description
 * fetched from m_Url, the redirect page opened in the browser, and a status request whose streamed
 * JSON pieces are parsed until a final code arrives. One QNetworkReply at a time is tracked in
 * m_Reply, and m_State decides what finished() and error() make of its end. A failed status
 * request sets m_StatusFailed, and finished() then schedules a retry on m_RetryTimer. Unwanted
 * failures go through fail(), which shows a warning box. Every end of the flow signals the waiting
 * box through verificationSuccessful() or verificationFailed(), both of which deleteLater() it.
 */
#include "Utils/Windows/external_service_verification.h"
#include "Utils/desktop_opener.h"

#include "Dialogs/message_window.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/SystemInfo.h>

#include <QAuthenticator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

namespace Utils {

namespace {

// Turns a State into its enum key through the Q_ENUM metadata, for log lines; a value with no key
// yields "?".
const char* stateName(ExternalServiceVerification::State state)
{
    const QMetaEnum states = QMetaEnum::fromType<ExternalServiceVerification::State>();
    const char* name = states.valueToKey(state);
    return name ? name : "?";
}

// Only these codes end the flow as failed; 0 is success and is handled apart, and any other code
// keeps the flow waiting.
bool isFailureCode(int code)
{
    return code == 1 || code == 3 || code == 5 || code == 30;
}

// The property that marks a reply whose authentication challenge was answered.
const char* const kAnsweredChallenge = "tavoAnsweredChallenge";

} // namespace

// The network manager is a child of this object, and so is the retry timer, whether it was passed
// in or created here.
ExternalServiceVerification::ExternalServiceVerification(const WindowContext& windows, QObject* parent,
                                                         QML::ViewTimer* retryTimer)
    : QObject(parent)
    , m_Network(new QNetworkAccessManager(this))
    , m_RetryTimer(retryTimer ? retryTimer : new QML::SingleShotViewTimer(this))
{
    m_Windows = windows;
    LOG_INFO() << "Constructing external service verification";
    // Taking over a passed timer means it is destroyed with this object even when the caller gave
    // it another parent.
    m_RetryTimer->setParent(this);
    CONNECT4(m_Network, &QNetworkAccessManager::authenticationRequired, this,
             &ExternalServiceVerification::authenticationRequired);
    CONNECT4(m_Network, &QNetworkAccessManager::sslErrors, this, &ExternalServiceVerification::onSslErrors);
    CONNECT4(m_RetryTimer, &QML::ViewTimer::timeout, this, &ExternalServiceVerification::retryTimeout);
}

ExternalServiceVerification::~ExternalServiceVerification()
{
    LOG_INFO() << "Destructing external service verification";
    // Released first, so that its abort cannot reach finished() or error() while the object is
    // being destroyed.
    releaseReply();
    // The boxes have no parent: without their flow they would stay open
    // with buttons that reach nothing.
    deleteBoxes();
}

Dialogs::MessageWindow* ExternalServiceVerification::questionBox() const
{
    return m_QuestionBox.data();
}

Dialogs::MessageWindow* ExternalServiceVerification::waitingBox() const
{
    return m_WaitingBox.data();
}

Dialogs::MessageWindow* ExternalServiceVerification::failureBox() const
{
    return m_FailureBox.data();
}

void ExternalServiceVerification::setUrl(const QString& url)
{
    m_Url = url;
}

void ExternalServiceVerification::setCredentials(const QString& user, const QString& password)
{
    m_User = user;
    m_Password = password;
}

void ExternalServiceVerification::setCredentialsInQuery(bool inQuery)
{
    m_CredentialsInQuery = inQuery;
}

// --- addresses ----------------------------------------------------------------------------

int ExternalServiceVerification::retryDelayMs(int retry)
{
    // Example: retry 1 gives 1000, 3 gives 4000, 5 gives 16000, 6 gives 32000 clamped to 30000;
    // zero or negative counts as 1.
    if (retry < 1)
        retry = 1;
    // The early return keeps the shift small: at retry 16, 1000 * 65536 still fits in an int.
    if (retry > 16)
        return MaxRetryDelayMs;
    const int delay = 1000 * (1 << (retry - 1));
    return delay < MaxRetryDelayMs ? delay : MaxRetryDelayMs;
}

// Checks run in order and the first problem found is returned; a blank address is reported as
// empty, not as invalid.
QString ExternalServiceVerification::addressProblem(const QString& address)
{
    if (address.trimmed().isEmpty())
        return tr("the address is empty");
    // StrictMode makes badly encoded addresses invalid instead of being silently corrected.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return tr("the address is not valid");
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return tr("the address is neither http nor https");
    if (url.host().isEmpty())
        return tr("the address names no host");
    return QString();
}

QUrl ExternalServiceVerification::pageUrl(const QUrl& redirect, const QString& user, const QString& password,
                                          bool inQuery)
{
    QUrl page(redirect);
    if (inQuery) {
        // Encoded by hand: QUrlQuery leaves "+" as it is, which a form
        // decoder reads as a blank.
        QByteArray query = redirect.query(QUrl::FullyEncoded).toLatin1();
        if (!query.isEmpty())
            query += '&';
        query += "username=" + QUrl::toPercentEncoding(user) + "&pwd=" + QUrl::toPercentEncoding(password);
        page.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    } else {
        // DecodedMode has QUrl encode characters such as '@' or ':' in the credentials, so they
        // cannot break the authority part.
        page.setUserName(user, QUrl::DecodedMode);
        page.setPassword(password, QUrl::DecodedMode);
    }
    return page;
}

QString ExternalServiceVerification::loggable(const QUrl& url)
{
    // User-info is cleared entirely and every "pwd" item is removed; "username" and the other
    // query items stay visible.
    QUrl shown(url);
    shown.setUserInfo(QString());
    QUrlQuery query(shown);
    if (query.hasQueryItem(QStringLiteral("pwd"))) {
        query.removeAllQueryItems(QStringLiteral("pwd"));
        shown.setQuery(query);
    }
    return shown.toString();
}

// --- the flow ---------------------------------------------------------------------------------

void ExternalServiceVerification::start()
{
    LOG_INFO() << "Entering function";
    // An empty address shows nothing and emits no signal, so listeners hear nothing of the
    // attempt.
    if (m_Url.isEmpty()) {
        LOG_ERROR() << "Cannot start external service verification, because the configured URL is empty";
        return;
    }
    // Boxes of an earlier run are disconnected before they go, so their closing cannot call
    // closed() or accepted() for this run.
    deleteBoxes();
    // A flow still running ends without a word: the user is asked anew.
    releaseReply();
    m_RetryTimer->stop();
    m_StatusBuffer.clear();
    m_State = None;

    // Only messageAccepted of this box is connected here, so declining leaves the flow at None
    // without a signal.
    m_QuestionBox = Dialogs::MessageWindow::question(m_Windows, tr("Address Verification"),
                                                     tr("Do you need to update your address?"), false,
                                                     QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
    m_QuestionBox->setObjectName(QStringLiteral("addressVerificationQuestion"));
    CONNECT4(m_QuestionBox.data(), &Dialogs::MessageWindow::messageAccepted, this,
             &ExternalServiceVerification::accepted);
}

void ExternalServiceVerification::update()
{
    // The QPointer turns null once the question box is deleted, so this guard holds only while a
    // start() question is alive.
    if (m_QuestionBox) {
        LOG_ERROR() << "Trying to update while still confirming";
        return;
    }
    LOG_INFO() << "Entering function";
    m_State = None;
    accepted();
}

void ExternalServiceVerification::accepted()
{
    LOG_INFO() << "Entering function";
    // A flow still running (update() again) gives way to the new one.
    releaseReply();
    m_RetryTimer->stop();
    // Disconnected before deleteLater(), so its closing does not reach closed() and fail the flow
    // that starts here.
    if (m_WaitingBox) {
        m_WaitingBox->disconnect(this);
        m_WaitingBox->deleteLater();
        m_WaitingBox.clear();
    }
    // A new flow starts with no failed status requests behind it.
    m_StatusRetries = 0;
    m_StatusFailed = false;
    m_StatusBuffer.clear();

    // Checked before any box opens; fail() then shows the failure box and emits
    // verificationFailed().
    const QString problem = addressProblem(m_Url);
    if (!problem.isEmpty()) {
        LOG_ERROR() << "Cannot fetch the session description: " << problem;
        fail(tr("The address service is not configured correctly. Please contact your service provider."));
        return;
    }

    m_WaitingBox = Dialogs::MessageWindow::question(
        m_Windows, tr("Waiting..."), tr("After your address has been updated you will be able to proceed."), false,
        QDialogButtonBox::Cancel, false, true);
    Dialogs::MessageWindow* box = m_WaitingBox.data();
    box->setObjectName(QStringLiteral("addressVerificationWaiting"));
    // Cancel runs stop() before verificationFailed(), in connection order; stop() sets None, so a
    // closed() that follows returns at once.
    CONNECT4(box, &Dialogs::MessageWindow::closed, this, &ExternalServiceVerification::closed);
    CONNECT4(box, &Dialogs::MessageWindow::messageRejected, this, &ExternalServiceVerification::stop);
    CONNECT4(box, &Dialogs::MessageWindow::messageRejected, this, &ExternalServiceVerification::verificationFailed);
    // Either final signal deletes this box, so each end of the flow removes the waiting box
    // without more code.
    CONNECT4(this, &ExternalServiceVerification::verificationFailed, box, &QObject::deleteLater);
    CONNECT4(this, &ExternalServiceVerification::verificationSuccessful, box, &QObject::deleteLater);

    get(QUrl(m_Url, QUrl::StrictMode));
    m_State = FetchingSession;
}

// Overwrites m_Reply without releasing it; every caller first clears it, through releaseReply() or
// finished(), or checks that it is null.
QNetworkReply* ExternalServiceVerification::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", Vyx::Utils::userAgent().toUtf8());
    request.setRawHeader("Accept", "application/json");
    m_Reply = m_Network->get(request);
    CONNECT4(m_Reply, &QNetworkReply::finished, this, &ExternalServiceVerification::finished);
    CONNECT4(m_Reply, &QNetworkReply::errorOccurred, this, &ExternalServiceVerification::error);
    return m_Reply;
}

// m_Reply is cleared before the reply is touched, so code that runs during the abort sees no
// current request.
void ExternalServiceVerification::releaseReply()
{
    if (!m_Reply)
        return;
    QNetworkReply* reply = m_Reply;
    m_Reply = nullptr;
    // Its late finished() and error() must not reach a later request's flow.
    reply->disconnect(this);
    // abort() is used only on a running reply; deleteLater() is used because the reply may still
    // be inside one of its own signals.
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void ExternalServiceVerification::deleteBoxes()
{
    // The failure box is left out on purpose, so it stays open after a restart or destruction
    // until the user closes it.
    for (QPointer<Dialogs::MessageWindow>* box : {&m_WaitingBox, &m_QuestionBox}) {
        if (!*box)
            continue;
        (*box)->disconnect(this);
        (*box)->hide();
        (*box)->deleteLater();
        box->clear();
    }
}

void ExternalServiceVerification::authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    LOG_INFO() << "Entering function";
    // Credentials the service refused are not offered again: the request
    // then fails instead of asking for ever.
    if (reply && reply->property(kAnsweredChallenge).toBool()) {
        LOG_WARNING() << "The service refused the credentials";
        return;
    }
    if (reply)
        reply->setProperty(kAnsweredChallenge, true);
    authenticator->setUser(m_User);
    authenticator->setPassword(m_Password);
}

void ExternalServiceVerification::closed()
{
    // None means the flow already ended, for example through Cancel's stop(), so a closing box is
    // not a second failure.
    if (m_State == None)
        return;
    stop();
    emit verificationFailed();
}

// Ends network activity and retries only; boxes stay and no signal is sent, which callers add when
// needed.
void ExternalServiceVerification::stop()
{
    LOG_INFO() << "Entering function";
    releaseReply();
    m_RetryTimer->stop();
    m_StatusBuffer.clear();
    m_State = None;
}

void ExternalServiceVerification::finished()
{
    LOG_INFO() << "Entering function";
    if (m_State == Finished)
        return;
    // A released reply is disconnected, so this case only arises from a direct call with nothing
    // in flight.
    if (!m_Reply) {
        emit verificationFailed();
        return;
    }
    if (sender() && sender() != m_Reply)
        return; // a request this flow no longer waits for

    QNetworkReply* reply = m_Reply;
    // Reads one byte past the limit, so parseSessionDescription can tell a body over MaxBodyBytes
    // from one exactly at it.
    const QByteArray body = reply->read(MaxBodyBytes + 1);
    LOG_INFO() << "http status: " << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    LOG_INFO() << "data: " << QString::fromUtf8(body.left(4096));
    // Cleared before dispatch, so startWaitingStatus() can install the next reply and
    // retryTimeout() sees no request in flight.
    m_Reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    LOG_INFO() << "State: " << stateName(m_State);

    switch (m_State) {
    case FetchingSession: handleSessionDescription(body); break;
    case WaitingStatus:
        // error() set this flag for the request that just ended, so its end is a failure to retry,
        // not a finished stream.
        if (m_StatusFailed) {
            retryStatusLater();
            return;
        }
        // Pieces that came with the end of the body.
        m_StatusBuffer += body;
        if (consumeStatusPieces())
            return;
        LOG_INFO() << "Resume waiting the status";
        // A stream that ended cleanly without a final code is requested again at once, without a
        // pause and without counting a retry.
        startWaitingStatus(m_StatusUrl);
        break;
    // Error comes from error(): any failure while fetching the session, or ProtocolUnknownError
    // while waiting for the status.
    case Error: fail(tr("The address service could not be reached. Please try again later.")); break;
    case None:
    case Finished: break;
    }
}

ExternalServiceVerification::SessionDescription
ExternalServiceVerification::parseSessionDescription(const QByteArray& body)
{
    SessionDescription description;
    // Example: a body of 65537 bytes (MaxBodyBytes + 1) is refused, while one of 65536 bytes is
    // parsed.
    if (body.size() > MaxBodyBytes) {
        description.problem = QStringLiteral("the description is larger than %1 bytes").arg(MaxBodyBytes);
        return description;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Valid JSON that is not an object, such as an array or a number, is refused like malformed
    // text.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        description.problem = QStringLiteral("the description is not a JSON object");
        return description;
    }
    const QJsonObject object = document.object();
    // Missing keys give empty strings, which addressProblem() then reports; the token is not
    // checked.
    description.redirectUrl = object.value(QLatin1String("redirect_url")).toString();
    description.statusUrl = object.value(QLatin1String("status_url")).toString();
    description.token = object.value(QLatin1String("token")).toString();
    // Nothing opens before both addresses proved usable: a page address
    // made of the credentials alone would hand them to whatever the
    // browser makes of it.
    const QString redirectProblem = addressProblem(description.redirectUrl);
    const QString statusProblem = addressProblem(description.statusUrl);
    // When both addresses are bad, only the redirect address problem is reported.
    if (!redirectProblem.isEmpty())
        description.problem = QStringLiteral("redirect_url: ") + redirectProblem;
    else if (!statusProblem.isEmpty())
        description.problem = QStringLiteral("status_url: ") + statusProblem;
    return description;
}

void ExternalServiceVerification::handleSessionDescription(const QByteArray& body)
{
    const SessionDescription description = parseSessionDescription(body);
    LOG_INFO() << "redirectUrl: " << loggable(QUrl(description.redirectUrl))
               << "m_StatusUrl: " << loggable(QUrl(description.statusUrl)) << "token: " << description.token;
    if (!description.problem.isEmpty()) {
        LOG_ERROR() << "Unusable session description: " << description.problem;
        fail(tr("The address service sent an answer that cannot be used. Please try again later."));
        return;
    }

    // Kept for the later status requests, both retries and clean restarts.
    m_StatusUrl = description.statusUrl;
    const QUrl page
        = pageUrl(QUrl(description.redirectUrl, QUrl::StrictMode), m_User, m_Password, m_CredentialsInQuery);
    LOG_INFO() << "Opening address in default browser: " << loggable(page);
    // A failed browser start is only logged; the flow still waits for the status until a final
    // code arrives, the retries run out, or Cancel is pressed.
    if (!Utils::DesktopOpener::open(page))
        LOG_WARNING() << "The browser could not be started for " << loggable(page);
    startWaitingStatus(m_StatusUrl);
}

void ExternalServiceVerification::startWaitingStatus(const QString& address)
{
    LOG_CAT_FN(::Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger",
               "Utils::ExternalServiceVerification::startWaitingStatus")
        << loggable(QUrl(address));
    // Per-request state: a fresh request neither inherits the failure mark nor the half pieces of
    // the last one.
    m_StatusFailed = false;
    m_StatusBuffer.clear();
    QNetworkReply* reply = get(QUrl(address, QUrl::StrictMode));
    CONNECT4(reply, &QNetworkReply::downloadProgress, this, &ExternalServiceVerification::downloadProgress);
    // Qt reports progress at most every 100 ms: a lone piece that comes
    // sooner would wait for the next one. readyRead comes with every piece.
    CONNECT4(reply, &QNetworkReply::readyRead, this, &ExternalServiceVerification::readStatus);
    m_State = WaitingStatus;
}

void ExternalServiceVerification::retryStatusLater()
{
    // Example: the 11th failure in a row exceeds 10 and ends the flow; the 10 pauses before it are
    // 1, 2, 4, 8, 16 s and then 30 s five times.
    ++m_StatusRetries;
    if (m_StatusRetries > MaxStatusRetries) {
        LOG_ERROR() << "The status request failed " << MaxStatusRetries + 1 << " times in a row; giving up";
        fail(tr("The address service stopped answering. Please try again later."));
        return;
    }
    const int delay = retryDelayMs(m_StatusRetries);
    LOG_INFO() << "Requesting the status again in " << delay << " ms (retry " << m_StatusRetries << " of "
               << MaxStatusRetries << ")";
    m_RetryTimer->start(delay);
}

void ExternalServiceVerification::retryTimeout()
{
    // A timeout left over after stop() or fail(), or one that comes while a request runs, is
    // ignored.
    if (m_State != WaitingStatus || m_Reply)
        return;
    startWaitingStatus(m_StatusUrl);
}

void ExternalServiceVerification::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Only forwards when unread data is waiting for the current reply; readStatus() does the
    // reading.
    if (!m_Reply || (sender() && sender() != m_Reply) || m_Reply->bytesAvailable() <= 0)
        return;
    LOG_INFO() << "bytesReceived: " << bytesReceived << ", bytesTotal: " << bytesTotal;
    readStatus();
}

void ExternalServiceVerification::readStatus()
{
    if (!m_Reply || (sender() && sender() != m_Reply) || m_Reply->bytesAvailable() <= 0)
        return;
    // The body of an error answer is no status (its request fails).
    const int httpStatus = m_Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of a non-2xx answer is left unread; error() marks the request and finished()
    // retries it.
    if (httpStatus < 200 || httpStatus > 299)
        return;
    const QByteArray data = m_Reply->readAll();
    LOG_INFO() << QString::fromUtf8(data.left(4096));
    m_StatusBuffer += data;
    if (consumeStatusPieces())
        return;
    // Bounds memory: more than MaxBodyBytes without one complete piece is thrown away.
    if (m_StatusBuffer.size() > MaxBodyBytes) {
        LOG_WARNING() << "Dropping " << m_StatusBuffer.size() << " bytes of status data without a complete piece";
        m_StatusBuffer.clear();
    }
}

bool ExternalServiceVerification::consumeStatusPieces()
{
    // Pieces end with a line break, or arrive one by one; a piece cut in two
    // waits for its end.
    int end;
    // trimmed() also removes a '\r' before the '\n'. Example:
    // "{\"statusCode\":2}\n{\"statusCode\":0" handles 2, which is not final, and keeps the rest,
    // which starts with '{', until a later "}" completes it into a success.
    while ((end = m_StatusBuffer.indexOf('\n')) >= 0) {
        const QByteArray piece = m_StatusBuffer.left(end).trimmed();
        m_StatusBuffer.remove(0, end + 1);
        if (!piece.isEmpty() && handleStatusPiece(piece))
            return true;
    }
    const QByteArray rest = m_StatusBuffer.trimmed();
    if (rest.isEmpty()) {
        m_StatusBuffer.clear();
        return false;
    }
    // A lone piece with no line break is accepted once it parses as a whole object.
    if (QJsonDocument::fromJson(rest).isObject()) {
        m_StatusBuffer.clear();
        return handleStatusPiece(rest);
    }
    // Text that does not start with '{' can never become an object by appending, so it is dropped
    // instead of blocking later pieces.
    if (!rest.startsWith('{')) {
        LOG_WARNING() << "Ignoring a status piece that is not JSON";
        m_StatusBuffer.clear();
    }
    return false;
}

bool ExternalServiceVerification::statusCodeOf(const QByteArray& piece, int* code)
{
    const QJsonDocument document = QJsonDocument::fromJson(piece);
    if (!document.isObject())
        return false;
    const QJsonValue value = document.object().value(QLatin1String("statusCode"));
    // The NaN default and the isDouble() check reject a missing or string value such as "0"; the
    // floor test rejects 1.5; the 1e9 bound keeps the int cast in range.
    const double number = value.toDouble(std::nan(""));
    // A piece without a code is no success.
    if (!value.isDouble() || std::floor(number) != number || std::fabs(number) > 1e9)
        return false;
    *code = int(number);
    return true;
}

bool ExternalServiceVerification::handleStatusPiece(const QByteArray& piece)
{
    int code = 0;
    if (!statusCodeOf(piece, &code)) {
        LOG_WARNING() << "Ignoring a status piece without an integer statusCode";
        return false;
    }
    LOG_INFO() << "Status Received: " << code;
    // The service answers: the status requests work again.
    m_StatusRetries = 0;
    // Success releases the reply and stops the timer through stop(), and the signal deletes the
    // waiting box through the connection made in accepted().
    if (code == 0) {
        m_State = Finished;
        stop();
        emit verificationSuccessful();
        return true;
    }
    if (isFailureCode(code)) {
        m_State = Finished;
        stop();
        emit verificationFailed();
        return true;
    }
    return false;
}

void ExternalServiceVerification::error(QNetworkReply::NetworkError code)
{
    // Signals from a reply this flow has replaced are ignored.
    if (sender() && sender() != m_Reply)
        return;
    const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char* name = errors.valueToKey(code);
    LOG_ERROR() << (name ? name : "?") << " (" << int(code) << ")";
    LOG_INFO() << "State: " << stateName(m_State);
    switch (m_State) {
    // The error is only recorded; the finished() that follows calls fail() for the Error state.
    case FetchingSession:
        // The following finished() ends the flow and tells the user.
        m_State = Error;
        break;
    case WaitingStatus:
        // A cancelled request becomes None, so its finished() does nothing; ProtocolUnknownError
        // fails at once; any other error is retried.
        if (code == QNetworkReply::OperationCanceledError)
            m_State = None;
        else if (code == QNetworkReply::ProtocolUnknownError)
            m_State = Error;
        else
            m_StatusFailed = true; // tried again after a pause
        break;
    default: break;
    }
}

void ExternalServiceVerification::onSslErrors(QNetworkReply* reply, QList<QSslError> errors)
{
    QList<QSslError> ignored;
    // Read on every call. When set, all SSL errors are ignored; otherwise only NoError entries
    // are, so real certificate errors end the request through error().
    const bool simplified = Vyx::Settings(Vyx::Settings::Application)
                                .value(QStringLiteral("settings/simplifiedSslHandling"), false)
                                .toBool();
    for (const QSslError& sslError : errors) {
        LOG_ERROR() << sslError.errorString();
        if (simplified) {
            LOG_INFO() << "Ignoring " << sslError.errorString();
            ignored << sslError;
        } else if (sslError.error() == QSslError::NoError) {
            LOG_INFO() << "Ignoring QSslError::NoError";
            ignored << sslError;
        }
    }
    if (reply)
        reply->ignoreSslErrors(ignored);
}

void ExternalServiceVerification::fail(const QString& reason)
{
    // Same teardown as stop(), done here because fail() also runs outside the status phase.
    releaseReply();
    m_RetryTimer->stop();
    m_StatusBuffer.clear();
    m_State = None;
    if (m_WaitingBox) {
        // Closing the box must not report the failure a second time.
        m_WaitingBox->disconnect(this);
        // Closing does not delete the box; the verificationFailed() below reaches its
        // deleteLater() through the connection made in accepted(), which disconnect(this) does not
        // cut.
        m_WaitingBox->close();
    }
    // A failure box still open from an earlier run is replaced immediately; deleting a null
    // pointer does nothing.
    delete m_FailureBox.data();
    m_FailureBox = Dialogs::MessageWindow::warning(m_Windows, tr("Address Verification"), reason, false);
    if (m_FailureBox)
        m_FailureBox->setObjectName(QStringLiteral("addressVerificationFailure"));
    emit verificationFailed();
}

} // namespace Utils
