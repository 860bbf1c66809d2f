#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QXmppClient;
class QXmppHttpUploadRequestIq;
class QXmppHttpUploadSlotIq;
class QXmppMessage;
class QXmppUploadRequestManager;

namespace Vyx {
namespace Xmpp {

// Files through the server's HTTP file share, in the words of the area
// "files" (which `XmppTransfers` speaks):
// - sent: a slot is asked of the share the server offers, the bytes go up
//   with an HTTP PUT, and the link goes to the peer in a chat message whose
//   body is the link and which carries it as out-of-band data: "state"
//   Running (6) once the upload starts, "progress" {bytes}, then Sent (7),
//   or Failed (9) when the server refused or the upload broke (Cancelled
//   (8) when cancelled);
// - received: a chat message carrying an out-of-band link (http or https
//   only) is asked for the file's size (HTTP HEAD), then offered as "offer"
//   {from, name, size}, its name the link's last part; "accept" downloads it
//   (HTTP GET, no redirects) as "data" {offset, chunk} events, ending in
//   Received (19); more bytes than announced, an answer that is not 200, a
//   redirect or a server silent for longer than the stall time end it as
//   Failed (9), and the file-transfer controller removes what came.
//   "decline" downloads nothing; "cancel" ends it as Cancelled (8).
// What a link's server says is only what it says: a size above
// `XmppTransfers::MaxOfferSize`, or none, means no offer.
class XmppHttpFiles : public QObject
{
    Q_OBJECT

public:
    // What the area hears: the event's kind, the transfer's id, its data.
    using Tell = std::function<void(const QString& kind, const QString& id, const QVariantMap& data)>;

    static constexpr int MaxLinkLength = 4096;
    // A server that sends nothing for this long ends its transfer.
    static constexpr int DefaultStallMs = 30000;
    // Links asked about at once; more are left as the plain text they came in.
    static constexpr int MaxPendingLinks = 16;

    XmppHttpFiles(QXmppClient* client, Tell tell, QObject* parent = nullptr);
    ~XmppHttpFiles() override;

    // Whether the server offers a file share that takes `size` bytes.
    bool canUpload(qint64 size) const;
    // Uploads `data` as `name` and sends its link to `to` (a bare address)
    // as transfer `id`; false (and why) when no slot can be asked for.
    bool upload(const QString& id, const QString& to, const QString& name, const QByteArray& data, QString* why);
    // Whether `id` is a transfer of the share.
    bool has(const QString& id) const;
    // "accept", "decline" or "cancel" of one of its transfers; false (and
    // why) when the transfer is not in a state for it.
    bool answer(const QString& verb, const QString& id, QString* why);

    // The link a peer sent, when it may be downloaded: http or https, a host,
    // no user or password, at most MaxLinkLength characters; else an empty
    // URL and the reason.
    static QUrl checkedLink(const QString& link, QString* why);
    // The name a link's file is offered under: its path's last part, decoded.
    static QString nameOfLink(const QUrl& link);

    // For tests: the stall time of every transfer started from now on.
    void setStallTimeout(int ms) { m_StallMs = ms; }

private:
    struct Upload
    {
        QString to;
        QString service;
        QString name;
        QByteArray data;
        QString slotRequest;
        QPointer<QNetworkReply> reply;
        QPointer<QTimer> slotTimer;
    };
    struct Link
    {
        QString from;
        QUrl url;
        QString name;
        qint64 size = 0;
        qint64 received = 0;
        QPointer<QNetworkReply> reply;
    };

    // The server's share that takes `size` bytes (empty: none).
    QString serviceFor(qint64 size) const;
    void onMessage(const QXmppMessage& message);
    void onHeadFinished(QNetworkReply* reply, const QString& from, const QUrl& url);
    void onSlot(const QXmppHttpUploadSlotIq& slot);
    void onSlotFailed(const QXmppHttpUploadRequestIq& request);
    void onUploaded(const QString& id);
    void onDownloadData(const QString& id);
    void onDownloaded(const QString& id);
    void endUpload(const QString& id, bool sent, const QString& why);
    void endLink(const QString& id, int state, const QString& why);
    QNetworkReply* send(const QByteArray& verb, const QUrl& url, const QByteArray& body = QByteArray(),
                        const QHash<QByteArray, QByteArray>& headers = {});
    QString uploadOfSlot(const QString& slotRequest, const QString& from) const;

    QPointer<QXmppClient> m_Client;
    QXmppUploadRequestManager* m_Uploads = nullptr;
    QNetworkAccessManager* m_Network = nullptr;
    Tell m_Tell;
    QHash<QString, Upload> m_Upload;
    QHash<QString, Link> m_Links;
    int m_Probing = 0;
    int m_StallMs = DefaultStallMs;
    quint64 m_NextId = 0;
};

} // namespace Xmpp
} // namespace Vyx
