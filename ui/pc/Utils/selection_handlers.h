#pragma once

#include "Utils/selection_handler_base.h"

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Utils/SharedPointer.h>

namespace Vyx {
namespace Contacts {
class Contacts;
}
} // namespace Vyx

// The selection handlers of the program's lists, one per list (see
// SelectionHandlerBase for the rules they share). Row kinds of role 317:
// 1 contact, 2 active communication, 3 participant, 4 history entry.
namespace Utils {

// The contact list: contact rows (object role 327, the IContact).
class ContactSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT

public:
    ContactSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                            const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, QObject* parent);

    // The ids of the selected contacts that the contacts manager holds,
    // in decimal, joined by ",".
    Q_INVOKABLE QString selectionAsString() const override;
    // The selected contacts that Remove Contacts may touch.
    QList<Vyx::Contacts::ContactPtr> selectedContacts() const;

protected:
    int objectRole() const override { return 327; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, 1); }

private:
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
};

// The active communications: communication rows (object role 349, the
// Vyx::Controllers::CommunicationSession).
class ActiveSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT

public:
    ActiveSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent);

    // The ids of the selected sessions' contacts, joined by ",".
    Q_INVOKABLE QString selectionAsString() const override;
    // The selected sessions' contacts, each once, in selection order.
    Q_INVOKABLE QList<QObject*> selectionAsContacts() const;

public slots:
    // Selects row 0 alone when it holds a session with an active call.
    void activeSelectionSessionLookup();

protected:
    int objectRole() const override { return 349; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, 2); }
};

// A conference's participants (object role 328).
class ParticipantSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT

public:
    ParticipantSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent);

    QString selectionAsString() const override { return QString(); }
    // The selected participants, for the participants' pop-up menu.
    Q_INVOKABLE QList<QObject*> selectionAsParticipantsList() const { return selection(); }

protected:
    int objectRole() const override { return 328; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, 3); }
};

// The history (object role 351, the Vyx::Models::TimelineEntry).
class TimelineSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT

public:
    TimelineSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent);

    QString selectionAsString() const override { return QString(); }
    // Whether a selected entry holds missed communications.
    Q_INVOKABLE bool selectionHasAnyMissedEntries() const;

protected:
    int objectRole() const override { return 351; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, 4); }
};

// The watched lines of team telephony: contact rows (object role 327).
class BlfSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT

public:
    BlfSelectionHandler(QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent);

    // The ids of the selected contacts, joined by ",".
    Q_INVOKABLE QString selectionAsString() const override;

protected:
    int objectRole() const override { return 327; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, 1); }
};

} // namespace Utils
