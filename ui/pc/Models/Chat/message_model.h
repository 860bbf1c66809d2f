#pragma once

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <Vyx/Models/ChatModel.h>

namespace Models {
namespace Chat {

// The transcript of a communications window: one row per message of the
// session's chat model (its source; the messages stay there), in arrival
// order, with the sender and the text; the people typing; the file-transfer
// model of a one-to-one chat.
class MessageModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList typers READ typers NOTIFY typersUpdated)
    Q_PROPERTY(QString ownDisplayName READ ownDisplayName NOTIFY ownDisplayNameChanged)

public:
    enum Roles { SenderRole = Qt::UserRole + 1, TextRole, OwnRole };

    MessageModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, bool makeLinks, QObject* parent);

    void setParticipants(QObject* participants);
    QObject* participants() const { return m_Participants; }
    void setSmileys(QObject* smileys);
    QObject* smileys() const { return m_Smileys; }
    // The chat model whose messages are the rows (null: no rows).
    void setSourceModel(Vyx::Models::ChatModel* model);
    Vyx::Models::ChatModel* sourceModel() const { return m_Source; }
    void setOwnDisplayName(const QString& name);
    QString ownDisplayName() const { return m_OwnName; }
    void setFtModel(QObject* ftModel);
    void clearFtModel();
    QObject* ftModel() const { return m_FtModel; }
    // Whether the last event is a pending file transfer newer than the
    // newest message (its model's "pendingTransfer" property).
    bool isLastEventFileTransfer() const;
    bool makesLinks() const { return m_MakeLinks; }
    QStringList typers() const { return m_Typers; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void typersUpdated();
    void ownDisplayNameChanged();
    void ftRejectedByExtension();

public slots:
    void typersChanged(QStringList typers);
    void onFtRejectedByExtension();
    void messageAdded(int index, Vyx::Data::Message::Data& message);
    void messageRemoved(int index, Vyx::Data::Message::Data& message);
    void messageUpdated(int index, Vyx::Data::Message::Data& message);
    void modelReset();

private:
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    bool m_MakeLinks;
    QPointer<QObject> m_Participants;
    QPointer<QObject> m_Smileys;
    QPointer<Vyx::Models::ChatModel> m_Source;
    QPointer<QObject> m_FtModel;
    QString m_OwnName;
    QStringList m_Typers;
    // The rows announced so far (the source's count once it has told).
    int m_Count = 0;
};

} // namespace Chat
} // namespace Models
