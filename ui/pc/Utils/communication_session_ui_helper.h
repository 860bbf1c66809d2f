#pragma once

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Actions {
class CallServicesEnabler;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace Utils {

// The texts a communication session shows the user: its title, a short
// status tip for lists, the text of a call state and the name behind a chat
// address. The communications window, the main window and the drag-and-drop
// handlers each keep one; documents reach it as "commsSessionUiHelper".
// Every operation gives an empty text when what it reads is missing.
class CommunicationSessionUiHelper : public QObject
{
    Q_OBJECT

public:
    CommunicationSessionUiHelper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, QObject* parent);
    // With the enabler whose codes name calls to call services.
    CommunicationSessionUiHelper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                 Vyx::Actions::CallServicesEnabler* enabler, QObject* parent);
    ~CommunicationSessionUiHelper() override;

    // The call services whose dialled codes get their own titles (the main
    // window and each communications window set them on their helpers).
    void setCallServicesEnabler(Vyx::Actions::CallServicesEnabler* enabler);

    Q_INVOKABLE QString getFormCommunicationTitle(QObject* commsSession) const;
    Q_INVOKABLE QString getCommunicationStatusTip(QObject* commsSession) const;
    Q_INVOKABLE QString getCallStateText(int callState) const;
    Q_INVOKABLE QString getDisplayNameFromJid(QString jid) const;

    QString getFormCommunicationTitle(Vyx::Controllers::CommunicationSession* session) const;
    // `title` as a session's title reads: "Retrieve Parked Call" or "Pull
    // Call" for the enabler's codes, else as it is.
    QString callServiceTitle(const QString& title) const;

private:
    QString oneToOneTitle(Vyx::Controllers::CommunicationSession* session) const;
    QString myRoomTitle(Vyx::Controllers::CommunicationSession* session) const;
    QString groupTitle(Vyx::Controllers::CommunicationSession* session) const;

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Actions::CallServicesEnabler> m_CallServicesEnabler;
};

} // namespace Utils
