#pragma once

#include <Vyx/Contacts/IContact.h>

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Controllers {

// An executive's settings for the calls an assistant takes on their behalf:
// how the caller is presented, by name ("Originator" or "Executive") and by
// number (the same words), per the executive's contact id; and the
// executive the user's next calls are placed as (none: as the user).
class ExecutiveHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString getNameMode(int contactId) const { return m_Modes.value(contactId).first; }
    QString getNumberMode(int contactId) const { return m_Modes.value(contactId).second; }
    void setModes(int contactId, const QString& nameMode, const QString& numberMode)
    {
        m_Modes.insert(contactId, qMakePair(nameMode, numberMode));
    }

    // The executive (one of the contacts manager's executives) the calls
    // the user places go out as; null places them as the user.
    Contacts::IContact* getExecutiveCallContact() const { return m_CallContact.data(); }
    void setExecutiveCallContact(Contacts::IContact* contact)
    {
        if (m_CallContact.data() == contact)
            return;
        m_CallContact = contact;
        emit executiveCallContactChanged();
    }

signals:
    void executiveCallContactChanged();

private:
    QHash<int, QPair<QString, QString>> m_Modes;
    QPointer<Contacts::IContact> m_CallContact;
};

} // namespace Controllers
} // namespace Vyx
