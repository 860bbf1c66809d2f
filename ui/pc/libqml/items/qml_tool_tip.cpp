/*
 * Shows a text tool tip beside the mouse cursor after a delay and hides it after a time.
 * showToolTip() puts the text into the window, which is made on first use, and starts the
 * single-shot show timer. The show timer's timeout places and shows the window and starts the hide
 * timer, whose timeout hides it again. A new showToolTip() restarts the show timer, so the last
 * request within the delay wins. The item owns the window and deletes it with itself.
 */
#include "libqml/items/qml_tool_tip.h"

#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace QML {

const QString QmlToolTip::ContentUrl = QStringLiteral("qrc:/components/ToolTipContent.qml");

ToolTipView::ToolTipView(Style* theme)
    : View(theme, nullptr)
{
    // The window takes the size of its document's root item, so the text decides the tip's size.
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    setWindowFlags(Qt::ToolTip);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
}

void ToolTipView::setText(const QString& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    emit textChanged();
}

QmlToolTip::QmlToolTip(QQuickItem* parent)
    : QQuickItem(parent)
    , m_ShowTimer(new QTimer(this))
    , m_HideTimer(new QTimer(this))
{
    m_ShowTimer->setObjectName(QStringLiteral("showTimer"));
    m_HideTimer->setObjectName(QStringLiteral("hideTimer"));
    m_ShowTimer->setSingleShot(true);
    m_HideTimer->setSingleShot(true);
    CONNECT4(m_ShowTimer, &QTimer::timeout, this, &QmlToolTip::showTimerTimeout);
    CONNECT4(m_HideTimer, &QTimer::timeout, this, &QmlToolTip::hideTimerTimeout);
}

ToolTipView* QmlToolTip::view()
{
    if (m_View)
        return m_View;
    // QML makes the item without arguments, outside any view: the
    // application's theme.
    m_View = new ToolTipView(Style::instance());
    // A failed load is only logged; the window is still kept and returned.
    m_View->setSource(QUrl(ContentUrl));
    if (m_View->status() != QQuickWidget::Ready)
        LOG_ERROR() << "The tool-tip document " << ContentUrl << " did not load: " << m_View->errorText();
    return m_View;
}

QmlToolTip::~QmlToolTip()
{
    delete m_View;
}

void QmlToolTip::showToolTip(QString text, int showAfterMsec, int msecDisplayTime)
{
    m_DisplayTime = msecDisplayTime;
    if (!text.isEmpty()) {
        view()->setText(text);
        // Negative delays become 0, so the tip shows on the next turn of the event loop.
        m_ShowTimer->start(qMax(0, showAfterMsec));
    } else {
        // Nothing to show: a pending show must not bring up an empty tip later.
        m_ShowTimer->stop();
        if (m_View) {
            m_View->setText(text);
            m_View->hide();
        }
    }
}

void QmlToolTip::showToolTip(QString text, int showAfterMsec)
{
    showToolTip(text, showAfterMsec, 0);
}

void QmlToolTip::showToolTip(QString text)
{
    showToolTip(text, DefaultShowDelay, 0);
}

void QmlToolTip::hideToolTip()
{
    m_ShowTimer->stop();
    m_HideTimer->stop();
    if (!m_View)
        return;
    m_View->hide();
    m_View->move(-10000, -10000);
}

QPoint QmlToolTip::position(const QPoint& cursor, const QRect& available, const QSize& viewSize)
{
    const int relX = cursor.x() > available.left() ? cursor.x() - available.left() : cursor.x();
    const int relY = cursor.y() > available.top() ? cursor.y() - available.top() : cursor.y();
    // Example: cursor at x 1900 on a 1920-wide area starting at 0, view 100 wide: 1920 < 1900 +
    // 100 + 2, so the tip opens at 1798, left of the cursor; otherwise it opens 2 pixels right of
    // it, and in y 21 pixels below.
    const int x = available.width() < relX + viewSize.width() + 2 ? cursor.x() - viewSize.width() - 2 : cursor.x() + 2;
    const int y
        = available.height() < relY + viewSize.height() + 21 ? cursor.y() - viewSize.height() - 21 : cursor.y() + 21;
    return QPoint(x, y);
}

int QmlToolTip::displayDuration(const QString& text, int displayTime)
{
    if (displayTime > 0)
        return displayTime;
    // Example: a 150-character text stays 10000 + 40 x 50 = 12000 ms; texts of 100 characters or
    // fewer stay 10 s.
    return 10000 + 40 * qMax(0, text.length() - 100);
}

void QmlToolTip::showTimerTimeout()
{
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The view follows its document's size on the next turn of the event
    // loop; the place is worked out with the size the text gives now.
    view();
    // The root object is null when the document did not load; the window then keeps its current
    // size.
    if (QQuickItem* root = m_View->rootObject())
        m_View->resize(qRound(root->width()), qRound(root->height()));
    m_View->move(position(cursor, available, m_View->size()));
    m_View->show();
    // The time is worked out from the text now in the window and the display time of the last
    // showToolTip() call.
    m_HideTimer->start(displayDuration(m_View->text(), m_DisplayTime));
}

void QmlToolTip::hideTimerTimeout()
{
    hideToolTip();
}

} // namespace QML
