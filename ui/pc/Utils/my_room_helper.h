#pragma once

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Contacts {
class IContact;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// What an invitation is made of: the room contact's name, IM address, room
// title and its room keys (52 to 58, as texts).
struct MyRoomData
{
    bool exists = false; // false: no room contact
    QString name;
    QString jid;
    QString title;
    QMap<int, QString> keys;

    static MyRoomData fromContact(const Vyx::Contacts::IContact* contact);
    // The user's own numbers of the Credentials page laid over the room's:
    // a dial-in number replaces the room's (key 53), PIN 1, or PIN 2 when
    // PIN 1 is empty, replaces the security PIN (key 55). The host PIN is the
    // host's own and never goes into an invitation. Empty or malformed
    // values (hand-edited settings) leave the room's value; malformed ones
    // are logged.
    void applyOwnNumbers(const QString& dialIn, const QString& pin1, const QString& pin2);
    // The user's host PIN of the Credentials page ("Moderator PIN") laid
    // over the room's moderator PIN (key 56), which only the own room's
    // tool tip shows. Empty or malformed values leave the room's value;
    // malformed ones are logged.
    void applyHostPin(const QString& hostPin);
};

// Which parts of the room the configuration offers.
struct MyRoomOptions
{
    bool call = false;           // configuration value 85
    bool chat = false;           // 129, and 131 names "im" or "xmpp"
    bool webCollab = false;      // 305 and not 306
    bool dialInFallback = false; // 61: key 52 stands in for an empty 53

    static MyRoomOptions fromConfig(const Vyx::Configuration::Config* config);
};

// The user's personal meeting room as an invitation: a plain-text and an
// HTML form with a room link the program opens ("tavo:" and Base64 of
// UTF-8 text), the guest link for people without an account, the
// collaboration session and the dial-in data. Copied to the clipboard or
// opened as a new e-mail. Also the tool tip of a room.
class MyRoomHelper : public QObject
{
    Q_OBJECT

public:
    MyRoomHelper(Vyx::Sessions::SessionManagerBase* session, QObject* parent);

    // The room link of the four attribute values (empty ones left out).
    // A double quote cannot be carried by the link's format: it is left
    // out of the values.
    static QString roomLink(const QString& call, const QString& chat, const QString& webcollab, const QString& jid);
    // The attribute values of a room: call, chat, webcollab, jid.
    static QStringList linkAttributes(const MyRoomData& room, const MyRoomOptions& options);
    // The invitation text; empty without a room.
    static QString composeInvitation(const MyRoomData& room, const MyRoomOptions& options, bool html,
                                     const QString& guestLink);
    // The e-mail with subject and body, every character of both carried whole.
    static QUrl mailtoUrl(const QString& subject, const QString& body);
    static void copyToClipboard(const QString& text, const QString& html);
    static QString roomToolTip(const MyRoomData& room, bool skipHeading, bool hideModeratorPin, bool notMyRoom);
    static QString roomToolTip(const Vyx::Contacts::IContact* contact, bool skipHeading, bool hideModeratorPin,
                               bool notMyRoom);
    // The HTML form's escape of a text shown as it is.
    static QString escapeHtml(const QString& text);

    // The user's own room (the contact with id 0) with the numbers of the
    // Credentials page laid over it: dial-in number, PIN 1 or 2 and the
    // host PIN.
    MyRoomData room() const;
    // The tool tip of the user's own room, with the user's numbers.
    QString ownRoomToolTip(bool skipHeading, bool hideModeratorPin) const;

public slots:
    void copyInvitation();
    void sendInvitation();
    void guestInvitationReadyToBeCopied(const QString& from, const QString& invitation);
    void guestInvitationReadyToBeSentViaEmail(const QString& from, const QString& invitation);
    void copyInvitationWithGuestLink(const QString& guestLink);
    void sendInvitationViaEmail(const QString& guestLink);

private:
    MyRoomOptions options() const;
    // Asks the session for the guest link; false when it has none to give.
    bool requestGuestLink(void (MyRoomHelper::*answer)(const QString&, const QString&));

    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QMetaObject::Connection m_GuestConnection;
};

} // namespace Utils
