#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QMessageBox;
class QQuickItem;

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models
namespace Providers {
class Factory;
}
namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Models {
class SmileysPtr;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

class CommsChatBinding;
class CommsSessionState;
class View;
class Window;

// The chat pane of a communications window: the transcript model (the
// chat helper's, the window's child from then on) joined to the pane's
// document through the chat binding, the smiley set, the history's age,
// files offered to the party and the reports of those not sent, the boxes
// of a message not sent and of a dismissal from the chat, and deleting the
// history. Made by the window, its child; `window` parents its boxes and
// choosers, `pane` is the chat pane's view.
class CommsChatPane : public QObject
{
    Q_OBJECT

public:
    CommsChatPane(Vyx::Sessions::SessionManagerBase* sessionManager, Vyx::Controllers::CommunicationSession* session,
                  Providers::Factory* factory, CommsSessionState* state, Window* window, View* pane, QObject* parent);

    CommsChatBinding* binding() const { return m_Binding; }
    Models::Chat::MessageModel* model() const;
    void setModel(Models::Chat::MessageModel* model);
    // The chat ended: the transcript model is let go.
    void dropModel();
    QAbstractItemModel* smileys() const;
    void setSmileys(Vyx::Models::SmileysPtr* smileys);

    // The transcript reaches back to `age` (the transcript model's ages 1
    // to 4): the document marks it in its history selector, the model loads it.
    void setHistoryAgeSelected(int age);
    // The page's "Read more..." of a file type that may not be sent.
    void showProhibitedExtensions();
    // The chat pane's document announces itself when it is complete.
    void paneReady(QQuickItem* pane);
    // Offers a file of the user's choice to the party of a one-to-one chat.
    void sendFile();
    // A file offered to `peer` could not be sent; the transcript says why
    // when the peer is this session's party.
    void fileNotSent(const QString& peer, const QString& fileName, const QString& reason);
    // A sent message was not confirmed: a window-modal box tells so.
    void messageSendingFailed();
    // A message arrived in the chat: counted while the chat part is not
    // shown; read at once in the active window (`windowActive`). True when
    // the window is to be alerted instead.
    bool messageArrived(bool windowActive);
    // The user came to the window: the shown chat's messages are read.
    void windowActivated();
    // One window-modal box per dismissal (a second changes only its text);
    // the chat ends when the box goes.
    void kickedFromChat(const QString& kickerName);
    QMessageBox* dismissedBox() const;
    // The history goes, on this side and at the service.
    void deleteHistory();

signals:
    void modelChanged();
    void smileysChanged();
    // The transcript's model says a message came in, or its page changed.
    void incomingMessage();
    void transcriptChanged();

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<CommsSessionState> m_State;
    QPointer<Window> m_Window;
    QPointer<View> m_Pane;
    CommsChatBinding* m_Binding = nullptr;
    QPointer<Models::Chat::MessageModel> m_Model;
    QPointer<Vyx::Models::SmileysPtr> m_Smileys;
    QPointer<QMessageBox> m_DismissedBox;
    QString m_SendFolder;
};

} // namespace QML
