/*
 * Keeps application icons by process id, read off the user-interface thread. requestIcon() creates
 * a future, holds it in m_Pending under its raw pointer, and starts a pool task that calls
 * readIcon(). readIcon() takes each X window's _NET_WM_ICON via xIcon(), or paints a letter with
 * demoIcon(). The future's success or failure slots run on this object's thread and call store(),
 * which updates m_Icons under m_Mutex and then emits iconLoaded(). getApplicationIcon() reads
 * under the same mutex, so loader threads see whole entries only.
 */
#include "ApplicationIcons.h"

#include "Desktop.h"

#include <QPainter>
#include <QThreadPool>

#include <xcb/xcb.h>

namespace BrevClient {

namespace {

// _NET_WM_ICON is read up to this many 32-bit words (a 256 x 256 icon).
constexpr uint32_t MaxIconWords = 2 + 256 * 256;

QImage demoIcon(qint64 pid, const QString& name)
{
    QImage icon(ApplicationIcons::IconSide, ApplicationIcons::IconSide, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cast to unsigned keeps the hue within 0 to 359 even for a negative pid; pid 4101 gives
    // 4101 * 47 % 360 = 147.
    painter.setBrush(QColor::fromHsv(int(quint64(pid) * 47 % 360), 160, 200));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(icon.rect(), 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(icon.rect(), Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    painter.end();
    return icon;
}

// The _NET_WM_ICON of the window (cardinals: width, height, ARGB pixels;
// several sizes may follow each other): the one nearest IconSide.
QImage xIcon(qint64 windowId)
{
    // Each call opens its own X connection, closed again before returning whatever the outcome.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QImage best;
    if (c && !xcb_connection_has_error(c)) {
        const char name[] = "_NET_WM_ICON";
        // only_if_exists is 1, so a server that never interned the name answers XCB_ATOM_NONE and
        // no property is read.
        xcb_intern_atom_reply_t* atom
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            // The length is in 32-bit words, so a longer property arrives cut to MaxIconWords.
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, xcb_window_t(windowId), atom->atom, XCB_ATOM_CARDINAL, 0, MaxIconWords),
                nullptr);
            if (reply && reply->format == 32) {
                const auto* words = static_cast<const quint32*>(xcb_get_property_value(reply));
                // The value length is in bytes, hence the division into words.
                const int count = xcb_get_property_value_length(reply) / 4;
                int at = 0;
                // Entries follow each other as width, height, then width * height pixels; with a
                // 16 x 16 entry at 0, the next starts at word 258. The loop stops at the first
                // entry that is empty, over 256 a side, or longer than the words left.
                while (at + 2 <= count) {
                    const quint32 width = words[at];
                    const quint32 height = words[at + 1];
                    if (width == 0 || height == 0 || width > 256 || height > 256
                        || quint64(width) * height > quint64(count - at - 2))
                        break;
                    QImage image(int(width), int(height), QImage::Format_ARGB32);
                    for (quint32 y = 0; y < height; ++y)
                        memcpy(image.scanLine(int(y)), words + at + 2 + y * width, width * 4);
                    // The strict comparison keeps the earlier of two equally near sizes: 16 and 48
                    // both differ from 32 by 16, so 16 stays.
                    if (best.isNull()
                        || qAbs(int(width) - ApplicationIcons::IconSide)
                               < qAbs(best.width() - ApplicationIcons::IconSide))
                        best = image;
                    at += 2 + int(width * height);
                }
            }
            free(reply);
        }
        free(atom);
    }
    if (c)
        xcb_disconnect(c);
    if (best.isNull())
        return best;
    // The result fits 32 x 32 with its aspect kept, so a 48 x 24 icon becomes 32 x 16.
    return best.scaled(ApplicationIcons::IconSide, ApplicationIcons::IconSide, Qt::KeepAspectRatio,
                       Qt::SmoothTransformation);
}

} // namespace

ApplicationIcons::ApplicationIcons(QObject* parent)
    : QObject(parent)
{}

QImage ApplicationIcons::getApplicationIcon(qint64 pid) const
{
    QMutexLocker lock(&m_Mutex);
    return m_Icons.value(pid);
}

QImage ApplicationIcons::readIcon(qint64 pid)
{
    if (pid == 0)
        return QImage();
    // The listing is taken on the calling thread at the time of the call. On X, the first window
    // with an icon wins, and an application without one gets no icon, never a painted letter.
    for (const Application& application : Desktop::applications()) {
        if (application.pid != pid)
            continue;
        if (Desktop::listsXWindows()) {
            for (const ApplicationWindow& window : application.windows) {
                const QImage icon = xIcon(window.windowId);
                if (!icon.isNull())
                    return icon;
            }
            return QImage();
        }
        return demoIcon(pid, application.name);
    }
    // A demo application added while running, also beside the X server's.
    if (Desktop::isDemoPid(pid))
        return demoIcon(pid, QString());
    return QImage();
}

void ApplicationIcons::requestIcons(const QList<qint64>& pids)
{
    for (const qint64 pid : pids)
        requestIcon(pid);
}

void ApplicationIcons::requestIcon(qint64 pid)
{
    // The worker delivers into a future; its success reaches this object
    // on its own thread, and not at all once it is gone. The future is
    // held here until then (not by the connection: that would keep it
    // alive for ever).
    const ImageFuturePointer future = ImageFuture::create();
    FutureBase* const key = future.data();
    m_Pending.insert(key, future);
    connect(future.data(), &FutureBase::success, this, [this, key, pid]() {
        const ImageFuturePointer done = m_Pending.take(key);
        // take() yields a null pointer when the entry has already gone, and that is stored as no
        // icon.
        store(pid, done ? done->getValue().value_or(QImage()) : QImage());
    });
    connect(future.data(), &FutureBase::failure, this, [this, key, pid]() {
        m_Pending.remove(key);
        store(pid, QImage());
    });
    // The task holds its own copy of the future pointer, so the future lives until the worker has
    // delivered or failed.
    QThreadPool::globalInstance()->start([future, pid]() {
        const QImage icon = readIcon(pid);
        if (icon.isNull())
            future->fail();
        else
            future->deliver(icon);
    });
}

// A null icon removes the entry, so hasIcon() becomes false.
void ApplicationIcons::store(qint64 pid, const QImage& icon)
{
    {
        QMutexLocker lock(&m_Mutex);
        if (icon.isNull())
            m_Icons.remove(pid);
        else
            m_Icons.insert(pid, icon);
    }
    // The signal is emitted after the lock is released, so a slot connected directly may call
    // getApplicationIcon() without waiting on m_Mutex held by its own thread.
    emit iconLoaded(pid);
}

} // namespace BrevClient
