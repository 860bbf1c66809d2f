/*
 * NotificationBase listens to the contact-list model's insert, remove and data signals and keeps
 * each contact's last online state in m_States. ContactPlayer records the rows present at
 * construction. Each later signal scans its rows, records every change, and calls notify for the
 * first change the subclass's shouldNotify accepts. ContactOnlinePlayer and ContactOfflinePlayer
 * differ only in setting key, sound file and direction.
 */
#include "Utils/Sounds/contact_notification.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAbstractItemModel>

namespace Utils {
namespace ContactNotification {

namespace {

constexpr int OnlineRole = 314;
const char* const ContactOfflineEnabled = "settings/sounds/contactOfflineEnabled";
const char* const ContactOfflineFile = ":/sounds/contact_offline.wav";

} // namespace

NotificationBase::NotificationBase(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, int onlineRole,
                                   QObject* parent)
    : QObject(parent)
    , m_OnlineRole(onlineRole)
    , m_Contacts(contacts)
{
    // Without contacts or a model nothing is connected, and snapshot and scan return at once, so
    // the object stays silent.
    if (!m_Contacts)
        return;
    m_Model = m_Contacts->getModel(Vyx::Contacts::Contacts::ContactListModel);
    if (!m_Model)
        return;
    CONNECT4(m_Model.data(), &QAbstractItemModel::rowsInserted, this, &NotificationBase::rowsInserted);
    CONNECT4(m_Model.data(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &NotificationBase::rowsRemoved);
    CONNECT4(m_Model.data(), &QAbstractItemModel::dataChanged, this, &NotificationBase::dataChanged);
}

Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> NotificationBase::contact(int id) const
{
    return m_Contacts ? m_Contacts->getContact(id) : Vyx::Utils::SharedPointer<Vyx::Contacts::IContact>();
}

void NotificationBase::snapshot()
{
    if (!m_Model)
        return;
    const int rows = m_Model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        const QVariant value = index.data(m_OnlineRole);
        // Rows with no online data are not contacts and are skipped.
        if (!value.isValid())
            continue;
        m_States[index.data(ContactIdRole).toInt()] = value.toBool();
    }
}

void NotificationBase::scan(int first, int last)
{
    if (!m_Model || first < 0)
        return;
    // Clamped to the model's last row, so a signal naming rows past the end scans only existing
    // rows.
    last = qMin(last, m_Model->rowCount() - 1);
    // The roster arrives in slices after the session has opened: until its
    // last slice is in, a contact seen for the first time is part of the
    // list the user signed in to, not one coming online, and is recorded
    // without a sound (as the first snapshot records what is there).
    const bool initialRoster = m_Contacts && !m_Contacts->rosterReceived();
    bool played = false;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        const QVariant value = index.data(m_OnlineRole);
        if (!value.isValid())
            continue;
        const bool online = value.toBool();
        const int id = index.data(ContactIdRole).toInt();
        auto state = m_States.find(id);
        if (state == m_States.end()) {
            if (initialRoster) {
                m_States.insert(id, online);
                continue;
            }
            // After the roster is in, a new contact is recorded as offline and then compared. For
            // example, new id 12 online gives false then true, which is a change the online player
            // notifies.
            state = m_States.insert(id, false);
        }
        if (state.value() == online)
            continue;
        state.value() = online;
        // Only one notify per call: a dataChanged over rows 0 to 9 with three contacts coming
        // online plays one sound, yet records all three.
        if (!played && shouldNotify(online)) {
            played = true;
            notify(contact(id));
        }
    }
}

void NotificationBase::rowsInserted(const QModelIndex& parent, int start, int end)
{
    Q_UNUSED(parent);
    scan(start, end);
}

void NotificationBase::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    scan(topLeft.row(), bottomRight.row());
}

void NotificationBase::rowsRemoved(const QModelIndex& parent, int start, int end)
{
    Q_UNUSED(parent);
    if (!m_Model || start < 0)
        return;
    // Connected to rowsAboutToBeRemoved, so the leaving rows can still be read.
    end = qMin(end, m_Model->rowCount() - 1);
    for (int row = start; row <= end; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        // Group rows carry no contact.
        if (!index.data(m_OnlineRole).isValid())
            continue;
        const int id = index.data(ContactIdRole).toInt();
        m_States.remove(id);
        // Removal counts as going offline, and unlike scan there is no one-per-call limit: the
        // offline player plays for each removed contact row.
        if (shouldNotify(false))
            notify(contact(id));
    }
}

ContactPlayer::ContactPlayer(const QString& settingsKey, const QString& soundFile, int onlineRole,
                             const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent)
    : NotificationBase(contacts, onlineRole, parent)
    , m_Player(settingsKey, soundFile, nullptr)
{
    // Rows already present are recorded so they make no sound on the next signal.
    snapshot();
}

void ContactPlayer::notify(Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> contact)
{
    // The contact is unused; only the setting-controlled sound plays.
    Q_UNUSED(contact);
    m_Player.play();
}

ContactOnlinePlayer::ContactOnlinePlayer(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts,
                                         QObject* parent)
    : ContactPlayer(QLatin1String(Sounds::Keys::ContactOnlineEnabled), QLatin1String(Sounds::ContactOnlineFile),
                    OnlineRole, contacts, parent)
{}

ContactOfflinePlayer::ContactOfflinePlayer(const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts,
                                           QObject* parent)
    : ContactPlayer(QLatin1String(ContactOfflineEnabled), QLatin1String(ContactOfflineFile), OnlineRole, contacts,
                    parent)
{}

} // namespace ContactNotification
} // namespace Utils
