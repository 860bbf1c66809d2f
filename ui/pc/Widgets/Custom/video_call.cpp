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

VideoCall::VideoCall(QWidget* parent)
    : VideoPreview(parent)
    , m_Preview(new VideoPreview(this))
{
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
    return QVariant::fromValue(reinterpret_cast<void*>(const_cast<VideoCall*>(this)->winId()));
}

QVariant VideoCall::getPreviewWindowId() const
{
    if (!m_Preview)
        return QVariant();
    return QVariant::fromValue(reinterpret_cast<void*>(m_Preview->winId()));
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

} // namespace Custom
} // namespace Widgets
