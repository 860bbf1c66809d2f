#pragma once

#include "libqml/window/qml_window.h"

#include <Vyx/Contacts/Contacts.h>

#include <QList>
#include <QModelIndex>
#include <QPointer>

class QAbstractItemModel;

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// The session's "Presence Request" window: the people who asked to watch
// the user's presence (the contacts manager's request list), each with
// Accept and Decline. It sizes itself to the number of requests, comes
// forward whenever a request arrives or goes, and hides when none is left.
// Closing it only hides it: it lives until the session closes.
//
// In the background each requester's contact data is completed from the
// corporate directory (a contact synchronisation of the search controller),
// one requester at a time in arrival order; the contact gains only the
// properties it does not have yet.
class PresenceRequestDialog : public Window
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight NOTIFY itemHeightChanged)
    Q_PROPERTY(
        int heightExtraSpacing READ heightExtraSpacing WRITE setHeightExtraSpacing NOTIFY heightExtraSpacingChanged)

public:
    PresenceRequestDialog(Vyx::Sessions::SessionManagerBase* sessionManager,
                          Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, bool alwaysOnTop,
                          Utils::WindowOwner parent);
    ~PresenceRequestDialog() override;

    QAbstractItemModel* model() const { return m_Model.data(); }
    int itemHeight() const { return m_ItemHeight; }
    void setItemHeight(int height);
    int heightExtraSpacing() const { return m_HeightExtraSpacing; }
    void setHeightExtraSpacing(int spacing);

    QSize minimumWindowSize() const override;

    static const char* const Document;

    // The requesters waiting for their synchronisation, oldest first, and
    // whether one runs.
    int pendingSyncCount() const { return m_PendingContacts.size(); }
    bool isSyncing() const { return m_Syncing; }

public slots:
    // The row's contact may watch the user's presence; or may not.
    void add(QObject* c);
    void decline(QObject* c);
    // Requests came or went: the window's height follows their number.
    void modelDataChanged();
    // Requests arrived (rows first to last): their contacts join the queue
    // of synchronisations.
    void searchContacts(const QModelIndex& parent, int first, int last);
    // The running synchronisation ended (the sender is its result); the
    // next one starts.
    void onContactSyncDone();
    void onContactSyncError(int code, const QString& error);
    void onDataChanged();

signals:
    void itemHeightChanged();
    void heightExtraSpacingChanged();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setTitle();
    void applySize();
    void startContactSync();

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<QAbstractItemModel> m_Model;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    int m_ItemHeight = 0;
    int m_HeightExtraSpacing = 0;
    bool m_DocumentLoaded = false;
    QList<QPointer<Vyx::Contacts::IContact>> m_PendingContacts;
    bool m_Syncing = false;
};

} // namespace QML
