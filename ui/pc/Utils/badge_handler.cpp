/*
 * Keeps one badge count, the sum of new communications reported by a timeline and waiting voice
 * messages reported by a message source, and announces every change through badgeCountChanged for
 * QML. It also acts as an image provider that paints a triangular badge in theme colours. The
 * constructor connects both sources and takes the timeline's current count. Each slot then
 * refreshes its own half of the sum, while requestPixmap draws on demand and does not depend on
 * the count.
 */
#include "Utils/badge_handler.h"

#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Sessions/MessageWaiting.h>

#include <QPainter>
#include <QPainterPath>

namespace Utils {

// Both sources may be null; a missing timeline leaves the new-communication half at 0, and a
// missing message source leaves the waiting-message half at 0 for good.
BadgeHandler::BadgeHandler(QML::Style* theme, Vyx::Models::Timeline* timeline,
                           Vyx::Sessions::MessageWaiting* messageSource, QQuickImageProvider::ImageType type,
                           QObject* parent)
    : QObject(parent)
    , QQuickImageProvider(type)
    , m_Theme(theme)
{
    if (timeline)
        CONNECT4(timeline, &Vyx::Models::Timeline::newCommsCountChanged, this,
                 &BadgeHandler::communicationCountChanged);
    if (messageSource)
        CONNECT4(messageSource, &Vyx::Sessions::MessageWaiting::messages, this, &BadgeHandler::onMessages);
    // The timeline's signal reports only later changes, so the count starts from the timeline's
    // current value.
    m_NewComms = timeline ? timeline->newCommsCount() : 0;
    emit badgeCountChanged();
}

QColor BadgeHandler::themeColor(const QString& name) const
{
    // Falls back to red in two cases: the theme has been destroyed, which clears the QPointer, or
    // the theme gives an invalid colour for an unknown name.
    const QColor color = m_Theme ? m_Theme->color(name) : QColor();
    return color.isValid() ? color : QColor(Qt::red);
}

BadgeHandler::~BadgeHandler()
{
    // Both halves are zeroed before the emit, so any listener that reads badgeCount during
    // teardown gets 0.
    m_NewComms = 0;
    m_WaitingMessages = 0;
    emit badgeCountChanged();
}

void BadgeHandler::communicationCountChanged()
{
    // The count is read from the sender, so a direct call with no sender, or a call from anything
    // other than a Timeline, changes nothing.
    auto* timeline = qobject_cast<Vyx::Models::Timeline*>(sender());
    if (!timeline)
        return;
    m_NewComms = timeline->newCommsCount();
    emit badgeCountChanged();
}

void BadgeHandler::onMessages(QVariant voice, QVariant video)
{
    Q_UNUSED(video);
    bool ok = false;
    // A value that does not convert to an int, such as "abc", or a negative one, such as -1, is
    // logged and ignored, and the previous count stays; an unchanged count emits nothing.
    const int count = voice.toInt(&ok);
    if (!ok || count < 0) {
        LOG_WARNING() << "BadgeHandler: refused voice-message count " << voice.toString();
        return;
    }
    if (count == m_WaitingMessages)
        return;
    m_WaitingMessages = count;
    emit badgeCountChanged();
}

QPixmap BadgeHandler::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    // A request without a size gets the badge's own 18 x 18; a huge one is cut
    // down to what a badge can need, so that no document can ask for memory
    // beyond it.
    const QSize limit(512, 512);
    // An invalid (-1 x -1) or empty (0 x 0) request gives 18 x 18; a request of 1000 x 40 is
    // bounded to 512 x 40.
    const bool sized = requestedSize.isValid() && !requestedSize.isEmpty();
    const QSize canvas = sized ? requestedSize.boundedTo(limit) : QSize(18, 18);
    QPixmap pixmap(canvas);
    pixmap.fill(Qt::transparent);
    // Only these two ids are painted, and any other id returns a transparent canvas. The
    // triangle's coordinates are fixed for 18 x 18, so on a larger canvas it stays unscaled in the
    // top-left corner. The outline always uses "infoBadgeActive" and the fill uses the id's
    // colour.
    if (id == QLatin1String("infoBadge") || id == QLatin1String("infoBadgeActive")) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(themeColor(QStringLiteral("infoBadgeActive")));
        painter.setBrush(themeColor(id));
        QPainterPath triangle;
        triangle.setFillRule(Qt::OddEvenFill);
        triangle.moveTo(1, 17);
        triangle.lineTo(9, 3);
        triangle.lineTo(17, 17);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    // Reports the real pixmap size, which can differ from the requested size after the bound.
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace Utils
