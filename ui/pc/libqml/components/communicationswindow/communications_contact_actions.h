#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>

class QAction;

namespace Vyx {
namespace Actions {
class Provider;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace Utils {
namespace Actions {

// The entries of a communications window's options menu that act on the
// session's contact (Join Room, Join Hangout, Add Contact, View Profile,
// Edit Profile: CommunicationsWindowMenuActions' types 14 to 18), made
// afresh from the contact actions provider each time the menu opens. Each
// entry is offered only while its core action acts and only for a one-to-one
// session's contact: Add Contact for a contact not on the list, Edit
// Profile for one on it.
class CommunicationsContactActions : public QObject
{
    Q_OBJECT

public:
    // `session` may be null (then nothing is offered).
    CommunicationsContactActions(Vyx::Controllers::CommunicationSession* session, QObject* parent);

    // Without a provider no entry is made.
    void setProvider(Vyx::Actions::Provider* provider);
    // The entries by menu action type: the earlier ones deleted, new ones
    // made on the session's contact (none without a contact or provider).
    const QMap<int, QAction*>& remake();
    const QMap<int, QAction*>& actions() const { return m_Actions; }
    // Whether a menu action type is one of the contact's entries.
    static bool isContactEntry(int type);

public slots:
    // Offers the entries that act now, hides the others.
    void refresh();

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Vyx::Actions::Provider> m_Provider;
    QMap<int, QAction*> m_Actions;
};

} // namespace Actions
} // namespace Utils
