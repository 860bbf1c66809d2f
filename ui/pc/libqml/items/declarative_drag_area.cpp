/*
 * Turns a left-button press, followed by a move past the platform's drag distance, into at most
 * one drag request per press. beginDrag() makes the delegate under this item, asks Qt Quick to
 * grab it and starts a single-shot timer. Whichever of the grab's ready() and the timeout comes
 * first calls finishDrag(), which acts only for the press still pending. finishDrag() removes the
 * picture, emits startDrag() then dragRequested(), and queues the shell's startDrag(). A release
 * while the press is pending cancels it, and m_Requested keeps a press that began a drag from
 * emitting clicked().
 */
#include "libqml/items/declarative_drag_area.h"

#include "Utils/application_shell.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTimer>

DeclarativeDragArea::DeclarativeDragArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    // A list makes one area a row: what only a drag needs is made when a
    // drag starts.
    setAcceptedMouseButtons(Qt::LeftButton);
    // Hover events reach the area only because of this; hoverEnabled then decides whether they
    // change containsMouse or are ignored.
    setAcceptHoverEvents(true);
}

DeclarativeDragArea::~DeclarativeDragArea()
{
    // A picture still alive when the area goes is hidden, detached and deleted later, not left to
    // die with its parent mid-grab.
    dropPicture();
}

void DeclarativeDragArea::setDelegate(QQmlComponent* delegate)
{
    // Assigning the same value again is a no-op with no notification; each setter below follows
    // the same pattern.
    if (m_Delegate == delegate)
        return;
    m_Delegate = delegate;
    emit delegateChanged();
}

void DeclarativeDragArea::setSource(QQuickItem* source)
{
    if (m_Source == source)
        return;
    m_Source = source;
    emit sourceChanged();
}

void DeclarativeDragArea::setEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    emit enabledChanged();
}

void DeclarativeDragArea::setSupportedActions(Qt::DropActions actions)
{
    if (m_SupportedActions == actions)
        return;
    m_SupportedActions = actions;
    emit supportedActionsChanged();
}

void DeclarativeDragArea::setDefaultAction(Qt::DropAction action)
{
    if (m_DefaultAction == action)
        return;
    m_DefaultAction = action;
    emit defaultActionChanged();
}

void DeclarativeDragArea::hoverEnterEvent(QHoverEvent* event)
{
    if (!m_HoverEnabled) {
        event->ignore();
        return;
    }
    // Emitted on every accepted enter, even if containsMouse was already true.
    m_ContainsMouse = true;
    emit containsMouseChanged();
    event->accept();
}

void DeclarativeDragArea::hoverLeaveEvent(QHoverEvent* event)
{
    if (!m_HoverEnabled) {
        event->ignore();
        return;
    }
    m_ContainsMouse = false;
    emit containsMouseChanged();
    event->accept();
}

void DeclarativeDragArea::mousePressEvent(QMouseEvent* event)
{
    // Each press gets a new number, and finishDrag() acts only when its press matches
    // m_PendingPress, so an answer armed for an older press is dropped.
    ++m_Press;
    // Rearms the request for this press; m_Requested starts true, so moves before any press start
    // nothing.
    m_Requested = false;
    m_PressScreenPos = event->screenPos();
    // Grabbing and keeping the grab sends the moves of this press to the area even when they leave
    // it, and stops ancestors that filter mouse events from taking the grab.
    grabMouse();
    setKeepMouseGrab(true);
    event->accept();
    emit pressed(int(event->button()), int(event->modifiers()));
}

void DeclarativeDragArea::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_Enabled || m_Requested)
        return;
    // Distance in whole screen pixels from the press; e.g. a press at (100,100) and a move to
    // (103,104) gives 5, which starts a drag when the platform's start distance is 5 or less.
    const qreal distance = QLineF(m_PressScreenPos.toPoint(), event->screenPos().toPoint()).length();
    if (QGuiApplication::styleHints()->startDragDistance() > distance)
        return;
    m_Requested = true;
    beginDrag();
}

void DeclarativeDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    setKeepMouseGrab(false);
    ungrabMouse();
    event->accept();
    // m_PendingPress equals m_Press only while this very press still waits for its picture; zero
    // means nothing is pending.
    if (m_PendingPress != 0 && m_PendingPress == m_Press) {
        // Let go before the picture came: there is nothing left to drag.
        LOG_DEBUG() << "The button was released before the drag could start";
        m_PendingPress = 0;
        stopGrabTimer();
        m_Grab.reset();
        dropPicture();
    }
    // The release that ends a drag is no click.
    if (!m_Requested)
        emit clicked(int(event->button()), int(event->modifiers()));
}

void DeclarativeDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit doubleClicked(int(event->button()), int(event->modifiers()));
}

void DeclarativeDragArea::beginDrag()
{
    // A picture still drawn for an earlier press is given up.
    stopGrabTimer();
    m_Grab.reset();
    dropPicture();
    // Captured by value, so the grab's handler below answers for this press even after m_Press has
    // moved on.
    const int press = m_Press;
    m_PendingPress = press;
    // With no delegate, the request goes at once with a null pixmap.
    if (!m_Delegate) {
        finishDrag(press, QPixmap());
        return;
    }
    // The component's own creation context is preferred, so the delegate sees the names of the
    // document that declared it; this area's context is the fallback.
    QQmlContext* context = m_Delegate->creationContext();
    if (!context)
        context = qmlContext(this);
    // beginCreate() lets the instance be parented before its bindings finish. Each instance it
    // returns is passed to completeCreate(), which is why a non-item instance is completed before
    // it is deleted.
    QObject* instance = m_Delegate->beginCreate(context);
    auto* picture = qobject_cast<QQuickItem*>(instance);
    if (!picture) {
        if (instance) {
            m_Delegate->completeCreate();
            delete instance;
        }
        finishDrag(press, QPixmap());
        return;
    }
    // Drawn in this item's window, behind the area and out of its way.
    QQmlEngine::setObjectOwnership(picture, QQmlEngine::CppOwnership);
    picture->setParentItem(this);
    picture->setZ(-1);
    m_Delegate->completeCreate();
    m_Picture = picture;
    // A picture of no size, or an area outside any window, cannot be grabbed, so the request goes
    // without one; m_Picture is already set, so finishDrag() still removes it.
    if (picture->width() <= 0 || picture->height() <= 0 || !window()) {
        finishDrag(press, QPixmap());
        return;
    }
    m_Grab = picture->grabToImage();
    if (!m_Grab) {
        finishDrag(press, QPixmap());
        return;
    }
    // The handler carries its press, so finishDrag() ignores the ready() of a grab it has moved
    // past; m_Grab is read again because it may have been reset by then.
    CONNECT4(m_Grab.data(), &QQuickItemGrabResult::ready, this, ([this, press] {
                 const QImage image = m_Grab ? m_Grab->image() : QImage();
                 finishDrag(press, QPixmap::fromImage(image));
             }));
    // Made once and reused. Its handler reads m_PendingPress when it fires instead of capturing a
    // press.
    if (!m_GrabTimer) {
        m_GrabTimer = new QTimer(this);
        m_GrabTimer->setSingleShot(true);
        CONNECT4(m_GrabTimer, &QTimer::timeout, this, ([this] {
                     LOG_DEBUG() << "The drag picture did not come in time; dragging without one";
                     finishDrag(m_PendingPress, QPixmap());
                 }));
    }
    // Example: with the default 1000 ms, a grab that takes 1200 ms loses to the timer; the drag
    // goes without a picture, and a late ready() is ignored because m_PendingPress is then 0.
    m_GrabTimer->start(m_GrabTimeout);
}

void DeclarativeDragArea::stopGrabTimer()
{
    if (m_GrabTimer)
        m_GrabTimer->stop();
}

void DeclarativeDragArea::finishDrag(int press, const QPixmap& pixmap)
{
    // Both the grab and the timer call here, and the first clears m_PendingPress so the second
    // returns; 0 never names a press because m_Press is incremented before use.
    if (press == 0 || press != m_PendingPress)
        return;
    m_PendingPress = 0;
    stopGrabTimer();
    m_Grab.reset();
    dropPicture();
    // Emitted synchronously, so the document's handlers can still change data and mimeType before
    // the request below reads them.
    emit startDrag(m_MimeType, m_Data, pixmap);
    // The document's handlers have run: the request carries the payload as
    // they left it.
    emit dragRequested(m_MimeType, m_Data, pixmap);
    // The application's drag starts from the event loop, after the press's
    // handlers are done. QML makes the area with no arguments, so nothing can
    // hand it the shell: the registered one, looked up here alone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [mimeType = m_MimeType, data = m_Data, pixmap] {
            // The payload was captured when the request was queued, so later changes to data or
            // mimeType do not reach this drag; with no shell registered, the request does nothing.
            if (Utils::ApplicationShell* shell = Utils::ApplicationShell::instance())
                shell->startDrag(mimeType, data, pixmap);
        },
        Qt::QueuedConnection);
}

void DeclarativeDragArea::dropPicture()
{
    // Hidden and unparented at once so the picture leaves the scene now, while the delete waits
    // for the event loop.
    if (m_Picture) {
        m_Picture->setVisible(false);
        m_Picture->setParentItem(nullptr);
        m_Picture->deleteLater();
    }
    m_Picture = nullptr;
}
