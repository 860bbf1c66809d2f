/*
 * Base dialog window built on HelpInterface. The constructor sets the window flags, the
 * always-on-top choice, the icon, registration, a status label, the Close shortcut and centring.
 * The status line is a word-wrapped rich-text label that resizeUpdate() keeps across the bottom
 * whenever the window resizes or the text changes. A timed status uses a Qt timer whose id lives
 * in m_StatusTimerId; timerEvent() restores m_PersistentStatus when that timer fires. Every flag
 * change passes through applyWindowFlags(), which keeps a shown window in place. Escape clicks the
 * button that escapeButton() picks.
 */
#include "Widgets/window.h"

#include "Utils/window_geometry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QTimerEvent>
#include <QWindow>

namespace Widgets {

Window::Window(Utils::WindowOwner parent, bool alwaysOnTop, bool registerWithWindowManager)
    : Utils::HelpInterface(parent)
{
    // A dialog given an owner is still a window of its own, not a child
    // drawn inside the owner.
    if (parent && !isWindow())
        setWindowFlags(windowFlags() | Qt::Window);

    // The window deletes itself once closed, so callers must not keep plain pointers to it after
    // close.
    setAttribute(Qt::WA_DeleteOnClose);

    if (!alwaysOnTop) {
        // The user setting is read only when the caller did not ask for always-on-top. A caller's
        // true always wins.
        Vyx::Settings userSettings(Vyx::Settings::User);
        alwaysOnTop = userSettings.value(QString(Vyx::SettingsKey::AlwaysOnTop), false).toBool();
    }
    if (alwaysOnTop)
        setStaysOnTop(true);

    setWindowIcon(QApplication::windowIcon());

    if (registerWithWindowManager)
        windowContext().registerWindow(this);

    setWindowTitle(tr("Give Me a Name"));

    // Caps the size at the available screen area so the window cannot grow past the screen.
    setMaximumSize(Utils::WindowGeometry::availableGeometry().size());

    m_StatusLabel = new QLabel(this);
    m_StatusLabel->setObjectName(QStringLiteral("mainWindowStatusLabel"));
    m_StatusLabel->setTextFormat(Qt::RichText);
    // A long message wraps within the window rather than running off its edge.
    m_StatusLabel->setWordWrap(true);

    auto* closeShortcut = new QShortcut(QKeySequence(QKeySequence::Close), this);
    closeShortcut->setContext(Qt::WindowShortcut);
    // The shortcut goes through close(), so closeEvent() and canClose() can still refuse it.
    CONNECT4(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    Utils::WindowGeometry::centerWindow(this);
}

Window::~Window() = default;

bool Window::canClose()
{
    return true;
}

void Window::setWindowTitle(const QString& title)
{
    QWidget::setWindowTitle(title);
    QWidget::setWindowIconText(title);
}

void Window::applyWindowFlags(Qt::WindowFlags flags)
{
    // Identical flags return early, which avoids a needless native-window rebuild.
    if (flags == windowFlags())
        return;

    // A shown window whose type stays the same gets the new hints from the
    // window system directly: recreating the native window would hide it and
    // lose its place and the focus.
    QWindow* handle = windowHandle();
    const bool sameType = (flags & Qt::WindowType_Mask) == (windowFlags() & Qt::WindowType_Mask);
    if (isWindow() && sameType && handle && testAttribute(Qt::WA_WState_Created)) {
        overrideWindowFlags(flags);
        handle->setFlags(flags);
        return;
    }

    // setWindowFlags() hides the widget, so visibility, activation and position are saved first
    // and restored afterwards.
    const bool wasVisible = isVisible();
    const bool wasActive = isActiveWindow();
    const QPoint position = pos();
    setWindowFlags(flags);
    if (wasVisible) {
        move(position);
        show();
        if (wasActive)
            activateWindow();
    }
}

void Window::setStaysOnTop(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    applyWindowFlags(flags);
}

void Window::resizeUpdate()
{
    if (!m_StatusLabel)
        return;
    // Example: a window 300×200 gives a label 295 wide. If the wrapped text is 20 high, the label
    // moves to y = 200 − 20 − 10 = 170. A non-positive heightForWidth falls back to the size
    // hint's height.
    const int lineWidth = width() - 5;
    const int wrapped = m_StatusLabel->heightForWidth(lineWidth);
    m_StatusLabel->resize(lineWidth, wrapped > 0 ? wrapped : m_StatusLabel->sizeHint().height());
    m_StatusLabel->move(0, height() - m_StatusLabel->height() - m_StatusBottomMargin);
}

void Window::showAndActivate()
{
    show();
    // show() does not restore a minimized window, so showNormal() is needed before raising it.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Window::setCanMinimize(bool canMinimize)
{
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint;
    flags.setFlag(Qt::WindowMinimizeButtonHint, canMinimize);
    applyWindowFlags(flags);
    m_CanMinimize = canMinimize;
}

void Window::setCanMaximize(bool canMaximize)
{
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint;
    flags.setFlag(Qt::WindowMaximizeButtonHint, canMaximize);
    applyWindowFlags(flags);
    m_CanMaximize = canMaximize;
}

void Window::setResizable(bool resizable)
{
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint;
    // This hint asks for a fixed-size frame when the window is not resizable. The maximize button
    // follows the same choice.
    flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, !resizable);
    applyWindowFlags(flags);
    setCanMaximize(resizable);
    repaint();
}

void Window::stopStatusTimer()
{
    if (m_StatusTimerId != -1) {
        killTimer(m_StatusTimerId);
        m_StatusTimerId = -1;
    }
}

void Window::setStatus(const QString& color, const QString& message, int timeout)
{
    // Colour and message go straight into HTML, so markup inside the message is rendered.
    m_StatusLabel->setText(QStringLiteral("<font color=\"%1\">%2</font>").arg(color).arg(message));
    resizeUpdate();
    // Any earlier timer is stopped first, so only one timed status runs at a time.
    stopStatusTimer();
    // A timeout of 5 starts a 5000 ms timer and leaves the persistent text unchanged. A timeout of
    // 0 or below makes this message the persistent text.
    if (timeout < 1)
        m_PersistentStatus = m_StatusLabel->text();
    else
        m_StatusTimerId = startTimer(timeout * 1000, Qt::CoarseTimer);
}

void Window::setStatus(const QString& color, const QString& message)
{
    // Passes -1, so the message becomes persistent.
    setStatus(color, message, -1);
}

void Window::timerEvent(QTimerEvent* event)
{
    // Only the status timer is handled here. Other timers go on to the base class.
    if (m_StatusTimerId != -1 && event->timerId() == m_StatusTimerId) {
        m_StatusLabel->setText(m_PersistentStatus);
        resizeUpdate();
        stopStatusTimer();
        return;
    }
    Utils::HelpInterface::timerEvent(event);
}

void Window::setHeaderIcon(const QString& path)
{
    // An empty path changes nothing, and an existing logo stays.
    if (path.isEmpty())
        return;
    // The path is stored before loading, so updateHeaderIcon() can retry it later even when this
    // load fails.
    m_HeaderIconPath = path;
    const QPixmap pixmap(path);
    if (pixmap.isNull()) {
        LOG_WARNING() << "Header icon could not be loaded: " << path;
        return;
    }
    m_HeaderPixmap = pixmap;
    if (!m_HeaderLabel)
        m_HeaderLabel = new QLabel(this);
    m_HeaderLabel->setPixmap(m_HeaderPixmap);
    m_HeaderLabel->setEnabled(true);
    m_HeaderLabel->setFocusPolicy(Qt::NoFocus);
    m_HeaderLabel->resize(m_HeaderPixmap.width(), m_HeaderPixmap.height());

    Vyx::Settings theme(Vyx::Settings::Theme);
    // The theme sets the logo position, with 5,5 when no value is set.
    const int x = theme.value(QStringLiteral("window/logo_x"), 5).toInt();
    const int y = theme.value(QStringLiteral("window/logo_y"), 5).toInt();
    m_HeaderLabel->move(x, y);
}

void Window::showHeaderIcon(bool b)
{
    if (!m_HeaderLabel)
        return;
    m_HeaderLabel->setEnabled(b);
    m_HeaderLabel->setVisible(b);
    repaint();
}

void Window::updateHeaderIcon()
{
    setHeaderIcon(m_HeaderIconPath);
}

void Window::resizeEvent(QResizeEvent* event)
{
    resizeUpdate();
    Utils::HelpInterface::resizeEvent(event);
}

void Window::setEscapeButton(QAbstractButton* button)
{
    m_EscapeButton = button;
}

QAbstractButton* Window::escapeButton() const
{
    const auto usable = [this](QAbstractButton* button) {
        return button && button->window() == this && button->isVisibleTo(this) && button->isEnabled();
    };
    // An escape button set explicitly takes precedence: when it is hidden, disabled or in another
    // window, the result is null and the named buttons are not searched.
    if (m_EscapeButton)
        return usable(m_EscapeButton) ? m_EscapeButton.data() : nullptr;
    // Cancel (by name, or a button box's rejecting button), or Close where
    // the window offers no Cancel.
    for (QAbstractButton* button : findChildren<QAbstractButton*>(QStringLiteral("cancelButton")))
        if (usable(button))
            return button;
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::RejectRole && usable(button))
                return button;
    for (QAbstractButton* button : findChildren<QAbstractButton*>(QStringLiteral("closeButton")))
        if (usable(button))
            return button;
    return nullptr;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape is taken. With modifiers, or when no button is usable, the key goes to
    // the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QAbstractButton* cancel = escapeButton()) {
            event->accept();
            cancel->click();
            return;
        }
    }
    Utils::HelpInterface::keyPressEvent(event);
}

void Window::closeEvent(QCloseEvent* event)
{
    // Subclasses veto closing by overriding canClose(), which returns true here.
    event->setAccepted(canClose());
}

void Window::showEvent(QShowEvent* event)
{
    // Spontaneous shows, such as restoring from minimized, are ignored, so the stacking happens
    // only once.
    if (!m_Shown && !event->spontaneous()) {
        m_Shown = true;
        Utils::WindowGeometry::stackAboveOnTopWindows(this);
    }
    Utils::HelpInterface::showEvent(event);
}

void Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        // A style change may bring another theme logo position, so the header is loaded and placed
        // again.
        updateHeaderIcon();
        repaint();
    }
    Utils::HelpInterface::changeEvent(event);
}

} // namespace Widgets
