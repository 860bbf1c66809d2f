/*
 * Handles user avatars kept in the personal publish-subscribe nodes for avatar data and metadata.
 * Advertising interest in the metadata node lets the server push contacts' metadata events, which
 * handleEvent() turns into metadataReceived(). The receiver may then call requestData(), which
 * sends a pubsub items request and records its id, the contact and the hash in m_Asked.
 * handleStanza() matches the answer by id and sender, and handleData() either decodes the item or
 * reports through dataReceived() why it cannot. publish() sends the user's own picture as a data
 * item followed by a metadata item, both under the picture's SHA-1 hash.
 */
#include "XmppAvatarPep.h"

#include "XmppRawIq.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCryptographicHash>
#include <QDomElement>
#include <QRegularExpression>

#include <QXmppClient.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

namespace {

const QString PubSubNs = QStringLiteral("http://jabber.org/protocol/pubsub");
const QString PubSubEventNs = QStringLiteral("http://jabber.org/protocol/pubsub#event");
// How many data requests may wait for their answers at once.
const int MaxAsked = 256;

} // namespace

const QString XmppAvatarPep::DataNode = QStringLiteral("urn:xmpp:avatar:data");
const QString XmppAvatarPep::MetadataNode = QStringLiteral("urn:xmpp:avatar:metadata");

void XmppAvatarPep::setClient(QXmppClient* client)
{
    QXmppClientExtension::setClient(client);
    // Answers to requests of a stream gone never come.
    connect(client, &QXmppClient::disconnected, this, [this] { m_Asked.clear(); });
}

QStringList XmppAvatarPep::discoveryFeatures() const
{
    // The "+notify" suffix announces in discovery that metadata events are wanted, so the server
    // sends them without being asked.
    return {MetadataNode + QStringLiteral("+notify")};
}

bool XmppAvatarPep::handleStanza(const QDomElement& stanza)
{
    // Messages go to the event parser. Of all other stanzas, only answers to this extension's own
    // requests are taken; everything else returns false for the other extensions.
    if (stanza.tagName() == QLatin1String("message"))
        return handleEvent(stanza);
    if (stanza.tagName() != QLatin1String("iq"))
        return false;
    const QString id = stanza.attribute(QStringLiteral("id"));
    const auto asked = m_Asked.constFind(id);
    if (asked == m_Asked.constEnd())
        return false;
    const QString type = stanza.attribute(QStringLiteral("type"));
    if (type != QLatin1String("result") && type != QLatin1String("error"))
        return false;
    // Only the one asked answers (the server for the account itself).
    const QString from = QXmppUtils::jidToBareJid(stanza.attribute(QStringLiteral("from"))).toLower();
    if (from != asked->jid)
        return false;
    // The entry is copied before it is removed, because the iterator refers to it. Removing it
    // first also makes a repeated answer with the same id fall through.
    const Asked what = asked.value();
    m_Asked.remove(id);
    if (type == QLatin1String("error"))
        emit dataReceived(what.jid, what.hash, QByteArray(), QStringLiteral("the server has no such picture"));
    else
        handleData(what.jid, what.hash, stanza);
    return true;
}

bool XmppAvatarPep::handleEvent(const QDomElement& message)
{
    const QDomElement event = message.firstChildElement(QStringLiteral("event"));
    // From here on, true means the avatar event is consumed even when nothing comes of it. False
    // is returned only for messages that are not avatar metadata events.
    if (event.isNull() || event.namespaceURI() != PubSubEventNs)
        return false;
    const QDomElement items = event.firstChildElement(QStringLiteral("items"));
    if (items.isNull() || items.attribute(QStringLiteral("node")) != MetadataNode)
        return false;
    const QString from = message.attribute(QStringLiteral("from"));
    const QString bareJid = QXmppUtils::jidToBareJid(from).toLower();
    // A contact's own node: the notice comes from its bare address.
    if (bareJid.isEmpty() || from.contains(QLatin1Char('/')))
        return true;
    // The last item is the current one.
    QDomElement item = items.lastChildElement(QStringLiteral("item"));
    if (item.isNull())
        return true;
    const QDomElement metadata = item.firstChildElement(QStringLiteral("metadata"));
    if (metadata.isNull() || metadata.namespaceURI() != MetadataNode)
        return true;
    QDomElement chosen;
    for (QDomElement info = metadata.firstChildElement(QStringLiteral("info")); !info.isNull();
         info = info.nextSiblingElement(QStringLiteral("info"))) {
        // Pictures held elsewhere (a web address) are not fetched.
        if (info.hasAttribute(QStringLiteral("url")))
            continue;
        // The first picture held on the server is taken unless a PNG follows. For example, [jpeg,
        // png] gives the png, [png, jpeg] keeps the png, and [png A, png B] gives B.
        if (chosen.isNull() || info.attribute(QStringLiteral("type")) == QLatin1String("image/png"))
            chosen = info;
    }
    // Metadata with no info at all is reported with an empty id and type and a size of 0.
    if (metadata.firstChildElement(QStringLiteral("info")).isNull()) {
        emit metadataReceived(bareJid, QString(), QString(), 0);
        return true;
    }
    if (chosen.isNull()) {
        LOG_INFO() << "XMPP: the avatar of " << bareJid.left(256) << " is only offered from a web address";
        return true;
    }
    bool number = false;
    // A missing or non-numeric size is reported as -1, which keeps 0 for the empty metadata case
    // above.
    const qint64 bytes = chosen.attribute(QStringLiteral("bytes")).toLongLong(&number);
    emit metadataReceived(bareJid, chosen.attribute(QStringLiteral("id")).left(128),
                          chosen.attribute(QStringLiteral("type")).left(128), number ? bytes : -1);
    return true;
}

void XmppAvatarPep::handleData(const QString& bareJid, const QString& hash, const QDomElement& iq)
{
    const QDomElement pubsub = iq.firstChildElement(QStringLiteral("pubsub"));
    const QDomElement items = pubsub.firstChildElement(QStringLiteral("items"));
    for (QDomElement item = items.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        // The item id must equal the hash asked for, with case ignored, so hex digits in either
        // case match.
        if (item.attribute(QStringLiteral("id")).compare(hash, Qt::CaseInsensitive) != 0)
            continue;
        const QDomElement data = item.firstChildElement(QStringLiteral("data"));
        // A matching item without avatar data ends the search and is reported below as holding no
        // such picture.
        if (data.isNull() || data.namespaceURI() != DataNode)
            break;
        QString text = data.text();
        // The length is checked on the raw text, before whitespace removal and decoding, so an
        // oversized answer is never decoded.
        if (text.size() > MaxDataText) {
            emit dataReceived(
                bareJid, hash, QByteArray(),
                QStringLiteral("the picture's data is %1 characters long; it is not read").arg(text.size()));
            return;
        }
        // Line breaks and spaces may stand between the characters.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        const auto decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            emit dataReceived(bareJid, hash, QByteArray(), QStringLiteral("the picture's data is not base64"));
            return;
        }
        emit dataReceived(bareJid, hash, *decoded, QString());
        return;
    }
    // Reached when no item matches the hash or the matching item holds no avatar data.
    emit dataReceived(bareJid, hash, QByteArray(), QStringLiteral("the answer holds no such picture"));
}

void XmppAvatarPep::requestData(const QString& bareJid, const QString& hash)
{
    // When not connected, no request is sent and no signal follows.
    if (!client() || !client()->isConnected())
        return;
    // At the cap the request is dropped rather than queued, and no dataReceived() follows for it.
    if (m_Asked.size() >= MaxAsked) {
        LOG_WARNING() << "XMPP: too many avatars asked for at once; that of " << bareJid.left(256) << " waits";
        return;
    }
    RawIq iq(QXmppIq::Get, bareJid, [hash](QXmlStreamWriter* writer) {
        writer->writeStartElement(QStringLiteral("pubsub"));
        writer->writeDefaultNamespace(PubSubNs);
        writer->writeStartElement(QStringLiteral("items"));
        writer->writeAttribute(QStringLiteral("node"), DataNode);
        writer->writeStartElement(QStringLiteral("item"));
        writer->writeAttribute(QStringLiteral("id"), hash);
        writer->writeEndElement();
        writer->writeEndElement();
        writer->writeEndElement();
    });
    // The id is recorded before sending, with the address lowercased to match the sender check in
    // handleStanza().
    m_Asked.insert(iq.id(), Asked{bareJid.toLower(), hash});
    client()->sendPacket(iq);
}

void XmppAvatarPep::publish(const QByteArray& bytes, const QString& mimeType, const QSize& size)
{
    if (!client() || !client()->isConnected())
        return;
    // Builds a pubsub publish request with no recipient, which goes to the account's own nodes,
    // holding one item whose body `payload` writes.
    const auto item = [](const QString& node, const QString& id, std::function<void(QXmlStreamWriter*)> payload) {
        return RawIq(QXmppIq::Set, QString(), [node, id, payload](QXmlStreamWriter* writer) {
            writer->writeStartElement(QStringLiteral("pubsub"));
            writer->writeDefaultNamespace(PubSubNs);
            writer->writeStartElement(QStringLiteral("publish"));
            writer->writeAttribute(QStringLiteral("node"), node);
            writer->writeStartElement(QStringLiteral("item"));
            writer->writeAttribute(QStringLiteral("id"), id);
            payload(writer);
            writer->writeEndElement();
            writer->writeEndElement();
            writer->writeEndElement();
        });
    };
    // Empty bytes publish an empty metadata item and no data, which a receiving handleEvent()
    // reports as no info.
    if (bytes.isEmpty()) {
        client()->sendPacket(item(MetadataNode, QStringLiteral("current"), [](QXmlStreamWriter* writer) {
            writer->writeStartElement(QStringLiteral("metadata"));
            writer->writeDefaultNamespace(MetadataNode);
            writer->writeEndElement();
        }));
        return;
    }
    // The hex SHA-1 of the bytes, 40 characters, becomes the id of both items. It is the value a
    // contact passes back to requestData() and that handleData() matches.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    // The data item is sent before the metadata item that leads contacts to request it.
    client()->sendPacket(item(DataNode, hash, [bytes](QXmlStreamWriter* writer) {
        writer->writeStartElement(QStringLiteral("data"));
        writer->writeDefaultNamespace(DataNode);
        writer->writeCharacters(QString::fromLatin1(bytes.toBase64()));
        writer->writeEndElement();
    }));
    client()->sendPacket(item(MetadataNode, hash, [bytes, hash, mimeType, size](QXmlStreamWriter* writer) {
        writer->writeStartElement(QStringLiteral("metadata"));
        writer->writeDefaultNamespace(MetadataNode);
        writer->writeStartElement(QStringLiteral("info"));
        // This is the size of the raw bytes, not of their base64 text.
        writer->writeAttribute(QStringLiteral("bytes"), QString::number(bytes.size()));
        writer->writeAttribute(QStringLiteral("id"), hash);
        writer->writeAttribute(QStringLiteral("type"), mimeType);
        writer->writeAttribute(QStringLiteral("width"), QString::number(size.width()));
        writer->writeAttribute(QStringLiteral("height"), QString::number(size.height()));
        writer->writeEndElement();
        writer->writeEndElement();
    }));
}

} // namespace Xmpp
} // namespace Vyx
