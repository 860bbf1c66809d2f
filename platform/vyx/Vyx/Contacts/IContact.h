#pragma once

#include <Vyx/Contacts/Properties.h>
#include <Vyx/Contacts/PropertyList.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Vyx {
namespace Presence {
class PresenceData;
}
namespace Contacts {

// A contact of the signed-in user, owned by the contacts manager
// (Vyx::Contacts::Contacts). The system holds contacts through
// Vyx::Contacts::ContactPtr, which reads as empty once the contact is gone.
//
// The own contact has id 0. A temporary contact is one the session made
// for an address that is on no list (a caller, an add-in's request).
class IContact : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId NOTIFY idChanged)
    Q_PROPERTY(QString name READ getName NOTIFY nameChanged)
    Q_PROPERTY(QString uiName READ getDisplayName NOTIFY nameChanged)
    Q_PROPERTY(QString jid READ getJid NOTIFY propertiesChanged)
    Q_PROPERTY(bool isTemporary READ isTemporary NOTIFY temporaryChanged)
    Q_PROPERTY(bool isSearchResult READ isSearchResult CONSTANT)
    Q_PROPERTY(bool isSubscribed READ isSubscribed CONSTANT)
    Q_PROPERTY(QObject* presence READ presenceObject CONSTANT)
    Q_PROPERTY(int blfState READ blfStateValue NOTIFY blfStateChanged)

public:
    // The line state of a watched contact (team telephony).
    enum BlfState { BlfUnknown = 0, BlfOffline = 1, BlfIdle = 2, BlfRinging = 3, BlfRingingOut = 4, BlfInCall = 5 };
    Q_ENUM(BlfState)

    explicit IContact(QObject* parent = nullptr);
    IContact(int id, QObject* parent);
    ~IContact() override;

    int getId() const { return m_Id; }
    // The service's id of the person (the directory's), 0 when none.
    int serverId() const { return m_ServerId; }
    void setServerId(int id) { m_ServerId = id; }

    // The name shown for the contact; its name text unless it was given
    // another (setDisplayName).
    QString getDisplayName() const;
    void setDisplayName(const QString& name);
    // The contact's own name (the name text).
    QString getName() const { return m_Name; }
    // The address the contact is reached at first: SIP, else phone, else IM.
    QString getPrimaryText() const;
    QString getJid() const { return m_Properties.value(Properties::Jid).toString(); }
    // The title of the contact's personal meeting room (empty: none known).
    QString getRoomTitle() const { return m_RoomTitle; }
    void setRoomTitle(const QString& title);

    bool isTemporary() const { return m_Temporary; }
    void setTemporary(bool temporary);
    // A contact made from a directory search's result, and the search text
    // that found it.
    bool isSearchResult() const { return m_SearchResult; }
    void setIsSearchResult(bool searchResult) { m_SearchResult = searchResult; }
    QString searchHitString() const { return m_SearchHitString; }
    void setSearchHitString(const QString& text) { m_SearchHitString = text; }
    // Whether the contact's presence is fetched while it is shown (cleared
    // for the contacts of a large directory).
    bool fetchesPresence() const { return m_FetchesPresence; }
    void setFetchesPresence(bool fetch) { m_FetchesPresence = fetch; }
    bool isSubscribed() const { return !m_Temporary; }
    // Lets the contact watch the user's presence (answers its presence
    // request), or declines that; through the contacts manager that owns it.
    void subscribe();
    void unsubscribe();
    // True for contacts that Remove Contacts must leave alone (the own
    // contact).
    bool isUnremovable() const { return m_Id == 0; }

    // The property map by key (QObject's own properties by name stay reachable).
    using QObject::setProperty;
    QVariant getProperty(Properties::Key key) const { return m_Properties.value(key); }
    void setProperty(Properties::Key key, const QVariant& value);
    QMap<Properties::Key, QVariant> getProperties() const { return m_Properties.toMap(); }
    // Takes every property of the map (values that are no text become
    // text); `changed` gets the keys whose value changed. False for an empty
    // map. `notify`: tell propertiesChanged.
    bool setProperties(const QMap<Properties::Key, QVariant>& properties, QMap<Properties::Key, QVariant>& changed,
                       bool notify);
    // The properties of a contact that has none yet, taken whole without
    // telling (values that are no text become text). False for an empty
    // list or a contact that has properties already.
    bool takeProperties(PropertyList properties);

    // Made at the first ask: most contacts of a large directory never show
    // a presence, and most of a large roster's only as a row's state. A
    // contact's presence as the roster first told it waits here until then.
    Presence::PresenceData* getPresence() const;
    QObject* presenceObject() const;
    // The presence of a new contact (no presence object yet) as the service
    // told it: state (outside 1 to 19: none), status text, the person's own
    // location, the date of the last change (ms since 1970; 0: none) and
    // the signed-in devices. The presence object starts from these.
    void setInitialPresence(int state, const QString& statusText, const QString& location, qint64 dateMs,
                            const QVariantList& devices);
    // The state, whether it counts as online, and the status text, read
    // without making the presence object.
    int presenceState() const;
    bool isOnline() const;
    QString presenceStatusText() const;

    BlfState getBlfState() const { return m_BlfState; }
    int blfStateValue() const { return int(m_BlfState); }
    void setBlfState(BlfState state);

signals:
    void nameChanged();
    void propertiesChanged();
    void temporaryChanged();
    // A temporary contact became a listed one (its id is the list's now).
    void idChanged();
    void contactAdded();
    void blfStateChanged(BlfState state);

private:
    friend class ContactsImpl;
    friend class LocalContactAdoption;
    // Only the contacts manager's adoption of local contacts renumbers a
    // contact, when one made on this side becomes the listed contact
    // of its address.
    void setId(int id);
    int m_Id = -1;
    int m_ServerId = 0;
    bool m_Temporary = false;
    bool m_SearchResult = false;
    bool m_FetchesPresence = true;
    QString m_SearchHitString;
    QString m_DisplayName;
    QString m_RoomTitle;
    PropertyList m_Properties;
    // The name property as text, kept beside the map: views read it per row.
    QString m_Name;
    mutable Presence::PresenceData* m_Presence = nullptr;
    // What the presence object starts from (setInitialPresence).
    struct InitialPresence
    {
        int state = 0;
        QString statusText;
        QString location;
        qint64 dateMs = 0;
        QVariantList devices;
    };
    mutable InitialPresence m_Initial;
    BlfState m_BlfState = BlfUnknown;
};

} // namespace Contacts
} // namespace Vyx
