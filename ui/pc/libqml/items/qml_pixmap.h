#pragma once

#include <QPixmap>
#include <QQuickPaintedItem>
#include <QSize>

namespace QML {

// Paints a picture (contact avatars): stretched to the item, or, with
// `crop`, scaled to cover the item and cut to its middle. Documents bind the
// item's width and height to `size`.
class QmlPixmap : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap NOTIFY pixmapChanged)
    Q_PROPERTY(QSize maxSize READ maxSize WRITE setMaxSize NOTIFY maxSizeChanged)
    Q_PROPERTY(QSize size READ pixmapSize NOTIFY sizeChanged)
    Q_PROPERTY(float radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)

public:
    explicit QmlPixmap(QQuickItem* parent = nullptr);

    QPixmap pixmap() const { return m_Pixmap; }
    void setPixmap(const QPixmap& pixmap);
    QSize maxSize() const { return m_MaxSize; }
    void setMaxSize(const QSize& size);
    // The size the picture wants: maxSize when cropping, the picture scaled
    // into maxSize otherwise, or the picture's own size without a maxSize.
    QSize pixmapSize() const;
    float radius() const { return m_Radius; }
    void setRadius(float radius);
    bool crop() const { return m_Crop; }
    void setCrop(bool crop);

    // The part of the scaled picture drawn at the last paint.
    QRect lastSourceRect() const { return m_LastSource; }
    // The scaled picture the last paint drew from.
    QPixmap cache() const { return m_Cache; }

    void paint(QPainter* painter) override;

signals:
    void pixmapChanged();
    void maxSizeChanged();
    void sizeChanged();
    void radiusChanged();
    void cropChanged();

private:
    QPixmap m_Pixmap;
    QSize m_MaxSize{0, 0};
    QPixmap m_Cache;
    QRect m_LastSource;
    float m_Radius = 0;
    bool m_Crop = false;
};

} // namespace QML
