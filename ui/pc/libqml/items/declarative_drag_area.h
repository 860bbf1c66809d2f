#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSharedPointer>
#include <QString>

class QQuickItemGrabResult;
class QTimer;

// A mouse area that turns a press and a move of at least the platform's
// drag distance into a drag request (QML type DragArea of module "Kavrel").
// It does not run the drag: it draws `delegate` as the drag picture, emits
// startDrag() for the document, and then asks the application to start the
// drag with `mimeType` and `data` as they stand after the document's
// handlers ran (Utils::ApplicationShell::startDrag, queued).
//
// One press makes at most one request. The picture is drawn by Qt Quick
// later (Item.grabToImage()); the request waits for it, at most
// grabTimeout() milliseconds, and goes without a picture after that. A
// release before then gives the drag up. The release that ends a press
// which started a drag emits no clicked().
//
// `data` is the payload, so objects cannot be declared inside the area (the
// default property of an item is its `data`).
class DeclarativeDragArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged RESET resetDelegate)
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged RESET resetSource)
    Q_PROPERTY(QQuickItem* target READ target NOTIFY targetChanged)
    Q_PROPERTY(QByteArray data READ data WRITE setData)
    Q_PROPERTY(QString mimeType READ mimeType WRITE setMimeType)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(
        Qt::DropActions supportedActions READ supportedActions WRITE setSupportedActions NOTIFY supportedActionsChanged)
    Q_PROPERTY(Qt::DropAction defaultAction READ defaultAction WRITE setDefaultAction NOTIFY defaultActionChanged)
    Q_PROPERTY(Qt::MouseButtons acceptedMouseButtons READ acceptedMouseButtons WRITE setAcceptedMouseButtons)
    Q_PROPERTY(bool containsMouse READ containsMouse NOTIFY containsMouseChanged)
    Q_PROPERTY(bool hoverEnabled READ hoverEnabled WRITE setHoverEnabled)

public:
    explicit DeclarativeDragArea(QQuickItem* parent = nullptr);
    ~DeclarativeDragArea() override;

    QQmlComponent* delegate() const { return m_Delegate; }
    void setDelegate(QQmlComponent* delegate);
    void resetDelegate() { setDelegate(nullptr); }
    QQuickItem* source() const { return m_Source; }
    void setSource(QQuickItem* source);
    void resetSource() { setSource(nullptr); }
    QQuickItem* target() const { return nullptr; }
    QByteArray data() const { return m_Data; }
    void setData(const QByteArray& data) { m_Data = data; }
    QString mimeType() const { return m_MimeType; }
    void setMimeType(const QString& type) { m_MimeType = type; }
    bool isEnabled() const { return m_Enabled; }
    void setEnabled(bool enabled);
    Qt::DropActions supportedActions() const { return m_SupportedActions; }
    void setSupportedActions(Qt::DropActions actions);
    Qt::DropAction defaultAction() const { return m_DefaultAction; }
    void setDefaultAction(Qt::DropAction action);
    bool containsMouse() const { return m_ContainsMouse; }
    bool hoverEnabled() const { return m_HoverEnabled; }
    void setHoverEnabled(bool enabled) { m_HoverEnabled = enabled; }

    // How long a request waits for its picture (milliseconds).
    int grabTimeout() const { return m_GrabTimeout; }
    void setGrabTimeout(int ms) { m_GrabTimeout = ms; }

signals:
    // The drag of this press starts; the picture is null when there is
    // none. A handler may still set `data` and `mimeType`: the request to
    // the application follows with their values after it.
    void startDrag(QString mimeType, QByteArray d, QPixmap pixmap);
    void delegateChanged();
    void sourceChanged();
    void targetChanged();
    void dataChanged();
    void enabledChanged();
    void drop(int action);
    void supportedActionsChanged();
    void defaultActionChanged();
    void pressed(int button, int modifiers);
    void clicked(int button, int modifiers);
    void doubleClicked(int button, int modifiers);
    void containsMouseChanged();
    // The request the application receives (queued), once per press.
    void dragRequested(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap);

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void beginDrag();
    void finishDrag(int press, const QPixmap& pixmap);
    void dropPicture();
    void stopGrabTimer();

    QPointer<QQmlComponent> m_Delegate;
    QPointer<QQuickItem> m_Source;
    QString m_MimeType;
    QByteArray m_Data;
    bool m_Enabled = true;
    Qt::DropActions m_SupportedActions = Qt::MoveAction;
    Qt::DropAction m_DefaultAction = Qt::MoveAction;
    bool m_ContainsMouse = false;
    bool m_HoverEnabled = false;

    QPointF m_PressScreenPos;
    int m_Press = 0;         // counts presses; a picture answers for its press
    bool m_Requested = true; // whether the current press made its request
    int m_PendingPress = 0;  // the press whose request waits for its picture
    int m_GrabTimeout = 1000;
    QPointer<QQuickItem> m_Picture; // the delegate instance being drawn
    QSharedPointer<QQuickItemGrabResult> m_Grab;
    QTimer* m_GrabTimer = nullptr; // made by the first drag
};
