#pragma once

#include <QObject>
#include <QPointer>

class QQmlEngine;

namespace Vyx {
namespace Models {
class Timeline;
}
namespace Sessions {
class MessageWaiting;
}
} // namespace Vyx
namespace Utils {
class BadgeHandler;
}

namespace QML {

class Style;

// The badge of the main window's history button: the missed calls and
// chats and the unread voice mails of the timeline and the message-waiting
// service, drawn as the document's "badge" image provider. The badge is
// owned here until it is given to the view's engine, which then owns it.
class UnreadBadges : public QObject
{
    Q_OBJECT

public:
    UnreadBadges(Style* theme, Vyx::Models::Timeline* timeline, Vyx::Sessions::MessageWaiting* messages,
                 QObject* parent);

    // Null once the engine that took it is gone.
    Utils::BadgeHandler* badgeHandler() const { return m_Badge.data(); }
    // Adds the badge to `engine` as its "badge" image provider; false when
    // there is no badge (any more) or no engine.
    bool giveTo(QQmlEngine* engine);

private:
    QPointer<Utils::BadgeHandler> m_Badge;
};

} // namespace QML
