#pragma once

// Why the Participants heading of the user's own room's Communication menu
// is greyed while the room has no audio conference information: its tool
// tip gives the words of the window's banner ("Audio conference
// information has not been provided. ..."), and the menu shows its
// entries' tool tips. Read each time the menu opens, so that information
// given meanwhile takes the hint away.

#include <QObject>
#include <QPointer>

class QMenu;

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace Utils {

class MyRoomAudioHints : public QObject
{
    Q_OBJECT

public:
    // Follows `menu` (a child of it) for the window's `session`; `config`
    // is the window's configuration object (its "conferenceBridgeAutoDetect"
    // and "roomsUseZELT" choose the advice), `audioEnabled` whether the
    // window offers audio at all.
    MyRoomAudioHints(QMenu* menu, Vyx::Controllers::CommunicationSession* session, const QObject* config,
                     bool audioEnabled);

    // What the room lacks, in the banner's words without its link; empty
    // when nothing is missing (not the user's own room, information given).
    static QString reason(const Vyx::Controllers::CommunicationSession* session, const QObject* config,
                          bool audioEnabled);

private:
    void explain();

    QPointer<QMenu> m_Menu;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<const QObject> m_Config;
    bool m_AudioEnabled = false;
};

} // namespace Utils
