#include "libqml/window/qml_view.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQmlIncubationController>

#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/qml_helper.h"
#include "Utils/window_utils.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/software_textures.h"
#include "libqml/window/viewport_event_records.h"

#include <Hyl/Core/Logging/Log.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace QML {

namespace {

using Hyl::Core::Logging::ApacheLogger;

// The view's own timers: single-shot QTimers.
std::function<void()>& styleEditorOpener()
{
    static std::function<void()> open;
    return open;
}

} // namespace

ViewTimer::ViewTimer(QObject* parent)
    : QObject(parent)
{}

SingleShotViewTimer::SingleShotViewTimer(QObject* parent)
    : ViewTimer(parent)
    , m_Timer(new QTimer(this))
{
    m_Timer->setSingleShot(true);
    CONNECT4(m_Timer, &QTimer::timeout, this, &ViewTimer::timeout);
}

void SingleShotViewTimer::start(int msec)
{
    m_Timer->start(msec);
}

void SingleShotViewTimer::stop()
{
    m_Timer->stop();
}

bool SingleShotViewTimer::isActive() const
{
    return m_Timer->isActive();
}

View::View(Style* style, QWidget* parent)
    : QQuickWidget(parent)
    , m_Helper(new QmlHelper(this))
    , m_Style(style)
{
    setUp();
}

View::View(Style* style, QQmlEngine* engine, QWidget* parent)
    : QQuickWidget(engine, parent)
    , m_OwnContext(new QQmlContext(engine->rootContext(), this))
    , m_Helper(new QmlHelper(this))
    , m_Style(style)
{
    setUp();
}

QQmlContext* View::context() const
{
    return m_OwnContext ? m_OwnContext : rootContext();
}

bool View::load(const QUrl& source)
{
    if (!m_OwnContext) {
        setSource(source);
        return status() == QQuickWidget::Ready;
    }
    auto* component = new QQmlComponent(engine(), source, this);
    if (component->isLoading()) {
        LOG_ERROR() << "QML::View::load"
                    << " " << source.toString() << " loads asynchronously";
        return false;
    }
    QObject* item = component->isReady() ? component->create(m_OwnContext) : nullptr;
    setContent(source, component, item);
    return item && status() == QQuickWidget::Ready;
}

void View::setUp()
{
    m_IdleTimer = new SingleShotViewTimer(this);
    m_IdleOnMoveTimer = new SingleShotViewTimer(this);

    setIdleTimeout(DefaultIdleTimeout);
    // Hover in QML needs the moves without a button anyway, so tracking
    // stays on for the widget; m_TrackMouse decides whether they count.
    setMouseTracking(true);

    CONNECT4(m_IdleTimer, &ViewTimer::timeout, this, &View::timeout);
    CONNECT4(m_IdleOnMoveTimer, &ViewTimer::timeout, this, &View::idleOnMoveTimeout);

    // Without a theme (tests of parts that do without one) the documents
    // see a null "tavoStyle" and fall back to their own defaults.
    if (!m_Style)
        LOG_DEBUG() << "QML::View: no theme object given; \"tavoStyle\" is null";

    QQmlContext* context = this->context();
    context->setContextProperty(QStringLiteral("rootView"), this);
    context->setContextProperty(QStringLiteral("tavoStyle"), m_Style.data());
    context->setContextProperty(QStringLiteral("qmlHelper"), m_Helper);

    // Run-time errors of the document (bindings, scripts) go to the log with
    // their file, line and message, once.
    // A shared engine's warnings are logged by the first view over it.
    engine()->setOutputWarningsToStandardError(false);
    if (!engine()->property("tavoWarningsLogged").toBool()) {
        engine()->setProperty("tavoWarningsLogged", true);
        CONNECT4(engine(), &QQmlEngine::warnings, this, &View::logWarnings);
    }
    CONNECT4(this, &QQuickWidget::sceneGraphError, this, [](QQuickWindow::SceneGraphError, const QString& message) {
        LOG_ERROR() << "Scene graph error: " << message;
    });
    // The widget shows the scene's picture when it next paints. Some
    // platforms (offscreen) paint only when asked again after the render.
    CONNECT4(quickWindow(), &QQuickWindow::afterRendering, this, [this] {
        if (m_SceneRendered)
            return;
        m_SceneRendered = true;
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    });
}

// Makes a document's objects while the view is loading it in passes: one
// slice of work per pass of the event loop.
class View::IncubationDriver : public QObject, public QQmlIncubationController
{
public:
    // Milliseconds of object making per pass: a pass stays well under a
    // frame with the rest of the event loop's work.
    static constexpr int SliceMs = 4;

    explicit IncubationDriver(QObject* parent)
        : QObject(parent)
    {
        m_Timer.setInterval(0);
        CONNECT4(&m_Timer, &QTimer::timeout, this, [this] { incubateFor(SliceMs); });
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0)
            m_Timer.start();
        else
            m_Timer.stop();
    }

private:
    QTimer m_Timer;
};

class View::Incubator : public QQmlIncubator
{
public:
    explicit Incubator(View* view)
        : QQmlIncubator(QQmlIncubator::Asynchronous)
        , m_View(view)
    {}

protected:
    void statusChanged(Status status) override
    {
        // The engine may report from inside its own work: the view takes
        // the result over in a pass of its own.
        if (status == Ready || status == Error)
            QMetaObject::invokeMethod(m_View, &View::incubated, Qt::QueuedConnection);
    }

private:
    View* m_View;
};

View::~View()
{
    // The objects still being made go before the view's context does; a
    // document still compiling goes before the engine, which would report
    // on it while it is taken down.
    delete m_Incubator;
    delete m_IncubatedComponent;
    SoftwareTextures::release(this, m_SceneRendered);
}

bool View::makeObjectsInPasses()
{
    // A view with an engine of its own drives it; a shared engine is driven
    // by its owner.
    if (m_OwnContext)
        return engine()->incubationController() != nullptr;
    if (!m_IncubationDriver && !engine()->incubationController()) {
        m_IncubationDriver = new IncubationDriver(this);
        engine()->setIncubationController(m_IncubationDriver);
    }
    return engine()->incubationController() != nullptr;
}

bool View::loadInPasses(const QUrl& source)
{
    CHECK_RETURN_VALUE(!isLoadingInPasses(), false);
    makeObjectsInPasses();
    // Compiled on the engine's loading thread (the document and every type
    // it names): the program goes on meanwhile.
    auto* component = new QQmlComponent(engine(), source, QQmlComponent::Asynchronous, this);
    if (component->isError()) {
        LOG_ERROR() << "QML::View::loadInPasses " << source.toString() << ": "
                    << Hyl::Core::Logging::lines(component->errorString().split(QLatin1Char('\n')));
        delete component;
        return false;
    }
    m_IncubatedComponent = component;
    if (component->isLoading())
        CONNECT4(component, &QQmlComponent::statusChanged, this, &View::compiled);
    else
        compiled();
    return true;
}

void View::compiled()
{
    QQmlComponent* component = m_IncubatedComponent;
    if (!component || component->isLoading() || m_Incubator)
        return;
    if (!component->isReady()) {
        LOG_ERROR() << "QML::View::loadInPasses " << component->url().toString() << ": "
                    << Hyl::Core::Logging::lines(component->errorString().split(QLatin1Char('\n')));
        m_IncubatedComponent = nullptr;
        // Taken down in a pass of its own: this runs inside the
        // component's own signal.
        component->deleteLater();
        emit documentLoaded(false);
        return;
    }
    m_Incubator = new Incubator(this);
    component->create(*m_Incubator, context());
}

void View::incubated()
{
    if (!m_Incubator || m_Incubator->isLoading())
        return;
    QObject* item = m_Incubator->isReady() ? m_Incubator->object() : nullptr;
    if (!item) {
        QStringList errors;
        for (const QQmlError& error : m_Incubator->errors())
            errors << error.toString();
        LOG_ERROR() << "QML::View::loadInPasses " << m_IncubatedComponent->url().toString() << ": "
                    << Hyl::Core::Logging::lines(errors);
    }
    delete m_Incubator;
    m_Incubator = nullptr;
    QQmlComponent* component = m_IncubatedComponent;
    m_IncubatedComponent = nullptr;
    setContent(component->url(), component, item);
    emit documentLoaded(item && status() == QQuickWidget::Ready);
}

void View::setStyle(QObject* style)
{
    m_Style = style;
    context()->setContextProperty(QStringLiteral("tavoStyle"), style);
}

void View::adoptTimer(ViewTimer* timer, ViewTimer*& slot, void (View::*handler)(), int interval)
{
    if (!timer || timer == slot)
        return;
    const bool running = slot && slot->isActive();
    delete slot;
    timer->setParent(this);
    slot = timer;
    CONNECT4(timer, &ViewTimer::timeout, this, handler);
    if (running)
        timer->start(interval);
}

void View::setTimers(ViewTimer* idleTimer, ViewTimer* idleOnMoveTimer)
{
    adoptTimer(idleTimer, m_IdleTimer, &View::timeout, m_IdleTimeout);
    adoptTimer(idleOnMoveTimer, m_IdleOnMoveTimer, &View::idleOnMoveTimeout, IdleOnMoveInterval);
}

void View::setStyleEditorOpener(const std::function<void()>& open)
{
    styleEditorOpener() = open;
}

QString View::errorText() const
{
    QString text;
    const QList<QQmlError> list = errors();
    for (const QQmlError& error : list)
        text += error.toString() + QLatin1Char('\n');
    return text;
}

void View::logWarnings(const QList<QQmlError>& warnings)
{
    for (const QQmlError& warning : warnings)
        LOG_WARNING() << "QML: " << warning.toString();
}

void View::setIdle(bool idle)
{
    if (m_Idle == idle)
        return;
    m_Idle = idle;
    emit idleChanged();
}

void View::setIdleOnMove(bool idleOnMove)
{
    if (m_IdleOnMove == idleOnMove)
        return;
    m_IdleOnMove = idleOnMove;
    emit idleOnMoveChanged();
}

void View::resetIdle()
{
    setIdle(false);
    if (m_IdleTimeout > 0) {
        if (m_IdleTimer->isActive())
            m_IdleTimer->stop();
        m_IdleTimer->start(m_IdleTimeout);
    }
}

void View::setIdleTimeout(int ms)
{
    if (ms == m_IdleTimeout)
        return;
    if (m_IdleTimeout > 0)
        m_IdleTimer->stop();
    m_IdleTimeout = ms;
    if (ms <= 0) {
        m_TrackMouse = false;
        setIdle(false);
    } else {
        m_TrackMouse = true;
        m_IdleTimer->start(ms);
    }
    emit idleTimeoutChanged();
}

void View::setWindowPosX(int x)
{
    if (m_WindowPosX == x)
        return;
    m_WindowPosX = x;
    emit windowPosXChanged();
}

void View::setWindowPosY(int y)
{
    if (m_WindowPosY == y)
        return;
    m_WindowPosY = y;
    emit windowPosYChanged();
}

void View::setPreferredMinSize(const QSize& size)
{
    if (m_PreferredMinSize == size)
        return;
    m_PreferredMinSize = size;
    emit preferredMinSizeChanged();
}

void View::setPreferredMaxSize(const QSize& size)
{
    if (m_PreferredMaxSize == size)
        return;
    m_PreferredMaxSize = size;
    emit preferredMaxSizeChanged();
}

void View::timeout()
{
    setIdle(true);
}

void View::idleOnMoveTimeout()
{
    setIdleOnMove(true);
}

int View::calcTextWidth(QString text, QFont font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void View::enableMouseEventFiltering() {}

void View::setAlwaysOnTop(bool onTop)
{
    Utils::setTopmost(window()->winId(), onTop);
}

void View::setAlwaysOnTop()
{
    setAlwaysOnTop(true);
}

void View::trackMouseEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: resetIdle(); break;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(e);
        // With idle tracking off only drags count, as without mouse tracking.
        if (!m_TrackMouse && move->buttons() == Qt::NoButton)
            break;
        setIdleOnMove(false);
        const QPoint pos = mapFromGlobal(move->globalPos());
        setWindowPosX(pos.x());
        setWindowPosY(pos.y());
        m_IdleOnMoveTimer->start(IdleOnMoveInterval);
        resetIdle();
        break;
    }
    default: break;
    }
}

bool View::event(QEvent* e)
{
    ViewportEventRecords::traceEvent(e->type());
    QElapsedTimer elapsed;
    elapsed.start();
    trackMouseEvent(e);
    ViewportEventRecords::slowEvent(e->type(), elapsed.elapsed());
    const bool firstFrame = e->type() == QEvent::Paint && m_SceneRendered && !m_FirstFrameDrawn;
    const bool handled = QQuickWidget::event(e);
    if (firstFrame) {
        m_FirstFrameDrawn = true;
        emit firstFrameDrawn();
    }
    return handled;
}

void View::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        emit keyEscapePressed();
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        m_PressedLetterKeys.insert(e->key());

    int code = int(QGuiApplication::keyboardModifiers());
    for (int key : qAsConst(m_PressedLetterKeys))
        code += key;
    static const QKeySequence chord = Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowStyleView);
    if (!chord.isEmpty() && QKeySequence(code) == chord) {
        if (styleEditorOpener())
            styleEditorOpener()();
        else
            LOG_DEBUG() << "No style editor in this build";
        m_PressedLetterKeys.clear();
    }
    QQuickWidget::keyPressEvent(e);
}

void View::keyReleaseEvent(QKeyEvent* e)
{
    m_PressedLetterKeys.clear();
    QQuickWidget::keyReleaseEvent(e);
}

void View::showEvent(QShowEvent* e)
{
    emit visibleChanged();
    QQuickWidget::showEvent(e);
}

void View::hideEvent(QHideEvent* e)
{
    emit visibleChanged();
    QQuickWidget::hideEvent(e);
}

void View::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        emit languageChanged();
        e->accept();
    }
    QQuickWidget::changeEvent(e);
}

} // namespace QML
