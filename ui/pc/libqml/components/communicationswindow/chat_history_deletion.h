#pragma once

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx
namespace QML {
class CommunicationsWindow;
}
namespace Dialogs {
class MessageWindow;
}

namespace Utils {
namespace Actions {

// The deletion of a communications window's chat history: asked first
// (without blocking; one question at a time) unless the user's setting
// "settings/confirmations/historyRecord" is off. An answer that comes after
// the window or its session went deletes nothing.
class ChatHistoryDeletion : public QObject
{
    Q_OBJECT

public:
    // `window` and `session` may be null (then nothing is deleted).
    ChatHistoryDeletion(QML::CommunicationsWindow* window, Vyx::Controllers::CommunicationSession* session,
                        QObject* parent);
    ~ChatHistoryDeletion() override;

    // The question while it is open (null otherwise).
    Dialogs::MessageWindow* question() const;

public slots:
    // Asks, or brings the open question forward; confirmed() follows a yes.
    void request();

signals:
    void confirmed();

private:
    QPointer<QML::CommunicationsWindow> m_Window;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Dialogs::MessageWindow> m_Question;
};

} // namespace Actions
} // namespace Utils
