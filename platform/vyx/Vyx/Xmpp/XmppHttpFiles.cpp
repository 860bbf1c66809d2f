/*
 * Moves files both ways through the server's HTTP file share. Sending: upload asks m_Uploads for a
 * slot and parks the transfer in m_Upload with a stall timer; onSlot or onSlotFailed match the
 * answer, the bytes are PUT, and on success the GET link goes out in a chat message before
 * endUpload reports the state. Receiving: onMessage sends a HEAD to an out-of-band link, and
 * onHeadFinished turns a sized answer into a Link in m_Links and an offer. answer("accept") GETs
 * it, and onDownloadData and onDownloaded stream chunks until endLink. Both end paths remove the
 * entry first, so late signals for that id find nothing and return.
 */
#include "XmppHttpFiles.h"

#include "XmppTransfers.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Files.h>

#include <Hyl/Core/Logging/Log.h>

#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppHttpUploadIq.h>
#include <QXmppMessage.h>
#include <QXmppUploadRequestManager.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

namespace FilesWords = Backend::Vocabulary::Files;

namespace {

// The most of a download held in memory at once, and the events' size.
constexpr qint64 ReadBuffer = 256 * 1024;
// Each data event carries at most 64 KiB. The reply's read buffer holds up to four such chunks
// before Qt stops reading from the network.
constexpr qint64 ChunkSize = 64 * 1024;

// An invalid attribute gives 0, for example when the connection failed before any HTTP answer, so
// 0 means "no status" in the messages built from it.
int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The headers a share may ask an upload to carry; nothing else is sent.
bool isAllowedPutHeader(const QString& name)
{
    return name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Expires"), Qt::CaseInsensitive) == 0;
}

// Only the owner's connections are cut before the abort, so the finished signal the abort emits
// never reaches this object's lambdas. A null QPointer is a no-op.
void dropReply(QNetworkReply* reply, QObject* owner)
{
    if (!reply)
        return;
    reply->disconnect(owner);
    reply->abort();
    reply->deleteLater();
}

} // namespace

XmppHttpFiles::XmppHttpFiles(QXmppClient* client, Tell tell, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Network(new QNetworkAccessManager(this))
    , m_Tell(std::move(tell))
{
    CHECK_RETURN(client);
    // A manager already on the client is reused, so its slot answers reach this object too.
    m_Uploads = client->findExtension<QXmppUploadRequestManager>();
    if (!m_Uploads) {
        // Finds the share in the answers to the discovery of the server's
        // items, which the transfers ask for after each sign-in.
        m_Uploads = new QXmppUploadRequestManager;
        client->addExtension(m_Uploads);
    }
    connect(m_Uploads, &QXmppUploadRequestManager::slotReceived, this, &XmppHttpFiles::onSlot);
    connect(m_Uploads, &QXmppUploadRequestManager::requestFailed, this, &XmppHttpFiles::onSlotFailed);
    connect(m_Uploads, &QXmppUploadRequestManager::serviceFoundChanged, this, [this] {
        // Size 0 passes any size limit, so this logs as soon as any of the server's own shares is
        // known.
        if (canUpload(0))
            LOG_INFO() << "XMPP: files may go through the server's file share " << serviceFor(0).left(256);
    });
    connect(client, &QXmppClient::messageReceived, this, &XmppHttpFiles::onMessage);
}

// Pending replies are aborted without telling any state. The stall timers are children of this
// object and go with it.
XmppHttpFiles::~XmppHttpFiles()
{
    for (const Upload& upload : qAsConst(m_Upload))
        dropReply(upload.reply, this);
    for (const Link& link : qAsConst(m_Links))
        dropReply(link.reply, this);
}

QString XmppHttpFiles::serviceFor(qint64 size) const
{
    if (!m_Client || !m_Client->isConnected() || !m_Uploads || !m_Uploads->serviceFound())
        return QString();
    // Only the server's own shares: any client asked what it offers could
    // claim to be one.
    const QString domain = m_Client->configuration().domain().toLower();
    const QVector<QXmppUploadService> services = m_Uploads->uploadServices();
    for (const QXmppUploadService& service : services) {
        const QString jid = service.jid().toLower();
        if ((jid == domain || jid.endsWith(QLatin1Char('.') + domain)) && !jid.contains(QLatin1Char('@'))
            && !jid.contains(QLatin1Char('/')) && (service.sizeLimit() <= 0 || size <= service.sizeLimit()))
            return service.jid();
    }
    return QString();
}

bool XmppHttpFiles::canUpload(qint64 size) const
{
    return !serviceFor(size).isEmpty();
}

bool XmppHttpFiles::has(const QString& id) const
{
    return m_Upload.contains(id) || m_Links.contains(id);
}

QUrl XmppHttpFiles::checkedLink(const QString& link, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QUrl();
    };
    if (link.size() > MaxLinkLength)
        return fail(QStringLiteral("a link of %1 characters").arg(link.size()));
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (link.trimmed().isEmpty() || !url.isValid())
        return fail(QStringLiteral("not a valid link"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return fail(QStringLiteral("a link of the scheme \"%1\" is not downloaded").arg(url.scheme().left(32)));
    if (url.host().isEmpty())
        return fail(QStringLiteral("a link without a host"));
    if (!url.userInfo().isEmpty())
        return fail(QStringLiteral("a link with a user name or password"));
    return url;
}

QString XmppHttpFiles::nameOfLink(const QUrl& link)
{
    const QByteArray path = link.path(QUrl::FullyEncoded).toLatin1();
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
}

// Any verb other than HEAD or GET is sent as a PUT with `body`. The transfer timeout aborts a
// reply that goes m_StallMs without data, and the cache is bypassed so the server's current answer
// is always seen.
QNetworkReply* XmppHttpFiles::send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                                   const QHash<QByteArray, QByteArray>& headers)
{
    QNetworkRequest request(url);
    // A redirect is an answer like any other that is not the file.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(m_StallMs);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    if (verb == "HEAD")
        return m_Network->head(request);
    if (verb == "GET")
        return m_Network->get(request);
    return m_Network->put(request, body);
}

// --- sent files -----------------------------------------------------------------------

bool XmppHttpFiles::upload(const QString& id, const QString& to, const QString& name, const QByteArray& data,
                           QString* why)
{
    const QString service = serviceFor(data.size());
    if (service.isEmpty()) {
        *why = QStringLiteral("the server offers no file share for %1 bytes").arg(data.size());
        return false;
    }
    // The type is guessed from the name and the bytes and goes into the slot request; onSlot
    // guesses it the same way for Content-Type.
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(name, data);
    Upload upload;
    upload.to = to;
    upload.service = service;
    upload.name = name;
    upload.data = data;
    upload.slotRequest = m_Uploads->requestUploadSlot(name, data.size(), type, service);
    // An empty request id means the manager could not send the request, so nothing is recorded.
    if (upload.slotRequest.isEmpty()) {
        *why = QStringLiteral("the server's file share cannot be asked");
        return false;
    }
    // If the share gives no slot within the stall time, the upload ends as Failed; onSlot deletes
    // this timer once a slot arrives.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this,
            [this, id] { endUpload(id, false, QStringLiteral("the file share gave no place for the file")); });
    timer->start(m_StallMs);
    upload.slotTimer = timer;
    m_Upload.insert(id, upload);
    LOG_INFO() << "XMPP: file " << id << " (" << data.size() << " bytes) goes to " << to.left(256)
               << " through the server's file share";
    return true;
}

// An answer counts only if it comes from the very service asked (case-insensitive), carries that
// request's id, and arrives before a PUT started; a second answer to the same request finds
// `reply` set and is ignored. An empty id never matches.
QString XmppHttpFiles::uploadOfSlot(const QString& slotRequest, const QString& from) const
{
    // The answer of the share that was asked, to that question, once.
    for (auto it = m_Upload.cbegin(); it != m_Upload.cend(); ++it)
        if (!slotRequest.isEmpty() && it->slotRequest == slotRequest && !it->reply
            && it->service.compare(from, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

void XmppHttpFiles::onSlot(const QXmppHttpUploadSlotIq& slot)
{
    const QString id = uploadOfSlot(slot.id(), slot.from());
    if (id.isEmpty())
        return;
    Upload& upload = m_Upload[id];
    if (upload.slotTimer)
        upload.slotTimer->deleteLater();
    QString why;
    // Both places must pass checkedLink; `why` keeps the reason from the first that fails.
    if (checkedLink(slot.putUrl().toString(QUrl::FullyEncoded), &why).isEmpty()
        || checkedLink(slot.getUrl().toString(QUrl::FullyEncoded), &why).isEmpty()) {
        endUpload(id, false, QStringLiteral("the file share gave an unusable place: ") + why);
        return;
    }
    QHash<QByteArray, QByteArray> headers;
    const QMap<QString, QString> asked = slot.putHeaders();
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        QString value = it.value();
        // CR and LF are stripped so a value cannot add header lines. Only the allowed names are
        // kept.
        value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (isAllowedPutHeader(it.key()))
            headers.insert(it.key().toLatin1(), value.toUtf8());
    }
    // Content-Type is set here rather than by the share, since it is not among the allowed
    // headers.
    headers.insert("Content-Type",
                   QMimeDatabase().mimeTypeForFileNameAndData(upload.name, upload.data).name().toLatin1());
    QNetworkReply* reply = send("PUT", slot.putUrl(), upload.data, headers);
    upload.reply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, [this, id](qint64 sent, qint64 total) {
        // (0, 0) once the request is out: no news.
        if (total > 0 && m_Upload.contains(id))
            m_Tell(FilesWords::Event::Progress, id, {{FilesWords::Field::Bytes, sent}});
    });
    // The GET link is captured now, because the slot object does not outlive this call.
    connect(reply, &QNetworkReply::finished, this, [this, id, link = slot.getUrl()] {
        auto it = m_Upload.find(id);
        // A null reply means the upload already ended, for example by cancel, and dropReply cut
        // the other connections.
        if (it == m_Upload.end() || !it->reply)
            return;
        const int status = statusOf(it->reply);
        // Only 200 or 201 count as stored; a redirect or any other status fails.
        if (it->reply->error() != QNetworkReply::NoError || (status != 200 && status != 201)) {
            endUpload(id, false,
                      QStringLiteral("the file share answered %1: %2").arg(status).arg(it->reply->errorString()));
            return;
        }
        const QString text = link.toString(QUrl::FullyEncoded);
        // The body and the out-of-band URL are both the GET link, under a fresh UUID as message
        // id.
        QXmppMessage message(QString(), it->to, text);
        message.setType(QXmppMessage::Chat);
        message.setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        message.setOutOfBandUrl(text);
        if (!m_Client || !m_Client->sendPacket(message)) {
            endUpload(id, false, QStringLiteral("the link could not be sent"));
            return;
        }
        // A last progress event reports the full size before the state becomes Sent.
        m_Tell(FilesWords::Event::Progress, id, {{FilesWords::Field::Bytes, qint64(it->data.size())}});
        endUpload(id, true, QString());
    });
    m_Tell(FilesWords::Event::State, id, {{FilesWords::Field::State, XmppTransfers::StateRunning}});
}

void XmppHttpFiles::onSlotFailed(const QXmppHttpUploadRequestIq& request)
{
    const QString id = uploadOfSlot(request.id(), request.from());
    if (id.isEmpty())
        return;
    // The share's own text is capped at 512 characters before it reaches the log and the state.
    const QString text = request.error().text().left(512);
    endUpload(
        id, false,
        QStringLiteral("the file share refused it (%1)").arg(text.isEmpty() ? QStringLiteral("no reason") : text));
}

void XmppHttpFiles::endUpload(const QString& id, bool sent, const QString& why)
{
    if (!m_Upload.contains(id))
        return;
    // The entry is taken before anything is told, so handlers reached from m_Tell find no upload
    // under this id.
    const Upload upload = m_Upload.take(id);
    if (upload.slotTimer)
        upload.slotTimer->deleteLater();
    dropReply(upload.reply, this);
    if (sent)
        LOG_INFO() << "XMPP: file " << id << " uploaded, its link sent to " << upload.to.left(256);
    else if (!why.isEmpty())
        LOG_WARNING() << "XMPP: file " << id << " not sent through the file share: " << why;
    // Without a reason it was cancelled; with one, something broke.
    int state = XmppTransfers::StateSent;
    if (!sent)
        state = why.isEmpty() ? XmppTransfers::StateCancelled : XmppTransfers::StateFailed;
    m_Tell(FilesWords::Event::State, id, {{FilesWords::Field::State, state}});
}

// --- received links -------------------------------------------------------------------

void XmppHttpFiles::onMessage(const QXmppMessage& message)
{
    const QString link = message.outOfBandUrl();
    // Only chat or normal messages count; room messages with links are ignored here.
    if (link.isEmpty() || (message.type() != QXmppMessage::Chat && message.type() != QXmppMessage::Normal))
        return;
    const QString from = QXmppUtils::jidToBareJid(message.from()).toLower();
    // The user's own bare address is ignored, so copies of links the user sent are not offered
    // back.
    if (from.isEmpty() || !m_Client || from == m_Client->configuration().jidBare().toLower())
        return;
    QString why;
    const QUrl url = checkedLink(link, &why);
    if (url.isEmpty()) {
        LOG_WARNING() << "XMPP: a file link from " << from.left(256) << " is not offered: " << why;
        return;
    }
    // Past the cap, the message is left as plain text and no HEAD is sent.
    if (m_Probing >= MaxPendingLinks) {
        LOG_WARNING() << "XMPP: a file link from " << from.left(256) << " is not offered: " << MaxPendingLinks
                      << " links are being looked at";
        return;
    }
    ++m_Probing;
    QNetworkReply* reply = send("HEAD", url);
    // A server that answers a little at a time still ends within a bound.
    QTimer::singleShot(4 * m_StallMs, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, from, url] { onHeadFinished(reply, from, url); });
}

void XmppHttpFiles::onHeadFinished(QNetworkReply* reply, const QString& from, const QUrl& url)
{
    // The reply is deleted only later, so its status and headers can still be read below.
    --m_Probing;
    reply->deleteLater();
    const int status = statusOf(reply);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    QString why;
    // Checks run in order and the first reason wins. A 404 with a network error gives "error text
    // (HTTP 404)". A 200 without Content-Length gives "no size". A size over MaxOfferSize is
    // refused.
    if (reply->error() != QNetworkReply::NoError && status != 200)
        why = QStringLiteral("%1 (HTTP %2)").arg(reply->errorString()).arg(status);
    else if (status != 200)
        why = QStringLiteral("its server answered %1").arg(status);
    else if (!length.isValid() || length.toLongLong() < 0)
        why = QStringLiteral("its server gives no size");
    else if (length.toLongLong() > XmppTransfers::MaxOfferSize)
        why = QStringLiteral("%1 bytes are more than a file may have").arg(length.toLongLong());
    else if (reply->error() != QNetworkReply::NoError)
        why = reply->errorString();
    if (!why.isEmpty()) {
        LOG_WARNING() << "XMPP: the file link " << url.toString().left(512) << " from " << from.left(256)
                      << " is not offered: " << why;
        return;
    }
    Link link;
    link.from = from;
    link.url = url;
    link.name = XmppTransfers::offeredName(nameOfLink(url));
    link.size = length.toLongLong();
    // Ids run xmpp-link-1, xmpp-link-2, and so on; the counter only grows, so ids are never reused
    // within this object.
    const QString id = QStringLiteral("xmpp-link-%1").arg(++m_NextId);
    m_Links.insert(id, link);
    LOG_INFO() << "XMPP: file " << id << " (" << link.size << " bytes) offered by " << from.left(256)
               << " through a link";
    m_Tell(FilesWords::Event::Offer, id,
           {{Backend::Keys::From, from}, {FilesWords::Field::Name, link.name}, {FilesWords::Field::Size, link.size}});
}

bool XmppHttpFiles::answer(const QString& verb, const QString& id, QString* why)
{
    // For an upload, any verb but cancel is refused.
    if (m_Upload.contains(id)) {
        if (verb != FilesWords::Verb::Cancel) {
            *why = QStringLiteral("a file being sent can only be cancelled");
            return false;
        }
        endUpload(id, false, QString());
        return true;
    }
    auto it = m_Links.find(id);
    if (it == m_Links.end()) {
        *why = QStringLiteral("no transfer %1").arg(id.left(64));
        return false;
    }
    // Decline or cancel ends the link as Cancelled, whether or not a download is running.
    if (verb != FilesWords::Verb::Accept) {
        // Declined: nothing was downloaded; cancelled: what came goes.
        LOG_INFO() << "XMPP: file " << id << " " << verb;
        endLink(id, XmppTransfers::StateCancelled, QString());
        return true;
    }
    // A reply already exists after the first accept, so a second accept is refused.
    if (it->reply) {
        *why = QStringLiteral("the transfer is not waiting for an answer");
        return false;
    }
    QNetworkReply* reply = send("GET", it->url);
    reply->setReadBufferSize(ReadBuffer);
    it->reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { onDownloadData(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { onDownloaded(id); });
    m_Tell(FilesWords::Event::State, id, {{FilesWords::Field::State, XmppTransfers::StateRunning}});
    return true;
}

void XmppHttpFiles::onDownloadData(const QString& id)
{
    auto it = m_Links.find(id);
    if (it == m_Links.end() || !it->reply)
        return;
    QNetworkReply* reply = it->reply;
    const int status = statusOf(reply);
    // The status is checked on every read, so a redirect or an error page ends the transfer before
    // any of its bytes become data.
    if (status != 200) {
        endLink(id, XmppTransfers::StateFailed, QStringLiteral("its server answered %1").arg(status));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A size that differs from what HEAD reported ends the transfer, so the offered size stays
    // what is downloaded.
    if (length.isValid() && length.toLongLong() != it->size) {
        endLink(id, XmppTransfers::StateFailed,
                QStringLiteral("its server now gives %1 bytes, not %2").arg(length.toLongLong()).arg(it->size));
        return;
    }
    while (reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(ChunkSize);
        if (chunk.isEmpty())
            break;
        // With a size of 100, 90 received and a 20-byte chunk, 110 exceeds 100, so the transfer
        // fails before the chunk is told.
        if (it->received + chunk.size() > it->size) {
            endLink(id, XmppTransfers::StateFailed,
                    QStringLiteral("its server sent more than the %1 bytes it gave").arg(it->size));
            return;
        }
        // Each chunk's offset is the byte count before it; two 64 KiB chunks go out at offsets 0
        // and 65536.
        const qint64 offset = it->received;
        it->received += chunk.size();
        m_Tell(FilesWords::Event::Data, id, {{FilesWords::Field::Offset, offset}, {FilesWords::Field::Chunk, chunk}});
        // The controller may have ended the transfer on that chunk.
        it = m_Links.find(id);
        if (it == m_Links.end() || it->reply != reply)
            return;
    }
}

void XmppHttpFiles::onDownloaded(const QString& id)
{
    auto it = m_Links.find(id);
    if (it == m_Links.end() || !it->reply)
        return;
    QNetworkReply* reply = it->reply;
    // A transport error fails the transfer even if bytes came.
    if (reply->error() != QNetworkReply::NoError) {
        endLink(id, XmppTransfers::StateFailed,
                QStringLiteral("%1 (HTTP %2)").arg(reply->errorString()).arg(statusOf(reply)));
        return;
    }
    // Bytes still buffered are drained before the end is judged.
    onDownloadData(id);
    it = m_Links.find(id);
    // Draining may have ended the transfer, so the entry is looked up again.
    if (it == m_Links.end() || it->reply != reply)
        return;
    // Fewer bytes than announced: the controller tells the user so.
    endLink(id, XmppTransfers::StateReceived,
            it->received == it->size ? QString()
                                     : QStringLiteral("%1 of %2 bytes came").arg(it->received).arg(it->size));
}

void XmppHttpFiles::endLink(const QString& id, int state, const QString& why)
{
    if (!m_Links.contains(id))
        return;
    // The entry is removed before the reply is aborted and the state told, so late readyRead or
    // finished calls return at once.
    const Link link = m_Links.take(id);
    dropReply(link.reply, this);
    if (!why.isEmpty())
        LOG_WARNING() << "XMPP: file " << id << " from " << link.from.left(256) << " (" << link.url.toString().left(512)
                      << "): " << why;
    else
        LOG_INFO() << "XMPP: file " << id << " from " << link.from.left(256)
                   << (state == XmppTransfers::StateReceived ? " done" : " ended");
    m_Tell(FilesWords::Event::State, id, {{FilesWords::Field::State, state}});
}

} // namespace Xmpp
} // namespace Vyx
