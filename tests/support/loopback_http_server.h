#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of code that talks to web
// services. Each path gets a handler that answers at once, later (the test
// keeps the socket and answers when it wants: slow replies), in pieces (a
// chunked body the test streams), or not properly at all (broken replies).
//
//     TestSupport::LoopbackHttpServer server;
//     server.route("/session", [&](const auto& request, QTcpSocket* socket) {
//         TestSupport::LoopbackHttpServer::reply(socket, 200, R"({"a":1})");
//     });
//     QUrl url = server.url("/session");
//
// Requests are recorded in arrival order with their headers (names in
// lower case). Sockets close when the server goes.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

namespace TestSupport {

class LoopbackHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;  // without the query
        QByteArray query; // as sent, without "?"
        QMap<QByteArray, QByteArray> headers;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    using Handler = std::function<void(const Request&, QTcpSocket*)>;

    LoopbackHttpServer()
        : m_Server(new QTcpServer)
    {
        m_Listening = m_Server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_Server.get(), &QTcpServer::newConnection, m_Server.get(), [this] { accept(); });
    }
    ~LoopbackHttpServer()
    {
        for (const QPointer<QTcpSocket>& socket : m_Sockets)
            if (socket)
                socket->abort();
    }

    bool isListening() const { return m_Listening; }
    quint16 port() const { return m_Server->serverPort(); }
    QUrl url(const QString& pathAndQuery) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
    }

    // The handler of a path (replaces an earlier one); unknown paths get 404.
    void route(const QByteArray& path, Handler handler) { m_Routes.insert(path, std::move(handler)); }

    const QList<Request>& requests() const { return m_Requests; }
    int count(const QByteArray& path) const
    {
        int n = 0;
        for (const Request& request : m_Requests)
            n += request.path == path ? 1 : 0;
        return n;
    }

    // --- answers ----------------------------------------------------------------------

    static QByteArray reasonPhrase(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
        }
    }

    // A complete answer; the connection closes after it.
    static void reply(QTcpSocket* socket, int status, const QByteArray& body,
                      const QByteArray& contentType = "application/json", const QByteArray& extraHeaders = {})
    {
        if (!socket)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += extraHeaders;
        out += "Connection: close\r\n\r\n";
        out += body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    // The head of a chunked answer whose body the test streams with
    // sendChunk() and ends with endStream().
    static void startStream(QTcpSocket* socket, int status = 200)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                      + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                        "Connection: close\r\n\r\n");
        socket->flush();
    }
    static void sendChunk(QTcpSocket* socket, const QByteArray& data)
    {
        if (!socket || data.isEmpty())
            return;
        socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        socket->flush();
    }
    static void endStream(QTcpSocket* socket)
    {
        if (!socket)
            return;
        socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
    }

    // Broken answers: bytes that are no HTTP at all; a body cut short of its
    // announced length; the connection dropped with no answer.
    static void replyGarbage(QTcpSocket* socket)
    {
        socket->write("this is not HTTP\r\n\r\n");
        socket->disconnectFromHost();
    }
    static void replyTruncated(QTcpSocket* socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{\"redir");
        socket->flush();
        socket->abort();
    }
    static void dropConnection(QTcpSocket* socket) { socket->abort(); }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_Server->nextPendingConnection()) {
            m_Sockets << socket;
            auto buffer = std::make_shared<QByteArray>();
            auto handled = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, handled] {
                *buffer += socket->readAll();
                const int end = buffer->indexOf("\r\n\r\n");
                if (*handled || end < 0)
                    return;
                *handled = true;
                handle(parse(buffer->left(end)), socket);
            });
        }
    }

    static Request parse(const QByteArray& head)
    {
        Request request;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const int question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        return request;
    }

    void handle(const Request& request, QTcpSocket* socket)
    {
        m_Requests << request;
        const auto route = m_Routes.constFind(request.path);
        if (route == m_Routes.constEnd()) {
            reply(socket, 404, "{}");
            return;
        }
        (*route)(request, socket);
    }

    std::unique_ptr<QTcpServer> m_Server;
    bool m_Listening = false;
    QMap<QByteArray, Handler> m_Routes;
    QList<Request> m_Requests;
    QList<QPointer<QTcpSocket>> m_Sockets;
};

} // namespace TestSupport
