#pragma once

#include <QObject>

namespace Vyx {
namespace Models {

// One entry of the history (a call, a chat, a voice mail with someone). So
// far it carries what the history list's selection asks: whether the entry
// holds communications the user has not looked at (a missed call, an unread
// message). The history model, which comes with its area, makes the entries.
class TimelineEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasNewComms READ hasNewComms NOTIFY newCommsChanged)

public:
    explicit TimelineEntry(QObject* parent = nullptr)
        : QObject(parent)
    {}

    bool hasNewComms() const { return m_NewComms; }
    void setHasNewComms(bool value)
    {
        if (m_NewComms == value)
            return;
        m_NewComms = value;
        emit newCommsChanged();
    }

signals:
    void newCommsChanged();

private:
    bool m_NewComms = false;
};

} // namespace Models
} // namespace Vyx
