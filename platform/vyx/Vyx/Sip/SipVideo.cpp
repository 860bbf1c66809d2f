/*
 * Hands decoded video pictures from the media thread to X windows. Each Target keeps only the
 * newest picture behind its mutex: the media thread writes it with present() and this object's
 * timer reads it with take(). paint() records each new picture in m_Shown. When the constructor
 * opened an X connection, paint() also draws the picture into the window through XCB and then
 * emits shownChanged. The timer starts with the first targetOf() call.
 */
#include "SipVideo.h"

#include <Hyl/Core/Logging/Log.h>

#include <QGuiApplication>
#include <QMutexLocker>
#include <QPainter>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Vyx {
namespace Sip {

namespace {

// Frames larger than this are painted in bands (one request each).
constexpr int MaxRequestBytes = 200 * 1024;

xcb_connection_t* xcb(void* connection)
{
    return static_cast<xcb_connection_t*>(connection);
}

} // namespace

void SipVideo::Target::present(const QImage& image)
{
    // A null image returns early, so a failed conversion leaves a picture still waiting untouched.
    if (image.isNull())
        return;
    QMutexLocker locked(&m_Lock);
    // Overwrites any picture not yet taken, so a slow painter skips frames instead of queueing
    // them.
    m_Fresh = image;
}

QImage SipVideo::Target::take()
{
    QMutexLocker locked(&m_Lock);
    QImage image = m_Fresh;
    // Clearing makes the next take() null until a new picture arrives, so paint() skips windows
    // whose picture has not changed.
    m_Fresh = QImage();
    return image;
}

SipVideo::SipVideo(QObject* parent)
    : QObject(parent)
{
    m_Timer.setInterval(PaintMs);
    connect(&m_Timer, &QTimer::timeout, this, &SipVideo::paint);
    // On any other platform m_Connection stays null and pictures are only recorded in m_Shown.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (connection && !xcb_connection_has_error(connection)) {
            m_Connection = connection;
        } else {
            LOG_WARNING() << "SIP: no connection to the X server; video is recorded only";
            // A connection in an error state is still released.
            if (connection)
                xcb_disconnect(connection);
        }
    }
}

SipVideo::~SipVideo()
{
    if (m_Connection)
        xcb_disconnect(xcb(m_Connection));
}

void* SipVideo::targetOf(quintptr window)
{
    if (!window)
        return nullptr;
    // One target per window id, created once and kept in the hash, so the pointer handed to the
    // library stays valid while this object lives.
    auto it = m_Targets.find(window);
    if (it == m_Targets.end())
        it = m_Targets.insert(window, std::make_shared<Target>(window));
    // The timer is started here and never stopped in this file.
    if (!m_Timer.isActive())
        m_Timer.start();
    return it->get();
}

void SipVideo::paint()
{
    for (const std::shared_ptr<Target>& target : qAsConst(m_Targets)) {
        const QImage image = target->take();
        if (image.isNull())
            continue;
        // operator[] creates the entry on a window's first picture.
        Shown& shown = m_Shown[target->window()];
        shown.image = image;
        ++shown.count;
        bool painted = false;
        if (m_Connection)
            paintNative(target->window(), image, &painted);
        // Stays false without a connection or when paintNative() bails out early.
        shown.painted = painted;
        emit shownChanged(target->window());
    }
}

bool SipVideo::paintNative(quintptr window, const QImage& image, bool* painted)
{
    xcb_connection_t* connection = xcb(m_Connection);
    // A round trip for the window's size and depth; a vanished window gives a null reply.
    xcb_get_geometry_reply_t* geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_drawable_t(window)), nullptr);
    if (!geometry)
        return false;
    const QSize size(geometry->width, geometry->height);
    const int depth = geometry->depth;
    // XCB replies are malloc'd and released with free().
    std::free(geometry);
    // Only depths 24 and 32 are accepted, matching the 32-bit pixels put below.
    if ((depth != 24 && depth != 32) || size.isEmpty())
        return false;
    // The picture as large as the window lets it be with its shape, black
    // around it (32 bits a pixel, the server's byte order for a
    // little-endian host).
    QImage scaled = image;
    if (image.size() != size) {
        scaled = QImage(size, QImage::Format_RGB32);
        scaled.fill(Qt::black);
        // Example: a 640x480 picture in an 800x400 window becomes 533x400, drawn at x=133, y=0.
        const QImage fitted = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&scaled);
        painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    }
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, xcb_drawable_t(window), 0, nullptr);
    const int rowBytes = scaled.bytesPerLine();
    // For an 800-pixel-wide image (3200 bytes a row), a band is 64 rows, so 400 rows go in 7
    // requests and the last holds 16 rows.
    const int rowsPerBand = qMax(1, MaxRequestBytes / qMax(1, rowBytes));
    for (int y = 0; y < scaled.height(); y += rowsPerBand) {
        // The last band may be shorter.
        const int rows = qMin(rowsPerBand, scaled.height() - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window), gc, quint16(scaled.width()),
                      quint16(rows), 0, qint16(y), 0, quint8(depth), quint32(rows * rowBytes), scaled.constScanLine(y));
    }
    xcb_free_gc(connection, gc);
    // A window gone meanwhile answers with an error; nothing else is read
    // from this connection, so its events are dropped.
    if (xcb_get_input_focus_reply_t* sync
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr))
        std::free(sync);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    *painted = !xcb_connection_has_error(connection);
    return *painted;
}

} // namespace Sip
} // namespace Vyx
