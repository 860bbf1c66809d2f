/*
 * Answers requests for the demo host from Qt resources instead of the network. createRequest
 * passes other hosts to the base manager. For the demo host, it maps GET and HEAD addresses to a
 * resource through resourceFor, and gives every other operation an empty resource. DemoPageReply
 * reads the page at once, then reports metadata, data or error, and finished on a later pass of
 * the event loop. readData hands out the buffered bytes from there.
 */
#include "Utils/demo_web_pages.h"

#include <Hyl/Core/Logging/Log.h>

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace Utils {

namespace {

// One answer of the demo host, read from the resources at once and handed
// out from the next pass of the event loop, as a network answer would be.
class DemoPageReply : public QNetworkReply
{
public:
    DemoPageReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, const QString& resource,
                  QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        QFile page(resource);
        // Found means a resource name was given and the file opened. A HEAD request can be found
        // yet read no content, so its length is 0.
        const bool found = !resource.isEmpty() && page.open(QIODevice::ReadOnly);
        if (found && op == QNetworkAccessManager::GetOperation)
            m_Content = page.readAll();
        setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html; charset=utf-8"));
        setHeader(QNetworkRequest::ContentLengthHeader, m_Content.size());
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, found ? 200 : 404);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                     found ? QByteArrayLiteral("OK") : QByteArrayLiteral("Not Found"));
        // Opened unbuffered, so every read goes straight to readData.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (!found)
            setError(ContentNotFoundError, QStringLiteral("No such page on the demo host"));
        // Queued so the caller can connect to the reply after createRequest returns. Metadata
        // comes first, then the error or readyRead, then finished.
        QTimer::singleShot(0, this, [this, found] {
            emit metaDataChanged();
            if (!found)
                emit errorOccurred(ContentNotFoundError);
            else if (!m_Content.isEmpty())
                emit readyRead();
            setFinished(true);
            emit finished();
        });
    }

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_Content.size() - m_Offset + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Example: 100 bytes with 60 already read and maxSize 64 copies 40 and moves the offset to
        // 100. The next call finds nothing left and returns -1 to mark the end.
        const qint64 count = qMin(maxSize, qint64(m_Content.size()) - m_Offset);
        if (count <= 0)
            return m_Offset >= m_Content.size() ? -1 : 0;
        memcpy(data, m_Content.constData() + m_Offset, size_t(count));
        m_Offset += count;
        return count;
    }

private:
    QByteArray m_Content;
    qint64 m_Offset = 0;
};

} // namespace

DemoWebPages::DemoWebPages(QObject* parent)
    : QNetworkAccessManager(parent)
{}

bool DemoWebPages::isDemoAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && url.host().compare(demoHost(), Qt::CaseInsensitive) == 0;
}

QString DemoWebPages::resourceFor(const QUrl& url)
{
    if (!isDemoAddress(url))
        return QString();
    // The path is taken fully encoded, so a percent escape such as "%2F" holds a "%" and fails the
    // name pattern below.
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty() || path == QLatin1String("/"))
        return QStringLiteral(":/vyx/demo/pages/start.html");
    // One path segment of lower-case letters, digits and "-" ending in ".html", so neither a
    // subfolder nor "/../" can reach another resource.
    static const QRegularExpression pageName(QStringLiteral("^/[a-z0-9-]{1,64}\\.html$"));
    if (!pageName.match(path).hasMatch())
        return QString();
    return QStringLiteral(":/vyx/demo/pages") + path;
}

QNetworkReply* DemoWebPages::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (!isDemoAddress(request.url()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    const bool readOnly = op == GetOperation || op == HeadOperation;
    // Operations other than GET and HEAD get no resource and are therefore answered 404.
    const QString resource = readOnly ? resourceFor(request.url()) : QString();
    // Web pages ask for an icon of their host; the demo host has none.
    if (resource.isEmpty() && request.url().path() != QLatin1String("/favicon.ico"))
        LOG_WARNING() << "Demo web page not found: " << request.url().toString().left(200);
    return new DemoPageReply(op, request, resource, this);
}

QNetworkAccessManager* DemoWebPagesFactory::create(QObject* parent)
{
    return new DemoWebPages(parent);
}

} // namespace Utils
