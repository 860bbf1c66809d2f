/*
 * Turns room links into TavoUrlHandler objects for the current session and keeps only the handler
 * of the last accepted link. The list form of open decodes each link through the single-link form
 * and collects the refusals into one message box. openClicked strips the scheme and uses the same
 * path, but only once the session's room controller is ready. m_Handler and m_Session are
 * QPointers, so they read null after their objects are deleted. bindHandler connects a handler
 * made before any session existed.
 */
#include "application/room_links.h"

#include "Dialogs/message_window.h"
#include "Utils/Windows/tavo_url_handler.h"
#include "application/shell_log.h"

#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Sessions/SessionManagerBase.h>

RoomLinks::RoomLinks(std::function<Utils::WindowContext()> windows)
    : m_Windows(std::move(windows))
{}

RoomLinks::~RoomLinks()
{
    dropHandler();
}

int RoomLinks::open(const QStringList& links)
{
    // A repeated reason is listed once but counted each time. Three links refused for one reason
    // give one line plus "Room links refused: 3".
    QStringList refusals; // each reason once, in the order met
    int refused = 0;
    int opened = 0;
    for (const QString& link : links) {
        QString reason;
        if (open(link, &reason)) {
            ++opened;
            continue;
        }
        ++refused;
        if (!refusals.contains(reason))
            refusals << reason;
    }
    if (refused == 0)
        return opened;
    // One box for all the links refused at once.
    QString text = refusals.join(QLatin1Char('\n'));
    if (refused > 1)
        text += QLatin1Char('\n') + tr("Room links refused: %1").arg(refused);
    // The shell's message-on-top flag decides whether the box stays above other windows. The count
    // of links opened is returned even when a box is shown.
    const Utils::WindowContext windows = m_Windows ? m_Windows() : Utils::WindowContext();
    Dialogs::MessageWindow::information(windows, tr("Room Link"), text,
                                        windows.shell() && windows.shell()->isMessageOnTop());
    return opened;
}

bool RoomLinks::open(const QString& link, QString* refusal)
{
    Utils::TavoLink decoded;
    const Utils::TavoUrlHandler::DecodeError error = Utils::TavoUrlHandler::decode(link, &decoded);
    if (error != Utils::TavoUrlHandler::NoDecodeError) {
        // The link came from outside: logged (escaped by the logger), and
        // the handler of an earlier link stays as it is.
        *refusal = Utils::TavoUrlHandler::decodeErrorText(error);
        APP_LOG(EWarning, "openTavoLink") << "Room link: " << link << " (refused: " << *refusal << ")";
        return false;
    }
    APP_LOG(EInfo, "openTavoLink") << "Room link: " << link << (m_Session ? "" : " (kept until a session opens)");
    // The earlier handler is deleted first. With no session, initialize receives null, and
    // bindHandler binds the handler later.
    dropHandler();
    m_Handler = new Utils::TavoUrlHandler(link, m_Windows ? m_Windows() : Utils::WindowContext());
    m_Handler->initialize(m_Session.data());
    return true;
}

void RoomLinks::openClicked(const QString& link)
{
    Vyx::MyRoom::Controller* rooms = m_Session ? m_Session->myroomController() : nullptr;
    if (!rooms || !rooms->isReady()) {
        APP_LOG(EWarning, "cbTavoLinkClicked")
            << "Room link not opened: "
            << (rooms ? "the session's room data have not arrived yet" : "the session offers no rooms") << " ("
            << link.left(200) << ")";
        return;
    }
    static const QString scheme = QStringLiteral("tavo:");
    // "tavo:abc" becomes "abc", the form fromArguments yields. A link without the scheme passes
    // through unchanged.
    open({link.startsWith(scheme) ? link.mid(scheme.size()) : link});
}

QString RoomLinks::pendingPayload() const
{
    return m_Handler ? m_Handler->payload() : QString();
}

Utils::TavoUrlHandler* RoomLinks::handler() const
{
    return m_Handler.data();
}

void RoomLinks::dropHandler()
{
    // Deleting clears the QPointer, and deleting null does nothing, so a second call has no
    // effect.
    delete m_Handler.data();
}

void RoomLinks::setSession(Vyx::Sessions::SessionManagerBase* session)
{
    m_Session = session;
}

void RoomLinks::bindHandler()
{
    if (m_Handler && m_Session)
        m_Handler->initialize(m_Session.data());
}

Vyx::Sessions::SessionManagerBase* RoomLinks::session() const
{
    return m_Session.data();
}

QStringList RoomLinks::fromArguments(const QStringList& arguments)
{
    static const QString callto = QStringLiteral("--callto:");
    static const QString tavo = QStringLiteral("--tavo:");
    QStringList links;
    for (const QString& argument : arguments) {
        if (argument.startsWith(callto))
            continue; // recognised; calls from the command line are not offered
        if (argument.startsWith(tavo))
            links << argument.mid(tavo.size()).trimmed();
    }
    return links;
}
