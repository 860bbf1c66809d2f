#pragma once

#include <Vyx/Backend/Channel.h>

#include <QHash>
#include <QPointer>

class QXmppClient;
class QXmppRosterManager;
class QXmppTransferJob;
class QXmppTransferManager;
class QXmppDiscoveryIq;
class QTimer;

namespace Vyx {
namespace Xmpp {

class XmppHttpFiles;

// The area "files" over XMPP: files offered and received through the
// client's stream initiation (SOCKS5 bytestreams, through the server's proxy
// when service discovery finds one, else directly, or in-band), translated
// both ways between the area's words and the transfer jobs:
// - "offer" {to, name, data}: the data goes to the peer's most available
//   resource; the reply carries the transfer's id. Then "state" Running (6)
//   once the bytes flow, "progress" {bytes} as they go, and "state" Sent (7)
//   when all arrived, or Cancelled (8) when the peer declined, cancelled or
//   the transfer broke;
// - a peer's offer: "offer" {from, name, size}; "accept" (the bytes come as
//   "data" {offset, chunk} events, the controller writes them where the user
//   chose) or "decline"; at the end "state" Received (19) when the bytes and
//   their hash match the offer, else Cancelled (8);
// - "cancel" stops a transfer either way.
// When the server offers an HTTP file share (`XmppHttpFiles`), a file goes
// there and its link to the peer whenever the peer's client does not take
// files by stream initiation (its service discovery does not list it, or it
// does not answer within PeerQueryMs), and also to a peer not signed in;
// links peers send arrive as offers like any other.
// What a peer says is only what it says: the name goes as given (cut to
// MaxNameLength characters, without control characters; the controller makes
// a safe file name of it), a size of more than MaxOfferSize is refused at
// once, and bytes beyond the offered size end the transfer.
class XmppTransfers : public Backend::Channel
{
    Q_OBJECT

public:
    static constexpr int MaxNameLength = 8192;
    static constexpr qint64 MaxOfferSize = qint64(4) * 1024 * 1024 * 1024;
    // The transfer states of the area, as the file-transfer controller reads them.
    static constexpr int StateRunning = 6;
    static constexpr int StateSent = 7;
    static constexpr int StateCancelled = 8;
    // Ended by what broke on the way (a server, the network), not by a person.
    static constexpr int StateFailed = 9;
    static constexpr int StateReceived = 19;
    // How long a peer's client is given to say what it takes.
    static constexpr int PeerQueryMs = 5000;

    XmppTransfers(QXmppClient* client, QObject* parent = nullptr);
    ~XmppTransfers() override;

    bool carries(const QString& area) const override;

    // The server's SOCKS5 proxy found by service discovery (empty: none yet).
    QString proxy() const;
    // A peer's offered name as the area gets it.
    static QString offeredName(const QString& name);
    // The server's HTTP file share as the transfers use it.
    XmppHttpFiles* httpFiles() const { return m_Http; }

protected:
    bool transmit(const Backend::Request& request) override;

private:
    // Answers by itself: the peer's client may be asked first.
    void offer(const Backend::Request& request);
    void respond(const Backend::Request& request, Backend::Reply reply);
    // Sends the offer waiting on discovery query `query` by streams or by link.
    void settle(const QString& query, bool streams);
    Backend::Reply offerPeerToPeer(const QString& full, const QString& name, const QByteArray& data);
    Backend::Reply offerByLink(const QString& to, const QString& name, const QByteArray& data);
    // Whether the client that sent `info` takes files by stream initiation.
    static bool takesStreams(const QXmppDiscoveryIq& info);
    Backend::Reply answer(const Backend::Request& request);
    QString fullJidOf(const QString& bareJid) const;
    void watch(const QString& id, QXmppTransferJob* job);
    void onFileReceived(QXmppTransferJob* job);
    void onJobFinished(const QString& id, QXmppTransferJob* job);
    void onInfo(const QXmppDiscoveryIq& info);
    void discoverProxy();
    void event(const QString& kind, const QString& id, const QVariantMap& data);

    QPointer<QXmppClient> m_Client;
    QPointer<QXmppTransferManager> m_Manager;
    QXmppRosterManager* m_Roster = nullptr;
    QHash<QString, QPointer<QXmppTransferJob>> m_Jobs;
    XmppHttpFiles* m_Http = nullptr;
    // Offers waiting for the peer's client to say what it takes, by the
    // discovery query's id.
    struct Waiting
    {
        Backend::Request request;
        QString full;
        QPointer<QTimer> timer;
    };
    QHash<QString, Waiting> m_Waiting;
    quint64 m_NextId = 0;
};

} // namespace Xmpp
} // namespace Vyx
