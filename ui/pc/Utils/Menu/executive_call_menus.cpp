/*
 * Builds the main window's "call as" choice from three parts. The first is a model listing the
 * user's own contact first and the session's executives after it. The second is the current caller
 * identity, read from the session's executive handler. The third is menus whose triggered entries
 * change that identity. The constructor assembles the model once and relays the handler's change
 * signal. callAsExecutiveMenuTriggered finds the contact for an entry's id and writes it to the
 * handler. Menus from callAsExecutiveMenu are tracked through guarded pointers and deleted with
 * this object.
 */
#include "Utils/Menu/executive_call_menus.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QConcatenateTablesProxyModel>
#include <QMenu>
#include <QQmlEngine>
#include <QStandardItemModel>

namespace Utils {

ExecutiveCallMenus::ExecutiveCallMenus(Vyx::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{
    Vyx::Sessions::SessionManagerBase* s = session;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = s ? s->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    // Whom calls go out as: the user first, then the executives.
    if (Vyx::Controllers::ExecutiveHandler* executive = s ? s->getExecutiveHandler() : nullptr) {
        QAbstractItemModel* executives
            = contacts ? contacts->getModel(Vyx::Contacts::Contacts::ExecutivesModel) : nullptr;
        if (executives) {
            // One-row model parented to this object, given the executives model's role names so
            // both sources of the concatenating proxy expose the same roles.
            auto* own = new QStandardItemModel(this);
            own->setItemRoleNames(executives->roleNames());
            const Vyx::Contacts::ContactPtr self = contacts->ownContact();
            auto* item = new QStandardItem(self ? self->getDisplayName() : QString());
            // Role 327 carries the contact object; callAsExecutiveMenuTriggered reads the
            // executives model by the same role, so the two numbers must agree.
            item->setData(QVariant::fromValue<QObject*>(self.data()), 327);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            own->appendRow(item);
            // The user's name arrives with the own contact's data.
            if (self) {
                // The guard makes the lambda a no-op once the contact is gone; the connection's
                // context is the own model, so it ends with that model.
                QPointer<Vyx::Contacts::IContact> contact(self.data());
                CONNECT4(self.data(), &Vyx::Contacts::IContact::nameChanged, own, ([own, contact] {
                             if (contact && own->item(0))
                                 own->item(0)->setText(contact->getDisplayName());
                         }));
            }
            // The own row becomes row 0 and the executives follow: with three executives, rows 1
            // to 3 are theirs.
            auto* all = new QConcatenateTablesProxyModel(this);
            all->addSourceModel(own);
            all->addSourceModel(executives);
            m_ExecutivesModel = all;
        }
        CONNECT4(executive, &Vyx::Controllers::ExecutiveHandler::executiveCallContactChanged, this,
                 &ExecutiveCallMenus::executiveCallContactChanged);
    }
}

ExecutiveCallMenus::~ExecutiveCallMenus()
{
    // A menu already deleted by its window leaves a null pointer here, and deleting null does
    // nothing.
    for (const QPointer<QMenu>& menu : qAsConst(m_Menus))
        delete menu.data();
}

QObject* ExecutiveCallMenus::ownContact() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    if (!s || !s->contactsManager())
        return nullptr;
    return s->contactsManager()->ownContact().data();
}

QObject* ExecutiveCallMenus::executiveCallContact() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::Controllers::ExecutiveHandler* executive = s ? s->getExecutiveHandler() : nullptr;
    if (!executive)
        return nullptr;
    // The handler holds null while the user calls as himself, so that case falls back to the own
    // contact.
    if (QObject* chosen = executive->getExecutiveCallContact())
        return chosen;
    return ownContact();
}

QMenu* ExecutiveCallMenus::callAsExecutiveMenu()
{
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("callAsExecutiveMenu"));
    // Kept by the window (deleted with it), not by the document's engine.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    m_Menus.append(menu);
    CONNECT4(menu, &QMenu::triggered, this, &ExecutiveCallMenus::callAsExecutiveMenuTriggered);
    return menu;
}

void ExecutiveCallMenus::callAsExecutiveMenuTriggered(QAction* action)
{
    CHECK_RETURN(m_Session);
    CHECK_RETURN(m_Session->getExecutiveHandler());
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::Controllers::ExecutiveHandler* executive = s->getExecutiveHandler();
    bool isNumber = false;
    // A null action, or data that is not a number, leaves isNumber false and returns without
    // change.
    const int id = action ? action->data().toInt(&isNumber) : 0;
    if (!isNumber)
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = s->contactsManager();
    Vyx::Contacts::IContact* contact = nullptr;
    if (contacts) {
        // Id 0 names the own contact directly; any other id is searched row by row in the
        // executives model, stopping at the first match.
        if (id == 0)
            contact = contacts->ownContact().data();
        else if (QAbstractItemModel* executives = contacts->getModel(Vyx::Contacts::Contacts::ExecutivesModel))
            for (int row = 0; row < executives->rowCount() && !contact; ++row) {
                auto* candidate
                    = qobject_cast<Vyx::Contacts::IContact*>(executives->index(row, 0).data(327).value<QObject*>());
                if (candidate && candidate->getId() == id)
                    contact = candidate;
            }
    }
    if (!contact) {
        LOG_WARNING() << "no contact found with id: " << id;
        return;
    }
    // The own contact places calls as the user.
    executive->setExecutiveCallContact(id == 0 ? nullptr : contact);
    // Null was stored for the user, and executiveCallContact reports that back as the own contact.
    emit executiveCallContactChanged();
}

} // namespace Utils
