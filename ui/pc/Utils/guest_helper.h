#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace Vyx {
namespace MyRoom {
class Controller;
}
} // namespace Vyx

namespace Utils {

// The guests who wait to be let into the user's rooms, as the main
// window's documents show them ("guestHelper"): their number goes up when
// one knocks and down when one is admitted or turned away, from any of the
// user's clients. Without a my-room controller the number stays 0.
class GuestHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int myroomPendingGuestsCount READ pendingGuestsCount NOTIFY myroomPendingGuestsCountChanged)

public:
    GuestHelper(Vyx::MyRoom::Controller* controller, QObject* parent);

    int pendingGuestsCount() const { return m_Count; }

signals:
    void myroomPendingGuestsCountChanged();

private:
    void recount();

    QPointer<Vyx::MyRoom::Controller> m_Controller;
    // The rooms guests have knocked at.
    QSet<QString> m_Rooms;
    int m_Count = 0;
};

} // namespace Utils
