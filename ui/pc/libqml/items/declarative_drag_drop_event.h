#pragma once

#include "libqml/items/declarative_mime_data.h"

#include <QObject>

class QDropEvent;

// A drag or drop as a drop area's signals hand it to documents (QML type
// DragDropEvent, not creatable). It wraps the live Qt event for the length
// of one signal: the position in the drop area's coordinates, buttons,
// modifiers, a copy of the MIME data, and the actions read from the event.
class DeclarativeDragDropEvent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int x READ x CONSTANT)
    Q_PROPERTY(int y READ y CONSTANT)
    Q_PROPERTY(int buttons READ buttons CONSTANT)
    Q_PROPERTY(int modifiers READ modifiers CONSTANT)
    Q_PROPERTY(DeclarativeMimeData* data READ mimeData CONSTANT)
    Q_PROPERTY(Qt::DropActions possibleActions READ possibleActions CONSTANT)
    Q_PROPERTY(Qt::DropAction proposedAction READ proposedAction CONSTANT)

public:
    DeclarativeDragDropEvent(QDropEvent* event, QObject* parent);
    ~DeclarativeDragDropEvent() override;

    int x() const { return m_X; }
    int y() const { return m_Y; }
    int buttons() const { return int(m_Buttons); }
    int modifiers() const { return int(m_Modifiers); }
    DeclarativeMimeData* mimeData() { return &m_Data; }
    Qt::DropActions possibleActions() const;
    Qt::DropAction proposedAction() const;

public slots:
    // Sets the event's drop action and accepts it.
    void accept(int action);
    void setAccepted(bool accepted);

private:
    int m_X;
    int m_Y;
    Qt::MouseButtons m_Buttons;
    Qt::KeyboardModifiers m_Modifiers;
    DeclarativeMimeData m_Data;
    QDropEvent* m_Event;
};
