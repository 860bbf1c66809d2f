#pragma once

#include <QQuickItem>
#include <QStringList>

class DeclarativeDragDropEvent;

// A drop target for documents (QML type DropArea of module "Kavrel"; import
// the module with a qualifier where Qt Quick's own DropArea is in scope).
// A drag enters only when its data has one of `mimeTypes` (an empty list
// lets none enter); the document decides in onDragEnter whether to accept.
// Drops are reported whatever their types.
class DeclarativeDropArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QStringList mimeTypes READ mimeTypes WRITE setMimeTypes)

public:
    explicit DeclarativeDropArea(QQuickItem* parent = nullptr);
    ~DeclarativeDropArea() override;

    bool isEnabled() const { return m_Enabled; }
    void setEnabled(bool enabled);
    QStringList mimeTypes() const { return m_MimeTypes; }
    void setMimeTypes(const QStringList& types) { m_MimeTypes = types; }

signals:
    void dragEnter(DeclarativeDragDropEvent* event);
    void dragLeave();
    void drop(DeclarativeDragDropEvent* event);
    void enabledChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_Enabled = true;
    QStringList m_MimeTypes;
    // The drag the area took at its entry (the moves over it keep it), and
    // the action it took it with.
    bool m_Taken = false;
    Qt::DropAction m_TakenAction = Qt::IgnoreAction;
};
