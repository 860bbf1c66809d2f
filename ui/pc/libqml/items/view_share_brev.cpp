/*
 * Shows the frames of a share. setWebCollab() connects to the collaboration object's frame and
 * stop signals; each frame passes through shareImageReady() into m_Frame, and paint() fills the
 * background and draws the frame where targetRect() puts it. The started flag is set by the first
 * non-null frame and nothing here clears it. ViewShare keeps the older slot names on top of the
 * same drawing.
 */
#include "libqml/items/view_share_brev.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QPainter>

namespace QML {

ViewShareBrev::ViewShareBrev(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    LOG_CAT_FN(2, "AppLogger", "QML::ViewShareBrev::ViewShareBrev") << "ViewShareBrev::ViewShareBrev";
    setFlag(ItemHasContents, true);
    setOpaquePainting(true);
}

ViewShareBrev::~ViewShareBrev()
{
    LOG_CAT_FN(2, "AppLogger", "QML::ViewShareBrev::~ViewShareBrev") << "ViewShareBrev::~ViewShareBrev";
}

QObject* ViewShareBrev::webcollab() const
{
    return m_WebCollab.data();
}

void ViewShareBrev::setWebCollab(QObject* webcollab)
{
    LOG_CAT_FN(2, "AppLogger", "QML::ViewShareBrev::setWebCollab") << "setWebCollab";
    // The previous object's signals are cut first, so its frames no longer reach this item.
    if (m_WebCollab)
        disconnect(m_WebCollab.data(), nullptr, this, nullptr);
    // An object that is not a WebcollabBase is treated like null and stops the share.
    m_WebCollab = qobject_cast<Vyx::Webcollab::WebcollabBase*>(webcollab);
    emit webcollabChanged();
    if (!m_WebCollab) {
        emit shareStopped();
        return;
    }
    CONNECT4(m_WebCollab.data(), &Vyx::Webcollab::WebcollabBase::frameChanged, this, &ViewShareBrev::shareImageReady);
    CONNECT4(m_WebCollab.data(), &Vyx::Webcollab::WebcollabBase::shareStopped, this, &ViewShareBrev::shareStopped);
    // A share already viewed shows its last frame at once.
    if (!m_WebCollab->lastFrame().isNull())
        shareImageReady(m_WebCollab->lastFrame());
}

void ViewShareBrev::setBackgroundColor(const QColor& color)
{
    // No colour handed down yet (an invalid one): the one it has stays.
    if (!color.isValid() || color == m_Background)
        return;
    m_Background = color;
    emit backgroundColorChanged();
    update();
}

void ViewShareBrev::shareImageReady(QImage frame)
{
    m_Frame = frame;
    // A null frame, as CleanUpShare() sends, clears the picture but leaves started set.
    if (!m_Started && !m_Frame.isNull()) {
        m_Started = true;
        emit shareStarted();
    }
    update();
}

void ViewShareBrev::resizeViewShare(int w, int h)
{
    LOG_CAT_FN(2, "AppLogger", "QML::ViewShareBrev::resizeViewShare") << "resizeViewShare " << w << " x " << h;
    // A hidden pane is 0 high: its ratio would be infinite or NaN.
    if (w <= 0 || h <= 0)
        return;
    // Example: 1280 by 720 gives a ratio of about 1.778.
    const double ratio = double(w) / double(h);
    if (!qFuzzyCompare(ratio, m_AspectRatio)) {
        m_AspectRatio = ratio;
        emit aspectRatioChanged();
    }
    update();
}

QRectF ViewShareBrev::targetRect(const QSize& frame, const QSizeF& item)
{
    if (frame.isEmpty() || item.isEmpty())
        return QRectF();
    QSizeF size(frame);
    // Example: a 1920x1080 frame in an 800x600 item scales to 800x450 at y 75; a 640x360 frame
    // keeps its size and is placed at 80, 120.
    if (size.width() > item.width() || size.height() > item.height())
        size.scale(item, Qt::KeepAspectRatio);
    return QRectF((item.width() - size.width()) / 2.0, (item.height() - size.height()) / 2.0, size.width(),
                  size.height());
}

void ViewShareBrev::paint(QPainter* painter)
{
    const QSizeF area(width(), height());
    painter->fillRect(QRectF(QPointF(0, 0), area), m_Background);
    const QRectF target = targetRect(m_Frame.size(), area);
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, m_Frame);
}

ViewShare::ViewShare(QQuickItem* parent)
    : ViewShareBrev(parent)
{
    // Queued, so onManagerReady runs on a later turn of the event loop, not inside the
    // constructor.
    QMetaObject::invokeMethod(this, "onManagerReady", Qt::QueuedConnection, Q_ARG(bool, true));
}

void ViewShare::CleanUpShare()
{
    shareImageReady(QImage());
}

void ViewShare::onManagerReady(bool ready)
{
    if (ready)
        showContent();
}

} // namespace QML
