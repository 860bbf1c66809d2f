#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Data {

// One party of a communication session, by address; `contactId` is the
// contacts manager's id of the party (-1: no contact).
class CommsSessionParticipant : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int contactId READ contactId CONSTANT)

public:
    CommsSessionParticipant(const QString& address, const QString& name, int contactId, QObject* parent = nullptr);

    QString address() const { return m_Address; }
    QString name() const { return m_Name; }
    int contactId() const { return m_ContactId; }

private:
    QString m_Address;
    QString m_Name;
    int m_ContactId;
};

// The parties of a session, one row each (roles "name", "address",
// "participant"). The model owns its participants.
class CommsSessionParticipants : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, AddressRole, ParticipantRole };

    explicit CommsSessionParticipants(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Adds a party unless its address is there already; the row or -1.
    int add(const QString& address, const QString& name, int contactId);
    bool contains(const QString& address) const;
    CommsSessionParticipant* participant(int row) const;

private:
    QList<CommsSessionParticipant*> m_Participants;
};

} // namespace Data
} // namespace Vyx
