#include "Widgets/Custom/video_call.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace Widgets {
namespace Custom {

VideoPreview::VideoPreview(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

namespace {

// A native window of its own that makes no ancestor native: a native
// widget's siblings become native too, and a QQuickWidget made so cannot
// show its scene (Qt warns at every frame).
void keepAncestorsAlien(QWidget* widget)
{
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget->setAttribute(Qt::WA_NativeWindow);
}

} // namespace

VideoCall::VideoCall(QWidget* parent)
    : VideoPreview(parent)
    , m_Surface(new QWidget(this))
    , m_Preview(new VideoPreview(this))
{
    m_Surface->setObjectName(QStringLiteral("VideoSurface"));
    m_Surface->setGeometry(rect());
    keepAncestorsAlien(m_Surface);
    keepAncestorsAlien(m_Preview);
    m_Preview->setObjectName(QStringLiteral("VideoPreview"));
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(10, 10, 10, 10);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    layout->addWidget(m_Preview, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    m_Preview->setMinimumSize(PreviewWidth, PreviewHeight);
    m_Preview->setMaximumSize(PreviewWidth, PreviewHeight);
}

VideoCall::~VideoCall()
{
    delete m_Preview;
}

QVariant VideoCall::getVideoWindowId() const
{
    return QVariant::fromValue(reinterpret_cast<void*>(m_Surface->winId()));
}

QVariant VideoCall::getPreviewWindowId() const
{
    if (!m_Preview)
        return QVariant();
    const WId id = m_Preview->winId();
    // Over the surface, whichever window was made first.
    m_Preview->raise();
    return QVariant::fromValue(reinterpret_cast<void*>(id));
}

bool VideoCall::isPreviewVisible() const
{
    return m_Preview && m_Preview->isVisible();
}

void VideoCall::setPreviewVisible(bool visible)
{
    if (m_Preview)
        m_Preview->setVisible(visible);
}

void VideoCall::setPreviewSize(const QSize& localVideoSize)
{
    if (!m_Preview || localVideoSize.isEmpty())
        return;
    const QSize size = localVideoSize.scaled(PreviewWidth, PreviewHeight, Qt::KeepAspectRatio);
    if (size == m_Preview->size() && size == m_Preview->minimumSize())
        return;
    m_Preview->setMinimumSize(size);
    m_Preview->setMaximumSize(size);
    if (!updatesEnabled()) {
        // The engine paints here; let the new layout show once.
        setUpdatesEnabled(true);
        repaint();
        setUpdatesEnabled(false);
    }
}

void VideoCall::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit videoEscapePressed();
        event->accept();
        return;
    }
    VideoPreview::keyPressEvent(event);
}

void VideoCall::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit videoDoubleClicked();
    VideoPreview::mouseDoubleClickEvent(event);
}

void VideoCall::moveEvent(QMoveEvent* event)
{
    VideoPreview::moveEvent(event);
    placeNativeChildren();
}

void VideoCall::placeNativeChildren()
{
    // This widget has no window of its own. When the window's layout moves
    // it without a resize (the security bar or the strip shown above it),
    // Qt's record of its children's native windows follows, but on X the
    // windows stay where they were, over the panes around. A native
    // window is placed anew from its widget when the widget moves, so each
    // child is moved off its place and back.
    for (QWidget* child : {m_Surface, static_cast<QWidget*>(m_Preview.data())}) {
        if (!child || !child->internalWinId())
            continue;
        const QPoint at = child->pos();
        child->move(at + QPoint(1, 0));
        child->move(at);
    }
}

void VideoCall::resizeEvent(QResizeEvent* event)
{
    VideoPreview::resizeEvent(event);
    m_Surface->setGeometry(rect());
}

} // namespace Custom
} // namespace Widgets
