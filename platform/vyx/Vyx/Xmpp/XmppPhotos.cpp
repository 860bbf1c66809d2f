/*
 * Gets contacts' pictures from their vCards or their published avatars, and sends the user's own
 * picture both ways. Presence and avatar metadata announce a hash. want() serves that hash from
 * XmppPhotoCache or asks for it once per hash, recording the request in m_AskedCard or
 * m_AskedPublished. onVCard() and onData() match what arrives against those records, and take()
 * checks, stores and hands it to show(), which tells the channel. For the own picture, setOwn()
 * waits, under a 10 s timer, for the own vCard that the constructor and each new connection
 * request. publishOwn() then writes it into that vCard and the avatar.
 */
#include "XmppPhotos.h"

#include "XmppAvatarPep.h"
#include "XmppChannel.h"
#include "XmppText.h"

#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>

#include <Hyl/Core/Logging/Log.h>

#include <QBuffer>
#include <QImage>
#include <QTimer>

#include <QXmppClient.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>
#include <QXmppVCardManager.h>

namespace Vyx {
namespace Xmpp {

namespace ContactsWords = Backend::Vocabulary::Contacts;

namespace {

// How long a change of the own picture waits for the own vCard to come.
const int OwnCardWaitMs = 10000;
// The largest published avatar fetched: in base64 it stays within the
// stanza size the stream guard lets through (XmlStreamMeter).
const int MaxFetchedBytes = 720 * 1024;
// The largest own picture sent as it is: in base64, with the rest of a
// vCard, it stays below the 256 KiB a server commonly takes in one stanza.
const int MaxOwnBytes = 160 * 1024;
// A larger one is made smaller first, to at most this many pixels a side.
const int FittedSide = 256;

// The picture re-encoded small enough to send (PNG, else JPEG); empty when
// it cannot be.
QByteArray fitted(const QByteArray& bytes)
{
    // loadFromData() chooses the decoder from the bytes, so a picture that check() passed decodes
    // here as well.
    QImage image;
    if (!image.loadFromData(bytes))
        return QByteArray();
    // The scale keeps the aspect ratio. For example, 1000 x 500 pixels becomes 256 x 128, and a
    // picture already 256 pixels or less a side keeps its size.
    if (image.width() > FittedSide || image.height() > FittedSide)
        image = image.scaled(FittedSide, FittedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (const char* format : {"PNG", "JPEG"}) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // PNG is tried at its default setting first; JPEG at quality 85 is tried only when the PNG
        // fails or exceeds 160 KiB. Empty results when neither fits.
        if (image.save(&buffer, format, format[0] == 'J' ? 85 : -1) && out.size() <= MaxOwnBytes)
            return out;
    }
    return QByteArray();
}

using Text::loggable;

Backend::Reply answer(bool success, const QString& error = QString())
{
    // A failed reply also carries the error under the contacts vocabulary's error field.
    return Backend::Reply{0, success, error,
                          success ? QVariantMap() : QVariantMap{{ContactsWords::Field::Error, error}}};
}

} // namespace

XmppPhotos::XmppPhotos(QXmppClient* client, XmppChannel* channel, const QString& account, const XmppPhotoCache& cache,
                       QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Channel(channel)
    , m_Account(account.toLower())
    , m_Cache(cache)
{
    CHECK_RETURN(client);
    m_Roster = client->findExtension<QXmppRosterManager>();
    m_Cards = client->findExtension<QXmppVCardManager>();
    // An extension the client already has is reused; otherwise one is added, and the client owns
    // it from then on.
    if (!m_Cards) {
        m_Cards = new QXmppVCardManager;
        client->addExtension(m_Cards);
    }
    m_Pep = client->findExtension<XmppAvatarPep>();
    if (!m_Pep) {
        // Late: the contacts' metadata comes with the next presence sent.
        m_Pep = new XmppAvatarPep;
        client->addExtension(m_Pep);
    }
    connect(m_Cards, &QXmppVCardManager::vCardReceived, this, &XmppPhotos::onVCard);
    connect(m_Cards, &QXmppVCardManager::clientVCardReceived, this, &XmppPhotos::onOwnVCard);
    connect(m_Pep, &XmppAvatarPep::metadataReceived, this, &XmppPhotos::onMetadata);
    connect(m_Pep, &XmppAvatarPep::dataReceived, this, &XmppPhotos::onData);
    if (m_Roster)
        connect(m_Roster, &QXmppRosterManager::presenceChanged, this, &XmppPhotos::onPresence);
    m_OwnWait = new QTimer(this);
    m_OwnWait->setSingleShot(true);
    m_OwnWait->setInterval(OwnCardWaitMs);
    connect(m_OwnWait, &QTimer::timeout, this, [this] {
        if (!m_OwnPending)
            return;
        // Its other fields unknown, the vCard is left alone.
        LOG_WARNING() << "XMPP: the own vCard did not come; the picture is published as the avatar only";
        publishOwn(false);
    });
    // The own vCard: its photo is the user's picture; signed in again, it is asked again.
    const auto askOwn = [this] {
        m_OwnCardKnown = false;
        // Clearing m_OwnCardKnown on each connection makes a set-avatar that comes before the
        // fresh vCard wait for it, rather than writing an older copy.
        if (m_Client && m_Client->isConnected())
            m_Cards->requestClientVCard();
    };
    connect(client, &QXmppClient::connected, this, askOwn);
    askOwn();
}

bool XmppPhotos::isContact(const QString& bareJid) const
{
    // The user's own account never counts as a contact, so its presence and vCard never go into
    // m_Photos.
    if (!m_Roster || bareJid.isEmpty() || bareJid == m_Account)
        return false;
    // The entry lookup is exact; the list check also accepts an address that differs only in case.
    return !m_Roster->getRosterEntry(bareJid).bareJid().isEmpty()
           || m_Roster->getRosterBareJids().contains(bareJid, Qt::CaseInsensitive);
}

void XmppPhotos::onPresence(const QString& bareJid, const QString& resource)
{
    const QString jid = bareJid.toLower();
    if (!m_Roster || jid == m_Account)
        return;
    const QXmppPresence presence = m_Roster->getPresence(bareJid, resource);
    // Only available presences carry an update; an unavailable one leaves the shown picture alone.
    if (presence.type() != QXmppPresence::Available)
        return;
    if (presence.vCardUpdateType() == QXmppPresence::VCardUpdateValidPhoto && !presence.photoHash().isEmpty())
        want(jid, QString::fromLatin1(presence.photoHash().toHex()), Source::VCard);
    else if (presence.vCardUpdateType() == QXmppPresence::VCardUpdateNoPhoto)
        forget(jid, Source::VCard);
}

void XmppPhotos::want(const QString& bareJid, const QString& hash, Source source)
{
    if (!m_Client || !isContact(bareJid) || hash.isEmpty())
        return;
    const auto shown = m_Photos.constFind(bareJid);
    // A hash already shown, in any case, asks for nothing.
    if (shown != m_Photos.constEnd() && shown->hash.compare(hash, Qt::CaseInsensitive) == 0)
        return;
    const QByteArray cached = m_Cache.load(hash);
    if (!cached.isEmpty()) {
        show(bareJid, hash.toLower(), cached, source);
        return;
    }
    if (source == Source::VCard) {
        // Each hash is asked for once per contact and source. A second announcement of it while
        // the answer is awaited sends no second request; a different hash replaces the record and
        // asks again.
        if (m_AskedCard.value(bareJid) == hash)
            return;
        m_AskedCard.insert(bareJid, hash);
        m_Cards->requestVCard(bareJid);
    } else if (m_Pep) {
        if (m_AskedPublished.value(bareJid) == hash)
            return;
        m_AskedPublished.insert(bareJid, hash);
        m_Pep->requestData(bareJid, hash);
    }
}

void XmppPhotos::onVCard(const QXmppVCardIq& card)
{
    const QString jid = QXmppUtils::jidToBareJid(card.from()).toLower();
    if (!isContact(jid))
        return;
    // take() removes the record, so the next announcement of the same hash may ask again. A vCard
    // nobody asked for gives an empty hash, and check() then compares no hash.
    const bool asked = m_AskedCard.contains(jid);
    const QString announced = m_AskedCard.take(jid);
    if (card.photo().isEmpty()) {
        if (asked)
            LOG_INFO() << "XMPP: the vCard of " << loggable(jid) << " holds no picture";
        return;
    }
    // A vCard asked for a name brings a picture too: taken when none shows.
    if (!asked && m_Photos.contains(jid))
        return;
    take(jid, card.photo(), announced, Source::VCard);
}

void XmppPhotos::onMetadata(const QString& bareJid, const QString& hash, const QString& mimeType, qint64 bytes)
{
    const QString jid = bareJid.toLower();
    if (!isContact(jid))
        return;
    if (hash.isEmpty()) {
        forget(jid, Source::Published);
        return;
    }
    QString refused;
    // Each refusal is for the announced figures, before any bytes are asked for. The type is cut
    // to 64 characters in the log.
    if (mimeType != QLatin1String("image/png") && mimeType != QLatin1String("image/jpeg"))
        refused = QStringLiteral("its type \"%1\" is no PNG or JPEG").arg(mimeType.left(64));
    else if (bytes > Backend::AvatarImage::MaxBytes)
        refused = QStringLiteral("it is %1 bytes, more than 1 MiB").arg(bytes);
    else if (bytes > MaxFetchedBytes)
        refused = QStringLiteral("it is %1 bytes, more than one stanza of the stream may carry").arg(bytes);
    if (!refused.isEmpty()) {
        LOG_WARNING() << "XMPP: the avatar " << loggable(jid) << " publishes is not fetched: " << refused;
        return;
    }
    want(jid, hash, Source::Published);
}

void XmppPhotos::onData(const QString& bareJid, const QString& hash, const QByteArray& bytes, const QString& error)
{
    // Data for a hash other than the one last asked for, or never asked for, is dropped; this also
    // drops a second answer, since the record is removed below.
    if (m_AskedPublished.value(bareJid) != hash)
        return;
    m_AskedPublished.remove(bareJid);
    if (!error.isEmpty()) {
        LOG_WARNING() << "XMPP: the avatar of " << loggable(bareJid) << " is refused: " << error;
        return;
    }
    take(bareJid, bytes, hash, Source::Published);
}

void XmppPhotos::take(const QString& bareJid, const QByteArray& bytes, const QString& announcedHash, Source source)
{
    const QString refused = XmppPhotoCache::check(bytes, announcedHash);
    if (!refused.isEmpty()) {
        LOG_WARNING() << "XMPP: the picture of " << loggable(bareJid) << " is refused: " << refused;
        return;
    }
    // The result of store() is not needed: a picture that cannot be kept is still shown.
    m_Cache.store(bytes);
    // The hash shown is the one computed from the bytes, always lower case, whatever case the
    // announcement used.
    show(bareJid, XmppPhotoCache::hashOf(bytes), bytes, source);
}

void XmppPhotos::show(const QString& bareJid, const QString& hash, const QByteArray& bytes, Source source)
{
    Photo& photo = m_Photos[bareJid];
    // The source is updated even when the hash is unchanged, so a later forget() from the other
    // source matches it.
    photo.source = source;
    // The channel hears of a contact only when the picture really changes.
    if (photo.hash == hash)
        return;
    photo.hash = hash;
    photo.bytes = bytes;
    LOG_INFO() << "XMPP: " << loggable(bareJid) << " shows a picture of " << bytes.size() << " bytes";
    if (m_Channel)
        m_Channel->refreshContact(bareJid);
}

void XmppPhotos::forget(const QString& bareJid, Source source)
{
    const auto shown = m_Photos.find(bareJid);
    // A picture is cleared only by the source that gave it.
    if (shown == m_Photos.end() || shown->source != source)
        return;
    m_Photos.erase(shown);
    LOG_INFO() << "XMPP: " << loggable(bareJid) << " shows no picture any more";
    if (m_Channel)
        m_Channel->refreshContact(bareJid);
}

// ---- the user's own picture -------------------------------------------------

void XmppPhotos::onOwnVCard()
{
    m_OwnCard = m_Cards->clientVCard();
    m_OwnCardKnown = true;
    // A set-avatar waiting for this vCard is finished here, writing the picture into the vCard
    // just received.
    if (m_OwnPending) {
        publishOwn(true);
        return;
    }
    const QByteArray bytes = m_OwnCard.photo();
    // An own picture that fails check() is told as none, and the channel gets an empty hash.
    const QString refused = bytes.isEmpty() ? QString() : XmppPhotoCache::check(bytes);
    if (!refused.isEmpty())
        LOG_WARNING() << "XMPP: the picture of the user's own vCard is not shown: " << refused;
    m_OwnBytes = refused.isEmpty() ? bytes : QByteArray();
    if (m_Channel) {
        m_Channel->setOwnPhotoHash(m_OwnBytes.isEmpty() ? QStringLiteral("") : XmppPhotoCache::hashOf(m_OwnBytes));
        m_Channel->tellOwnAvatar(m_OwnBytes);
    }
}

Backend::Reply XmppPhotos::setOwn(const QByteArray& chosen)
{
    QByteArray bytes = chosen;
    if (!bytes.isEmpty()) {
        // check() runs on the chosen bytes before any resizing, so the 1 MiB, format and decode
        // rules hold for what the user picked.
        const QString refused = XmppPhotoCache::check(bytes);
        if (!refused.isEmpty())
            return answer(false, refused);
        // For example, a 400 KiB picture exceeds 160 KiB and is re-encoded by fitted(); one of 100
        // KiB is sent as it is.
        if (bytes.size() > MaxOwnBytes) {
            bytes = fitted(bytes);
            if (bytes.isEmpty())
                return answer(false, QStringLiteral("the picture cannot be made small enough for the server"));
            LOG_INFO() << "XMPP: the user's picture of " << chosen.size() << " bytes is sent as " << bytes.size();
        }
    }
    if (!m_Client || !m_Client->isConnected())
        return answer(false, QStringLiteral("not signed in"));
    m_OwnBytes = bytes;
    m_OwnPending = true;
    // With the vCard known it is written at once; otherwise it is asked for again, and
    // onOwnVCard() or the timer finishes the change.
    if (m_OwnCardKnown) {
        publishOwn(true);
    } else {
        m_Cards->requestClientVCard();
        m_OwnWait->start();
    }
    return answer(true);
}

void XmppPhotos::publishOwn(bool withCard)
{
    // Clearing the flag and stopping the timer first means the timer's handler and onOwnVCard()
    // cannot publish a second time.
    m_OwnPending = false;
    m_OwnWait->stop();
    if (!m_Client || !m_Client->isConnected())
        return;
    const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(m_OwnBytes);
    // The type comes from the picture's header, for example "image/png"; clearing sends an empty
    // type.
    const QString mimeType = m_OwnBytes.isEmpty() ? QString() : QStringLiteral("image/") + info.type;
    if (withCard) {
        m_OwnCard.setPhoto(m_OwnBytes);
        m_OwnCard.setPhotoType(mimeType);
        // Empty from and to addresses and a new stanza id make the kept vCard, as it came from the
        // server, go out as a fresh request.
        m_OwnCard.setFrom(QString());
        m_OwnCard.setTo(QString());
        m_OwnCard.setId(QXmppUtils::generateStanzaHash());
        m_Cards->setClientVCard(m_OwnCard);
    }
    if (m_Pep)
        m_Pep->publish(m_OwnBytes, mimeType, info.size);
    LOG_INFO() << "XMPP: the user's picture " << (m_OwnBytes.isEmpty() ? "cleared" : "published");
    if (m_Channel) {
        m_Channel->setOwnPhotoHash(m_OwnBytes.isEmpty() ? QStringLiteral("") : XmppPhotoCache::hashOf(m_OwnBytes));
        m_Channel->tellOwnAvatar(m_OwnBytes);
    }
}

} // namespace Xmpp
} // namespace Vyx
