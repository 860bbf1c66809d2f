#pragma once

#include "Models/Chat/file_transfer_blocks.h"
#include "Models/Chat/transcript_runs.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Data/Message.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/FTModel.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace QML {
class Style;
}

namespace Models {
namespace Chat {

// The chat of one communication session as one HTML page (`htmlContent`,
// which the chat pane's web view loads in full) and a stream of HTML blocks
// (a message, a file transfer, a system line) for the loaded page. Keeps no
// messages of its own: they stay in the chat model (and the file-transfer
// model of a one-to-one chat). Also gives the typing line and the time of
// the last received message.
class MessageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString htmlContent READ htmlContent NOTIFY htmlChanged)
    Q_PROPERTY(QString typingNotification READ typingNotification NOTIFY typingNotificationChanged)
    Q_PROPERTY(QDateTime lastMessageReceived READ lastMessageReceived NOTIFY lastMessageReceivedChanged)
    // The same time as the status line shows it (date and minute): it
    // changes only when that text does, so a binding on it is not run
    // again for every received message.
    Q_PROPERTY(QString lastMessageReceivedText READ lastMessageReceivedText NOTIFY lastMessageReceivedTextChanged)
    Q_PROPERTY(int maxMessageLength READ maxMessageLength CONSTANT)

public:
    enum MessageAge {
        Recent = Vyx::Models::ChatModel::Conversation,
        Yesterday = Vyx::Models::ChatModel::Yesterday,
        LastWeek = Vyx::Models::ChatModel::LastWeek,
        LastMonth = Vyx::Models::ChatModel::LastMonth,
        All = Vyx::Models::ChatModel::All
    };
    Q_ENUM(MessageAge)

    // The client's configuration as the file transfers' limits read it.
    using ConfigLookup = FileTransferBlocks::ConfigLookup;

    // theme: that of the window that shows the transcript, which its style
    // sheet is made from and followed (null: no style sheet).
    MessageModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, bool linksOn, QML::Style* theme,
                 ConfigLookup config, QObject* parent);

    void setParticipants(Vyx::Data::CommsSessionParticipants* participants);
    Vyx::Data::CommsSessionParticipants* participants() const { return m_Participants; }
    void setSmileys(Vyx::Models::SmileysPtr* smileys);
    Vyx::Models::SmileysPtr* smileys() const { return m_Smileys; }
    void setSourceModel(Vyx::Models::ChatModel* model);
    Vyx::Models::ChatModel* sourceModel() const { return m_Source; }
    void setOwnDisplayName(const QString& name);
    QString ownDisplayName() const { return m_OwnName; }
    void setFtModel(Vyx::Models::FTModel* model);
    void clearFtModel();
    Vyx::Models::FTModel* ftModel() const { return m_FtModel; }
    bool isLastEventFileTransfer() const;
    bool linksOn() const { return m_LinksOn; }

    const QList<Vyx::Data::Message::Data>& getMessages() const;
    void setMessagesRead();
    QString getDesktopShareDisplayName(const QString& text) const;

    QString htmlContent() const { return m_Html; }
    QString typingNotification() const { return m_Typing; }
    QDateTime lastMessageReceived() const { return m_LastReceived; }
    QString lastMessageReceivedText() const { return m_LastReceivedText; }
    int maxMessageLength() const { return m_MaxLength; }
    bool pageLoaded() const { return m_PageLoaded; }
    QString styleSheet() const { return m_StyleSheet; }

signals:
    void htmlChanged();
    // The four page signals (the chat binding takes them to the chat pane):
    // a block at the end or, with `prepend`, at the start; a transfer's
    // block inside and progress; a participant's new name.
    void messageAdded(const QString& messageHtml, bool prepend = false);
    void incomingMessage();
    void acceptFt(QVariant id);
    void cancelFt(QVariant id);
    void stateChanged(const QString& id, const QString& innerHtml);
    void progressChanged(const QString& id, int percent, const QString& bytes);
    void typingNotificationChanged();
    void lastMessageReceivedChanged();
    void lastMessageReceivedTextChanged();
    void contactNameChanged(const QString& contactId, const QString& name);

public:
    // The line for a file that could not be offered: the party by name (the
    // address when it has none), the reason and what to do about it.
    static QString fileNotSentText(const QString& party, const QString& address, const QString& fileName,
                                   const QString& reason);

public slots:
    void pageLoadFinished();
    void pageLoadFinishedDelayed();
    void updateMessagesFrom(int age);
    void deleteHistory();
    void onShowAddUsersInfo();
    void onFtRejectedByExtension();
    // A file the user chose could not be offered to the party (its name and
    // address): a system line says why and what to do.
    void fileNotSent(const QString& party, const QString& address, const QString& fileName, const QString& reason);
    void messageAdded(int index, Vyx::Data::Message::Data& message);
    void messageRemoved(int index, Vyx::Data::Message::Data& message);
    void messageUpdated(int index, Vyx::Data::Message::Data& message);
    void participantAdded(QStringList names, bool initialList);
    void participantGuestPending(QString id, QString name);
    void participantRemoved(QString name, Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                            Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason);
    void guestParticipantAccepted(QString name);
    void participantJoinedShare(QString data);
    void participantLeftShare(QString data);
    void onRoomClosed();
    void onCurrentSharerChanged(QString oldSharerJid, QString newSharerJid);
    void modelReset();
    void addFiletransfer(Vyx::Data::FTAdapter* ft);
    void ftStateChanged(Vyx::Data::FTAdapter::State state);
    void ftProgressChanged(QString id, int percent, qlonglong bytes);
    void acceptFtClicked(QVariant id);
    void cancelFtClicked(QVariant id);
    void openFileClicked(QVariant id);
    void showFileInFolderClicked(QVariant id);
    void onFileTransferRejected(Vyx::Data::FTAdapter::RejectReason reason);
    void typersChanged(QStringList typers);
    void participantNameChanged(QString contactId, QString newName);
    void cssChanged();

private:
    QString createHtml(const Vyx::Data::Message::Data& message);
    QString createFtHtml(Vyx::Data::FTAdapter* ft);
    void connectFt(Vyx::Data::FTAdapter* ft);
    void addHtml(const QString& html, bool incoming, bool prepend);
    void addSystemMessage(const QString& text);
    void generateCss();
    QString nameOf(const QString& id) const;
    void setLastReceived(const QDateTime& time);
    void announceLastReceived(const QDateTime& before);
    static bool hasShareTags(const QString& text);
    static QString now();

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Models::ChatModel> m_Source;
    QPointer<Vyx::Models::FTModel> m_FtModel;
    QStringList m_Pending;
    bool m_PageLoaded = false;
    QPointer<Vyx::Models::SmileysPtr> m_Smileys;
    QString m_Html;
    bool m_LinksOn;
    QPointer<Vyx::Data::CommsSessionParticipants> m_Participants;
    QHash<QString, QString> m_Names;
    int m_MaxLength = 0;
    QPointer<QML::Style> m_Theme;
    FileTransferBlocks m_Transfers;
    int m_Age = 0;
    TranscriptRuns m_Runs;
    QString m_OwnName;
    QString m_StyleSheet;
    QString m_Typing;
    QDateTime m_LastReceived;
    QString m_LastReceivedText;
    // While the page is rebuilt the last received time is announced once,
    // at the end, not for every message.
    bool m_Rebuilding = false;
};

} // namespace Chat
} // namespace Models
