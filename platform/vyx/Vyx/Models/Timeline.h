#pragma once

#include <Vyx/Dapi/DapiErrorInfo.h>

#include <Vyx/Backend/Channel.h>
#include <Vyx/MediaEngine/IMediaPlayer.h>

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>

namespace Vyx {
namespace Models {

class TimelineEntry;
class TimelineEntryVoiceMail;

// The session's history: a list model of TimelineEntry objects (newest
// first), the counts of missed calls, unread chats and unread voice mails,
// and the count of new communications for the history button's badge.
// Client of the areas "history" (the entries and their counts) and
// "timeline" (the count of new communications, which is the history's
// missed calls not yet seen): attach() adds both to the session's channel.
//
// Deleting entries and changing their read state can fail on the service:
// voicemailDeleteFailed() and voicemailSetReadStatusFailed() say so, once
// per refused request.
class Timeline : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int newCommsCount READ newCommsCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(int missedCallsCount READ missedCallsCount NOTIFY countsChanged)
    Q_PROPERTY(int missedChatCount READ missedChatCount NOTIFY countsChanged)
    Q_PROPERTY(int unreadVoiceMailsCount READ unreadVoiceMailsCount NOTIFY countsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The last fetch of the history was refused (the service keeps calls
    // and messages in one history: both fail together).
    Q_PROPERTY(bool calllogsRetrievalFailed READ retrievalFailed NOTIFY retrievalFailedChanged)
    Q_PROPERTY(bool voicemailRetrievalFailed READ retrievalFailed NOTIFY retrievalFailedChanged)

public:
    enum Roles {
        // The selection handlers' row kind: 4, a history entry.
        RowKindRole = 317,
        ObjectRole = 351,
        IdRole = Qt::UserRole + 1,
        TypeRole,
        NameRole,
        TimeRole,
        MissedRole,
    };

    explicit Timeline(QObject* parent = nullptr);
    ~Timeline() override;

    // Adds the controllers of both areas to the channel.
    void attach(Backend::Channel* channel);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int newCommsCount() const { return m_NewComms; }
    int missedCallsCount() const { return m_MissedCalls; }
    int missedChatCount() const { return m_MissedChats; }
    int unreadVoiceMailsCount() const { return m_UnreadMessages; }
    TimelineEntry* entry(int row) const { return m_Entries.value(row); }
    TimelineEntry* entry(const QString& identifier) const;

    // The user looked at the history: the service sets the count to 0.
    Q_INVOKABLE void markAllRead();
    // Asks the service for the whole history again (the entries arrive in
    // batches).
    Q_INVOKABLE void fetchCallLogs();
    Q_INVOKABLE void deleteVoiceMail(const QString& identifier);
    Q_INVOKABLE void deleteEntries(const QStringList& identifiers);
    Q_INVOKABLE void setReadStatus(const QStringList& identifiers);
    // The entries count as new (unread) again.
    Q_INVOKABLE void setUnreadStatus(const QStringList& identifiers);
    // The call logs were looked at then: missed calls until then count as seen.
    void setLastCallLogsVisitedTime(const QDateTime& time);
    QDateTime lastCallLogsVisitedTime() const { return m_Visited; }
    Q_INVOKABLE void clearMissedCalls();
    Q_INVOKABLE void clearMissedChats();
    Q_INVOKABLE void clearUnreadVoiceMails();
    Q_INVOKABLE void clearMissedHistory();
    bool retrievalFailed() const { return m_RetrievalFailed; }
    // The identifiers of the entry's unread messages (its own while unread).
    Q_INVOKABLE QStringList getUnreadMsgIds(QObject* entry) const;

    // How voice and video messages get their player (the program's
    // multimedia back end); without one they end in MediaPlayerMissing.
    void setMediaPlayerFactory(MediaEngine::MediaPlayerFactory factory) { m_Players = std::move(factory); }
    MediaEngine::IMediaPlayer* makeMediaPlayer(QObject* parent) const
    {
        return m_Players ? m_Players(parent) : nullptr;
    }
    // Asks the service for the message's media; the entry hears the answer
    // (mediaDownloaded).
    void downloadMedia(TimelineEntryVoiceMail* entry);

    // One event of either area (what the channel hands the controllers).
    void handleEvent(const Backend::Event& event);

signals:
    void newCommsCountChanged();
    void countsChanged();
    void countChanged();
    void voicemailDeleteFailed();
    void voicemailSetReadStatusFailed();
    void fetchFailed();
    void retrievalFailedChanged();
    // The call history's fetch was answered, or refused (error: the reply's
    // text and code).
    void dapiCallLogsReceived();
    void dapiCallLogsRetrievalFailed(int error, const Vyx::Dapi::DapiErrorInfo& info);

private:
    class AreaLink;
    void handleHistoryEvent(const Backend::Event& event);
    void handleTimelineEvent(const Backend::Event& event);
    void addOrUpdate(const QVariantList& entries);
    void remove(const QVariantList& ids);
    void setRetrievalFailed(bool failed);
    void clearMissed(const QString& kind);
    int rowOf(const QString& identifier) const;

    AreaLink* m_History = nullptr;
    AreaLink* m_TimelineLink = nullptr;
    QList<TimelineEntry*> m_Entries; // newest first
    QHash<QString, TimelineEntry*> m_ById;
    int m_NewComms = 0;
    int m_MissedCalls = 0;
    int m_MissedChats = 0;
    int m_UnreadMessages = 0;
    QDateTime m_Visited;
    MediaEngine::MediaPlayerFactory m_Players;
    bool m_RetrievalFailed = false;
};

// The history of one kind, for the history view: chats, calls, or voice,
// video and fax messages.
class TimelineFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Type { Chat = 0, Call = 1, VoiceMail = 2 };
    Q_ENUM(Type)

    explicit TimelineFilter(QObject* parent = nullptr);
    Type filterType() const { return m_Type; }
    void resetFilter(Type type);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    Type m_Type = Call;
};

} // namespace Models
} // namespace Vyx
