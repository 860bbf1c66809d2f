#pragma once

#include "Utils/window_context.h"

#include <Vyx/Utils/SharedPointer.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vyx

namespace Dialogs {
class MessageWindow;
}

namespace Utils {

class CommunicationSessionUiHelper;

// Drops onto the rows of the team-telephony window: an active call dragged
// from the main window's active communications onto a watched colleague is
// transferred to that colleague once the user says so in the "Transfer"
// question. The payload is the drag payload of the active communications
// (ActiveCommsDragDropHandler::parseIds); only a single id whose session
// has a settled call (call state 3 or 7) is accepted, and only while drops
// are allowed (the server's configuration value 74). The colleague is
// reached at contact property 25, else at their call address.
class BlfContactsDragDropHandler : public QObject
{
    Q_OBJECT

public:
    BlfContactsDragDropHandler(Vyx::Controllers::CommsSessionController* controller,
                               const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, bool dropsAllowed,
                               const WindowContext& windows, QObject* parent);
    ~BlfContactsDragDropHandler() override;

    Q_INVOKABLE bool checkDropAllowed(QObject* targetContact, const QString& id) const;
    // Asks the user whether to transfer the dropped call to the colleague.
    Q_INVOKABLE void handleDrop(QObject* targetContact, const QString& id);

    // Where a call transferred to the contact goes: property 25, else the
    // contact's call address; empty for none.
    static QString transferAddress(const Vyx::Contacts::IContact* contact);

public slots:
    // "<colleague's contact id>,<dropped id>": transfers the dropped call.
    void transferButtonClicked(const QString& ids);

signals:
    // A question box was shown (its owner is the box itself).
    void questionShown(Dialogs::MessageWindow* box);

private:
    Vyx::Controllers::CommunicationSession* transferableSession(const QString& id) const;
    void askUserToTransfer(Vyx::Contacts::IContact* target, const QString& id);

    QPointer<Vyx::Controllers::CommsSessionController> m_Controller;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    CommunicationSessionUiHelper* m_UiHelper;
    bool m_DropsAllowed;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Utils
