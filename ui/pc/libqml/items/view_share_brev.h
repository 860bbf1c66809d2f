#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

namespace Vyx::Webcollab {
class WebcollabBase;
}

namespace QML {

// The viewer of a share: paints the last frame of the session's web
// collaboration (its frameChanged(QImage)) centred on the item, at its
// natural size when it fits, otherwise scaled down with its aspect ratio
// kept; never enlarged. The first frame emits shareStarted() once.
class ViewShareBrev : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(QObject* webcollab READ webcollab WRITE setWebCollab NOTIFY webcollabChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(bool started READ isStarted NOTIFY shareStarted)

public:
    explicit ViewShareBrev(QQuickItem* parent = nullptr);
    ~ViewShareBrev() override;

    double aspectRatio() const { return m_AspectRatio; }
    QObject* webcollab() const;
    void setWebCollab(QObject* webcollab);
    QColor backgroundColor() const { return m_Background; }
    void setBackgroundColor(const QColor& color);
    bool isStarted() const { return m_Started; }
    QImage frame() const { return m_Frame; }

    // Where a frame of `frame` size is drawn in an item of `item` size:
    // centred, natural size when it fits, else scaled down keeping its
    // aspect ratio. Empty for an empty frame or item.
    static QRectF targetRect(const QSize& frame, const QSizeF& item);

    void paint(QPainter* painter) override;

public slots:
    // The pane's size: its ratio becomes aspectRatio; sizes whose height
    // (or width) is 0 or less are ignored (a hidden pane).
    void resizeViewShare(int w, int h);
    void shareImageReady(QImage frame);

signals:
    void shareStarted();
    void shareStopped();
    void aspectRatioChanged();
    void webcollabChanged();
    void backgroundColorChanged();
    // Declared for the pane's documents; the item never emits them.
    void endSession();
    void stopShare();

private:
    QPointer<Vyx::Webcollab::WebcollabBase> m_WebCollab;
    QImage m_Frame;
    double m_AspectRatio = 1.0;
    bool m_Started = false;
    QColor m_Background = Qt::black;
};

// The viewer of the older share kind: the same painted frames (a Qt Quick 2
// scene cannot host the old frame viewer widget), with its registered
// name, properties and signals.
class ViewShare : public ViewShareBrev
{
    Q_OBJECT

public:
    explicit ViewShare(QQuickItem* parent = nullptr);

public slots:
    // Whether there is something to show (a frame arrived).
    bool showContent() const { return !frame().isNull(); }
    void webcollabControllerDestroyed() { setWebCollab(nullptr); }
    void CleanUpShare();
    void onManagerReady(bool ready);
    void onStyleChanged() { update(); }
};

} // namespace QML
