/*
 * Paints a QPixmap scaled into the item, either stretched to it or scaled to cover it and cut to
 * its middle, and reports through `size` the size it wants so documents can size the item from it.
 * Setters store the new value, drop the scaled copy where it no longer fits, and emit the matching
 * signals. paint() builds the scaled copy and remembers which part it drew, for the two accessors.
 */
#include "libqml/items/qml_pixmap.h"

#include <QPainter>

namespace QML {

QmlPixmap::QmlPixmap(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
}

void QmlPixmap::setPixmap(const QPixmap& pixmap)
{
    const bool sizeDiffers = pixmap.size() != m_Pixmap.size();
    m_Pixmap = pixmap;
    // Dropping the scaled copy makes the next paint rescale from the new picture even when the
    // item's size is unchanged.
    m_Cache = QPixmap();
    update();
    if (sizeDiffers)
        emit sizeChanged();
    emit pixmapChanged();
}

void QmlPixmap::setMaxSize(const QSize& size)
{
    if (size == m_MaxSize)
        return;
    m_MaxSize = size;
    emit maxSizeChanged();
    emit sizeChanged();
    update();
}

QSize QmlPixmap::pixmapSize() const
{
    // A maxSize of 0x0 means none. Example: a 200x100 picture with a 50x50 maxSize wants 50x25, or
    // 50x50 with crop.
    if (m_MaxSize != QSize(0, 0) && !m_Pixmap.isNull()) {
        if (m_Crop)
            return m_MaxSize;
        return m_Pixmap.size().scaled(m_MaxSize, Qt::KeepAspectRatio);
    }
    return m_Pixmap.size();
}

void QmlPixmap::setRadius(float radius)
{
    if (qFuzzyCompare(radius, m_Radius))
        return;
    m_Radius = radius;
    emit radiusChanged();
}

void QmlPixmap::setCrop(bool crop)
{
    if (crop == m_Crop)
        return;
    m_Crop = crop;
    emit cropChanged();
    // The wanted size depends on the crop when a maxSize is set.
    if (m_MaxSize != QSize(0, 0) && !m_Pixmap.isNull())
        emit sizeChanged();
    update();
}

void QmlPixmap::paint(QPainter* painter)
{
    if (m_Pixmap.isNull())
        return;
    const int w = int(width());
    const int h = int(height());
    if (w <= 0 || h <= 0)
        return;

    painter->save();
    QRect source;
    if (m_Crop) {
        m_Cache = m_Pixmap.scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Example: a 200x100 picture in a 50x50 item scales to 100x50, so left is 25, top is 0 and
        // the middle 50x50 is drawn.
        const int left = int((m_Cache.width() - width()) * 0.5);
        const int top = int((m_Cache.height() - height()) * 0.5);
        source = QRect(left, top, w, h);
    } else {
        if (m_Cache.size() != QSize(w, h))
            m_Cache = m_Pixmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        source = m_Cache.rect();
    }
    m_LastSource = source;
    painter->setPen(QPen(Qt::transparent));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPixmap(QPointF(0, 0), m_Cache, QRectF(source));
    painter->restore();
}

} // namespace QML
