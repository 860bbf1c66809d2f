#pragma once

// A small HTTP server on the loopback address for the web view tests: fixed
// answers by path, and a record of every request it was sent. One request
// per connection ("Connection: close").
//
//     HttpFixture server;
//     server.setRoute("/page", 200, "<html>...</html>");
//     view->setProperty("url", server.url("/page"));

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class HttpFixture : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;                       // with the query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QByteArray> extraHeaders; // whole lines without the line break
    };

    explicit HttpFixture(QObject* parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool start();
    QUrl url(const QString& path) const;

    void setRoute(const QByteArray& path, const Answer& answer);
    void setRoute(const QByteArray& path, int status, const QByteArray& body);
    // A path that echoes the request's Cookie header in its page's body.
    void setCookieEchoRoute(const QByteArray& path);

    const QList<Request>& requests() const { return m_Requests; }
    // The requests for one path (without the query).
    QList<Request> requestsFor(const QByteArray& path) const;

signals:
    void requestReceived();

private:
    void serve(QTcpSocket* socket);
    bool parse(const QByteArray& data, Request* request) const;

    QHash<QByteArray, Answer> m_Routes;
    QList<QByteArray> m_EchoRoutes;
    QList<Request> m_Requests;
};
