/*
 * Copies the position, buttons, modifiers and MIME data of a drop event when it is made, while the
 * actions and acceptance go straight to the wrapped QDropEvent, so those calls are valid only
 * during the signal that made it.
 */
#include "libqml/items/declarative_drag_drop_event.h"

#include <QDropEvent>

DeclarativeDragDropEvent::DeclarativeDragDropEvent(QDropEvent* event, QObject* parent)
    : QObject(parent)
    , m_X(int(event->posF().x()))
    , m_Y(int(event->posF().y()))
    , m_Buttons(event->mouseButtons())
    , m_Modifiers(event->keyboardModifiers())
    , m_Data(event->mimeData())
    , m_Event(event)
{}

DeclarativeDragDropEvent::~DeclarativeDragDropEvent() = default;

Qt::DropActions DeclarativeDragDropEvent::possibleActions() const
{
    return m_Event->possibleActions();
}

Qt::DropAction DeclarativeDragDropEvent::proposedAction() const
{
    return m_Event->proposedAction();
}

void DeclarativeDragDropEvent::accept(int action)
{
    m_Event->setDropAction(Qt::DropAction(action));
    m_Event->accept();
}

void DeclarativeDragDropEvent::setAccepted(bool accepted)
{
    m_Event->setAccepted(accepted);
}
