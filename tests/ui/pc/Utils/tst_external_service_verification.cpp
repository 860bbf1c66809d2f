// The address verification against a real HTTP server on the loopback
// address: the question and waiting boxes pressed like a person does, the
// session description, the browser, the streamed status, slow and broken
// answers, the pauses before a status request is tried again, the
// authentication answers and the certificate policy.

#include "Utils/Windows/external_service_verification.h"

#include "Dialogs/message_window.h"

#include "../libqml/window/test_support.h"
#include "loopback_http_server.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/SystemInfo.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using Hyl::Core::Logging::ApacheLogger;
using TestSupport::LoopbackHttpServer;
using Utils::ExternalServiceVerification;

namespace {

// Stands in for the desktop's browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Registered by the name "open" for http and https in init, so it must stay a slot.
    void open(const QUrl& url) { opened << url; }
};

// A reply that records which certificate errors it was told to ignore.
class RecordingReply : public QNetworkReply
{
public:
    // The exact list the verification passed to ignoreSslErrors, kept for certificatePolicy to
    // count.
    QList<QSslError> ignored;
    // Separates "told to ignore an empty list" from "never told".
    bool told = false;
    // QNetworkReply declares abort pure virtual and QIODevice does the same for readData, so both
    // need a body before a RecordingReply can exist.
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // QNetworkReply::ignoreSslErrors(list) ends up here, so this records what the verification
    // asked for.
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override
    {
        told = true;
        ignored = errors;
    }
};

// Returns an empty string after clicking, otherwise a short reason naming which check stopped it.
// Callers only test for empty.
QString press(Dialogs::MessageWindow* box, QDialogButtonBox::StandardButton which)
{
    if (!box)
        return QStringLiteral("no box");
    QPushButton* button = box->buttonBox()->button(which);
    if (!button)
        return QStringLiteral("the box has no such button");
    // A hidden button is refused, so the click is only made where a person could make it.
    if (!button->isVisible())
        return QStringLiteral("the button is not on screen");
    QTest::mouseClick(button, Qt::LeftButton);
    return QString();
}

// Compact form: the body has no whitespace between tokens.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sent as the user name in every flow that sets credentials.
const QString kUser = QStringLiteral("bob@demo.tavo");
// Characters that delimit parts of an address, a blank and a non-ASCII letter.
const QString kPassword = QStringLiteral("p&ss=w+rd #\u00e9:@/?%");

} // namespace

class TestExternalServiceVerification : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startAsksFirst();
    void startWithoutAddressOnlyLogs();
    void updateWhileAskingOnlyLogs();
    void updateWithUnusableAddressFails();
    void answeringNoStartsNothing();

    void successOpensThePageAndWaits_data();
    void successOpensThePageAndWaits();
    void finalAndPendingCodes_data();
    void finalAndPendingCodes();
    void hostileStatusPieces_data();
    void hostileStatusPieces();
    void piecesCutAndJoined();
    void statusEndingWithoutCodeIsResumedAtOnce();

    void unusableSessionDescription_data();
    void unusableSessionDescription();
    void failureWhileFetchingTellsTheUser_data();
    void failureWhileFetchingTellsTheUser();
    void slowDescriptionThenCancel();
    void slowDescriptionArrives();
    void closingTheWaitingBoxFails();
    void cancelWhileWaitingForStatus();

    void updateAgainReplacesTheRunningFlow();
    void failedStatusRequestsBackOff();
    void answeringServiceResetsTheRetries();

    void authenticationAnswers_data();
    void authenticationAnswers();
    void certificatePolicy_data();
    void certificatePolicy();

    void pageUrl_data();
    void pageUrl();
    void addressProblem_data();
    void addressProblem();
    void retryDelays();
    void destructionTakesTheBoxes();

private:
    // Starts the flow with update() against the server's "/session".
    void startFlow(bool inQuery = false);
    void routeDescription(const QByteArray& body);
    void routeStreamedStatus();
    QByteArray goodDescription(const QString& redirect = QStringLiteral("/page")) const;
    bool passwordLogged() const;

    // Lives for the whole run. init points the application settings at it, so values written by
    // certificatePolicy land here.
    QTemporaryDir m_Folder;
    std::unique_ptr<LoopbackHttpServer> m_Server;
    std::unique_ptr<ExternalServiceVerification> m_Verification;
    std::unique_ptr<LogCapture> m_Log;
    std::unique_ptr<QSignalSpy> m_Failed;
    std::unique_ptr<QSignalSpy> m_Succeeded;
    // Kept to read how often and for how long a pause was started, and to fire it by hand.
    ManualTimer* m_Timer = nullptr;
    Browser m_Browser;
    // QPointer becomes null once a socket is deleted, which lets tests wait for a status stream to
    // be let go.
    QList<QPointer<QTcpSocket>> m_StatusSockets;
};

// Runs before every test function. Settings and log level come first, so the new verification
// reads them, and the spies attach to the verification built just before them.
void TestExternalServiceVerification::init()
{
    Vyx::Settings::setPath(Vyx::Settings::Application, m_Folder.path());
    // ETrace keeps even the lowest-level records, so counts such as "Status Received: 2" can be
    // checked.
    ApacheLogger::setMinimumLevel(ApacheLogger::ETrace);
    m_Log.reset(new LogCapture);
    m_Server.reset(new LoopbackHttpServer);
    // Without a listening server, every later request would fail for reasons unrelated to the
    // test.
    QVERIFY(m_Server->isListening());
    m_Timer = new ManualTimer;
    m_Verification.reset(new ExternalServiceVerification(Utils::WindowContext(), nullptr, m_Timer));
    m_Failed.reset(new QSignalSpy(m_Verification.get(), &ExternalServiceVerification::verificationFailed));
    m_Succeeded.reset(new QSignalSpy(m_Verification.get(), &ExternalServiceVerification::verificationSuccessful));
    m_Browser.opened.clear();
    m_StatusSockets.clear();
    // Only web addresses are caught, so the browser sees just the page the flow opens.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_Browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_Browser, "open");
}

// The spies go before the verification, the verification before the server, and then every
// top-level window left by the flow is deleted.
void TestExternalServiceVerification::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    m_Failed.reset();
    m_Succeeded.reset();
    m_Verification.reset();
    m_Server.reset();
    m_Log.reset();
    // Guarded pointers are collected first because deleting one window can delete others with it.
    // A window already gone reads as null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

// update() goes straight to fetching the description, without the question box that start() shows
// first. inQuery chooses whether the page receives the credentials in its query or in its
// user-info part.
void TestExternalServiceVerification::startFlow(bool inQuery)
{
    m_Verification->setUrl(m_Server->url(QStringLiteral("/session")).toString());
    m_Verification->setCredentials(kUser, kPassword);
    m_Verification->setCredentialsInQuery(inQuery);
    m_Verification->update();
}

// A usable description: redirect_url and status_url both point back at this server, and the token
// is fixed.
QByteArray TestExternalServiceVerification::goodDescription(const QString& redirect) const
{
    return json({{"redirect_url", m_Server->url(redirect).toString()},
                 {"status_url", m_Server->url(QStringLiteral("/status")).toString()},
                 {"token", "t-42"}});
}

// The body is captured by value, so the route can answer after the caller has returned.
void TestExternalServiceVerification::routeDescription(const QByteArray& body)
{
    m_Server->route("/session", [body](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
        LoopbackHttpServer::reply(socket, 200, body);
    });
}

// Every status request is kept and left open as a stream, so the test decides what arrives and
// when, using sendChunk or endStream.
void TestExternalServiceVerification::routeStreamedStatus()
{
    m_Server->route("/status", [this](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
        m_StatusSockets << socket;
        LoopbackHttpServer::startStream(socket);
    });
}

// True if any record holds the password raw, percent-encoded, or just its "p&ss" start, which also
// catches a partly encoded copy.
bool TestExternalServiceVerification::passwordLogged() const
{
    // Encodes every reserved character, for example "&" becomes "%26" and "=" becomes "%3D".
    const QByteArray encoded = QUrl::toPercentEncoding(kPassword);
    for (const QString& message : m_Log->messages())
        if (message.contains(kPassword) || message.contains(QString::fromLatin1(encoded))
            || message.contains(QStringLiteral("p&ss")))
            return true;
    return false;
}

// --- asking -------------------------------------------------------------------------------

void TestExternalServiceVerification::startAsksFirst()
{
    // Only the address is set here; no credentials are needed to reach the question.
    m_Verification->setUrl(m_Server->url(QStringLiteral("/session")).toString());
    m_Verification->start();
    Dialogs::MessageWindow* question = m_Verification->questionBox();
    QVERIFY(question);
    QVERIFY(question->isVisible());
    QCOMPARE(question->windowTitle(), QStringLiteral("Address Verification"));
    QCOMPARE(question->text(), QStringLiteral("Do you need to update your address?"));
    QVERIFY(question->buttonBox()->button(QDialogButtonBox::Yes));
    QVERIFY(question->buttonBox()->button(QDialogButtonBox::No));
    // The never-ask-again option stays hidden for this question.
    QVERIFY(!question->neverAskAgainCheckBox()->isVisible());
    // Nothing runs until the user answers, so the state stays None.
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);

    // Yes goes on: the waiting box and the request.
    routeDescription(goodDescription());
    routeStreamedStatus();
    QVERIFY2(press(question, QDialogButtonBox::Yes).isEmpty(), "Yes");
    QPointer<Dialogs::MessageWindow> waiting = m_Verification->waitingBox();
    QVERIFY(waiting);
    QCOMPARE(waiting->windowTitle(), QStringLiteral("Waiting..."));
    QCOMPARE(waiting->text(), QStringLiteral("After your address has been updated you will be able to proceed."));
    QVERIFY(waiting->buttonBox()->button(QDialogButtonBox::Cancel));
    // Cancel is the only way out of the waiting box.
    QCOMPARE(waiting->buttonBox()->buttons().size(), 1);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::FetchingSession);
    // A status socket means the description was fetched, parsed, and the status requested.
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QTRY_VERIFY(!m_Verification->questionBox());

    // A second start (the session reconnected) replaces the boxes.
    m_Verification->start();
    QTRY_VERIFY(!waiting);
    QVERIFY(m_Verification->questionBox());
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
}

void TestExternalServiceVerification::startWithoutAddressOnlyLogs()
{
    // No address was set, so start shows nothing and only logs an error.
    m_Verification->start();
    QVERIFY(!m_Verification->questionBox());
    QCOMPARE(m_Log->count(ApacheLogger::EError,
                          "Cannot start external service verification, because the configured URL is empty"),
             1);
}

void TestExternalServiceVerification::updateWhileAskingOnlyLogs()
{
    m_Verification->setUrl(m_Server->url(QStringLiteral("/session")).toString());
    m_Verification->start();
    // update is refused while the question is open: one error record, no waiting box.
    m_Verification->update();
    QCOMPARE(m_Log->count(ApacheLogger::EError, "Trying to update while still confirming"), 1);
    QVERIFY(!m_Verification->waitingBox());
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
}

void TestExternalServiceVerification::updateWithUnusableAddressFails()
{
    m_Verification->setUrl(QStringLiteral("file:///etc/passwd"));
    // An unusable address fails at once: the signal has already fired, a failure box is up, and
    // the server never sees a request.
    m_Verification->update();
    QCOMPARE(m_Failed->count(), 1);
    QVERIFY(!m_Verification->waitingBox());
    QVERIFY(m_Verification->failureBox());
    QCOMPARE(m_Server->requests().size(), 0);
}

void TestExternalServiceVerification::answeringNoStartsNothing()
{
    routeDescription(goodDescription());
    m_Verification->setUrl(m_Server->url(QStringLiteral("/session")).toString());
    m_Verification->start();
    QPointer<Dialogs::MessageWindow> question = m_Verification->questionBox();
    // Answering No closes the question, emits neither signal and sends nothing to the server.
    QVERIFY2(press(question, QDialogButtonBox::No).isEmpty(), "No");
    QTRY_VERIFY(!question);
    QVERIFY(!m_Verification->waitingBox());
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    QCOMPARE(m_Failed->count() + m_Succeeded->count(), 0);
    QCOMPARE(m_Server->requests().size(), 0);
}

// --- the main road ---------------------------------------------------------------------------

void TestExternalServiceVerification::successOpensThePageAndWaits_data()
{
    // inQuery false puts the credentials in the page's user-info part. True appends them to the
    // page's query, after any items the page already has.
    QTest::addColumn<bool>("inQuery");
    QTest::addColumn<QString>("redirect");
    QTest::newRow("user-info") << false << QStringLiteral("/page?lang=en");
    QTest::newRow("query, own query kept") << true << QStringLiteral("/page?lang=en&x=1");
    QTest::newRow("query, none before") << true << QStringLiteral("/page");
}

void TestExternalServiceVerification::successOpensThePageAndWaits()
{
    QFETCH(bool, inQuery);
    QFETCH(QString, redirect);
    routeDescription(goodDescription(redirect));
    routeStreamedStatus();
    startFlow(inQuery);
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::WaitingStatus);
    QCOMPARE(m_Verification->statusUrl(), m_Server->url(QStringLiteral("/status")).toString());

    const LoopbackHttpServer::Request description = m_Server->requests().first();
    QCOMPARE(description.method, QByteArray("GET"));
    QCOMPARE(description.path, QByteArray("/session"));
    QCOMPARE(QString::fromUtf8(description.header("User-Agent")), Vyx::Utils::userAgent());
    QCOMPARE(description.header("Accept"), QByteArray("application/json"));
    QCOMPARE(m_Server->requests().last().header("Accept"), QByteArray("application/json"));

    // Exactly one page is opened.
    QCOMPARE(m_Browser.opened.size(), 1);
    const QUrl page = m_Browser.opened.first();
    QCOMPARE(page.path(), QStringLiteral("/page"));
    QCOMPARE(page.port(), int(m_Server->port()));
    const QUrlQuery query(page);
    if (inQuery) {
        QVERIFY(page.userInfo().isEmpty());
        QCOMPARE(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), kUser);
        QCOMPARE(query.queryItemValue(QStringLiteral("pwd"), QUrl::FullyDecoded), kPassword);
        // The page's own items come first, the credentials after them.
        const QUrlQuery own(m_Server->url(redirect));
        const auto items = query.queryItems();
        for (int i = 0; i < own.queryItems().size(); ++i)
            QCOMPARE(items.at(i), own.queryItems().at(i));
        QCOMPARE(items.at(items.size() - 2).first, QStringLiteral("username"));
        QCOMPARE(items.last().first, QStringLiteral("pwd"));
        // "+" travels encoded, so that a form decoder does not read a blank.
        QVERIFY(!page.query(QUrl::FullyEncoded).section(QStringLiteral("pwd="), 1).contains(QLatin1Char('+')));
    } else {
        // The user-info part decodes back to the exact user name and password, and the page's own
        // query is kept.
        QCOMPARE(page.userName(), kUser);
        QCOMPARE(page.password(), kPassword);
        QCOMPARE(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("en"));
    }

    // A status that is not final changes nothing; 0 ends the flow.
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), "{\"statusCode\": 2}\n");
    QTRY_COMPARE(m_Log->count(ApacheLogger::EInfo, "Status Received: 2"), 1);
    QVERIFY(m_Verification->waitingBox());
    QCOMPARE(m_Failed->count() + m_Succeeded->count(), 0);
    // Code 0 ends the flow with success, closes the waiting box and shows no failure box.
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), "{\"statusCode\": 0}\n");
    QTRY_COMPARE(m_Succeeded->count(), 1);
    QTRY_VERIFY(!m_Verification->waitingBox());
    QCOMPARE(m_Failed->count(), 0);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    QVERIFY(!m_Verification->failureBox());

    // The password is in no log record; the page address is, without it.
    QVERIFY(!passwordLogged());
    // The logged page address is the loggable form, which pageUrl shows to be free of the
    // password.
    QCOMPARE(m_Log->count(ApacheLogger::EInfo,
                          "Opening address in default browser: " + ExternalServiceVerification::loggable(page)),
             1);
}

void TestExternalServiceVerification::finalAndPendingCodes_data()
{
    // Codes 0 succeed; 1, 3, 5 and 30 fail; 2, 4, -1 and 31 leave the flow waiting. Each piece is
    // sent with no line break after it and is still read.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("succeeded");
    QTest::addColumn<int>("failed");
    QTest::newRow("0") << QByteArray("{\"statusCode\":0}") << 1 << 0;
    QTest::newRow("1") << QByteArray("{\"statusCode\":1}") << 0 << 1;
    QTest::newRow("3") << QByteArray("{\"statusCode\":3}") << 0 << 1;
    QTest::newRow("5") << QByteArray("{\"statusCode\":5}") << 0 << 1;
    QTest::newRow("30") << QByteArray("{\"statusCode\":30, \"message\":\"no\"}") << 0 << 1;
    QTest::newRow("2") << QByteArray("{\"statusCode\":2}") << 0 << 0;
    QTest::newRow("4") << QByteArray("{\"statusCode\":4}") << 0 << 0;
    QTest::newRow("-1") << QByteArray("{\"statusCode\":-1}") << 0 << 0;
    QTest::newRow("31") << QByteArray("{\"statusCode\":31}") << 0 << 0;
}

void TestExternalServiceVerification::finalAndPendingCodes()
{
    QFETCH(QByteArray, piece);
    QFETCH(int, succeeded);
    QFETCH(int, failed);
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), piece);
    // Waits for exactly one "Status Received: " record, whatever the code, before looking at the
    // signals.
    QTRY_COMPARE(m_Log->count([](const LogCapture::Record& r) { return r.message.startsWith("Status Received: "); }),
                 1);
    QCOMPARE(m_Succeeded->count(), succeeded);
    QCOMPARE(m_Failed->count(), failed);
    // A code is final when it fired either signal.
    const bool final = succeeded + failed > 0;
    if (final) {
        QTRY_VERIFY(!m_Verification->waitingBox());
        QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
        // The service's own page told the user; no box of ours on top.
        QVERIFY(!m_Verification->failureBox());
        // The stream is let go.
        QTRY_VERIFY(!m_StatusSockets.first());
    } else {
        // A pending code keeps the box and the WaitingStatus state.
        QVERIFY(m_Verification->waitingBox());
        QCOMPARE(m_Verification->state(), ExternalServiceVerification::WaitingStatus);
    }
}

void TestExternalServiceVerification::hostileStatusPieces_data()
{
    // None of these pieces may end the flow or fire a signal. Only a JSON number counts as a code,
    // so "0" as text, 0.5, null and true are ignored.
    QTest::addColumn<QByteArray>("piece");
    QTest::newRow("not JSON") << QByteArray("oops");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("code as text") << QByteArray("{\"statusCode\":\"0\"}");
    QTest::newRow("fraction") << QByteArray("{\"statusCode\":0.5}");
    QTest::newRow("null") << QByteArray("{\"statusCode\":null}");
    QTest::newRow("true") << QByteArray("{\"statusCode\":true}");
    QTest::newRow("huge number") << QByteArray("{\"statusCode\":1e300}");
    QTest::newRow("array") << QByteArray("[0]");
    QTest::newRow("markup") << QByteArray("<script>alert('statusCode:0')</script>");
    // sizeof minus one keeps the zero byte in the middle. Building the QByteArray from the plain
    // pointer would stop at that byte.
    static const char controls[] = "\x01\x02\x1b[2J{\"statusCode\"\x00:0}";
    QTest::newRow("control characters") << QByteArray(controls, sizeof(controls) - 1);
    QTest::newRow("unfinished") << QByteArray("{\"statusCode\":");
    // 200000 characters with no closing brace, so the piece never completes as JSON.
    QTest::newRow("huge") << "{\"statusCode\":0,\"x\":\"" + QByteArray(200000, 'a') + "\"";
}

void TestExternalServiceVerification::hostileStatusPieces()
{
    QFETCH(QByteArray, piece);
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    // The line break closes the hostile piece before the next one is sent.
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), piece + "\n");
    // A piece that follows shows the hostile one was read.
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), "{\"statusCode\":2}\n");
    QTRY_COMPARE(m_Log->count(ApacheLogger::EInfo, "Status Received: 2"), 1);
    QCOMPARE(m_Succeeded->count() + m_Failed->count(), 0);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::WaitingStatus);
    QVERIFY(m_Verification->waitingBox());

    // The flow still ends normally after the hostile piece.
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), "{\"statusCode\":0}\n");
    QTRY_COMPARE(m_Succeeded->count(), 1);
}

void TestExternalServiceVerification::piecesCutAndJoined()
{
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QPointer<QTcpSocket> socket = m_StatusSockets.first();

    // Two pieces in one chunk: both are read, in order.
    LoopbackHttpServer::sendChunk(socket, "{\"statusCode\":2}\n{\"statusCode\":4}\n");
    QTRY_COMPARE(m_Log->count(ApacheLogger::EInfo, "Status Received: 4"), 1);
    QCOMPARE(m_Log->count(ApacheLogger::EInfo, "Status Received: 2"), 1);

    // A piece cut in two waits for its end.
    LoopbackHttpServer::sendChunk(socket, "{\"status");
    QTRY_COMPARE(m_Log->withMessage(QStringLiteral("{\"status")).size(), 1);
    QCOMPARE(m_Succeeded->count() + m_Failed->count(), 0);
    // Joined, the two parts read {"statusCode":30}, which fails the flow as in the table.
    LoopbackHttpServer::sendChunk(socket, "Code\":30}");
    QTRY_COMPARE(m_Failed->count(), 1);
    QCOMPARE(m_Succeeded->count(), 0);
}

// A stream that ends cleanly after a pending code is requested again at once. There is no pause,
// so the timer is never started.
void TestExternalServiceVerification::statusEndingWithoutCodeIsResumedAtOnce()
{
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    LoopbackHttpServer::sendChunk(m_StatusSockets.first(), "{\"statusCode\":2}\n");
    LoopbackHttpServer::endStream(m_StatusSockets.first());
    QTRY_COMPARE(m_StatusSockets.size(), 2);
    QCOMPARE(m_Log->count(ApacheLogger::EInfo, "Resume waiting the status"), 1);
    QCOMPARE(m_Timer->starts(), 0);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::WaitingStatus);
    LoopbackHttpServer::sendChunk(m_StatusSockets.last(), "{\"statusCode\":0}\n");
    QTRY_COMPARE(m_Succeeded->count(), 1);
}

// --- what goes wrong ---------------------------------------------------------------------------

void TestExternalServiceVerification::unusableSessionDescription_data()
{
    // Every body must be rejected before any page opens or any status is requested.
    QTest::addColumn<QByteArray>("body");
    const QString status = QStringLiteral("http://127.0.0.1:1/status");
    const QString page = QStringLiteral("http://127.0.0.1:1/page");
    // An Undefined value leaves the key out, so "no redirect_url" lacks the key while "empty
    // redirect_url" carries "".
    auto description = [](const QJsonValue& redirect, const QJsonValue& status) {
        QJsonObject object{{"token", "t"}};
        if (!redirect.isUndefined())
            object.insert("redirect_url", redirect);
        if (!status.isUndefined())
            object.insert("status_url", status);
        return json(object);
    };
    QTest::newRow("no redirect_url") << description(QJsonValue::Undefined, status);
    QTest::newRow("empty redirect_url") << description(QString(), status);
    QTest::newRow("blank redirect_url") << description(QStringLiteral("   "), status);
    QTest::newRow("javascript") << description(QStringLiteral("javascript:alert(1)"), status);
    QTest::newRow("file") << description(QStringLiteral("file:///etc/passwd"), status);
    QTest::newRow("ftp") << description(QStringLiteral("ftp://127.0.0.1/page"), status);
    QTest::newRow("relative") << description(QStringLiteral("/page"), status);
    QTest::newRow("no host") << description(QStringLiteral("http://"), status);
    QTest::newRow("control characters") << description(QStringLiteral("http://exa\x01mple.com/\n"), status);
    QTest::newRow("markup") << description(QStringLiteral("<script>alert(1)</script>"), status);
    // A number where an address string is expected.
    QTest::newRow("number") << description(5, status);
    QTest::newRow("no status_url") << description(page, QJsonValue::Undefined);
    // The status address must be a web address too.
    QTest::newRow("status_url not http") << description(page, QStringLiteral("data:text/plain,0"));
    QTest::newRow("not JSON") << QByteArray("<html>Service down</html>");
    QTest::newRow("array") << QByteArray("[\"http://127.0.0.1:1/page\"]");
    QTest::newRow("empty body") << QByteArray();
    // Both addresses are valid here and only the token is 100000 characters long, so the refusal
    // rests on size alone.
    QTest::newRow("huge") << json(
        {{"redirect_url", page}, {"status_url", status}, {"token", QString(100000, QLatin1Char('x'))}});
}

// Every rejected description gives one failure signal, a visible box with the fixed text, no
// browser, no status request, state None and no password in the log.
void TestExternalServiceVerification::unusableSessionDescription()
{
    QFETCH(QByteArray, body);
    routeDescription(body);
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_Failed->count(), 1);
    QTRY_VERIFY(!m_Verification->waitingBox());
    QVERIFY(m_Verification->failureBox());
    QVERIFY(m_Verification->failureBox()->isVisible());
    QCOMPARE(m_Verification->failureBox()->text(),
             QStringLiteral("The address service sent an answer that cannot be used. Please try again later."));
    QVERIFY(m_Browser.opened.isEmpty());
    QCOMPARE(m_Server->count("/status"), 0);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    QCOMPARE(m_Succeeded->count(), 0);
    QVERIFY(!passwordLogged());
}

void TestExternalServiceVerification::failureWhileFetchingTellsTheUser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("connection refused") << QStringLiteral("refused");
    QTest::newRow("dropped without answer") << QStringLiteral("drop");
    QTest::newRow("body cut short") << QStringLiteral("truncated");
    QTest::newRow("server error") << QStringLiteral("500");
    QTest::newRow("not found") << QStringLiteral("404");
}

void TestExternalServiceVerification::failureWhileFetchingTellsTheUser()
{
    QFETCH(QString, kind);
    // "refused" and "404" never reach this route: the first connects to a closed port and the
    // second asks for a path with no route.
    m_Server->route("/session", [kind](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
        if (kind == QLatin1String("drop"))
            LoopbackHttpServer::dropConnection(socket);
        else if (kind == QLatin1String("truncated"))
            LoopbackHttpServer::replyTruncated(socket);
        else if (kind == QLatin1String("500"))
            LoopbackHttpServer::reply(socket, 500, "{}");
    });
    QString address = m_Server->url(QStringLiteral("/session")).toString();
    if (kind == QLatin1String("404")) {
        address = m_Server->url(QStringLiteral("/nothing-here")).toString();
    } else if (kind == QLatin1String("refused")) {
        // Binds a free port and closes it again, so connecting there is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        address = QStringLiteral("http://127.0.0.1:%1/session").arg(port);
    }
    m_Verification->setUrl(address);
    m_Verification->setCredentials(kUser, kPassword);
    m_Verification->update();
    // update shows the waiting box straight away, before any answer arrives.
    QVERIFY(m_Verification->waitingBox());
    QTRY_COMPARE(m_Failed->count(), 1);
    QTRY_VERIFY(!m_Verification->waitingBox());
    QVERIFY(m_Verification->failureBox());
    QVERIFY(m_Verification->failureBox()->isVisible());
    QVERIFY(m_Browser.opened.isEmpty());
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    QCOMPARE(m_Succeeded->count(), 0);
}

void TestExternalServiceVerification::slowDescriptionThenCancel()
{
    QPointer<QTcpSocket> held;
    // The socket is kept but never answered, which leaves the flow in FetchingSession.
    m_Server->route("/session", [&held](const LoopbackHttpServer::Request&, QTcpSocket* socket) { held = socket; });
    startFlow();
    QTRY_VERIFY(held);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::FetchingSession);
    QPointer<Dialogs::MessageWindow> waiting = m_Verification->waitingBox();
    QVERIFY(waiting && waiting->isVisible());

    // Cancel fails the flow as soon as it is clicked.
    QVERIFY2(press(waiting, QDialogButtonBox::Cancel).isEmpty(), "Cancel");
    QCOMPARE(m_Failed->count(), 1);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    QTRY_VERIFY(!waiting);
    // The request was given up: the server sees the connection go, and an
    // answer sent now opens nothing.
    QTRY_VERIFY(!held || held->state() != QAbstractSocket::ConnectedState);
    // An answer arriving after Cancel causes no second failure and opens no page.
    LoopbackHttpServer::reply(held, 200, goodDescription());
    QCOMPARE(m_Failed->count(), 1);
    QVERIFY(m_Browser.opened.isEmpty());
    // Cancel is the user's choice: no box tells of it.
    QVERIFY(!m_Verification->failureBox());
}

void TestExternalServiceVerification::slowDescriptionArrives()
{
    QPointer<QTcpSocket> held;
    m_Server->route("/session", [&held](const LoopbackHttpServer::Request&, QTcpSocket* socket) { held = socket; });
    routeStreamedStatus();
    startFlow();
    QTRY_VERIFY(held);
    // No page opens before the description arrives.
    QVERIFY(m_Browser.opened.isEmpty());
    LoopbackHttpServer::reply(held, 200, goodDescription());
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QCOMPARE(m_Browser.opened.size(), 1);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::WaitingStatus);
}

void TestExternalServiceVerification::closingTheWaitingBoxFails()
{
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QPointer<Dialogs::MessageWindow> waiting = m_Verification->waitingBox();
    // The title bar's close button.
    waiting->close();
    QCOMPARE(m_Failed->count(), 1);
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    QTRY_VERIFY(!waiting);
    QTRY_VERIFY(!m_StatusSockets.first());
    QCOMPARE(m_Failed->count(), 1);
}

void TestExternalServiceVerification::cancelWhileWaitingForStatus()
{
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QVERIFY2(press(m_Verification->waitingBox(), QDialogButtonBox::Cancel).isEmpty(), "Cancel");
    QCOMPARE(m_Failed->count(), 1);
    QTRY_VERIFY(!m_StatusSockets.first());
    // A status sent to the closed stream is not read, and nothing starts again.
    QCOMPARE(m_Server->count("/status"), 1);
    QCOMPARE(m_Timer->starts(), 0);
    QCOMPARE(m_Failed->count(), 1);
    QCOMPARE(m_Succeeded->count(), 0);
}

void TestExternalServiceVerification::updateAgainReplacesTheRunningFlow()
{
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QPointer<Dialogs::MessageWindow> firstBox = m_Verification->waitingBox();
    // A second update starts a fresh flow: the old stream and box are released, /session is asked
    // twice, and no failure is signalled.
    m_Verification->update();
    // The running request and its box give way to the new ones.
    QTRY_VERIFY(!m_StatusSockets.first());
    QTRY_VERIFY(!firstBox);
    QVERIFY(m_Verification->waitingBox());
    QTRY_COMPARE(m_StatusSockets.size(), 2);
    QCOMPARE(m_Server->count("/session"), 2);
    QCOMPARE(m_Failed->count(), 0);
    LoopbackHttpServer::sendChunk(m_StatusSockets.last(), "{\"statusCode\":0}\n");
    QTRY_COMPARE(m_Succeeded->count(), 1);
    QCOMPARE(m_Failed->count(), 0);
}

void TestExternalServiceVerification::failedStatusRequestsBackOff()
{
    routeDescription(goodDescription());
    // Every status request gets 503, so each one fails.
    m_Server->route("/status", [](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
        LoopbackHttpServer::reply(socket, 503, "{}");
    });
    startFlow();
    // The pauses double from 1000 to 16000 and then stay at 30000. The ten entries cover the loop
    // only while MaxStatusRetries is at most ten.
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000, 30000};
    // After the n-th failed request, the timer has been started n times with the n-th pause, the
    // server has seen n requests, and the flow still waits with no failure signal.
    for (int retry = 1; retry <= ExternalServiceVerification::MaxStatusRetries; ++retry) {
        QTRY_COMPARE(m_Timer->starts(), retry);
        QVERIFY(m_Timer->isActive());
        QCOMPARE(m_Timer->interval(), expected[retry - 1]);
        // No request while the pause runs.
        QCOMPARE(m_Server->count("/status"), retry);
        QCOMPARE(m_Verification->statusRetries(), retry);
        QVERIFY(m_Verification->waitingBox());
        QCOMPARE(m_Failed->count(), 0);
        // Firing the pause by hand sends the next request without waiting in real time.
        QVERIFY(m_Timer->fire());
        QTRY_COMPARE(m_Server->count("/status"), retry + 1);
    }
    // The eleventh failure in a row ends the flow and tells the user.
    QTRY_COMPARE(m_Failed->count(), 1);
    QCOMPARE(m_Timer->starts(), ExternalServiceVerification::MaxStatusRetries);
    QVERIFY(!m_Timer->isActive());
    QTRY_VERIFY(!m_Verification->waitingBox());
    QVERIFY(m_Verification->failureBox());
    QCOMPARE(m_Verification->failureBox()->text(),
             QStringLiteral("The address service stopped answering. Please try again later."));
    QCOMPARE(m_Verification->state(), ExternalServiceVerification::None);
    // One first request plus one for each retry, and then no more.
    QCOMPARE(m_Server->count("/status"), ExternalServiceVerification::MaxStatusRetries + 1);
}

void TestExternalServiceVerification::answeringServiceResetsTheRetries()
{
    routeDescription(goodDescription());
    int calls = 0;
    m_Server->route("/status", [this, &calls](const LoopbackHttpServer::Request&, QTcpSocket* socket) {
        // Fails, fails, then streams a pending code and breaks off.
        ++calls;
        if (calls <= 2) {
            LoopbackHttpServer::reply(socket, 500, "{}");
            return;
        }
        m_StatusSockets << socket;
        LoopbackHttpServer::startStream(socket);
        if (calls == 3)
            LoopbackHttpServer::sendChunk(socket, "{\"statusCode\":2}\n");
    });
    startFlow();
    QTRY_COMPARE(m_Timer->starts(), 1);
    QVERIFY(m_Timer->fire());
    QTRY_COMPARE(m_Timer->starts(), 2);
    // The second pause is 2000, so the count went on from the first failure.
    QCOMPARE(m_Timer->interval(), 2000);
    QVERIFY(m_Timer->fire());
    QTRY_COMPARE(m_Log->count(ApacheLogger::EInfo, "Status Received: 2"), 1);
    // A status that is read sets the retry count back to 0.
    QCOMPARE(m_Verification->statusRetries(), 0);
    // The stream breaks: the count starts again from the first pause.
    LoopbackHttpServer::dropConnection(m_StatusSockets.first());
    QTRY_COMPARE(m_Timer->starts(), 3);
    QCOMPARE(m_Timer->interval(), 1000);
}

void TestExternalServiceVerification::authenticationAnswers_data()
{
    QTest::addColumn<QString>("expectedPassword");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the user's credentials") << kPassword << true;
    QTest::newRow("the service wants others") << QStringLiteral("other") << false;
}

void TestExternalServiceVerification::authenticationAnswers()
{
    QFETCH(QString, expectedPassword);
    QFETCH(bool, accepted);
    // Qt sends Basic credentials in Latin-1.
    const QByteArray expected = "Basic " + (kUser + QLatin1Char(':') + expectedPassword).toLatin1().toBase64();
    const QByteArray description = goodDescription();
    m_Server->route("/session",
                    [expected, description](const LoopbackHttpServer::Request& request, QTcpSocket* socket) {
                        // Anything but the expected header gets 401 with a Basic challenge.
                        if (request.header("Authorization") != expected)
                            LoopbackHttpServer::reply(socket, 401, "{}", "application/json",
                                                      "WWW-Authenticate: Basic realm=\"address\"\r\n");
                        else
                            LoopbackHttpServer::reply(socket, 200, description);
                    });
    routeStreamedStatus();
    startFlow();
    if (accepted) {
        QTRY_COMPARE(m_StatusSockets.size(), 1);
        QCOMPARE(m_Browser.opened.size(), 1);
        // The second request, sent after the 401 challenge, must carry the expected header.
        QCOMPARE(m_Server->requests().at(1).header("Authorization"), expected);
    } else {
        QTRY_COMPARE(m_Failed->count(), 1);
        QVERIFY(m_Browser.opened.isEmpty());
        QVERIFY(m_Verification->failureBox());
        // Refused credentials are offered once, not for ever.
        QVERIFY(m_Server->count("/session") <= 2);
    }
    QVERIFY(!passwordLogged());
}

void TestExternalServiceVerification::certificatePolicy_data()
{
    // Strict ignores only the NoError entry; simplified ignores all three.
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<int>("ignored");
    QTest::newRow("strict") << false << 1;
    QTest::newRow("simplified") << true << 3;
}

void TestExternalServiceVerification::certificatePolicy()
{
    QFETCH(bool, simplified);
    QFETCH(int, ignored);
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("settings/simplifiedSslHandling"), simplified);
    }
    RecordingReply reply;
    // Two real certificate errors and one NoError entry.
    const QList<QSslError> errors{QSslError(QSslError::SelfSignedCertificate), QSslError(QSslError::NoError),
                                  QSslError(QSslError::CertificateExpired)};
    // Called directly, so no network is involved.
    m_Verification->onSslErrors(&reply, errors);
    QVERIFY(reply.told);
    QCOMPARE(reply.ignored.size(), ignored);
    if (!simplified)
        QCOMPARE(reply.ignored.first().error(), QSslError::NoError);
    // The self-signed error is logged as an error in both modes.
    QCOMPARE(m_Log->countAtLeast(ApacheLogger::EError, QSslError(QSslError::SelfSignedCertificate).errorString()), 1);
    QCOMPARE(m_Log->count(ApacheLogger::EInfo, "Ignoring QSslError::NoError"), simplified ? 0 : 1);
}

// --- the pure parts ------------------------------------------------------------------------------

void TestExternalServiceVerification::pageUrl_data()
{
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<bool>("inQuery");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("user-info") << "https://svc.example/p?a=1" << false << kUser << kPassword;
    // The service's own "x:y" user-info gives way to the user's credentials.
    QTest::newRow("user-info replaces the service's own") << "https://x:y@svc.example/p" << false << kUser << kPassword;
    // The encoded "&" inside b's value must still be one item after the credentials are added.
    QTest::newRow("query") << "https://svc.example/p?a=1&b=%26" << true << kUser << kPassword;
    QTest::newRow("query, markup") << "https://svc.example/p" << true << "<b>u</b>"
                                   << "\"><script>x</script>";
    QTest::newRow("query, control characters") << "https://svc.example/p" << true << "u\n\t" << QString("a\x01\x7f");
    QTest::newRow("query, empty") << "https://svc.example/p" << true << QString() << QString();
    // 20000 "+" characters, each of which must come back as "+" after decoding.
    QTest::newRow("query, huge") << "https://svc.example/p" << true << kUser << QString(20000, QLatin1Char('+'));
}

void TestExternalServiceVerification::pageUrl()
{
    QFETCH(QString, redirect);
    QFETCH(bool, inQuery);
    QFETCH(QString, user);
    QFETCH(QString, password);
    const QUrl source(redirect);
    const QUrl page = ExternalServiceVerification::pageUrl(source, user, password, inQuery);
    QVERIFY(page.isValid());
    QCOMPARE(page.scheme(), source.scheme());
    QCOMPARE(page.host(), source.host());
    QCOMPARE(page.path(), source.path());
    if (inQuery) {
        const QUrlQuery query(page);
        const QUrlQuery own(source);
        QCOMPARE(query.queryItems().mid(0, own.queryItems().size()), own.queryItems());
        QCOMPARE(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), user);
        QCOMPARE(query.queryItemValue(QStringLiteral("pwd"), QUrl::FullyDecoded), password);
        QCOMPARE(query.queryItems().size(), own.queryItems().size() + 2);
    } else {
        QCOMPARE(page.userName(), user);
        QCOMPARE(page.password(), password);
        // In user-info mode the query is left as it was.
        QCOMPARE(page.query(), source.query());
    }
    const QString logged = ExternalServiceVerification::loggable(page);
    // An empty password is skipped, since every string contains the empty string.
    if (!password.isEmpty())
        QVERIFY(!logged.contains(QString::fromLatin1(QUrl::toPercentEncoding(password))));
    QVERIFY(!logged.contains(QLatin1Char('@')) || inQuery);
    QVERIFY(logged.contains(source.host()));
}

void TestExternalServiceVerification::addressProblem_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usable");
    QTest::newRow("https") << "https://svc.example/session?x=1" << true;
    QTest::newRow("http with port") << "http://127.0.0.1:8080/s" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://svc.example/" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " \t" << false;
    QTest::newRow("relative") << "/session" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("mailto") << "mailto:a@b.c" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("blank in host") << "http://exa mple.com/" << false;
    QTest::newRow("control character") << "http://svc.example/\x01" << false;
    QTest::newRow("markup") << "<a href=\"http://x\">x</a>" << false;
}

void TestExternalServiceVerification::addressProblem()
{
    QFETCH(QString, address);
    QFETCH(bool, usable);
    // An empty problem text means the address is usable.
    QCOMPARE(ExternalServiceVerification::addressProblem(address).isEmpty(), usable);
}

void TestExternalServiceVerification::retryDelays()
{
    // Up to retry 5 each pause doubles, from 1000 to 16000. From retry 6 on, where doubling would
    // give 32000, the pause is 30000.
    const QList<int> expected{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000, 30000, 30000};
    for (int retry = 1; retry <= expected.size(); ++retry)
        QCOMPARE(ExternalServiceVerification::retryDelayMs(retry), expected.at(retry - 1));
    // A very high retry number still gives 30000.
    QCOMPARE(ExternalServiceVerification::retryDelayMs(1000), 30000);
}

void TestExternalServiceVerification::destructionTakesTheBoxes()
{
    routeDescription(goodDescription());
    routeStreamedStatus();
    startFlow();
    QTRY_COMPARE(m_StatusSockets.size(), 1);
    QPointer<Dialogs::MessageWindow> waiting = m_Verification->waitingBox();
    QVERIFY(waiting);
    // The spies go first, in the same order cleanup uses.
    m_Failed.reset();
    m_Succeeded.reset();
    // Destroying the verification alone must close its waiting box and let the status stream go.
    m_Verification.reset();
    QTRY_VERIFY(!waiting);
    QTRY_VERIFY(!m_StatusSockets.first());
}

// Supplies main and the application object that the boxes and QApplication::topLevelWidgets need.
QTEST_MAIN(TestExternalServiceVerification)
#include "tst_external_service_verification.moc"
