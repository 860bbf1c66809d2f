#pragma once

#include <Vyx/Backend/Channel.h>

#include <QHash>
#include <QPointer>

class QXmppClient;
class QXmppRosterManager;
class QXmppTransferJob;
class QXmppTransferManager;
class QXmppDiscoveryIq;

namespace Vyx {
namespace Xmpp {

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

    XmppTransfers(QXmppClient* client, QObject* parent = nullptr);
    ~XmppTransfers() override;

    bool carries(const QString& area) const override;

    // The server's SOCKS5 proxy found by service discovery (empty: none yet).
    QString proxy() const;
    // A peer's offered name as the area gets it.
    static QString offeredName(const QString& name);

protected:
    bool transmit(const Backend::Request& request) override;

private:
    Backend::Reply offer(const Backend::Request& request);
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
    quint64 m_NextId = 0;
};

} // namespace Xmpp
} // namespace Vyx
