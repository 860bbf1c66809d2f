#pragma once

#include "libqml/window/qml_window.h"
#include "Providers/factory.h"

#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <QPointer>
#include <QStringList>

namespace Utils {
class MenuBarHandler;
}
namespace Providers {
class Factory;
}
namespace Vyx {
namespace Controllers {
class ChatInterface;
class CommunicationSession;
} // namespace Controllers
namespace Data {
class CommsSessionParticipants;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models

namespace QML {

// The window of one communication session: the other party, the state of
// its call, its chat, and the buttons to answer and to end. Built hidden;
// deletes itself when closed, and closing it ends the session. It closes by
// itself when the session goes.
//
// The window keeps the list of what was asked of it for the session
// (`trail()`: "ActivateCall", "updateSession", "showAndActivate", and the
// steps its helpers note), which the session's debug view and the tests read.
class CommunicationsWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ sessionObject CONSTANT)
    Q_PROPERTY(QString peerName READ peerName CONSTANT)
    Q_PROPERTY(QString stateText READ stateText NOTIFY sessionUpdated)
    Q_PROPERTY(bool callOngoing READ callOngoing NOTIFY sessionUpdated)
    Q_PROPERTY(QObject* configXML READ configXML CONSTANT)

public:
    // The alert kinds of alert().
    enum AlertKind { MessageAlert = 1, CallAlert = 2 };

    CommunicationsWindow(Vyx::Sessions::SessionManagerBase* sessionManager,
                         Vyx::Controllers::CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
                         QWidget* parent);
    ~CommunicationsWindow() override;

    // Loads the window's document; once, right after construction.
    void Activate();
    void ActivateCall();
    void ActivateChat();
    void AddShareNotifications(bool isOwner);
    void RemoveShareNotifications();
    void chatBecameGroup();
    // Reads the session's state again.
    void updateSession();
    void showAndActivate() override;

    Vyx::Controllers::CommunicationSession* getSession() const;
    // The window's menu bar (made when the window is activated).
    Utils::MenuBarHandler* getMenuBarHandler() const { return m_MenuBarHandler; }
    QObject* getMenuActions() const { return nullptr; }
    // The chat transcript model (null until the chat helper sets one; the
    // window's child from then on).
    Models::Chat::MessageModel* getMessageModel() const;
    void setMessageModel(Models::Chat::MessageModel* model);
    QWidget* getVideoCallWidget() const { return nullptr; }
    void setParticipants(Vyx::Data::CommsSessionParticipants* participants);
    Vyx::Data::CommsSessionParticipants* participants() const { return m_Participants; }

    void alert(int kind);
    int alertMask() const { return m_AlertMask; }
    bool isAlerted() const { return m_Alerted; }
    void setAlerted(bool alerted);

    QObject* sessionObject() const;
    QString peerName() const;
    QString stateText() const;
    bool callOngoing() const;
    QObject* configXML() const;

    // What was asked of the window, in order.
    QStringList trail() const { return m_Trail; }
    void note(const QString& step) { m_Trail.append(step); }

    // Its buttons: answer the ringing call; end the call, or close.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void end();

signals:
    void windowVisible(bool visible, const QML::CommunicationsWindow* window);
    void startFileTransfer(Vyx::Controllers::ChatInterface* chat, const QString& file);
    void addParticipant(Vyx::Controllers::CommunicationSession* session, const QString& uri, const int contactId);
    void callNotificationAccepted();
    void callNotificationIgnored();
    void playIncomingMessageSound();
    void sessionUpdated();

public slots:
    void primarySortFieldChanged();
    void messageSendingFailed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    Utils::MenuBarHandler* m_MenuBarHandler = nullptr;
    QPointer<Vyx::Data::CommsSessionParticipants> m_Participants;
    QStringList m_Trail;
    QPointer<Models::Chat::MessageModel> m_MessageModel;
    int m_AlertMask = 0;
    bool m_Alerted = false;
    bool m_Activated = false;
    bool m_Sharing = false;
};

} // namespace QML
