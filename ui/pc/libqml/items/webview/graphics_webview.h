#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPalette>
#include <QPointF>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QRect>

class QWebPage;
class QDeclarativeWebView2;

// One square of a page's picture: paints its part of the page's main frame.
class WebPageTile : public QQuickPaintedItem
{
    Q_OBJECT

public:
    WebPageTile(QWebPage* page, QQuickItem* parent);

    // Where the tile sits, in page coordinates.
    void place(const QRect& area, qreal scale);
    QRect area() const { return m_Area; }
    // An opaque background lets the tile be drawn without blending.
    void setBackground(const QColor& color);

    void paint(QPainter* painter) override;

private:
    QWebPage* m_Page;
    QRect m_Area;
};

// The page's surface inside the web view item: as large as the page's
// contents (the page never scrolls by itself; documents move the item) and
// scaled by the item's contents scale. It forwards mouse, key, focus and
// input-method events to the page, and paints the page in tiles
// (WebPageTile) that cover only what the window can show of it, with a
// margin, so that a long page costs no more memory than a screenful.
class GraphicsWebView : public QQuickItem
{
    Q_OBJECT

public:
    explicit GraphicsWebView(QDeclarativeWebView2* parent);
    ~GraphicsWebView() override;

    // Shows the page (the item does not own it).
    void setPage(QWebPage* page);
    QWebPage* page() const { return m_Page; }

    // The preferred size of the page's surface before a document sets one.
    static QSize defaultPreferredSize() { return QSize(800, 600); }

    int pressTime() const { return m_PressTime; }
    void setPressTime(int ms) { m_PressTime = ms; }

    // While frozen, the tiles keep their picture and the page's repaints wait.
    void setFrozen(bool frozen);
    bool isFrozen() const { return m_Frozen; }

    QPalette palette() const { return m_Palette; }
    void setPalette(const QPalette& palette);

    // The side of one tile, in page pixels.
    static int tileSize() { return 512; }
    // Tiles out of use kept for reuse, so that scrolling does not allocate.
    static int spareTiles() { return 8; }

signals:
    void doubleClick(int clickX, int clickY);
    void wheel(int delta, int orientation);
    void mouseMoved();
    void mousePressed();
    void mouseReleased();
    void geometryChanged();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    QDeclarativeWebView2* webView() const;
    void setKeepGrab(bool keep);
    void sendMouse(QEvent::Type type, const QMouseEvent* event);
    void showContextMenu(const QMouseEvent* event);
    void repaintPage(const QRect& dirty);
    void resizeToContents(const QSize& size);
    void watchAncestors();
    void schedulePlacement();
    QRect visibleArea() const;

    QWebPage* m_Page = nullptr;
    QPointF m_PressPoint;
    QBasicTimer m_PressTimer;
    int m_PressTime = 400;
    bool m_Frozen = false;
    QPalette m_Palette;
    static quint64 tileKey(int column, int row) { return (quint64(quint32(row)) << 32) | quint32(column); }
    WebPageTile* takeTile();
    QHash<quint64, WebPageTile*> m_Tiles; // by tileKey(column, row)
    QList<WebPageTile*> m_Spare;          // hidden
    QList<QMetaObject::Connection> m_AncestorConnections;
    QList<QMetaObject::Connection> m_PageConnections;
};
