/*
 * Connects an XMPP client's carbon and archive managers to one delivery callback. After each
 * sign-in it asks service discovery of both the server domain and the account. Once both answers
 * are in, apply() records what is offered, enables carbons and runs the archive fetches that had
 * to wait. fetch() sends one archive query per peer, onArchived() collects the messages by query
 * id, and onArchiveDone() filters and delivers them, while carbons are filtered and delivered as
 * they arrive. ForwardGuard sits first among the client's extensions and swallows forwarding
 * stanzas not sent from the account itself.
 */
#include "XmppArchive.h"
#include "XmppText.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>
#include <QDomElement>

#include <QXmppCarbonManager.h>
#include <QXmppClient.h>
#include <QXmppClientExtension.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppDiscoveryManager.h>
#include <QXmppMamManager.h>
#include <QXmppMessage.h>
#include <QXmppResultSet.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

namespace {

const QString CarbonsNs = QStringLiteral("urn:xmpp:carbons:2");
const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");
const int MaxAddressLength = 3071;

using Text::loggable;

QString bareOf(const QString& jid)
{
    return QXmppUtils::jidToBareJid(jid).toLower();
}

} // namespace

// Sits before the carbon and archive managers: only the user's own
// account may forward messages to this program.
class ForwardGuard : public QXmppClientExtension
{
public:
    explicit ForwardGuard(const QString& account)
        : m_Account(account)
    {}

    // Returning true swallows the stanza so that no later extension sees it, while false leaves it
    // to the managers. Only messages carrying a carbon sent/received child or an archive result
    // child are checked.
    bool handleStanza(const QDomElement& element) override
    {
        if (element.tagName() != QLatin1String("message"))
            return false;
        QString what;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.namespaceURI() == CarbonsNs
                && (child.tagName() == QLatin1String("sent") || child.tagName() == QLatin1String("received")))
                what = QStringLiteral("a copy of a message");
            else if (child.namespaceURI() == ArchiveNs && child.tagName() == QLatin1String("result"))
                what = QStringLiteral("an archived message");
        }
        if (what.isEmpty())
            return false;
        // For the account "me@x", a stanza from "me@x/phone" is dropped, while one from "me@x" or
        // with no `from` passes.
        const QString from = element.attribute(QStringLiteral("from"));
        // The account itself, never one of its resources.
        if (from.isEmpty() || from.toLower() == m_Account)
            return false; // the managers take it
        LOG_WARNING() << "XMPP: " << what << " forwarded by " << loggable(from)
                      << " dropped: only the user's own account forwards messages";
        return true;
    }

private:
    QString m_Account;
};

XmppArchive::XmppArchive(QXmppClient* client, const QString& account, Deliver deliver, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Account(account.toLower())
    , m_Deliver(std::move(deliver))
{
    // Without a client nothing is wired and discovery never runs, so the features stay unknown.
    if (!client)
        return;
    // An existing manager is reused so that the client does not end up with two of the same kind.
    m_Carbons = client->findExtension<QXmppCarbonManager>();
    if (!m_Carbons) {
        m_Carbons = new QXmppCarbonManager;
        client->addExtension(m_Carbons);
    }
    m_Archive = client->findExtension<QXmppMamManager>();
    if (!m_Archive) {
        m_Archive = new QXmppMamManager;
        client->addExtension(m_Archive);
    }
    m_Guard = new ForwardGuard(m_Account);
    // Index 0 puts the guard ahead of both managers, so it sees each stanza before they do.
    client->insertExtension(0, m_Guard);
    connect(m_Carbons, &QXmppCarbonManager::messageReceived, this,
            [this](const QXmppMessage& message) { onCarbon(message, false); });
    connect(m_Carbons, &QXmppCarbonManager::messageSent, this,
            [this](const QXmppMessage& message) { onCarbon(message, true); });
    connect(m_Archive, &QXmppMamManager::archivedMessageReceived, this, &XmppArchive::onArchived);
    connect(m_Archive, &QXmppMamManager::resultsRecieved, this,
            [this](const QString& queryId, const QXmppResultSetReply&, bool) { onArchiveDone(queryId); });
    if (auto* discovery = client->findExtension<QXmppDiscoveryManager>())
        connect(discovery, &QXmppDiscoveryManager::infoReceived, this, &XmppArchive::onInfo);
    else
        LOG_WARNING() << "XMPP: no service discovery: message carbons and the archive stay unused";
    // Discovery is redone on each connection, and the constructor also runs it at once for a
    // client that is already connected.
    connect(client, &QXmppClient::connected, this, &XmppArchive::discover);
    connect(client, &QXmppClient::disconnected, this, [this] {
        // Asked again at the next sign-in: the server may have changed.
        m_Known = false;
        m_InfoQueries.clear();
        m_Features.clear();
        m_Queries.clear();
    });
    if (client->isConnected())
        discover();
}

XmppArchive::~XmppArchive()
{
    // A client that went first took its extensions with it.
    if (m_Client && m_Guard) {
        m_Client->removeExtension(m_Guard);
        delete m_Guard;
    }
}

void XmppArchive::discover()
{
    auto* discovery = m_Client ? m_Client->findExtension<QXmppDiscoveryManager>() : nullptr;
    if (!discovery)
        return;
    // Clearing the ids here discards answers from an earlier round: onInfo() no longer finds them
    // and ignores them.
    m_Known = false;
    m_Features.clear();
    m_InfoQueries.clear();
    // Carbons are the server's; the archive is the account's.
    for (const QString& jid : {QXmppUtils::jidToDomain(m_Account), m_Account}) {
        // An empty id means the request was not sent, so it is not waited for.
        const QString id = discovery->requestInfo(jid);
        if (!id.isEmpty())
            m_InfoQueries.insert(id);
    }
}

void XmppArchive::onInfo(const QXmppDiscoveryIq& iq)
{
    // remove() tells whether the id was one of ours. An error answer still counts as answered, so
    // one failing address does not hold back apply().
    if (!m_InfoQueries.remove(iq.id()))
        return; // someone else's question
    if (iq.type() == QXmppIq::Result) {
        for (const QString& feature : iq.features())
            m_Features.insert(feature);
    } else {
        LOG_INFO() << "XMPP: " << loggable(iq.from()) << " answered no service discovery";
    }
    // apply() runs only after both answers, so the features are the union of what the server and
    // the account reported.
    if (m_InfoQueries.isEmpty())
        apply();
}

void XmppArchive::apply()
{
    m_Known = true;
    m_CarbonsOffered = m_Features.contains(CarbonsNs);
    m_ArchiveOffered = m_Features.contains(ArchiveNs);
    LOG_INFO() << "XMPP: the server offers message carbons: " << (m_CarbonsOffered ? "yes" : "no")
               << ", an archive of chats: " << (m_ArchiveOffered ? "yes" : "no");
    if (m_CarbonsOffered && m_Carbons) {
        // Each sign-in is a new stream: asked anew every time.
        if (m_Carbons->carbonsEnabled())
            m_Carbons->setCarbonsEnabled(false);
        m_Carbons->setCarbonsEnabled(true);
    }
    emit featuresDiscovered();
    // std::exchange empties m_Waiting before the loop. With m_Known now true, fetch() never adds
    // to it, so the set being iterated cannot change.
    const QSet<QString> waiting = std::exchange(m_Waiting, {});
    for (const QString& peer : waiting)
        fetch(peer);
}

void XmppArchive::fetch(const QString& peer)
{
    const QString bare = bareOf(peer);
    // An empty address, the account itself, an over-long address or a peer already fetched is
    // ignored. The cap of 1000 bounds how many peers are kept while discovery is pending.
    if (bare.isEmpty() || bare == m_Account || bare.size() > MaxAddressLength || m_Fetched.contains(bare))
        return;
    if (!m_Known) {
        if (m_Waiting.size() < 1000)
            m_Waiting.insert(bare);
        return;
    }
    if (!m_ArchiveOffered || !m_Archive || !m_Client || !m_Client->isConnected())
        return;
    // The peer is marked before asking, so a second fetch() for it returns early. The mark is
    // undone below when no query id comes back, so a later call can retry.
    m_Fetched.insert(bare);
    QXmppResultSetQuery page;
    page.setMax(HistoryLimit);
    // An empty "before": the last page, the most recent messages.
    page.setBefore(QStringLiteral(""));
    const QString id = m_Archive->retrieveArchivedMessages(QString(), QString(), bare, QDateTime(), QDateTime(), page);
    if (id.isEmpty()) {
        m_Fetched.remove(bare);
        return;
    }
    m_Queries.insert(id, Query{bare, {}});
    LOG_INFO() << "XMPP: asking the archive for the last " << HistoryLimit << " messages with " << loggable(bare);
}

void XmppArchive::onArchived(const QString& queryId, const QXmppMessage& message)
{
    auto it = m_Queries.find(queryId);
    if (it == m_Queries.end()) {
        LOG_WARNING() << "XMPP: an archived message for no question of this program dropped";
        return;
    }
    // At most HistoryLimit messages are kept per query, however many the server sends.
    if (it->messages.size() < HistoryLimit)
        it->messages.append(message);
}

void XmppArchive::onArchiveDone(const QString& queryId)
{
    auto it = m_Queries.find(queryId);
    if (it == m_Queries.end())
        return;
    // The query is copied and erased before delivery, so any further results carrying this id are
    // dropped by onArchived().
    const Query query = *it;
    m_Queries.erase(it);
    int told = 0;
    int refused = 0;
    for (const QXmppMessage& message : query.messages) {
        if (message.type() == QXmppMessage::GroupChat || message.type() == QXmppMessage::Error
            || message.type() == QXmppMessage::Headline || message.body().isEmpty())
            continue;
        // Example: when asked about "bob@x" by "me@x", a message from "me@x/phone" to "bob@x/pc"
        // counts as sent with other "bob@x" and is delivered. A message between "me@x" and
        // "carol@x" is refused.
        const bool sent = bareOf(message.from()) == m_Account;
        const QString other = bareOf(sent ? message.to() : message.from());
        if (other != query.peer) {
            ++refused; // the archive answered about another chat
            continue;
        }
        if (m_Deliver)
            m_Deliver(message, query.peer, sent, true);
        ++told;
    }
    LOG_INFO() << "XMPP: the archive brought " << told << " messages with " << loggable(query.peer);
    if (refused > 0)
        LOG_WARNING() << "XMPP: " << refused << " archived messages of another chat than the one asked about dropped";
}

void XmppArchive::onCarbon(const QXmppMessage& message, bool sent)
{
    if (message.type() == QXmppMessage::GroupChat || message.type() == QXmppMessage::Error
        || message.type() == QXmppMessage::Headline)
        return;
    // The other party is the recipient when the copy is of the user's own message, and the sender
    // otherwise.
    const QString peer = bareOf(sent ? message.to() : message.from());
    // An address without '@' names a server or domain rather than a contact, so no chat is
    // delivered for it.
    if (peer.isEmpty() || peer == m_Account || !peer.contains(QLatin1Char('@')))
        return;
    if (m_Deliver)
        m_Deliver(message, peer, sent, false);
}

} // namespace Xmpp
} // namespace Vyx
