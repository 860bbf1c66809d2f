/*
 * Implements the shared pop-up window. The constructor makes it a frameless, always-on-top tool
 * window, chooses translucency by whether a compositing manager runs, and starts one timer whose
 * timeout closes the window. Hovering stops the timer, and leaving restarts it with the full
 * m_Timeout. Closing emits closed(this), and WA_DeleteOnClose then deletes the pop-up. paintEvent
 * draws the style's widget background so that style sheets apply to this plain QWidget subclass.
 */
#include "Widgets/Notifications/base.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Widgets {
namespace Notifications {

namespace {

// Opens an X connection of its own on the default display, asks whether that screen's compositing
// selection has an owner, then disconnects; any failure along the way counts as no compositing
// manager.
bool x11CompositingManagerRunning()
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return false;
    }
    // For screen 0 the selection is named _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    bool running = false;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        running = owner && owner->owner != XCB_WINDOW_NONE;
        // xcb allocates each reply with malloc, so it is released with free; a null reply passes
        // through free harmlessly.
        std::free(owner);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return running;
}

} // namespace

Base::Base(int timeout)
    : QWidget(nullptr)
    , m_Timer(new QTimer(this))
    , m_Timeout(timeout)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a compositing manager a translucent window shows as a black
    // box: draw the pop-up opaque there.
    setAttribute(Qt::WA_TranslucentBackground, compositingManagerRunning());
    setAttribute(Qt::WA_DeleteOnClose);
    CONNECT4(m_Timer, &QTimer::timeout, this, &QWidget::close);
    m_Timer->start(m_Timeout);
}

Base::~Base() = default;

void Base::retranslate() {}

bool Base::compositingManagerRunning()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11CompositingManagerRunning();
    // Platforms with no window system to compose (offscreen, minimal, linuxfb) report no
    // compositing manager; every other non-X platform is taken as composing.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")
           && platform != QLatin1String("linuxfb");
}

void Base::enterEvent(QEvent* event)
{
    m_Timer->stop();
    QWidget::enterEvent(event);
}

void Base::leaveEvent(QEvent* event)
{
    m_Timer->start(m_Timeout);
    QWidget::leaveEvent(event);
}

void Base::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Base::closeEvent(QCloseEvent* event)
{
    emit closed(this);
    event->accept();
}

void Base::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace Notifications
} // namespace Widgets
