#pragma once

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

namespace Vyx {
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vyx

namespace Utils {
namespace Actions {

// Where a communication's call can go: the other communications it can be
// transferred to or conferenced with, an executive call's executives, and
// whether the typed "New" target may be offered beside them. Each target is
// an action of its own, made for the menu that shows it. Its texts are the
// communications window's menus' (they translate with its menu actions').
class CommunicationsCallTargets
{
    Q_DECLARE_TR_FUNCTIONS(Utils::Actions::CommunicationsWindowMenuActions)

public:
    enum Kind { Transfer, Conference };

    // Both may be null (then there are no targets).
    CommunicationsCallTargets(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                              Vyx::Controllers::CommsSessionController* controller);

    // The targets of `session`'s call, children of `parent`; none while the
    // session has no call. An executive call's transfer targets are the
    // user's executives (contacts model 0x8000), the call's own executive
    // first (a push back to them).
    QList<QAction*> targets(QWidget* parent, Vyx::Controllers::CommunicationSession* session, Kind kind) const;
    // Whether "New" may stand beside the targets: a conference unless
    // another communication is one already (`alwaysNew`: always), a transfer
    // when the user may transfer the session's call.
    bool offersNew(Vyx::Controllers::CommunicationSession* session, Kind kind, bool alwaysNew) const;
    // The user's own SIP address (empty without the own contact).
    QString ownAddress() const;

    // A menu entry's text as the menus show it: plain, one line, at most
    // 80 characters, "&" doubled.
    static QString menuText(const QString& text);

private:
    QList<QAction*> executiveTargets(QWidget* parent, Vyx::Controllers::CommunicationSession* session) const;

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Controllers::CommsSessionController> m_Controller;
};

} // namespace Actions
} // namespace Utils
