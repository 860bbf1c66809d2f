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
    Q_PROPERTY(int qValue READ qValue NOTIFY qValueChanged)

public:
    enum { AllContactsId = 16777203, FavoritesId = 16777204 };

    IGroup(int id, const QString& name, QObject* parent = nullptr);

    int getId() const { return m_Id; }
    QString getName() const { return m_Name; }
    // A group of the service (see setServed) is renamed by the service:
    // setName asks for it (renameRequested) and the name changes when the
    // service tells it (applyName). Other groups take the name at once.
    void setName(const QString& name);
    void applyName(const QString& name);
    void setServed(bool served) { m_Served = served; }
    bool isServed() const { return m_Served; }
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
    // The group's place among the user's groups as the service keeps it:
    // the smaller stands first, equal values in the service's list order.
    int qValue() const { return m_Q; }
    void applyQValue(int q);
    enum Move { MoveFirst, MoveUp, MoveDown, MoveLast };

public slots:
    // The user's reordering: asked of the service (moveRequested); the
    // place changes when the service tells the new q values.
    void moveFirst() { emit moveRequested(MoveFirst); }
    void moveUp() { emit moveRequested(MoveUp); }
    void moveDown() { emit moveRequested(MoveDown); }
    void moveLast() { emit moveRequested(MoveLast); }

signals:
    void qValueChanged();
    void moveRequested(int move);
    void nameChanged();
    void membersChanged();
    void openChanged();
    void openRequested(bool open);
    void renameRequested(const QString& name);

private:
    int m_Id;
    QString m_Name;
    QList<int> m_Members;
    bool m_Open = true;
    bool m_Served = false;
    int m_Q = 0;
};

using GroupPtr = Vyx::Utils::SharedPointer<IGroup>;

} // namespace Contacts
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Contacts::GroupPtr)
