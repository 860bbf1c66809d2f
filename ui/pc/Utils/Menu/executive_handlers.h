#pragma once

// The menus of a user who assists executives: Calls > Executive Assistant
// lists whom the user's calls go out as (the user first, then each
// executive; the checked entry is the one chosen), and a communications
// window's Transfer To lists the executives an executive call may be handed
// to (every one but the executive the call is for).
//
// Both mirror a model whose row i gives, in role 327, the contact of one
// entry; the entries keep the model's order through inserted, removed and
// reset rows. Ownership: a handler is a child of its first menu (it dies
// with the menu); the entries are children of that menu too, and an entry
// whose row goes is removed at once and deleted from the event loop.

#include "Utils/Menu/section_handler.h"

#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QPointer>

class QAbstractItemModel;
class QAction;
class QModelIndex;

namespace Vyx {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
class CommunicationSession;
}
namespace Utils {
class PropertyNotifier;
}
} // namespace Vyx

namespace Utils {

class MenuActionStore;

class ExecutiveHandlerBase : public SectionHandler
{
    Q_OBJECT

public:
    // The model role that gives a row's contact (an IContact).
    static constexpr int ContactRole = 327;

    // `model` and `menu` are required (without either the handler stays
    // idle and says so in the log); neither is owned. The first filling
    // runs from the event loop, after the derived class is made.
    ExecutiveHandlerBase(MenuActionStore* store, QAbstractItemModel* model, QMenu* menu, QObject* parent);
    ~ExecutiveHandlerBase() override;

    // The entries' actions in model row order.
    QList<QAction*> entries() const;
    // The entry of a contact (null when it has none).
    QAction* entryOf(const Vyx::Contacts::IContact* contact) const;

    // An executive's name as an entry: plain text cut as menu titles are,
    // "&" shown as such; an empty name reads as the contact's address, and
    // without one as "(no name)".
    static QString entryText(const Vyx::Contacts::IContact* contact);

public slots:
    void onRowsInserted(const QModelIndex& parent, int start, int end);
    void onRowsRemoved(const QModelIndex& parent, int start, int end);
    virtual void onModelReset();

protected:
    // A new entry for `contact` in the first menu, before `before` (null:
    // where the section ends); null refuses the row.
    virtual QAction* createAction(Vyx::Contacts::IContact* contact, QAction* before) = 0;
    // After every change of the entries.
    virtual void modelUpdated() = 0;
    // A contact's identifier or addresses changed (its entries' data follow).
    virtual void contactChanged(Vyx::Contacts::IContact* contact) = 0;
    void showInMenu(QMenu* menu) override;

    struct Entry
    {
        QPointer<Vyx::Contacts::IContact> contact;
        QPointer<QAction> action;
    };
    QList<Entry> m_Entries;
    QPointer<MenuActionStore> m_Store;
    QPointer<QAbstractItemModel> m_Model;
    bool m_Idle = false;

private:
    void watchContact(Vyx::Contacts::IContact* contact);
};

// Calls > Executive Assistant: one checkable entry per row (its data the
// contact's identifier); the check follows the main window's
// "executiveCallContact"; the label before the entries reads "Call As:";
// the menu shows while it lists more than one entry. The store connects the
// menu's triggered(QAction*) to the main window, which sets the choice.
class ExecutiveHandler : public ExecutiveHandlerBase
{
    Q_OBJECT

public:
    // `executiveContact` (required) watches the main window's property
    // "executiveCallContact"; it is not owned (a child of the menu).
    ExecutiveHandler(MenuActionStore* store, QAbstractItemModel* model, Vyx::Utils::PropertyNotifier* executiveContact,
                     QMenu* menu, QObject* parent);

    static QString labelText();

public slots:
    void onExecutiveContactChanged();
    void onModelReset() override;

protected:
    QAction* createAction(Vyx::Contacts::IContact* contact, QAction* before) override;
    void modelUpdated() override;
    void contactChanged(Vyx::Contacts::IContact* contact) override;
    bool event(QEvent* event) override;

private:
    void setExecutiveLabelText();

    QPointer<Vyx::Utils::PropertyNotifier> m_ExecutiveContact;
};

// A communications window's Transfer To: between the entry "transfer to the
// call's executive" (menu-bar command 148) with the separator after it and
// the next separator, one entry per executive (its data the executive's call
// address); triggering one hands the window's call to that executive. The
// part shows only during an executive call, without the call's own
// executive. A per-store handler: the window's further Transfer To menus
// (under the main window's Active communications) show mirrors.
class ExecutiveTransferHandler : public ExecutiveHandlerBase
{
    Q_OBJECT

public:
    ExecutiveTransferHandler(MenuActionStore* store, QAbstractItemModel* model,
                             Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                             Vyx::Controllers::CommunicationSession* session, QMenu* menu, QObject* parent);

    // The executive the session's executive call is for (null outside one).
    static Vyx::Contacts::IContact* callExecutive(const Vyx::Controllers::CommunicationSession* session,
                                                  Vyx::Contacts::Contacts* contacts);

public slots:
    void modelUpdated() override;

protected:
    QAction* createAction(Vyx::Contacts::IContact* contact, QAction* before) override;
    void contactChanged(Vyx::Contacts::IContact* contact) override;
    void showInMenu(QMenu* menu) override;

private:
    QAction* getBeforeAction() const;
    void addActionToMenus(QAction* action, QAction* before);
    void onEntryTriggered(QAction* entry);

    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
};

// Menu-bar command 148 in a communications window: the entry reads as the
// executive the window's executive call is for and hands the call back to
// them; outside an executive call it is hidden.
namespace ExecutiveTransferCommand {
// Binds `action`; false (and the action hidden) without a session.
bool bind(QAction* action, Vyx::Controllers::CommunicationSession* session,
          Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts);
} // namespace ExecutiveTransferCommand

} // namespace Utils
