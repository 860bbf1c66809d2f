#pragma once

#include "XmppPhotoCache.h"

#include <Vyx/Backend/Envelope.h>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <QXmppVCardIq.h>

class QTimer;
class QXmppClient;
class QXmppRosterManager;
class QXmppVCardManager;

namespace Vyx {
namespace Xmpp {

class XmppAvatarPep;
class XmppChannel;

// Pictures both ways.
// The contacts': whichever a contact offers, its vCard's photo (announced
// by the hash in its presence, or brought by a vCard asked for its name) or
// the avatar it publishes (XmppAvatarPep); the newest announcement wins.
// A picture is taken from the cache by its hash, else asked for; what comes
// is checked (XmppPhotoCache::check: hash, header, size, a whole decode)
// before it is kept and told: the contact's record then carries it (the
// channel's photo source) and a contact change tells it. A picture refused
// leaves what the contact showed, with a line in the log.
// The user's own: the vCard's photo at sign-in is told as the own avatar;
// set-avatar and clear-avatar change the vCard (its other fields kept), the
// published avatar and the hash in the user's presence.
class XmppPhotos : public QObject
{
    Q_OBJECT

public:
    XmppPhotos(QXmppClient* client, XmppChannel* channel, const QString& account,
               const XmppPhotoCache& cache = XmppPhotoCache(), QObject* parent = nullptr);

    // A contact's picture (empty: none known).
    QByteArray photoOf(const QString& bareJid) const { return m_Photos.value(bareJid.toLower()).bytes; }
    // set-avatar (`chosen` a PNG or JPEG) or clear-avatar (`chosen` empty).
    // A picture of more than 160 KiB is sent smaller (at most 256 pixels a
    // side): servers commonly take no larger stanza.
    Backend::Reply setOwn(const QByteArray& chosen);

private:
    enum class Source { None, VCard, Published };
    struct Photo
    {
        QString hash;
        QByteArray bytes;
        Source source = Source::None;
    };

    bool isContact(const QString& bareJid) const;
    void onPresence(const QString& bareJid, const QString& resource);
    void onVCard(const QXmppVCardIq& card);
    void onOwnVCard();
    void onMetadata(const QString& bareJid, const QString& hash, const QString& mimeType, qint64 bytes);
    void onData(const QString& bareJid, const QString& hash, const QByteArray& bytes, const QString& error);
    // The picture `hash` announced by `source`: from the cache, else asked for.
    void want(const QString& bareJid, const QString& hash, Source source);
    // Checks and, when it passes, keeps and tells a picture that came.
    void take(const QString& bareJid, const QByteArray& bytes, const QString& announcedHash, Source source);
    void show(const QString& bareJid, const QString& hash, const QByteArray& bytes, Source source);
    void forget(const QString& bareJid, Source source);
    // `withCard`: the vCard changes too (its other fields known).
    void publishOwn(bool withCard);

    QPointer<QXmppClient> m_Client;
    QPointer<XmppChannel> m_Channel;
    QString m_Account;
    XmppPhotoCache m_Cache;
    QXmppRosterManager* m_Roster = nullptr;
    QXmppVCardManager* m_Cards = nullptr;
    QPointer<XmppAvatarPep> m_Pep;
    QHash<QString, Photo> m_Photos;           // bare address -> what is shown
    QHash<QString, QString> m_AskedCard;      // bare address -> the hash its vCard should have
    QHash<QString, QString> m_AskedPublished; // bare address -> the hash asked for
    // The user's own vCard as the server keeps it (its other fields stay
    // when the photo changes); a change waits for it.
    QXmppVCardIq m_OwnCard;
    bool m_OwnCardKnown = false;
    bool m_OwnPending = false;
    QByteArray m_OwnBytes;
    QTimer* m_OwnWait = nullptr;
};

} // namespace Xmpp
} // namespace Vyx
