#pragma once

#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Vyx {
namespace Contacts {

// A group of the contact list. Two groups are built in: all contacts that
// are in no group of their own (AllContactsId) and the favourites.
class IGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName NOTIFY nameChanged)
    Q_PROPERTY(int count READ count NOTIFY membersChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)

public:
    enum { AllContactsId = 16777203, FavoritesId = 16777204 };

    IGroup(int id, const QString& name, QObject* parent = nullptr);

    int getId() const { return m_Id; }
    QString getName() const { return m_Name; }
    void setName(const QString& name);
    // Contact ids (of the contacts manager), in list order.
    QList<int> members() const { return m_Members; }
    void setMembers(const QList<int>& ids);
    void appendMembers(const QList<int>& ids);
    int count() const { return m_Members.size(); }
    // Whether the contact list shows the group's contacts. setOpen is the
    // user's choice: shown at once and asked of the service
    // (openRequested); applyOpen is the service's word (no request).
    bool isOpen() const { return m_Open; }
    void setOpen(bool open);
    void applyOpen(bool open);

signals:
    void nameChanged();
    void membersChanged();
    void openChanged();
    void openRequested(bool open);

private:
    int m_Id;
    QString m_Name;
    QList<int> m_Members;
    bool m_Open = true;
};

using GroupPtr = Vyx::Utils::SharedPointer<IGroup>;

} // namespace Contacts
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Contacts::GroupPtr)
