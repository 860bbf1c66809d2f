/*
 * Lets in only drags whose data has one of mimeTypes and leaves the decision to the document's
 * onDragEnter. It then repeats that answer on every move until the drag leaves or drops. The
 * acceptance and action seen after the signal are kept in m_Taken and m_TakenAction, which
 * dragLeaveEvent() and dropEvent() clear.
 */
#include "libqml/items/declarative_drop_area.h"

#include "libqml/items/declarative_drag_drop_event.h"

#include <QMimeData>
#include <QThread>

DeclarativeDropArea::DeclarativeDropArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
}

DeclarativeDropArea::~DeclarativeDropArea() = default;

void DeclarativeDropArea::setEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // Turning the flag off stops Qt Quick from delivering drag events to the area, which is how
    // enabled takes effect; the handlers do not read m_Enabled.
    setFlag(ItemAcceptsDrops, enabled);
    emit enabledChanged();
}

void DeclarativeDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    // Events on another thread, or an empty type list, get no answer, so the area does not take
    // the drag.
    if (thread() != QThread::currentThread() || m_MimeTypes.isEmpty())
        return;
    const QMimeData* data = event->mimeData();
    bool matches = false;
    for (const QString& type : qAsConst(m_MimeTypes)) {
        if (data && data->hasFormat(type)) {
            matches = true;
            break;
        }
    }
    if (!matches)
        return;
    DeclarativeDragDropEvent dragDropEvent(event, this);
    m_Taken = false;
    // Ignored before the signal, so a handler that calls nothing refuses the drag.
    event->ignore();
    emit dragEnter(&dragDropEvent);
    m_Taken = event->isAccepted();
    m_TakenAction = event->dropAction();
}

void DeclarativeDropArea::dragMoveEvent(QDragMoveEvent* event)
{
    // The platform follows each entry with moves and goes by their answer:
    // a drag taken at the entry stays taken, with the same action.
    if (!m_Taken) {
        event->ignore();
        return;
    }
    event->setDropAction(m_TakenAction);
    event->accept();
}

void DeclarativeDropArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event)
    m_Taken = false;
    emit dragLeave();
}

void DeclarativeDropArea::dropEvent(QDropEvent* event)
{
    if (thread() != QThread::currentThread())
        return;
    m_Taken = false;
    DeclarativeDragDropEvent dragDropEvent(event, this);
    emit drop(&dragDropEvent);
}
