#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QXmppCarbonManager;
class QXmppClient;
class QXmppDiscoveryIq;
class QXmppMamManager;
class QXmppMessage;

namespace Vyx {
namespace Xmpp {

class ForwardGuard;

// What the server keeps and copies of the user's one-to-one chats, used
// only when the server offers it (service discovery of the server and of
// the user's own address after every sign-in):
// - message carbons: a message the user sends from another program of
//   theirs, or one that reaches another of their programs, is copied here;
// - the archive: opening a chat brings its most recent messages (at most
//   `HistoryLimit`), oldest first, once per chat and sign-in.
// Copies and archive results are taken only from the user's own account
// (a stanza forwarding a message "from" anyone else is logged and dropped)
// and only for the chats and queries this program asked about.
class XmppArchive : public QObject
{
    Q_OBJECT

public:
    // A forwarded message: `peer` is the other party (a bare address),
    // `sent` whether the user wrote it, `archived` whether it came from the
    // archive.
    using Deliver = std::function<void(const QXmppMessage& message, const QString& peer, bool sent, bool archived)>;

    XmppArchive(QXmppClient* client, const QString& account, Deliver deliver, QObject* parent = nullptr);
    ~XmppArchive() override;

    static constexpr int HistoryLimit = 50;

    bool featuresKnown() const { return m_Known; }
    bool carbonsOffered() const { return m_CarbonsOffered; }
    bool archiveOffered() const { return m_ArchiveOffered; }

    // Brings the recent history of the chat with `peer` (a bare address)
    // once per sign-in; nothing when the server keeps no archive.
    void fetch(const QString& peer);

signals:
    // Service discovery answered (both the server and the account).
    void featuresDiscovered();

private:
    void discover();
    void onInfo(const QXmppDiscoveryIq& iq);
    void apply();
    void onCarbon(const QXmppMessage& message, bool sent);
    void onArchived(const QString& queryId, const QXmppMessage& message);
    void onArchiveDone(const QString& queryId);

    struct Query
    {
        QString peer;
        QList<QXmppMessage> messages;
    };

    QPointer<QXmppClient> m_Client;
    QString m_Account;
    Deliver m_Deliver;
    ForwardGuard* m_Guard = nullptr;
    QXmppCarbonManager* m_Carbons = nullptr;
    QXmppMamManager* m_Archive = nullptr;
    QSet<QString> m_InfoQueries; // discovery ids still unanswered
    QSet<QString> m_Features;
    bool m_Known = false;
    bool m_CarbonsOffered = false;
    bool m_ArchiveOffered = false;
    QHash<QString, Query> m_Queries; // archive query id -> its chat
    QSet<QString> m_Fetched;         // peers whose history came this sign-in
    QSet<QString> m_Waiting;         // peers asked for before discovery answered
};

} // namespace Xmpp
} // namespace Vyx
