/*
 * Shows a QWebPage inside Qt Quick as a surface exactly the size of the page's contents. The
 * surface is painted by WebPageTile children that each render one 512-pixel square of the main
 * frame. GraphicsWebView watches its own scale and visibility and the geometry and clipping of
 * every ancestor and of the window. Any change schedules a polish, and updatePolish() then
 * creates, reuses, re-places or drops tiles so that only the visible area plus a margin is
 * covered. Page repaints are routed to the tiles that overlap the dirty rectangle. Mouse, hover,
 * key, focus and input-method events are re-sent to the page, while wheel events become a signal
 * for the document to scroll with.
 */
#include "graphics_webview.h"

#include "webview_log.h"

#include "qdeclarative_webview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QQuickWindow>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QtMath>

// --- WebPageTile -----------------------------------------------------------

WebPageTile::WebPageTile(QWebPage* page, QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_Page(page)
{
    // Tiles take no mouse buttons, so presses fall through to GraphicsWebView, which forwards them
    // to the page.
    setAcceptedMouseButtons(Qt::NoButton);
    setOpaquePainting(false);
    setFillColor(Qt::transparent);
}

void WebPageTile::setBackground(const QColor& color)
{
    // Only a fully opaque colour (alpha 255) turns on opaque painting. Any other colour, for
    // example alpha 128, leaves the tile transparent, so whatever lies underneath shows through.
    const bool opaque = color.alpha() == 255;
    setOpaquePainting(opaque);
    setFillColor(opaque ? color : QColor(Qt::transparent));
}

void WebPageTile::place(const QRect& area, qreal scale)
{
    // The texture is sized in device pixels: a 512x300 area at scale 1.5 gets a 768x450 texture,
    // and qCeil keeps partial pixels.
    const QSize texture(qCeil(area.width() * scale), qCeil(area.height() * scale));
    // Re-placing a tile with the same area and texture would trigger a needless repaint, so that
    // case returns early.
    if (area == m_Area && texture == textureSize())
        return;
    m_Area = area;
    setPosition(area.topLeft());
    setSize(area.size());
    setTextureSize(texture);
    update();
}

void WebPageTile::paint(QPainter* painter)
{
    // QWebFrame::render() leaves its own brush on the painter.
    painter->save();
    // The painter starts at the tile's origin; shifting by the area's top-left makes page
    // coordinates line up with it.
    painter->translate(-m_Area.topLeft());
    // Rendering is limited to the tile's own area, narrowed further by any clip already set on the
    // painter.
    QRect clip = m_Area;
    if (painter->hasClipping())
        clip &= painter->clipBoundingRect().toAlignedRect();
    m_Page->mainFrame()->render(painter, QWebFrame::AllLayers, QRegion(clip));
    painter->restore();
}

// --- GraphicsWebView -------------------------------------------------------

GraphicsWebView::GraphicsWebView(QDeclarativeWebView2* parent)
    : QQuickItem(parent)
    , m_Palette(QGuiApplication::palette())
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    setAcceptHoverEvents(true);
    setFlag(ItemAcceptsInputMethod, true);
    // Scaling around the top-left corner keeps page point (0,0) at the item's origin, so local
    // coordinates stay equal to page coordinates.
    setTransformOrigin(TopLeft);
    // A scale change alters every tile's texture size, and becoming visible may need new tiles, so
    // both reschedule placement.
    CONNECT4(this, &QQuickItem::scaleChanged, this, &GraphicsWebView::schedulePlacement);
    CONNECT4(this, &QQuickItem::visibleChanged, this, &GraphicsWebView::schedulePlacement);
    watchAncestors();
}

GraphicsWebView::~GraphicsWebView()
{
    for (const QMetaObject::Connection& c : qAsConst(m_PageConnections))
        disconnect(c);
}

QDeclarativeWebView2* GraphicsWebView::webView() const
{
    // The constructor takes a QDeclarativeWebView2 as parent, and this cast relies on the parent
    // item still being that object.
    return static_cast<QDeclarativeWebView2*>(parentItem());
}

void GraphicsWebView::setPage(QWebPage* page)
{
    // Every old page connection is dropped, and all tiles, spare ones included, are deleted
    // because they render the old page.
    for (const QMetaObject::Connection& c : qAsConst(m_PageConnections))
        disconnect(c);
    m_PageConnections.clear();
    qDeleteAll(m_Tiles);
    m_Tiles.clear();
    qDeleteAll(m_Spare);
    m_Spare.clear();
    m_Page = page;
    if (!page)
        return;
    page->setPalette(m_Palette);
    // Repaint requests arrive in page coordinates and are matched against tile areas by
    // repaintPage.
    m_PageConnections << CONNECTION4(page, &QWebPage::repaintRequested, this, &GraphicsWebView::repaintPage);
    m_PageConnections << CONNECTION4(page, &QWebPage::scrollRequested, this,
                                     [this] { repaintPage(QRect(0, 0, qCeil(width()), qCeil(height()))); });
    m_PageConnections << CONNECTION4(page->mainFrame(), &QWebFrame::contentsSizeChanged, this,
                                     &GraphicsWebView::resizeToContents);
    m_PageConnections << CONNECTION4(page, &QWebPage::microFocusChanged, this, [this] {
        // The input method is refreshed only while the item has active focus, so an unfocused page
        // does not move the caret or IME window.
        if (hasActiveFocus())
            QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    });
    m_PageConnections << CONNECTION4(page, &QWebPage::linkHovered, this, [this](const QString& link) {
        setCursor(link.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    });
    // The surface takes the current contents size at once, without waiting for the first
    // contentsSizeChanged.
    resizeToContents(page->mainFrame()->contentsSize());
}

void GraphicsWebView::setFrozen(bool frozen)
{
    if (frozen == m_Frozen)
        return;
    m_Frozen = frozen;
    // Freezing only sets the flag; repaintPage and updatePolish then return early, and the
    // existing tiles keep their last picture.
    if (frozen)
        return;
    // Repaints dropped while frozen are lost, so each tile is fully repainted and placement is
    // redone on thaw.
    for (WebPageTile* tile : qAsConst(m_Tiles))
        tile->update();
    schedulePlacement();
}

void GraphicsWebView::setPalette(const QPalette& palette)
{
    m_Palette = palette;
    if (m_Page)
        m_Page->setPalette(palette);
    for (WebPageTile* tile : qAsConst(m_Tiles)) {
        tile->setBackground(palette.color(QPalette::Base));
        tile->update();
    }
    // Spare tiles get the new background too, so a reused tile does not show the old colour.
    for (WebPageTile* tile : qAsConst(m_Spare))
        tile->setBackground(palette.color(QPalette::Base));
}

// The page lays itself out at its preferred contents size; the surface
// takes the size the contents come to, and shows all of it.
void GraphicsWebView::resizeToContents(const QSize& size)
{
    // The viewport equals the contents size, so the frame has nothing to scroll and every part is
    // laid out.
    if (m_Page)
        m_Page->setViewportSize(size);
    setSize(size);
}

void GraphicsWebView::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // The parameterless signal lets the web view recompute its implicit size from this item's
    // size.
    emit geometryChanged();
    schedulePlacement();
}

void GraphicsWebView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // A new parent or window changes the chain of ancestors to watch.
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        watchAncestors();
}

// --- Painting in tiles -----------------------------------------------------

// Any move, resize, clip or scale on the way up to the window can change
// what the window shows of the page.
void GraphicsWebView::watchAncestors()
{
    // The old ancestor connections are dropped first so that repeated calls do not pile up
    // duplicate slots.
    for (const QMetaObject::Connection& c : qAsConst(m_AncestorConnections))
        disconnect(c);
    m_AncestorConnections.clear();
    // A parentChanged on any ancestor calls watchAncestors again, rebuilding the chain from
    // scratch.
    for (QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        m_AncestorConnections << CONNECTION4(item, &QQuickItem::xChanged, this, &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::yChanged, this, &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::widthChanged, this, &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::heightChanged, this,
                                             &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::clipChanged, this, &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::scaleChanged, this, &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::rotationChanged, this,
                                             &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(item, &QQuickItem::parentChanged, this, &GraphicsWebView::watchAncestors);
    }
    if (QQuickWindow* w = window()) {
        m_AncestorConnections << CONNECTION4(w, &QWindow::widthChanged, this, &GraphicsWebView::schedulePlacement)
                              << CONNECTION4(w, &QWindow::heightChanged, this, &GraphicsWebView::schedulePlacement);
    }
    schedulePlacement();
}

void GraphicsWebView::schedulePlacement()
{
    // polish() needs a window, so placement is skipped while the item is not in a scene; a later
    // scene change triggers it again.
    if (window())
        polish();
}

// What the window can show of the surface, in page coordinates: the
// surface clipped by the window and by every clipping ancestor.
QRect GraphicsWebView::visibleArea() const
{
    QQuickWindow* w = window();
    // An invisible or windowless item shows nothing, so updatePolish sees an empty area and drops
    // every tile to spare or deletes it.
    if (!w || !isVisible())
        return QRect();
    QRectF area(0, 0, width(), height());
    // The window rectangle is mapped into this item's coordinates, which takes every ancestor's
    // position and scale into account.
    area &= mapRectFromScene(QRectF(0, 0, w->width(), w->height()));
    // The loop stops early once the area is empty, since further clips cannot enlarge it.
    for (QQuickItem* item = parentItem(); item && !area.isEmpty(); item = item->parentItem()) {
        if (item->clip())
            area &= mapRectFromItem(item, item->clipRect());
    }
    return area.toAlignedRect();
}

// Tiles are made for what is visible and half a tile around it, and kept
// until they are a tile and a half away from it; a page far longer than the
// window costs no more than a screenful of tiles.
void GraphicsWebView::updatePolish()
{
    // With no page, or while frozen, tiles are left exactly as they are.
    if (!m_Page || m_Frozen)
        return;
    const QRect bounds(0, 0, qCeil(width()), qCeil(height()));
    const QRect visible = visibleArea() & bounds;
    const int side = tileSize();
    // With side 512, visible area (0,100) 800x600 and bounds 800x3000: wanted spans x 0..799 and y
    // 0..955, which covers rows 0..1 and columns 0..1, so 4 tiles. Kept extends 768 pixels beyond
    // visible on each side.
    const QRect wanted
        = visible.isEmpty() ? QRect() : visible.adjusted(-side / 2, -side / 2, side / 2, side / 2) & bounds;
    const QRect kept
        = visible.isEmpty() ? QRect() : visible.adjusted(-side * 3 / 2, -side * 3 / 2, side * 3 / 2, side * 3 / 2);

    for (auto it = m_Tiles.begin(); it != m_Tiles.end();) {
        if (!kept.intersects(it.value()->area())) {
            // Up to spareTiles() dropped tiles are hidden and kept for reuse; any tile past that
            // limit is deleted.
            if (m_Spare.size() < spareTiles()) {
                it.value()->setVisible(false);
                m_Spare << it.value();
            } else {
                delete it.value();
            }
            it = m_Tiles.erase(it);
        } else {
            ++it;
        }
    }
    const qreal textureScale = scale();
    // Tiles that are kept may need another size when the contents grew or shrank.
    for (auto it = m_Tiles.begin(); it != m_Tiles.end(); ++it) {
        // The key is split back into its parts; for example, column 2 and row 3 are stored as (3
        // << 32) | 2.
        const int column = int(it.key() & 0xffffffffu);
        const int row = int(it.key() >> 32);
        const QRect area = QRect(column * side, row * side, side, side) & bounds;
        // A tile whose square lies wholly outside the current bounds is left as it was placed.
        if (area.isEmpty())
            continue;
        it.value()->place(area, textureScale);
    }
    if (wanted.isEmpty())
        return;
    for (int row = wanted.top() / side; row <= wanted.bottom() / side; ++row) {
        for (int column = wanted.left() / side; column <= wanted.right() / side; ++column) {
            const quint64 key = tileKey(column, row);
            // Only squares without a tile get one, so existing tiles keep their picture.
            if (m_Tiles.contains(key))
                continue;
            WebPageTile* tile = takeTile();
            tile->place(QRect(column * side, row * side, side, side) & bounds, textureScale);
            m_Tiles.insert(key, tile);
        }
    }
}

WebPageTile* GraphicsWebView::takeTile()
{
    // A new tile is a child of this item, so it is deleted with it; it gets the palette's Base
    // colour as background.
    if (m_Spare.isEmpty()) {
        auto* tile = new WebPageTile(m_Page, this);
        tile->setBackground(m_Palette.color(QPalette::Base));
        return tile;
    }
    WebPageTile* tile = m_Spare.takeLast();
    // A reused tile may hold a picture of another square, so it is repainted in full.
    tile->setVisible(true);
    tile->update();
    return tile;
}

void GraphicsWebView::repaintPage(const QRect& dirty)
{
    if (m_Frozen)
        return;
    for (WebPageTile* tile : qAsConst(m_Tiles)) {
        // The dirty rectangle is in page coordinates and is translated into each overlapping
        // tile's local coordinates.
        const QRect part = tile->area() & dirty;
        if (!part.isEmpty())
            tile->update(part.translated(-tile->area().topLeft()));
    }
}

// --- Input -----------------------------------------------------------------

void GraphicsWebView::setKeepGrab(bool keep)
{
    // The parent keeps the grab as well, so an enclosing Flickable cannot steal a drag that the
    // page owns.
    setKeepMouseGrab(keep);
    if (QQuickItem* parent = parentItem())
        parent->setKeepMouseGrab(keep);
}

void GraphicsWebView::sendMouse(QEvent::Type type, const QMouseEvent* event)
{
    if (!m_Page)
        return;
    // localPos is already in page coordinates because the surface spans the page at scale 1 in its
    // own coordinates.
    QMouseEvent forwarded(type, event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                          event->buttons(), event->modifiers());
    m_Page->event(&forwarded);
}

void GraphicsWebView::mousePressEvent(QMouseEvent* event)
{
    m_PressPoint = event->localPos();
    // With a press time set, the grab is delayed: a parent may still take the gesture as a flick
    // until the timer fires. With 0 or less, the page grabs at once.
    if (m_PressTime > 0) {
        m_PressTimer.start(m_PressTime, this);
        setKeepGrab(false);
    } else {
        grabMouse();
        setKeepGrab(true);
    }
    sendMouse(QEvent::MouseButtonPress, event);
    // A press on editable content gives focus to the web view, a focus scope, so key events reach
    // the page.
    if (m_Page && m_Page->mainFrame()->hitTestContent(m_PressPoint.toPoint()).isContentEditable()) {
        if (QQuickItem* parent = parentItem())
            parent->forceActiveFocus(Qt::MouseFocusReason);
    }
    setFocus(true);
    emit mousePressed();
    event->accept();
    // A right click opens the page's context menu after the press has been forwarded.
    if (event->button() == Qt::RightButton)
        showContextMenu(event);
}

void GraphicsWebView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_PressTimer.timerId()) {
        QQuickItem::timerEvent(event);
        return;
    }
    m_PressTimer.stop();
    // Holding still for the press time makes the page keep the mouse, so a drag selects text
    // instead of flicking.
    grabMouse();
    setKeepGrab(true);
}

void GraphicsWebView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_PressTimer.isActive()) {
        const QPointF moved = event->localPos() - m_PressPoint;
        // The distance is Manhattan: a move of (3,4) counts as 7. Past the drag distance the timer
        // stops, and the page never takes the grab for this press.
        if (qAbs(moved.x()) + qAbs(moved.y()) > QApplication::startDragDistance())
            m_PressTimer.stop();
    }
    // Moves reach the page only while it holds the grab; otherwise the parent is handling the
    // gesture.
    if (keepMouseGrab()) {
        sendMouse(QEvent::MouseMove, event);
        emit mouseMoved();
    }
    event->accept();
}

void GraphicsWebView::mouseReleaseEvent(QMouseEvent* event)
{
    // Release always ends the press state: timer stopped, grab given up on both this item and its
    // parent.
    sendMouse(QEvent::MouseButtonRelease, event);
    m_PressTimer.stop();
    setKeepGrab(false);
    ungrabMouse();
    emit mouseReleased();
    event->accept();
}

void GraphicsWebView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The page's own double click (word selection); the item's doubleClick
    // signal stays silent.
    sendMouse(QEvent::MouseButtonDblClick, event);
    event->accept();
}

void GraphicsWebView::mouseUngrabEvent()
{
    // Losing the grab to another item cancels any pending delayed grab.
    QQuickItem::mouseUngrabEvent();
    m_PressTimer.stop();
    setKeepGrab(false);
}

void GraphicsWebView::showContextMenu(const QMouseEvent* event)
{
    if (!m_Page)
        return;
    // The screen position becomes the menu event's global position, which QDeclarativeWebPage uses
    // to place its menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, event->localPos().toPoint(), event->screenPos().toPoint(),
                                event->modifiers());
    m_Page->event(&menuEvent);
    // The menu took the rest of the click.
    m_PressTimer.stop();
    setKeepGrab(false);
    ungrabMouse();
}

void GraphicsWebView::hoverMoveEvent(QHoverEvent* event)
{
    if (!m_Page)
        return;
    // Hover moves reach the page as button-less mouse moves, which drive link hovering and the
    // cursor change in setPage.
    QMouseEvent move(QEvent::MouseMove, event->posF(), Qt::NoButton, Qt::NoButton, event->modifiers());
    m_Page->event(&move);
}

void GraphicsWebView::hoverLeaveEvent(QHoverEvent* event)
{
    Q_UNUSED(event)
    if (!m_Page)
        return;
    // A Leave event lets the page clear its hover state when the pointer exits.
    QEvent leave(QEvent::Leave);
    m_Page->event(&leave);
}

// The page does not scroll by itself: documents move it by the delta.
void GraphicsWebView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Only the larger axis is reported; a delta of (30,-120) emits -120 as vertical.
    if (qAbs(delta.y()) >= qAbs(delta.x()))
        emit wheel(delta.y(), Qt::Vertical);
    else
        emit wheel(delta.x(), Qt::Horizontal);
    event->accept();
}

// A key the page takes for itself (Ctrl+A in a field) is no shortcut of the window.
bool GraphicsWebView::event(QEvent* event)
{
    // Once the page has seen the shortcut override, the event is reported as handled, so it never
    // goes back to the base item.
    if (event->type() == QEvent::ShortcutOverride && m_Page) {
        m_Page->event(event);
        return true;
    }
    return QQuickItem::event(event);
}

void GraphicsWebView::keyPressEvent(QKeyEvent* event)
{
    if (m_Page)
        m_Page->event(event);
}

void GraphicsWebView::keyReleaseEvent(QKeyEvent* event)
{
    if (m_Page)
        m_Page->event(event);
}

void GraphicsWebView::focusInEvent(QFocusEvent* event)
{
    QQuickItem::focusInEvent(event);
    if (m_Page)
        m_Page->event(event);
}

void GraphicsWebView::focusOutEvent(QFocusEvent* event)
{
    QQuickItem::focusOutEvent(event);
    if (m_Page)
        m_Page->event(event);
}

void GraphicsWebView::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_Page)
        m_Page->event(event);
}

QVariant GraphicsWebView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Without a page, queries fall back to the base item's defaults.
    return m_Page ? m_Page->inputMethodQuery(query) : QQuickItem::inputMethodQuery(query);
}
