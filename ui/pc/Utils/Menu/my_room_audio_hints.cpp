/*
 * Attaches itself to a room's menu and, each time the menu is about to show, puts a tool tip on
 * the disabled MenuLabel headings that explains the missing audio conference information. The text
 * comes from reason, which is empty unless audio is on and the session is the user's own room
 * without a conference number. A dynamic property marks the tool tips this class set, so only
 * those are cleared once the reason is gone.
 */
#include "Utils/Menu/my_room_audio_hints.h"

#include "Utils/Menu/menu_label.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>
#include <QMenu>

namespace Utils {

namespace {
const char kHintProperty[] = "myRoomAudioHint";
}

MyRoomAudioHints::MyRoomAudioHints(QMenu* menu, Vyx::Controllers::CommunicationSession* session, const QObject* config,
                                   bool audioEnabled)
    : QObject(menu)
    , m_Menu(menu)
    , m_Session(session)
    , m_Config(config)
    , m_AudioEnabled(audioEnabled)
{
    // With no menu there is nothing to follow, so no connection is made.
    if (!menu)
        return;
    // Without this, the menu would not display its actions' tool tips.
    menu->setToolTipsVisible(true);
    CONNECT4(menu, &QMenu::aboutToShow, this, &MyRoomAudioHints::explain);
}

QString MyRoomAudioHints::reason(const Vyx::Controllers::CommunicationSession* session, const QObject* config,
                                 bool audioEnabled)
{
    // Any one of these conditions means nothing is missing, so no hint is shown.
    if (!audioEnabled || !session || !session->isOwnMyRoomSession() || session->myRoomConfNumberDefined())
        return QString();
    // Either configuration property picks the service-provider advice; a null config gives the
    // Preferences advice.
    const bool provider
        = config
          && (config->property("conferenceBridgeAutoDetect").toBool() || config->property("roomsUseZELT").toBool());
    const QString tail = provider ? tr("Please contact your service provider.")
                                  : tr("To enable audio functionality, please enter your conference information under "
                                       "Preferences.");
    return tr("Audio conference information has not been provided. %1").arg(tail);
}

void MyRoomAudioHints::explain()
{
    if (!m_Menu)
        return;
    const QString text = reason(m_Session, m_Config, m_AudioEnabled);
    // The reason is computed once per opening and applied to each label.
    for (QAction* entry : m_Menu->actions()) {
        // The headings: greyed lines that never act.
        if (!qobject_cast<MenuLabel*>(entry))
            continue;
        // Only the hints of this class are taken back: an entry's own tool
        // tip stays.
        if (!text.isEmpty() && !entry->isEnabled()) {
            entry->setToolTip(text);
            entry->setProperty(kHintProperty, true);
        } else if (entry->property(kHintProperty).toBool()) {
            entry->setToolTip(QString());
            entry->setProperty(kHintProperty, false);
        }
    }
}

} // namespace Utils
