/*
 * Turns the share selector's clicks into actions on the session's share object, which is looked up
 * again through the session on every call. Window choices are toggled in the share's window model
 * and committed only when sharing starts; a cancel restores the last commit. m_Answered lets
 * start, startDisplay and cancel take effect at most once per selector.
 */
#include "libqml/components/communicationswindow/share_selector_choice.h"

#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScreenCapture.h>
#include <BrevClient/ShareSources.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/BrevHandler.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

namespace QML {

using Vyx::Webcollab::WebcollabBase;
using Vyx::Webcollab::WindowModel;

ShareSelectorChoice::ShareSelectorChoice(Vyx::Controllers::CommunicationSession* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{
    // The selector opens on the windows there are now, chosen as last
    // committed.
    if (WindowModel* windows = windowModel()) {
        windows->refresh();
        windows->rollBackWindowSelection();
    }
}

WebcollabBase* ShareSelectorChoice::share() const
{
    return m_Session ? qobject_cast<WebcollabBase*>(m_Session->getWebCollab()) : nullptr;
}

WindowModel* ShareSelectorChoice::windowModel() const
{
    // Only a WebcollabNew share has a window model; any other share, or none, gives null, and
    // callers then skip the window handling.
    auto* brev = qobject_cast<Vyx::Webcollab::WebcollabNew*>(share());
    return brev ? brev->windowModel() : nullptr;
}

void ShareSelectorChoice::sourceClicked()
{
    if (WindowModel* windows = windowModel())
        windows->unSelectWindows();
}

QObject* ShareSelectorChoice::windowClicked(qint64 windowId)
{
    WebcollabBase* brev = share();
    WindowModel* windows = windowModel();
    if (!brev || !windows)
        return nullptr;
    // A click toggles: a chosen window is let go, an unchosen one is chosen.
    windows->setSelected(windowId, !windows->isSelected(windowId));
    if (windows->hasSelection())
        return windows->windowScraperObject();
    // The last window let go: nothing is chosen unless the share has a
    // source of another kind.
    QObject* current = brev->currentScraper();
    // Example: with the share already on a display scraper, letting go of the last window returns
    // that display; with the share on the window scraper, it returns null.
    return current == windows->windowScraperObject() ? nullptr : current;
}

void ShareSelectorChoice::start(QObject* scraper)
{
    WebcollabBase* brev = share();
    auto* source = qobject_cast<BrevClient::ScrapingObject*>(scraper);
    // Once answered, or without a share, a ScrapingObject source or a session, this does nothing.
    if (m_Answered || !brev || !source || !m_Session)
        return;
    Vyx::Controllers::CommunicationSession* session = m_Session.data();
    // A participant of a group whose owner keeps the share to himself.
    if (session->isGroup() && !session->isSessionOwner() && !brev->participantShareAllowed())
        return;
    WindowModel* windows = windowModel();
    // The windows' source with no window chosen would share nothing.
    if (windows && source == windows->windowScraperObject() && !windows->hasSelection())
        return;
    // The source is set before canStart is asked, so the check sees it. A refusal leaves the
    // source set but the selector unanswered, so the user can choose again.
    brev->setCurrentScraper(source);
    if (!brev->canStart())
        return;
    m_Answered = true;
    if (windows && brev->currentScraper() == windows->windowScraperObject())
        windows->setWindowsForScraping();
    Vyx::Controllers::BrevHandler* handler = session->getBrevHandler();
    // Owners, one-to-one sessions and sessions without a handler start directly, through the
    // handler when there is one. A group participant with a handler asks for the share pass
    // instead. Both paths say accepted().
    if (session->isSessionOwner() || !session->isGroup() || !handler) {
        if (handler)
            handler->startShare();
        else
            brev->startShare();
    } else {
        handler->requestSharePass();
    }
    emit accepted();
}

void ShareSelectorChoice::startDisplay(int display)
{
    // The index must lie within the display list, the same list whose order
    // BrevShareSelector::displays() gives.
    if (m_Answered || display < 0 || display >= BrevClient::ScreenCapture::displays().size())
        return;
    WebcollabBase* brev = share();
    // Without a share object the share controller starts the share on that display for the
    // session. With one, the display's source goes through start and its checks.
    if (!brev) {
        m_Answered = true;
        Vyx::Webcollab::ShareController::startIn(m_Session.data(), display);
        emit accepted();
        return;
    }
    start(brev->sources()->displays()->find(display));
}

void ShareSelectorChoice::cancel()
{
    if (m_Answered)
        return;
    m_Answered = true;
    reEnableAero();
    if (WindowModel* windows = windowModel()) {
        // The rollback restores the last committed choice. It is committed again only when the
        // window scraper is the share's source, so the share goes on with the windows it had.
        windows->rollBackWindowSelection();
        if (share()->currentScraper() == windows->windowScraperObject())
            windows->setWindowsForScraping();
    }
    emit cancelled();
}

void ShareSelectorChoice::reEnableAero()
{
    WebcollabBase* brev = share();
    if (!brev)
        return;
    const int state = brev->getState();
    // In any other state the desktop composition is left as it is.
    if (state == WebcollabBase::None || state == WebcollabBase::Joined || state == WebcollabBase::ViewingShare)
        brev->setAero(true);
}

} // namespace QML
