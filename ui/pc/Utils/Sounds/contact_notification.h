#pragma once

#include "Utils/Sounds/temporary_file_player.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;

namespace Utils {
namespace ContactNotification {

// Watches the contact-list model and remembers, per contact, whether it was
// last seen online. One model signal (rows inserted, data changed) makes at
// most one notification, for its first row that changed in the direction
// the subclass asks for; every change is recorded. A contact seen for the
// first time counts as having been offline, except while the session's
// roster is still arriving: those contacts are what the user signed in to.
class NotificationBase : public QObject
{
    Q_OBJECT

public:
    NotificationBase(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, int onlineRole,
                     QObject* parent);

    // The last seen online state of a contact (false when never seen).
    bool lastKnownState(int contactId) const { return m_States.value(contactId, false); }
    bool knows(int contactId) const { return m_States.contains(contactId); }

public slots:
    void rowsInserted(const QModelIndex& parent, int start, int end);
    void rowsRemoved(const QModelIndex& parent, int start, int end);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    virtual void notify(Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> contact) = 0;
    virtual bool shouldNotify(bool online) = 0;

    // Records every row's state without notifying (the first snapshot).
    void snapshot();

    static constexpr int ContactIdRole = 296;

private:
    void scan(int first, int last);
    Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> contact(int id) const;

    int m_OnlineRole;
    QMap<int, bool> m_States;
    QPointer<QAbstractItemModel> m_Model;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
};

// A notification that plays a sound switched by a user setting.
class ContactPlayer : public NotificationBase
{
    Q_OBJECT

public:
    ContactPlayer(const QString& settingsKey, const QString& soundFile, int onlineRole,
                  const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent);

    const Sounds::SettingsBoolPlayer& player() const { return m_Player; }

protected:
    void notify(Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> contact) override;

private:
    Sounds::SettingsBoolPlayer m_Player;
};

// The sound of a contact coming online ("settings/sounds/contactOnlineEnabled").
class ContactOnlinePlayer : public ContactPlayer
{
    Q_OBJECT

public:
    ContactOnlinePlayer(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent);

protected:
    bool shouldNotify(bool online) override { return online; }
};

// The sound of a contact going offline ("settings/sounds/contactOfflineEnabled").
class ContactOfflinePlayer : public ContactPlayer
{
    Q_OBJECT

public:
    ContactOfflinePlayer(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent);

protected:
    bool shouldNotify(bool online) override { return !online; }
};

} // namespace ContactNotification
} // namespace Utils
