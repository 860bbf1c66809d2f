#pragma once

#include <Vyx/Contacts/ContactPtr.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace Vyx {
namespace Models {

// The people who asked to watch the user's presence and wait for an
// answer (the contacts manager's model 132), oldest first. Roles: 327
// "contact" (the requester's contact object), "name" (the name the request
// gave, else the address), "jid" (the address asked from). A row goes when
// the service reports the request answered, or when its contact goes.
class PresenceRequests : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { ContactRole = 327, NameRole = Qt::UserRole + 1, AddressRole };

    explicit PresenceRequests(QObject* parent = nullptr);
    ~PresenceRequests() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A request from the address; a second one from the same address only
    // updates the name.
    void add(const QString& address, const QString& name, const Contacts::ContactPtr& contact);
    void remove(const QString& address);
    // The address the contact's request came from (empty when it has none).
    QString addressOf(const Contacts::IContact* contact) const;

private:
    struct Request
    {
        QString address;
        QString name;
        Contacts::ContactPtr contact;
    };
    int rowOf(const QString& address) const;
    void dropGone(QObject* gone);

    QList<Request> m_Requests;
};

} // namespace Models
} // namespace Vyx
