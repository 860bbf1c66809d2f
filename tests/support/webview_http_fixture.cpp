/*
 * Serves fixed HTTP answers from a loopback QTcpServer and records every complete request it
 * reads. Each accepted socket's readyRead calls serve(), which gathers bytes in a socket property
 * until parse() finds a whole head and body. serve() then logs the request, picks an answer (an
 * echo route first, then a fixed route, else a 404 page) and replies through LoopbackHttpServer.
 * Routes and requestsFor() match the path with its query cut off.
 */
#include "webview_http_fixture.h"

#include "loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

HttpFixture::HttpFixture(QObject* parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the loop drains them
        // all.
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool HttpFixture::start()
{
    // Port 0 lets the system pick a free port; url() reads it back through serverPort().
    return listen(QHostAddress::LocalHost, 0);
}

QUrl HttpFixture::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void HttpFixture::setRoute(const QByteArray& path, const Answer& answer)
{
    m_Routes.insert(path, answer);
}

void HttpFixture::setRoute(const QByteArray& path, int status, const QByteArray& body)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    setRoute(path, answer);
}

void HttpFixture::setCookieEchoRoute(const QByteArray& path)
{
    m_EchoRoutes << path;
}

QList<HttpFixture::Request> HttpFixture::requestsFor(const QByteArray& path) const
{
    QList<Request> found;
    for (const Request& request : m_Requests)
        if (request.path.split('?').first() == path)
            found << request;
    return found;
}

bool HttpFixture::parse(const QByteArray& data, Request* request) const
{
    const int end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() < 2)
        return false;
    request->method = first.at(0);
    request->path = first.at(1);
    // Lines were split on '\n' only; trimming drops the '\r'. A header without a name (colon at 0)
    // or without a colon is skipped, and a repeated name keeps its last value.
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request->headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing or unreadable Content-Length counts as 0. The request is incomplete until the body
    // has arrived: a head ending at 40 with length 5 needs 49 bytes.
    const int length = request->headers.value("content-length", "0").toInt();
    if (data.size() < end + 4 + length)
        return false;
    request->body = data.mid(end + 4, length);
    return true;
}

void HttpFixture::serve(QTcpSocket* socket)
{
    // The socket property carries a partial request over from earlier readyRead calls.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    Request request;
    if (!parse(buffer, &request))
        return;
    // Cleared only once a request is whole; any bytes past its body are dropped with it.
    socket->setProperty("buffer", QByteArray());
    m_Requests << request;

    const QByteArray path = request.path.split('?').first();
    Answer answer;
    // An echo route wins over a fixed route of the same path and keeps Answer's defaults (200,
    // HTML).
    if (m_EchoRoutes.contains(path)) {
        answer.body = "<html><body><pre id=\"cookies\">" + request.headers.value("cookie") + "</pre></body></html>";
    } else if (m_Routes.contains(path)) {
        answer = m_Routes.value(path);
    } else {
        answer.status = 404;
        answer.body = "<html><body>no such page</body></html>";
    }
    QByteArray extra;
    for (const QByteArray& header : answer.extraHeaders)
        extra += header + "\r\n";
    TestSupport::LoopbackHttpServer::reply(socket, answer.status, answer.body, answer.contentType, extra);
    emit requestReceived();
}
