#pragma once

#include "Utils/window_context.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace QML {
class ViewTimer;
}
namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// The addresses a room link names.
struct TavoLink
{
    QString call;
    QString chat;
    QString webCollab;
    QString jid;
};

// A room link ("--tavo:<payload>"): Base64 of UTF-8 text holding the
// attributes call="...", chat="...", webcollab="..." and jid="..." in any
// order and with anything between them. The handler reads it, waits until
// the session can serve the parts the room needs (the SIP sub-session for
// the call, the XMPP sub-session for chat and sharing, the my-room
// controller for the owner's own room), then asks the communication-session
// controller for the room session. If the parts are not ready 20 s after the
// last progress, the user is told that the room could not be joined.
//
// The application keeps one handler: made per link, initialized with the
// session manager now (null while signed out) and again when a session opens.
class TavoUrlHandler : public QObject
{
    Q_OBJECT

public:
    // Why a payload is no room link.
    enum DecodeError {
        NoDecodeError = 0,
        NotBase64 = 1,    // empty, or not Base64 text
        NotUtf8 = 2,      // decoded, the bytes are not UTF-8 text
        NoRoomAddress = 3 // neither chat nor jid
    };
    Q_ENUM(DecodeError)

    static constexpr int WaitMs = 20000;

    // Reads a payload; pure, for any input. `link` gets the attributes found
    // (empty ones when the payload is refused); `text` the decoded text.
    static DecodeError decode(const QByteArray& payload, TavoLink* link, QString* text = nullptr);
    static DecodeError decode(const QString& payload, TavoLink* link, QString* text = nullptr);
    // The value of attribute `name` in `text` (name="value"), or empty.
    static QString attribute(const QString& text, const QString& name);
    // The user's words for a refused link.
    static QString decodeErrorText(DecodeError error);
    // The chat address in a vCard's conference-chat value: the vCards carry
    // it as the extension element "CONFCHAT", Base64 of UTF-8 text; empty
    // when the value is not that. (The session's chats controller reads the
    // vCard and hands over the element's text.)
    static QString vCardConferenceChat(const QString& value);

    // `timer` (taken over) replaces the handler's own QTimer (tests).
    TavoUrlHandler(const QString& payload, const WindowContext& windows, QML::ViewTimer* timer = nullptr);
    ~TavoUrlHandler() override;

    QString payload() const { return m_Payload; }
    QString call() const { return m_Call; }
    QString chat() const { return m_Chat; }
    QString webCollab() const { return m_WebCollab; }
    QString contactJid() const { return m_ContactJid; }
    // Whether the 20 s wait runs.
    bool isWaiting() const;
    // A handler that has asked for its room or given up does nothing more.
    bool isFinished() const { return m_Finished; }

    // Reads the link and starts waiting for `manager`'s session. Null: nothing
    // yet (the application calls again when a session opens). A second
    // manager after the first is ignored.
    void initialize(Vyx::Sessions::SessionManagerBase* manager);

signals:
    void createMyRoomSession(QString call, QString chat, QString webcollab);
    // The failure box was shown (tests follow it).
    void failed(QString name);

public slots:
    // The owner's vCard arrived: `conferenceChat` is its "CONFCHAT" value.
    void vCardReceived(const QString& jid, const QString& conferenceChat);
    bool requestVCard();
    void onStateChanged(const Vyx::Sessions::SubSession* subSession, Vyx::Sessions::SubSession::State state);
    void onMyRoomReady();
    void onTimeout();

private:
    void addSubsession(Vyx::Sessions::SubSession* subSession, QVariant* readiness);
    void tryStart();
    void stopWaiting();
    static bool isReadyOrNotNeeded(const QVariant& readiness);

    QString m_Payload;
    QString m_Call;
    QString m_Chat;
    QString m_WebCollab;
    QString m_ContactJid;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Manager;
    QPointer<Vyx::Sessions::SubSession> m_XmppSession;
    QList<QPointer<QObject>> m_Watched;
    QVariant m_CallReady;
    QVariant m_ChatReady;
    QVariant m_RoomReady;
    QML::ViewTimer* m_Timer = nullptr;
    bool m_Finished = false;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Utils
