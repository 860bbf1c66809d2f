#pragma once

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <Vyx/Controllers/ChatInterface.h>

namespace Models {
namespace Chat {

// The transcript of a communications window: one row per message of the
// session's chat (its source), in arrival order, with the sender and the
// text; the people typing; the file-transfer model of a one-to-one chat.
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
    // The chat whose messages are the rows (null: no rows).
    void setSourceModel(Vyx::Controllers::ChatInterface* chat);
    Vyx::Controllers::ChatInterface* sourceModel() const { return m_Source; }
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

private:
    void sourceChanged();

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    bool m_MakeLinks;
    QPointer<QObject> m_Participants;
    QPointer<QObject> m_Smileys;
    QPointer<Vyx::Controllers::ChatInterface> m_Source;
    QPointer<QObject> m_FtModel;
    QString m_OwnName;
    QStringList m_Typers;
    // The messages as rows: sender and text.
    QList<QPair<QString, QString>> m_Rows;
};

} // namespace Chat
} // namespace Models
