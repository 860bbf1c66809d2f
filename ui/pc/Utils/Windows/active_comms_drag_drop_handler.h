#pragma once

#include "Utils/window_context.h"

#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vyx {
namespace Contacts {
class Contacts;
}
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

// Holds the participants of a drop onto a group until the user confirms
// adding them (the question box's button): addParticipants() adds them to
// the session, abort() forgets both; deleted later once aborted.
class DelayedAddParticipant : public QObject
{
    Q_OBJECT

public:
    explicit DelayedAddParticipant(QObject* parent);

    void setSession(Vyx::Controllers::CommunicationSession* session);
    void setParticipants(const QString& ids) { m_Ids = ids; }
    void setParticipants(const QStringList& ids) { m_Ids = ids.join(QLatin1Char(',')); }
    Vyx::Controllers::CommunicationSession* session() const;
    QString participants() const { return m_Ids; }

public slots:
    void addParticipants();
    void abort();

signals:
    void participantsAdded();
    void aborted();

private:
    // Guarded: the session may end while the question is open.
    QPointer<QObject> m_Session;
    QString m_Ids;
};

// Drops of contacts and active communications onto an active
// communication of the main window, and the drag payload they carry:
// contact ids in decimal joined by "," ("12,7,30"), under
// "application/tavo.contact" (the contact list, the watched lines) or
// "application/tavo.activecomm.contact" (the active communications), and
// as the drag's plain text. One id names both a contact and its session.
//
// Several dragged items are added at once as participants of the target;
// a single one leads to a question box offering a transfer, a conference
// (or chat room) or both.
class ActiveCommsDragDropHandler : public QObject
{
    Q_OBJECT

public:
    static const char* const ContactMimeType;
    static const char* const ActiveCommContactMimeType;
    // The most ids one payload may carry.
    static const int MaxIds = 10000;

    // The drop kind of a payload: one or several ids, of active
    // communications or of contacts.
    enum DropKind { NoDrop = 0, OneActiveComm = 1, OneContact = 2, SeveralActiveComms = 3, SeveralContacts = 4 };

    // offerTransfer: drops may offer a transfer (the server's configuration
    // value 74); when false no question has a Transfer button.
    ActiveCommsDragDropHandler(Vyx::Controllers::CommsSessionController* controller,
                               const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, bool offerTransfer,
                               const WindowContext& windows, QObject* parent);
    ~ActiveCommsDragDropHandler() override;

    // `first` when `second` is empty, `second` when `first` is empty, else
    // both joined by ",".
    Q_INVOKABLE QString mergeSelections(QString first, QString second) const;

    // The contacts a dropped payload names, in its order, each once; empty
    // (and a warning in the log) for a payload that is not ids joined by
    // ",", is too long, or names a contact the session does not know.
    Q_INVOKABLE QList<QObject*> droppedContacts(const QString& text) const;

    // Whether `ids` may be dropped on the session `target` (containsContacts:
    // contacts, not communications, are dragged). A payload that is not ids
    // joined by "," is refused with a warning in the log.
    Q_INVOKABLE bool checkDropAllowed(QObject* target, const QString& ids, bool containsContacts) const;
    // Carries out such a drop: several ids are added at once, one asks.
    Q_INVOKABLE void handleDropOnActiveComm(QObject* target, const QString& ids, bool containsContacts);

    static DropKind dropKind(const QString& ids, bool containsContacts);
    // The ids of a payload; false (with the reason) when it is malformed.
    static bool parseIds(const QString& text, QList<int>* ids, QString* error = nullptr);

public slots:
    // The question box's buttons, with "<target contact id>,<dropped id>".
    void transferButtonClicked(const QString& ids);
    void conferenceButtonClicked(const QString& ids);

signals:
    // A question box was shown (its owner is the box itself).
    void questionShown(Dialogs::MessageWindow* box);

private:
    Vyx::Controllers::CommunicationSession* sessionOf(int id) const;
    Vyx::Controllers::CommunicationSession* sessionOf(const QString& id) const;
    bool contactFits(Vyx::Controllers::CommunicationSession* target, int id) const;
    void singleDrop(Vyx::Controllers::CommunicationSession* target, const QString& id);
    void createTransferOrConferenceDialog(Vyx::Controllers::CommunicationSession* target,
                                          Vyx::Controllers::CommunicationSession* dropped, const QString& droppedName,
                                          const QString& targetName, const QString& participantIds,
                                          bool conferenceAllowed, bool transferAllowed);

    QPointer<Vyx::Controllers::CommsSessionController> m_Controller;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    CommunicationSessionUiHelper* m_UiHelper;
    bool m_OfferTransfer;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Utils
