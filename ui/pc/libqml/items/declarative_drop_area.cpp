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
    setFlag(ItemAcceptsDrops, enabled);
    emit enabledChanged();
}

void DeclarativeDropArea::dragEnterEvent(QDragEnterEvent* event)
{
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
    emit dragEnter(&dragDropEvent);
}

void DeclarativeDropArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event)
    emit dragLeave();
}

void DeclarativeDropArea::dropEvent(QDropEvent* event)
{
    if (thread() != QThread::currentThread())
        return;
    DeclarativeDragDropEvent dragDropEvent(event, this);
    emit drop(&dragDropEvent);
}
