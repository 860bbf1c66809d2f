#pragma once

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Webcollab {
class WebcollabBase;
class WindowModel;
} // namespace Webcollab
} // namespace Vyx

namespace QML {

// What the share source selector's rows and buttons do to the session's
// share. Clicking a display or an application lets the windows chosen so
// far go; clicking a window chooses it or lets it go, the windows together
// being one source (the window model's window scraper). "Start Sharing"
// makes the chosen source the share's, commits the chosen windows when that
// source is the window scraper, starts the share (as the session's owner)
// or asks for the presenter role, then says accepted(). "Cancel" gives the
// desktop composition back, rolls the windows' choice back to its last
// commit and commits that again when the window scraper is the share's
// source, then says cancelled(). The selector answers once: after the
// first start or cancel nothing more happens. Made by the selector, its
// child.
class ShareSelectorChoice : public QObject
{
    Q_OBJECT

public:
    ShareSelectorChoice(Vyx::Controllers::CommunicationSession* session, QObject* parent);

    // The session's share and its window model (null without them).
    Vyx::Webcollab::WebcollabBase* share() const;
    Vyx::Webcollab::WindowModel* windowModel() const;
    bool answered() const { return m_Answered; }

    // A display or application row was clicked.
    Q_INVOKABLE void sourceClicked();
    // A window row was clicked; returns the source the selector shows as
    // chosen: the window scraper while windows are chosen, else the
    // share's source unless that is the window scraper (null then).
    Q_INVOKABLE QObject* windowClicked(qint64 windowId);
    // Start Sharing with the chosen source (a ScrapingObject of the
    // share's models or its window scraper): nothing when it cannot be
    // shared (the window scraper with no window chosen) or a participant
    // of a group may not share.
    Q_INVOKABLE void start(QObject* scraper);
    // Start Sharing with the display of that index (out of range: nothing).
    void startDisplay(int display);
    Q_INVOKABLE void cancel();
    // Gives the desktop composition back when the share is in state 0, 5
    // or 9 (none, joined, viewing).
    Q_INVOKABLE void reEnableAero();

signals:
    void accepted();
    void cancelled();

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    bool m_Answered = false;
};

} // namespace QML
