/*
 * Builds the menu actions that send a call to other communications, by transfer or into a
 * conference, and decides whether a "New" entry may sit beside them. targets() walks the
 * controller's other sessions and keeps those the current session can transfer to or conference
 * with; an executive call's transfer goes to executiveTargets() instead. Each action is made fresh
 * as a child of the given parent, so the caller's menu decides when it is deleted. menuText()
 * makes every entry's text fit a single menu line.
 */
#include "libqml/components/communicationswindow/communications_call_targets.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QTextDocument>
#include <QTextDocumentFragment>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace Utils {
namespace Actions {

namespace {

constexpr int MenuTextLimit = 80;

} // namespace

CommunicationsCallTargets::CommunicationsCallTargets(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                                     CommsSessionController* controller)
    : m_Contacts(contacts)
    , m_Controller(controller)
{}

QString CommunicationsCallTargets::menuText(const QString& text)
{
    // Rich text is reduced to its plain text first, so tags never show in a menu.
    QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    // Control characters and line or paragraph separators become spaces, so the text stays on one
    // line.
    for (QChar& c : plain)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    plain = plain.simplified();
    // A text of 100 characters keeps its first 79 and gains an ellipsis, making 80.
    if (plain.size() > MenuTextLimit)
        plain = plain.left(MenuTextLimit - 1) + QChar(0x2026);
    // Ampersands are doubled after the cut, because "&&" shows as one "&" in a menu instead of
    // marking a mnemonic.
    return plain.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString CommunicationsCallTargets::ownAddress() const
{
    if (!m_Contacts)
        return QString();
    // The own contact is the one stored under id 0.
    const Vyx::Contacts::ContactPtr own = m_Contacts->getContact(0);
    return own ? own->getProperty(Vyx::Contacts::Properties::Sip).toString() : QString();
}

bool CommunicationsCallTargets::offersNew(CommunicationSession* session, Kind kind, bool alwaysNew) const
{
    // For a transfer, the flag and the other sessions do not matter; only the session's own right
    // to transfer does.
    if (kind == Transfer)
        return session && session->canTransferBySelf(ownAddress());
    if (alwaysNew)
        return true;
    if (!m_Controller)
        return false;
    // A conference already running in another communication means "New" is not offered; the
    // session itself does not count.
    for (CommunicationSession* other : m_Controller->commsList())
        if (other != session && other->isConferenceCall())
            return false;
    return true;
}

QList<QAction*> CommunicationsCallTargets::executiveTargets(QWidget* parent, CommunicationSession* session) const
{
    QList<QAction*> result;
    const Vyx::MediaEngine::Call call = session->getCall();
    QAbstractItemModel* model = m_Contacts ? m_Contacts->getModel(Vyx::Contacts::Contacts::ExecutivesModel) : nullptr;
    if (!model || !call)
        return result;
    QList<QPointer<Vyx::Contacts::IContact>> executives;
    // Contacts with id 0 are left out, so the own contact never becomes a target.
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(model->index(row, 0).data(327).value<QObject*>());
        if (contact && contact->getId() != 0)
            executives.append(contact);
    }
    // The executive the call came in for goes first.
    int ownId = -1;
    // The executive the call came in for is found by address; when there is none, ownId stays -1
    // and matches no contact.
    if (const CallBasePtr::Uri called = call->getExecutiveUri()) {
        const Vyx::Contacts::ContactPtr executive
            = m_Contacts->getContactByAddress(QString::fromUtf8(called->toString(false).toByteArray()), true, false);
        if (executive)
            ownId = executive->getId();
    }
    // Only the first match is moved to the front, and the others keep the model's order.
    for (int i = 0; i < executives.size(); ++i) {
        if (executives.at(i)->getId() == ownId) {
            executives.move(i, 0);
            break;
        }
    }
    // The lambdas keep a guarded pointer, so triggering an action after the call object is gone
    // does nothing.
    QPointer<CallBasePtr> target(call.get());
    for (const QPointer<Vyx::Contacts::IContact>& executive : qAsConst(executives)) {
        const QString address = executive->getProperty(Vyx::Contacts::Properties::Sip).toString();
        auto* action = new QAction(menuText(executive->getDisplayName()), parent);
        action->setData(address);
        // Choosing the call's own executive pushes the call back to them; any other executive gets
        // a transfer to their SIP address.
        if (executive->getId() == ownId) {
            // The session is the connection's context, so the actions stop working once the
            // session is destroyed.
            CONNECT4(action, &QAction::triggered, session, [target] {
                if (target)
                    target->pushToExecutive();
            });
        } else {
            CONNECT4(action, &QAction::triggered, session, ([target, address] {
                         if (target)
                             target->transferToExecutive(address);
                     }));
        }
        result.append(action);
    }
    // In a menu the first entry is set off, and the list from what follows
    // (one separator, not two, when there is one executive).
    if (qobject_cast<QMenu*>(parent) && !result.isEmpty()) {
        if (result.size() > 1) {
            auto* first = new QAction(parent);
            first->setSeparator(true);
            result.insert(1, first);
        }
        auto* last = new QAction(parent);
        last->setSeparator(true);
        result.append(last);
    }
    return result;
}

QList<QAction*> CommunicationsCallTargets::targets(QWidget* parent, CommunicationSession* session, Kind kind) const
{
    QList<QAction*> result;
    CommsSessionController* controller = m_Controller;
    // No controller, no session, or a session with no active call gives an empty list.
    if (!controller || !session || !session->callActive())
        return result;
    const Vyx::MediaEngine::Call call = session->getCall();
    if (kind == Transfer && call && call->isExecutiveCall())
        return executiveTargets(parent, session);
    const QString own = ownAddress();
    for (CommunicationSession* other : controller->commsList()) {
        if (other == session)
            continue;
        // Conferencing options of 0 mean the two communications cannot be joined, so the other one
        // is skipped.
        if (kind == Conference && session->getConferencingOptions(other, own) == 0)
            continue;
        if (kind == Transfer && !session->canTransferWith(other, own))
            continue;
        // The label is the contact's name, then the group label, then the peer's name, and finally
        // its address when the name is empty.
        QString text;
        if (const Vyx::Contacts::ContactPtr contact = other->getContact())
            text = contact->getDisplayName();
        else if (other->isGroup())
            text = tr("Group Communications");
        if (text.isEmpty())
            text = other->getPeerName().isEmpty() ? other->getPeerAddress() : other->getPeerName();
        auto* action = new QAction(menuText(text), parent);
        // The action carries its kind and both peer addresses, and every action goes to the same
        // controller slot.
        action->setData(kind == Conference ? CommsSessionController::ConferenceActionData
                                           : CommsSessionController::TransferActionData);
        action->setProperty(CommsSessionController::getOriginatorKey(), session->getPeerAddress());
        action->setProperty(CommsSessionController::getDestinationKey(), other->getPeerAddress());
        CONNECT4(action, &QAction::triggered, controller, &CommsSessionController::handleCommsCustomActions);
        result.append(action);
    }
    return result;
}

} // namespace Actions
} // namespace Utils
