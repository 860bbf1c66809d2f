/*
 * Serves the files area over XMPP by turning area requests into QXmppTransferManager jobs or
 * XmppHttpFiles uploads, and their signals back into area events. transmit() dispatches by verb.
 * offer() checks the request and picks a stream or a link, possibly after a service discovery
 * query to the peer's client; meanwhile it holds the request in m_Waiting with a timer until
 * settle(). Stream jobs that are kept, sent or received, get an id xmpp-file-N from m_NextId and
 * stay in m_Jobs from watch() until onJobFinished(). Replies always go out through respond().
 */
#include "XmppTransfers.h"

#include "XmppHttpFiles.h"
#include "XmppText.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Files.h>

#include <Hyl/Core/Logging/Log.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QTimer>

#include <QXmppClient.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppDiscoveryManager.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppTransferManager.h>
#include <QXmppUtils.h>

#include <functional>
#include <limits>

namespace Vyx {
namespace Xmpp {

namespace FilesWords = Backend::Vocabulary::Files;

namespace {

// The most a file offered from here may have (the chats area's limit).
constexpr int MaxSentSize = 64 * 1024 * 1024;

// Where the bytes of an accepted file go: each write becomes one "data"
// event (its offset and bytes); the file-transfer controller writes them.
class DataSink : public QIODevice
{
public:
    using Write = std::function<bool(qint64 offset, const QByteArray& chunk)>;

    // The sink is opened for writing at once, so the job can write into it as soon as it is handed
    // over.
    DataSink(Write write, QObject* parent)
        : QIODevice(parent)
        , m_Write(std::move(write))
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Each write is copied into one chunk and passed on with the running offset. If the callback
    // returns false, the write fails with -1 and the offset stays. Writing 4096 then 100 bytes
    // gives chunks at offsets 0 and 4096.
    qint64 writeData(const char* data, qint64 length) override
    {
        if (length <= 0)
            return 0;
        const QByteArray chunk(data, int(length));
        if (!m_Write(m_Offset, chunk))
            return -1;
        m_Offset += length;
        return length;
    }

private:
    Write m_Write;
    qint64 m_Offset = 0;
};

Backend::Reply ok(const QVariantMap& data = QVariantMap())
{
    return Backend::Reply{0, true, QString(), data};
}

Backend::Reply refused(const QString& why)
{
    return Backend::Reply{0, false, why, QVariantMap()};
}

// Drops one leading xmpp: or sip: scheme, in any case, and keeps the lowercased bare JID: '
// XMPP:Ann@Host/phone' becomes 'ann@host'.
QString bareOf(QString address)
{
    address = address.trimmed();
    for (const QLatin1String scheme : {QLatin1String("xmpp:"), QLatin1String("sip:")}) {
        if (address.startsWith(scheme, Qt::CaseInsensitive)) {
            address = address.mid(scheme.size());
            break;
        }
    }
    return QXmppUtils::jidToBareJid(address).toLower();
}

} // namespace

XmppTransfers::XmppTransfers(QXmppClient* client, QObject* parent)
    : Channel(parent)
    , m_Client(client)
{
    CHECK_RETURN(client);
    m_Roster = client->findExtension<QXmppRosterManager>();
    // A transfer manager already on the client is reused; one is added only when none is there.
    auto* manager = client->findExtension<QXmppTransferManager>();
    if (!manager) {
        manager = new QXmppTransferManager;
        client->addExtension(manager);
    }
    m_Manager = manager;
    // HTTP uploads and links report through event(), so they reach the area just like the stream
    // transfers.
    m_Http = new XmppHttpFiles(
        client, [this](const QString& kind, const QString& id, const QVariantMap& data) { event(kind, id, data); },
        this);
    connect(manager, &QXmppTransferManager::fileReceived, this, &XmppTransfers::onFileReceived);
    // Proxy discovery: the server's items are listed, each item with a JID is asked for its info,
    // and onInfo() picks a bytestreams proxy among the answers.
    if (auto* discovery = client->findExtension<QXmppDiscoveryManager>()) {
        connect(discovery, &QXmppDiscoveryManager::infoReceived, this, &XmppTransfers::onInfo);
        connect(discovery, &QXmppDiscoveryManager::itemsReceived, this,
                [this, discovery](const QXmppDiscoveryIq& items) {
                    // Only the item list of the server's own domain starts info queries.
                    if (!m_Client || items.from() != m_Client->configuration().domain())
                        return;
                    for (const QXmppDiscoveryIq::Item& item : items.items())
                        if (!item.jid().isEmpty())
                            discovery->requestInfo(item.jid());
                });
        // Signed in again after a lost connection: the server is asked anew.
        connect(client, &QXmppClient::connected, this, &XmppTransfers::discoverProxy);
        QTimer::singleShot(0, this, &XmppTransfers::discoverProxy);
    }
}

XmppTransfers::~XmppTransfers()
{
    // Unfinished transfers end with the session.
    for (const QPointer<QXmppTransferJob>& job : qAsConst(m_Jobs)) {
        if (job) {
            // Disconnecting first keeps the aborts from calling onJobFinished() and event() on an
            // object being destroyed.
            job->disconnect(this);
            job->abort();
        }
    }
}

bool XmppTransfers::carries(const QString& area) const
{
    return area == FilesWords::Area;
}

QString XmppTransfers::proxy() const
{
    return m_Manager ? m_Manager->proxy() : QString();
}

// Unqualified MaxNameLength here is the class's (8192), which hides the namespace's. Control
// characters, line breaks included, are removed.
QString XmppTransfers::offeredName(const QString& name)
{
    return Text::withoutControls(name, MaxNameLength);
}

void XmppTransfers::discoverProxy()
{
    auto* discovery = m_Client ? m_Client->findExtension<QXmppDiscoveryManager>() : nullptr;
    if (!discovery || !m_Client->isConnected())
        return;
    discovery->requestItems(m_Client->configuration().domain());
}

bool XmppTransfers::takesStreams(const QXmppDiscoveryIq& info)
{
    // An error reply counts as not taking streams, so the offer goes by link.
    return info.type() == QXmppIq::Result
           && info.features().contains(QStringLiteral("http://jabber.org/protocol/si/profile/file-transfer"));
}

void XmppTransfers::onInfo(const QXmppDiscoveryIq& info)
{
    // An answer to a pending peer query is known by its IQ id and must come from the full JID that
    // was asked. Any other info result is read for a proxy identity.
    auto waiting = m_Waiting.find(info.id());
    if (waiting != m_Waiting.end() && info.from() == waiting->full) {
        settle(info.id(), takesStreams(info));
        return;
    }
    if (info.type() != QXmppIq::Result || !m_Manager)
        return;
    for (const QXmppDiscoveryIq::Identity& identity : info.identities()) {
        if (identity.category() == QLatin1String("proxy") && identity.type() == QLatin1String("bytestreams")) {
            // The proxy is set and logged only when it changes, so repeated discovery after
            // reconnects stays quiet.
            if (m_Manager->proxy() != info.from()) {
                LOG_INFO() << "XMPP: files go through the server's proxy " << info.from().left(256);
                m_Manager->setProxy(info.from());
            }
            return;
        }
    }
}

void XmppTransfers::event(const QString& kind, const QString& id, const QVariantMap& data)
{
    receiveEvent(Backend::Event{FilesWords::Area, kind, id, data});
}

bool XmppTransfers::transmit(const Backend::Request& request)
{
    // Answers nothing and returns false when not connected, without a transfer manager, or for
    // another area. After true, each verb is answered through respond(); an offer may be answered
    // only after the peer query.
    if (!m_Client || !m_Client->isConnected() || !m_Manager || request.area != FilesWords::Area)
        return false;
    if (request.verb == FilesWords::Verb::Offer)
        offer(request);
    else if (request.verb == FilesWords::Verb::Accept || request.verb == FilesWords::Verb::Decline
             || request.verb == FilesWords::Verb::Cancel)
        respond(request, answer(request));
    else
        respond(request, refused(QStringLiteral("files/%1 is not offered over XMPP").arg(request.verb.left(64))));
    return true;
}

void XmppTransfers::respond(const Backend::Request& request, Backend::Reply reply)
{
    reply.id = request.id;
    if (!reply.success)
        LOG_WARNING() << "XMPP: files/" << request.verb.left(64) << " refused: " << reply.error;
    // The reply comes on a later turn of the event loop, never from inside transmit(), even for
    // refusals made at once.
    QTimer::singleShot(0, this, [this, reply] { receiveReply(reply); });
}

QString XmppTransfers::fullJidOf(const QString& bareJid) const
{
    if (!m_Roster)
        return QString();
    QString best;
    // Only a strictly higher priority replaces the choice, so among equals the first resource in
    // key order stays. For example, phone at 5 and desk at 10 give bare/desk.
    int priority = std::numeric_limits<int>::min();
    const QMap<QString, QXmppPresence> all = m_Roster->getAllPresencesForBareJid(bareJid);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // Unavailable presences and empty resources are skipped, so an empty result means no
        // signed-in resource is known.
        if (it->type() != QXmppPresence::Available || it.key().isEmpty())
            continue;
        if (best.isEmpty() || it->priority() > priority) {
            best = bareJid + QLatin1Char('/') + it.key();
            priority = it->priority();
        }
    }
    return best;
}

void XmppTransfers::offer(const Backend::Request& request)
{
    const QString to = bareOf(request.arguments.value(FilesWords::Field::To).toString());
    const QString name = request.arguments.value(FilesWords::Field::Name).toString();
    const QByteArray data = request.arguments.value(FilesWords::Field::Data).toByteArray();
    if (to.isEmpty() || !to.contains(QLatin1Char('@')))
        return respond(request, refused(QStringLiteral("a file needs an XMPP address to go to")));
    if (name.trimmed().isEmpty())
        return respond(request, refused(QStringLiteral("a file needs a name")));
    if (data.size() > MaxSentSize)
        return respond(request, refused(QStringLiteral("larger than 64 MiB")));
    const QString full = fullJidOf(to);
    // Without an HTTP share that can take this size, only streams remain, and streams need the
    // peer signed in.
    if (!m_Http->canUpload(data.size())) {
        if (full.isEmpty())
            return respond(
                request,
                refused(QStringLiteral("%1 is not online: a file goes only to someone signed in").arg(to.left(256))));
        return respond(request, offerPeerToPeer(full, name, data));
    }
    auto* discovery = m_Client->findExtension<QXmppDiscoveryManager>();
    // An empty query id (peer offline, no discovery manager, or no id given back) sends the link
    // at once, with no waiting.
    const QString query = full.isEmpty() || !discovery ? QString() : discovery->requestInfo(full);
    if (query.isEmpty())
        return respond(request, offerByLink(to, name, data));
    // The peer's client says whether it takes streams; one that says
    // nothing in time gets the link.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, query] {
        LOG_INFO() << "XMPP: " << m_Waiting.value(query).full.left(256)
                   << " did not say in time whether it takes files by streams";
        settle(query, false);
    });
    timer->start(PeerQueryMs);
    // The entry goes in before control returns to the event loop, so neither the answer nor the
    // timeout can miss it.
    m_Waiting.insert(query, Waiting{request, full, timer});
}

void XmppTransfers::settle(const QString& query, bool streams)
{
    if (!m_Waiting.contains(query))
        return;
    // Taking the entry out makes this run once: whichever of the answer and the timeout comes
    // later stops at contains().
    const Waiting offer = m_Waiting.take(query);
    if (offer.timer)
        offer.timer->deleteLater();
    const QString name = offer.request.arguments.value(FilesWords::Field::Name).toString();
    const QByteArray data = offer.request.arguments.value(FilesWords::Field::Data).toByteArray();
    // A link goes to the contact's bare JID, not to the resource that was asked.
    respond(offer.request,
            streams ? offerPeerToPeer(offer.full, name, data) : offerByLink(bareOf(offer.full), name, data));
}

Backend::Reply XmppTransfers::offerByLink(const QString& to, const QString& name, const QByteArray& data)
{
    // The counter moves even when the upload is refused, so an id is never given twice.
    const QString id = QStringLiteral("xmpp-file-%1").arg(++m_NextId);
    QString why;
    if (!m_Http->upload(id, to, name.left(MaxNameLength), data, &why))
        return refused(why);
    return ok({{Backend::Keys::Id, id}});
}

Backend::Reply XmppTransfers::offerPeerToPeer(const QString& full, const QString& name, const QByteArray& data)
{
    QXmppTransferFileInfo info;
    info.setName(name.left(MaxNameLength));
    info.setSize(data.size());
    info.setHash(QCryptographicHash::hash(data, QCryptographicHash::Md5));
    info.setDate(QDateTime::currentDateTimeUtc());
    // The buffer holds the data for the job to read; it is deleted here only when no job was made.
    auto* device = new QBuffer;
    device->setData(data);
    device->open(QIODevice::ReadOnly);
    QXmppTransferJob* job = m_Manager->sendFile(full, device, info);
    if (!job) {
        delete device;
        return refused(QStringLiteral("the file could not be offered"));
    }
    const QString id = QStringLiteral("xmpp-file-%1").arg(++m_NextId);
    LOG_INFO() << "XMPP: file " << id << " (" << data.size() << " bytes) offered to " << full.left(256);
    watch(id, job);
    return ok({{Backend::Keys::Id, id}});
}

Backend::Reply XmppTransfers::answer(const Backend::Request& request)
{
    // Ids of HTTP transfers are checked first and answered by XmppHttpFiles.
    if (m_Http->has(request.target)) {
        QString why;
        return m_Http->answer(request.verb, request.target, &why) ? ok() : refused(why);
    }
    // A missing id and a job already destroyed both give a null pointer through the QPointer.
    QXmppTransferJob* job = m_Jobs.value(request.target).data();
    if (!job)
        return refused(QStringLiteral("no transfer %1").arg(request.target.left(64)));
    if (request.verb == FilesWords::Verb::Accept) {
        if (job->direction() != QXmppTransferJob::IncomingDirection || job->state() != QXmppTransferJob::OfferState)
            return refused(QStringLiteral("the transfer is not waiting for an answer"));
        const QString id = request.target;
        const qint64 size = job->fileSize();
        // The sink belongs to the job and may outlive this object; the weak pointer makes its
        // writes fail once this object is gone.
        QPointer<XmppTransfers> self(this);
        job->accept(new DataSink(
            [self, id, size](qint64 offset, const QByteArray& chunk) {
                if (!self)
                    return false;
                // More than offered: the controller ends it on the event.
                self->event(FilesWords::Event::Data, id,
                            {{FilesWords::Field::Offset, offset}, {FilesWords::Field::Chunk, chunk}});
                // A chunk that passes the offered size is still told, then the write fails. For
                // example, size 100, offset 90 and 20 bytes give 110, so the callback returns
                // false. A size of 0 or less sets no limit.
                return size <= 0 || offset + chunk.size() <= size;
            },
            job));
        return ok();
    }
    // Declined or cancelled, either way: the job ends, and its end tells.
    LOG_INFO() << "XMPP: file " << request.target.left(64) << " " << request.verb;
    job->abort();
    return ok();
}

void XmppTransfers::watch(const QString& id, QXmppTransferJob* job)
{
    m_Jobs.insert(id, job);
    connect(job, &QXmppTransferJob::stateChanged, this, [this, id](QXmppTransferJob::State state) {
        // Only entering the transfer state is told; the end waits for finished().
        if (state == QXmppTransferJob::TransferState)
            event(FilesWords::Event::State, id, {{FilesWords::Field::State, StateRunning}});
    });
    connect(job, &QXmppTransferJob::progress, this, [this, id, job](qint64 done, qint64) {
        // Progress is told for outgoing jobs only; incoming bytes arrive as data events from the
        // sink.
        if (job->direction() == QXmppTransferJob::OutgoingDirection)
            event(FilesWords::Event::Progress, id, {{FilesWords::Field::Bytes, done}});
    });
    connect(job, &QXmppTransferJob::finished, this, [this, id, job] { onJobFinished(id, job); });
}

void XmppTransfers::onFileReceived(QXmppTransferJob* job)
{
    if (!job)
        return;
    const QString from = QXmppUtils::jidToBareJid(job->jid()).toLower();
    const qint64 size = job->fileSize();
    // Offers with no sender, a negative size or more than MaxOfferSize (4 GiB) are aborted before
    // the area hears of them. A 5 GiB offer gets no offer event.
    if (from.isEmpty() || size < 0 || size > MaxOfferSize) {
        LOG_WARNING() << "XMPP: a file offer from " << job->jid().left(256) << " of " << size << " bytes is refused";
        job->abort();
        return;
    }
    const QString id = QStringLiteral("xmpp-file-%1").arg(++m_NextId);
    LOG_INFO() << "XMPP: file " << id << " (" << size << " bytes) offered by " << job->jid().left(256);
    watch(id, job);
    event(FilesWords::Event::Offer, id,
          {{Backend::Keys::From, from},
           {FilesWords::Field::Name, offeredName(job->fileName())},
           {FilesWords::Field::Size, size}});
}

void XmppTransfers::onJobFinished(const QString& id, QXmppTransferJob* job)
{
    // The job is dropped from m_Jobs first, so later accept or cancel requests for this id are
    // refused.
    m_Jobs.remove(id);
    const bool incoming = job->direction() == QXmppTransferJob::IncomingDirection;
    const auto error = job->error();
    // Any error ends as Cancelled (8). Without one, incoming ends as Received (19) and outgoing as
    // Sent (7).
    int state = StateCancelled;
    if (error == QXmppTransferJob::NoError)
        state = incoming ? StateReceived : StateSent;
    LOG_INFO() << "XMPP: file " << id << (incoming ? " from " : " to ") << job->jid().left(256)
               << (error == QXmppTransferJob::NoError ? " done" : " ended, error ") << int(error);
    event(FilesWords::Event::State, id, {{FilesWords::Field::State, state}});
    // deleteLater is used because this runs from the job's own finished signal.
    job->deleteLater();
}

} // namespace Xmpp
} // namespace Vyx
