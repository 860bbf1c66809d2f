#include "libqml/components/mainwindow/unread_badges.h"

#include "Utils/badge_handler.h"

#include <QQmlEngine>

namespace QML {

UnreadBadges::UnreadBadges(Style* theme, Vyx::Models::Timeline* timeline, Vyx::Sessions::MessageWaiting* messages,
                           QObject* parent)
    : QObject(parent)
    , m_Badge(new Utils::BadgeHandler(theme, timeline, messages, QQuickImageProvider::Pixmap, this))
{}

bool UnreadBadges::giveTo(QQmlEngine* engine)
{
    if (!m_Badge || !engine)
        return false;
    // The engine owns its image providers and deletes them with itself.
    m_Badge->setParent(nullptr);
    engine->addImageProvider(QStringLiteral("badge"), m_Badge.data());
    return true;
}

} // namespace QML
