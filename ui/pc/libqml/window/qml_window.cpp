/*
 * Hosts one QML View in a top-level window whose vertical layout may also hold a menu bar above it
 * or a widget layout below it. The theme is either given or found in the window context above the
 * parent; the view, its documents and the windows made under this one all get it. loadQML and
 * loadQMLInPasses put the view into the layout, and adoptDocument then sizes the window from the
 * root item and sets its size limits. setMinMaxSizes runs again whenever resizability,
 * minimizability, maximizability or the desktop size changes. resizeEvent keeps the view filling
 * the window below the menu bar, and the remaining methods are helpers that documents call.
 */
#include "libqml/window/qml_window.h"

#include "Utils/window_utils.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDesktopWidget>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QQmlContext>
#include <QQuickItem>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace QML {

using Hyl::Core::Logging::ApacheLogger;

// Null when no window context is found above the parent.
Style* Window::themeFor(QWidget* parent)
{
    Utils::WindowContext context;
    return Utils::WindowOwner::contextAbove(parent, &context) ? context.theme() : nullptr;
}

Window::Window(bool alwaysOnTop, Utils::WindowOwner parent)
    : Window(alwaysOnTop, parent.context().theme(), parent)
{}

Window::Window(bool alwaysOnTop, Style* theme, Utils::WindowOwner parent)
    // The windows made under this one take the theme it was given.
    : Utils::HelpInterface(parent.withTheme(theme))
    , m_Theme(theme)
    , m_AlwaysOnTop(alwaysOnTop)
{
    // No margins and no spacing, so the view fills the window; a menu bar, when there is one, sits
    // at index 0, and minimumWindowSize and menuBarHeight look only at that index.
    m_Layout = new QVBoxLayout(this);
    m_Layout->setContentsMargins(0, 0, 0, 0);
    m_Layout->setSpacing(0);
    QWidget::setLayout(m_Layout);

    // Closing the window deletes it, and the destructor then takes the view down first.
    setAttribute(Qt::WA_DeleteOnClose);

    // Made topmost once the event loop runs again, when the native window
    // exists.
    if (alwaysOnTop)
        QTimer::singleShot(0, this, [this]() { setAlwaysOnTop(); });

    setWindowIcon(QApplication::windowIcon());

    // The view has an engine of its own, so its root context is the context its documents see, and
    // "rootWindow" becomes visible to them. It stays hidden until a document is loaded.
    m_DeclarativeView = new View(m_Theme, this);
    m_DeclarativeView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_DeclarativeView->rootContext()->setContextProperty(QStringLiteral("rootWindow"), this);
    m_DeclarativeView->hide();

    // These go through the overload that passes false, so a window that cannot be resized is
    // pinned to its current size.
    CONNECT4(this, &Window::minimizableChanged, this, qOverload<>(&Window::setMinMaxSizes));
    CONNECT4(this, &Window::maximizableChanged, this, qOverload<>(&Window::setMinMaxSizes));
    CONNECT4(this, &Window::resizableChanged, this, qOverload<>(&Window::setMinMaxSizes));
    // The desktop's own signal (Qt marks it deprecated).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    CONNECT4(QApplication::desktop(), &QDesktopWidget::resized, this, qOverload<>(&Window::setMinMaxSizes));
    QT_WARNING_POP
}

Style* Window::theme() const
{
    return m_Theme;
}

Window::~Window()
{
    // The document goes first, while "rootWindow" still refers to a whole
    // window: its bindings must not see a window half torn down.
    delete m_DeclarativeView;
    m_DeclarativeView = nullptr;
}

// Synchronous. The result is adoptDocument's: true only with a root object and no errors.
bool Window::loadQML(const QString& source)
{
    CHECK_RETURN_VALUE(m_DeclarativeView, false);

    // A window that loads a second document keeps its one view in place.
    if (m_Layout->indexOf(m_DeclarativeView) < 0)
        m_Layout->addWidget(m_DeclarativeView, 0);
    m_DeclarativeView->show();

    m_DeclarativeView->setSource(QUrl(source, QUrl::TolerantMode));
    return adoptDocument();
}

bool Window::loadQMLInPasses(const QString& source)
{
    CHECK_RETURN_VALUE(m_DeclarativeView, false);
    if (m_Layout->indexOf(m_DeclarativeView) < 0)
        m_Layout->addWidget(m_DeclarativeView, 0);
    m_DeclarativeView->show();
    // documentReady carries adoptDocument's result once the view ends the load.
    CONNECT5(
        m_DeclarativeView, &View::documentLoaded, this, [this] { emit documentReady(adoptDocument()); },
        Qt::UniqueConnection);
    // True means the outcome comes later through documentReady. On false the view emits no
    // documentLoaded, so the window is sized here instead.
    if (m_DeclarativeView->loadInPasses(QUrl(source, QUrl::TolerantMode)))
        return true;
    // Not even compiled: the window is left empty at its least size.
    adoptDocument();
    return false;
}

// Logs the view's errors, then sizes the window and sets its limits. Returns false when there is
// no root object or any error was reported.
bool Window::adoptDocument()
{
    const QString errors = m_DeclarativeView->errorText();
    if (!errors.isEmpty())
        LOG_CAT_FN(4, "AppLogger", "QML::Window::loadQML")
            << Hyl::Core::Logging::lines(errors.split(QLatin1Char('\n')));

    if (!m_DeclarativeView->rootObject()) {
        LOG_CAT_FN(4, "AppLogger", "QML::Window::loadQML")
            << "m_DeclarativeView->rootObject()"
            << " "
            << "failed. Returning from failed assertion with return value";
        // An empty window of the window's own minimum size, not an
        // invisible one: it can still be seen, moved and closed.
        resize(minimumWindowSize().expandedTo(QSize(0, 0)));
        setMinMaxSizes(true);
        return false;
    }

    // The root item's own size, before the view imposed its size on it.
    const QSize declared = m_DeclarativeView->initialSize();
    QSize size = declared;
    // The least size is used only when both sides are below 1. For example, (400, 300) is kept as
    // it is, and so is (300, 0).
    if (declared.width() < 1 && declared.height() < 1)
        size = minimumWindowSize();
    resize(size);
    // Forced, so the document's limits apply even to a window that cannot be resized.
    setMinMaxSizes(true);

    return errors.isEmpty();
}

void Window::setMenuBar(QWidget* menuBar)
{
    CHECK_RETURN(m_Layout);
    if (!menuBar)
        return;
    // Fixed height, one pixel above its hint. Inserted at index 0, it sits above the view.
    menuBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    menuBar->setMinimumHeight(menuBar->sizeHint().height() + 1);
    m_Layout->insertWidget(0, menuBar, 0);
}

void Window::setLayout(QLayout* layout)
{
    // A lone menu bar does not count as an earlier layout.
    const bool onlyMenuBar = m_Layout->count() == 1 && qobject_cast<QMenuBar*>(m_Layout->itemAt(0)->widget());
    if (!m_Layout->isEmpty() && !onlyMenuBar)
        LOG_ERROR() << "QML::Window::setLayout"
                    << " "
                    << "Layout already set. Resetting is not allowed";
    // The layout goes onto a content widget of its own, because the window's own layout is already
    // set. A stretch of 1 gives that widget the spare height.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("QML::Window::LayoutContentWidget"));
    m_Layout->addWidget(content, 1);
    content->setLayout(layout);
}

void Window::setTextFieldActionsHandler(Utils::TextFieldActionsHandler* handler)
{
    m_TextFieldActionsHandler = handler;
}

QString Window::windowTitle2() const
{
    return windowTitle();
}

void Window::setWindowTitle2(const QString& title)
{
    // The icon text follows the title.
    setWindowTitle(title);
    setWindowIconText(title);
    emit windowTitle2Changed();
}

void Window::showAndActivate()
{
    show();
    // A minimized window is restored before it is raised and activated, so that it comes to the
    // front.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

bool Window::setAlwaysOnTop(bool onTop)
{
    // The stored state changes, and the signal is sent, only when the platform call succeeded.
    const bool done = Utils::setTopmost(winId(), onTop);
    if (done && onTop != m_AlwaysOnTop) {
        m_AlwaysOnTop = onTop;
        emit alwaysOnTopChanged(onTop);
    }
    return done;
}

bool Window::setAlwaysOnTop()
{
    return setAlwaysOnTop(true);
}

bool Window::canClose()
{
    return true;
}

QSize Window::minimumWindowSize() const
{
    // The menu bar's hint when index 0 holds one; otherwise (-1, -1), which setMinMaxSizes turns
    // into no limit.
    if (!m_Layout->isEmpty()) {
        QLayoutItem* first = m_Layout->itemAt(0);
        if (auto* menuBar = qobject_cast<QMenuBar*>(first ? first->widget() : nullptr))
            return menuBar->sizeHint();
    }
    return QSize(-1, -1);
}

QSize Window::maximumWindowSize() const
{
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

int Window::menuBarHeight() const
{
    // The height the layout gives the menu bar (its least height counts):
    // the view sized here and by the layout gets one size, not two in turn
    // (each a full drawing of the document).
    QLayoutItem* first = m_Layout->isEmpty() ? nullptr : m_Layout->itemAt(0);
    if (!first || first->isEmpty() || !qobject_cast<QMenuBar*>(first->widget()))
        return 0;
    return std::max(first->sizeHint().height(), 0);
}

void Window::setMinMaxSizes(bool forceComponentMinMaxSize)
{
    // For example, a non-resizable 400x300 window that is not forced gets 400x300 as both its
    // minimum and maximum.
    if (m_Resizable || forceComponentMinMaxSize) {
        // (-1, -1) means "no limit" here; Qt wants 0 for that.
        setMinimumSize(minimumWindowSize().expandedTo(QSize(0, 0)));
        // Clamped, so that no side exceeds Qt's largest widget size.
        setMaximumSize(maximumWindowSize().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
    } else {
        setMinimumSize(size());
        setMaximumSize(size());
    }
}

void Window::setMinMaxSizes()
{
    setMinMaxSizes(false);
}

int Window::calcTextWidth(QString text, QFont font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void Window::openMenu(QMenu* menu)
{
    // openMenu takes the menu over: an empty one is deleted at once, and a shown one deletes
    // itself after it hides.
    if (!menu) {
        LOG_CAT_FN(ApacheLogger::EError, "AppLogger", "QML::Window::openMenu") << "null"
                                                                               << "menu";
        return;
    }
    if (menu->isEmpty()) {
        LOG_CAT_FN(ApacheLogger::EError, "AppLogger", "QML::Window::openMenu") << "empty"
                                                                               << "menu";
        delete menu;
        return;
    }
    CONNECT4(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}

bool Window::event(QEvent* event)
{
    // The event's name is built only when trace logging is enabled.
    if (ApacheLogger::isEnabled(ApacheLogger::ETrace))
        LOG_TRACE() << "QEvent: " << Utils::eventTypeName(event->type());
    if (event->type() == QEvent::Move)
        emit positionChanged();
    return Utils::HelpInterface::event(event);
}

void Window::moveBy(int dx, int dy)
{
    // Does nothing while the window is maximized.
    if (isMaximized())
        return;
    move(pos() + QPoint(dx, dy));
}

void Window::setItemCursor(QQuickItem* object, int shape)
{
    if (!object) {
        qWarning("Window::setItemCursor invalid QGraphicsObject");
        return;
    }
    // QML passes the shape as an int, which is cast to Qt::CursorShape.
    object->setCursor(QCursor(Qt::CursorShape(shape)));
}

QSize Window::boundSizeToLimit(QSize original, QSize limit)
{
    // Returns the largest size that fits inside the limit with the same ratio, scaling up or down.
    // For example, 1600x900 or 160x90 within 800x800 both give 800x450.
    return original.scaled(limit, Qt::KeepAspectRatio);
}

QString Window::elideToFitWithOtherText(QString textToElide, QFont font, int elideMode, QString otherText,
                                        QFont otherFont, int totalWidth)
{
    // The text is elided to the width left over. For example, a total of 200 with 50 used by the
    // other text leaves 150.
    const int otherWidth = QFontMetrics(otherFont).horizontalAdvance(otherText);
    return QFontMetrics(font).elidedText(textToElide, Qt::TextElideMode(elideMode), totalWidth - otherWidth);
}

QPoint Window::mousePos() const
{
    // The cursor in the view's coordinates; the origin when there is no view.
    return m_DeclarativeView ? m_DeclarativeView->mapFromGlobal(QCursor::pos()) : QPoint();
}

void Window::setResizable(bool resizable)
{
    if (m_Resizable == resizable)
        return;
    m_Resizable = resizable;
    if (!resizable) {
        // Only a switch to non-resizable touches the flags: the maximize button is removed, and
        // the custom hint lets that removal take effect.
        Qt::WindowFlags flags = windowFlags();
        flags &= ~Qt::WindowMaximizeButtonHint;
        flags |= Qt::CustomizeWindowHint;
        // In place, so that a shown window stays shown where it is.
        Utils::applyWindowFlags(this, flags);
    }
    emit resizableChanged();
}

void Window::setWantsFullscreen(bool on)
{
    if (m_WantsFullscreen == on)
        return;
    if (on) {
        showFullScreen();
        // The flag and the signals change only when the platform actually went fullscreen.
        if (isFullScreen()) {
            m_WantsFullscreen = true;
            emit wantsFullscreenChanged();
            emit isFullscreenChanged();
        } else {
            qDebug("Setting fullscreen failed!");
        }
    } else {
        // The fullscreen signal is sent before the flag is cleared, so its handlers still see the
        // flag set.
        showNormal();
        emit isFullscreenChanged();
        m_WantsFullscreen = false;
        emit wantsFullscreenChanged();
        show();
    }
}

void Window::setAspectRatio(double ratio)
{
    // The ratio is held as a QVariant, and an unset one reads as 0.
    if (m_AspectRatio.toDouble() == ratio)
        return;
    m_AspectRatio = ratio;
    emit aspectRatioChanged();
    // The width follows the height. For example, a ratio of 1.5 at height 400 gives width 600; in
    // fullscreen the size is left alone.
    if (!m_WantsFullscreen)
        resize(int(ratio * height()), height());
}

void Window::resizeEvent(QResizeEvent* event)
{
    // The view gets the height left below the menu bar. For example, 600 minus a 24-pixel bar
    // gives 576.
    if (m_DeclarativeView)
        m_DeclarativeView->resize(event->size().width(), event->size().height() - menuBarHeight());
    Utils::HelpInterface::resizeEvent(event);
    emit sizeChanged();
}

void Window::closeEvent(QCloseEvent* event)
{
    // The close is refused when canClose() says no; the method shown here always says yes.
    event->setAccepted(canClose());
}

void Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        emit languageChanged();
        // Once every text has changed: a window that can be resized is as
        // wide as its menu bar in the new language needs.
        if (m_Resizable) {
            // Queued, so it runs after the change has reached every widget. The minimum width is
            // the menu bar's, capped at the maximum width.
            QMetaObject::invokeMethod(
                this,
                [this] { setMinimumWidth(qMin(minimumWindowSize().expandedTo(QSize(0, 0)).width(), maximumWidth())); },
                Qt::QueuedConnection);
        }
        event->accept();
    } else if (event->type() == QEvent::WindowStateChange) {
        emit windowStateChanged();
    }
    Utils::HelpInterface::changeEvent(event);
}

} // namespace QML
