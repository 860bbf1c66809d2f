/*
 * Draws moving test pictures on a timer and paints them into the native windows set by setWindows,
 * over a private XCB connection opened only on the xcb platform. On each tick, renderFrame makes
 * one frame per set window, sized to the window when its geometry can be read, paints it when
 * connected, and keeps the last few frames per window. Without a connection, frames are only drawn
 * and kept.
 */
#include "VideoRenderer.h"

#include <Hyl/Core/Logging/Log.h>

#include <QGuiApplication>
#include <QPainter>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Vyx {
namespace MediaEngine {

namespace {

// Once one window has more kept frames than this, keep drops that window's oldest.
constexpr int KeptPerWindow = 4;
// Frames larger than this are painted in bands (one request each).
constexpr int MaxRequestBytes = 200 * 1024;

xcb_connection_t* xcb(void* connection)
{
    return static_cast<xcb_connection_t*>(connection);
}

} // namespace

// On a connection error m_Connection stays null, so paintNative and windowSize never use the X
// server.
VideoRenderer::VideoRenderer(QObject* parent, int intervalMs)
    : QObject(parent)
{
    m_Timer.setInterval(intervalMs);
    connect(&m_Timer, &QTimer::timeout, this, &VideoRenderer::renderFrame);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (connection && !xcb_connection_has_error(connection)) {
            m_Connection = connection;
        } else {
            LOG_WARNING() << "Video: no connection to the X server; frames are recorded only";
            if (connection)
                xcb_disconnect(connection);
        }
    }
}

VideoRenderer::~VideoRenderer()
{
    if (m_Connection)
        xcb_disconnect(xcb(m_Connection));
}

// A running timer is not restarted, so switching windows keeps the frame pace.
void VideoRenderer::setWindows(quintptr preview, quintptr remote)
{
    if (preview == m_Preview && remote == m_Remote)
        return;
    m_Preview = preview;
    m_Remote = remote;
    LOG_INFO() << "Video: windows " << quint64(preview) << " (preview) and " << quint64(remote) << " (remote)";
    if (m_Preview || m_Remote) {
        if (!m_Timer.isActive())
            m_Timer.start();
    } else {
        m_Timer.stop();
    }
}

// The bars move 4 pixels and the white bar 7 pixels per frame, both wrapping at the width, and the
// preview's colours are rotated by 3. For example, a width of 70 gives 10-pixel bars, and frame 5
// shifts them by 20.
QImage VideoRenderer::testPicture(const QSize& size, int number, bool preview, const QString& label)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Colour bars that scroll, a bright bar that sweeps across, and the
    // frame's number.
    static const QRgb bars[] = {0xc0c0c0, 0xc0c000, 0x00c0c0, 0x00c000, 0xc000c0, 0xc00000, 0x0000c0};
    const int count = int(sizeof(bars) / sizeof(bars[0]));
    QPainter painter(&image);
    const int width = image.width();
    const int barWidth = qMax(1, width / count);
    const int shift = (number * 4) % qMax(1, width);
    // One bar more than the colours is drawn, offset by barWidth, so a bar leaving on the right
    // re-enters from the left without a gap.
    for (int i = 0; i <= count; ++i)
        painter.fillRect((i * barWidth + shift) % (width + barWidth) - barWidth, 0, barWidth, image.height(),
                         QColor(bars[(i + (preview ? 3 : 0)) % count]));
    const int sweep = (number * 7) % qMax(1, width);
    painter.fillRect(sweep, 0, qMax(2, width / 40), image.height(), Qt::white);
    painter.setPen(Qt::black);
    const QString text = (label.isEmpty() ? QString() : label + QLatin1Char(' ')) + QString::number(number);
    painter.drawText(image.rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignBottom, text);
    return image;
}

// Returns depth 0 and an invalid size when there is no connection or the request fails, such as
// for a vanished window.
QSize VideoRenderer::windowSize(quintptr window, int* depth)
{
    *depth = 0;
    if (!m_Connection)
        return QSize();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        xcb(m_Connection), xcb_get_geometry(xcb(m_Connection), xcb_drawable_t(window)), nullptr);
    if (!geometry)
        return QSize();
    const QSize size(geometry->width, geometry->height);
    *depth = geometry->depth;
    std::free(geometry);
    return size;
}

// Only 24- and 32-bit windows are painted, with the 32-bit rows sent as they are. Rows go in bands
// sized by MaxRequestBytes; for example, 1280-pixel rows of 5120 bytes go 40 at a time.
bool VideoRenderer::paintNative(quintptr window, const QImage& image)
{
    xcb_connection_t* connection = xcb(m_Connection);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, xcb_drawable_t(window), 0, nullptr);
    int depth = 0;
    windowSize(window, &depth);
    if (depth != 24 && depth != 32) {
        xcb_free_gc(connection, gc);
        return false;
    }
    // 32 bits a pixel, the server's byte order for a little-endian host.
    const int rowBytes = image.bytesPerLine();
    const int rowsPerBand = qMax(1, MaxRequestBytes / qMax(1, rowBytes));
    for (int y = 0; y < image.height(); y += rowsPerBand) {
        const int rows = qMin(rowsPerBand, image.height() - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window), gc, quint16(image.width()),
                      quint16(rows), 0, qint16(y), 0, quint8(depth), quint32(rows * rowBytes), image.constScanLine(y));
    }
    xcb_free_gc(connection, gc);
    // A window gone meanwhile answers with an error; nothing else is read
    // from this connection, so its events are dropped.
    if (xcb_get_input_focus_reply_t* sync
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr))
        std::free(sync);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    // Returns false when the connection broke while painting, and the frame is then recorded as
    // unpainted.
    return !xcb_connection_has_error(connection);
}

// The remote window is painted before the preview, both with the same number. An unreadable size
// falls back to 320x240 or 96x72, and every frame is counted and kept, painted or not.
void VideoRenderer::renderFrame()
{
    ++m_Number;
    const struct
    {
        quintptr window;
        bool preview;
    } targets[] = {{m_Remote, false}, {m_Preview, true}};
    for (const auto& target : targets) {
        if (!target.window)
            continue;
        int depth = 0;
        QSize size = windowSize(target.window, &depth);
        if (!size.isValid() || size.isEmpty())
            size = target.preview ? QSize(96, 72) : QSize(320, 240);
        Frame frame;
        frame.window = target.window;
        frame.preview = target.preview;
        frame.number = m_Number;
        frame.image = testPicture(size, m_Number, target.preview, target.preview ? m_PreviewLabel : QString());
        if (m_Connection)
            frame.painted = paintNative(target.window, frame.image);
        ++m_Count;
        keep(frame);
        emit framePainted(target.window, m_Number);
    }
}

// The first match of the window is its oldest frame, since frames are only ever appended.
void VideoRenderer::keep(const Frame& frame)
{
    m_Frames.append(frame);
    int same = 0;
    for (const Frame& kept : m_Frames)
        same += kept.window == frame.window ? 1 : 0;
    if (same > KeptPerWindow) {
        for (int i = 0; i < m_Frames.size(); ++i) {
            if (m_Frames.at(i).window == frame.window) {
                m_Frames.removeAt(i);
                break;
            }
        }
    }
}

} // namespace MediaEngine
} // namespace Vyx
