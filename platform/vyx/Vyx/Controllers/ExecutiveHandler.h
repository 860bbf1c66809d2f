#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

namespace Vyx {
namespace Controllers {

// An executive's settings for the calls an assistant takes on their behalf:
// how the caller is presented, by name ("Originator" or "Executive") and by
// number (the same words), per the executive's contact id.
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

private:
    QHash<int, QPair<QString, QString>> m_Modes;
};

} // namespace Controllers
} // namespace Vyx
