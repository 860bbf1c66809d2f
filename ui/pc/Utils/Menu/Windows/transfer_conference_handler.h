#pragma once

// "Transfer to" and "Conference with" of a communications window: one entry
// per other communication session, titled with that session's window title,
// shown only while the core library allows the transfer (or the conference)
// between the window's session and it, and never for a transfer during an
// executive call. Triggering an entry hands both sessions to the session
// controller. A per-store section handler: further menus show proxies of
// the entries.

#include "Utils/Menu/section_handler.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class QAction;

namespace Vyx::Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Vyx::Controllers

namespace Utils {

class CommunicationsWindowManager;

class TransferConferenceHandler : public SectionHandler
{
    Q_OBJECT

public:
    // `transfer`: the "Transfer to" group, else "Conference with";
    // `ownAddress`: the user's own address, for the core library's checks.
    TransferConferenceHandler(QMenu* menu, bool transfer, const QString& ownAddress,
                              CommunicationsWindowManager* windowManager,
                              Vyx::Controllers::CommsSessionController* controller,
                              Vyx::Controllers::CommunicationSession* session, QObject* parent);
    ~TransferConferenceHandler() override;

    // The entry for another session (null when it has none).
    QAction* entry(const Vyx::Controllers::CommunicationSession* session) const;
    // Where new entries go in `menu`: before its third separator (transfer)
    // or its first (conference); null: appended.
    QAction* insertPosition(const QMenu* menu) const;

public slots:
    void onSessionCreated(Vyx::Controllers::CommunicationSession* sess);
    void onSessionRemoved(Vyx::Controllers::CommunicationSession* sess);
    void onSessionModified(Vyx::Controllers::CommunicationSession* sess);
    void onSessionModified();

protected:
    void showInMenu(QMenu* menu) override;

private:
    void connectToSession(Vyx::Controllers::CommunicationSession* session);
    void createAction(Vyx::Controllers::CommunicationSession* session);
    void checkActionVisibility(Vyx::Controllers::CommunicationSession* sess);
    void trigger(Vyx::Controllers::CommunicationSession* other);

    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Vyx::Controllers::CommsSessionController> m_CommsSessionController;
    QPointer<CommunicationsWindowManager> m_CommsWindowManager;
    bool m_Transfer;
    QString m_OwnAddress;
    // Other session and its entry (a child of that session), in the order
    // the sessions came.
    QList<QPair<QPointer<Vyx::Controllers::CommunicationSession>, QPointer<QAction>>> m_Actions;
};

} // namespace Utils
