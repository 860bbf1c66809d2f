/*
 * Handles a call dragged onto a watched colleague. checkDropAllowed gates the drag enter, and
 * handleDrop runs it again before askUserToTransfer shows a question box. That box's Transfer
 * button hands "<colleague id>,<dropped id>" to transferButtonClicked. Each step looks the session
 * up again by id, so a call that ends or leaves its settled state between steps is refused rather
 * than acted on. The colleague's address comes from transferAddress, and the transfer itself is
 * left to the session's transferCall.
 */
#include "Utils/Windows/blf_contacts_drag_drop_handler.h"

#include "Dialogs/message_window.h"
#include "Utils/Windows/active_comms_drag_drop_handler.h"
#include "Utils/communication_session_ui_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QPushButton>

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace Utils {

BlfContactsDragDropHandler::BlfContactsDragDropHandler(
    Vyx::Controllers::CommsSessionController* controller,
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, bool dropsAllowed, const WindowContext& windows,
    QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
    , m_UiHelper(new CommunicationSessionUiHelper(contacts, this))
    , m_DropsAllowed(dropsAllowed)
    , m_Windows(windows)
{
    // Registering the box pointer type lets questionShown carry it through queued connections and
    // meta-object calls.
    qRegisterMetaType<Dialogs::MessageWindow*>();
}

BlfContactsDragDropHandler::~BlfContactsDragDropHandler()
{
    // Deleting the helper in the destructor body takes it out of this object's children before
    // QObject's destructor runs, so it is destroyed once.
    delete m_UiHelper;
}

// Tries three properties in order, each trimmed, and returns the first that is not empty: the
// transfer address, then the address, then the SIP property. A null contact, or all three empty,
// gives an empty string, which callers read as "cannot be transferred to".
QString BlfContactsDragDropHandler::transferAddress(const Vyx::Contacts::IContact* contact)
{
    if (!contact)
        return QString();
    const QString own = contact->getProperty(Vyx::Contacts::Properties::TransferAddress).toString().trimmed();
    if (!own.isEmpty())
        return own;
    const QString address = contact->getProperty(Vyx::Contacts::Properties::Address).toString().trimmed();
    if (!address.isEmpty())
        return address;
    return contact->getProperty(Vyx::Contacts::Properties::Sip).toString().trimmed();
}

// Only a payload of exactly one well-formed id passes. "12" is looked up, "12,7" parses but fails
// the size check, and "12x" fails parseIds and logs the reason.
CommunicationSession* BlfContactsDragDropHandler::transferableSession(const QString& id) const
{
    QList<int> ids;
    QString error;
    if (!ActiveCommsDragDropHandler::parseIds(id, &ids, &error)) {
        LOG_WARNING() << "Drop on a watched line refused: " << error;
        return nullptr;
    }
    if (ids.size() != 1 || !m_Controller)
        return nullptr;
    CommunicationSession* session = m_Controller->getSession(ids.first());
    if (!session || !session->getCall())
        return nullptr;
    const CallBasePtr::CallState state = session->getCall()->getCallState();
    // The call must be in a call or on hold; any other state gives null.
    return state == CallBasePtr::InACall || state == CallBasePtr::OnHold ? session : nullptr;
}

bool BlfContactsDragDropHandler::checkDropAllowed(QObject* targetContact, const QString& id) const
{
    // The comma test refuses several ids before any parsing or lookup.
    if (id.contains(QLatin1Char(',')) || !m_DropsAllowed)
        return false;
    // A target that is not a contact casts to null, and a null contact has an empty address, so it
    // is refused.
    if (transferAddress(qobject_cast<Vyx::Contacts::IContact*>(targetContact)).isEmpty())
        return false;
    return transferableSession(id) != nullptr;
}

void BlfContactsDragDropHandler::handleDrop(QObject* targetContact, const QString& id)
{
    // What the drag enter refused is refused at the drop as well: the
    // payload comes from outside and the call may have ended meanwhile.
    if (!checkDropAllowed(targetContact, id)) {
        LOG_WARNING() << "Drop on a watched line refused";
        return;
    }
    // The cast is not null here, since checkDropAllowed found a transfer address on it.
    askUserToTransfer(qobject_cast<Vyx::Contacts::IContact*>(targetContact), id);
}

void BlfContactsDragDropHandler::askUserToTransfer(Vyx::Contacts::IContact* target, const QString& id)
{
    // Looked up again so the box is not shown for a call that stopped being transferable.
    CommunicationSession* session = transferableSession(id);
    if (!session)
        return;
    const QString targetName = target ? target->getDisplayName() : QString();
    QString callerName;
    if (session->isMyRoomSession()) {
        callerName = m_UiHelper->getFormCommunicationTitle(session);
    } else if (const Vyx::Contacts::ContactPtr contact = session->getContact()) {
        callerName = contact->getDisplayName();
    }
    // Without both names the question cannot be worded, so no box is shown.
    if (targetName.isEmpty() || callerName.isEmpty())
        return;
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        m_Windows, tr("Transfer"), tr("Do you want to transfer %1 to %2?").arg(callerName, targetName), false,
        QDialogButtonBox::Cancel, false, false);
    if (!box)
        return;
    box->setObjectName(QStringLiteral("blfTransferQuestion"));
    // The question goes away when the call ends.
    CONNECT4(session->getCall().get(), &CallBasePtr::closed, box, &QWidget::close);
    QPushButton* button = box->addButton(tr("Transfer"), QDialogButtonBox::AcceptRole, false);
    button->setObjectName(QStringLiteral("transferButton"));
    // The colleague's contact id comes first, then the dropped id: contact 12 and session 7 give
    // "12,7", the form transferButtonClicked splits.
    const QString ids = QString::number(target->getId()) + QLatin1Char(',') + id;
    // The lambda keeps its own copy of ids, so the click works from that text alone after this
    // method has returned.
    CONNECT4(button, &QPushButton::clicked, this, ([this, ids] { transferButtonClicked(ids); }));
    // Focus on Cancel means a stray Enter press cancels rather than transfers.
    box->setFocusButton(QDialogButtonBox::Cancel);
    box->show();
    box->raise();
    box->activateWindow();
    emit questionShown(box);
}

void BlfContactsDragDropHandler::transferButtonClicked(const QString& ids)
{
    // Parts after the second are ignored; fewer than two parts end silently.
    const QStringList parts = ids.split(QLatin1Char(','));
    if (parts.size() < 2 || !m_Controller || !m_Contacts)
        return;
    bool ok = false;
    const int contactId = parts.at(0).toInt(&ok);
    const Vyx::Contacts::ContactPtr contact = ok ? m_Contacts->getContact(contactId) : Vyx::Contacts::ContactPtr();
    // ok is reused, since each toInt sets it for its own part only.
    const int sessionId = parts.at(1).toInt(&ok);
    CommunicationSession* session = ok ? m_Controller->getSession(sessionId) : nullptr;
    const QString address = transferAddress(contact.data());
    // A session that ended, or a colleague deleted or left without an address while the question
    // was open, stops here with a warning.
    if (!session || address.isEmpty()) {
        LOG_WARNING() << "Transfer to a watched line: the call or the colleague is gone";
        return;
    }
    session->transferCall(address);
}

} // namespace Utils
