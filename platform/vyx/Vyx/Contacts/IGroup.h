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

signals:
    void nameChanged();
    void membersChanged();

private:
    int m_Id;
    QString m_Name;
    QList<int> m_Members;
};

using GroupPtr = Vyx::Utils::SharedPointer<IGroup>;

} // namespace Contacts
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Contacts::GroupPtr)
