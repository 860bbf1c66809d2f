#pragma once

#include <QFont>
#include <QKeySequence>
#include <QPointer>
#include <QQuickWidget>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>

class QQmlComponent;
class QQmlContext;
class QQmlEngine;
class QTimer;

namespace QML {

class QmlHelper;
class Style;

// A single-shot timer as the view uses it. The view's own are QTimers; tests
// put ones in their place that they fire themselves.
class ViewTimer : public QObject
{
    Q_OBJECT

public:
    explicit ViewTimer(QObject* parent = nullptr);

    // (Re)starts the timer so that it fires once after msec milliseconds.
    virtual void start(int msec) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// The real one: a single-shot QTimer. Views use it, and so do other objects
// whose waits tests replace with timers they fire themselves.
class SingleShotViewTimer : public ViewTimer
{
    Q_OBJECT

public:
    explicit SingleShotViewTimer(QObject* parent = nullptr);

    void start(int msec) override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer* m_Timer;
};

// The view that shows the program's QML documents: the one view inside each
// QML window and the panes and pop-ups derived from it.
//
// Each view has its own engine; its root context carries "rootView" (the
// view), "qmlHelper" (the view's QML::QmlHelper) and "tavoStyle" (the theme
// object). The view tracks whether the user has left the mouse alone over
// it for a while (idle) or has stopped moving it (idleOnMove), remembers the
// last cursor position, reports Escape, opens the style editor on its key
// chord, announces language changes and logs the document's run-time
// warnings with their file, line and message.
class View : public QQuickWidget
{
    Q_OBJECT
    Q_PROPERTY(bool idle READ idle NOTIFY idleChanged)
    Q_PROPERTY(int idleTimeout READ idleTimeout WRITE setIdleTimeout NOTIFY idleTimeoutChanged)
    Q_PROPERTY(int windowPosX READ windowPosX WRITE setWindowPosX NOTIFY windowPosXChanged)
    Q_PROPERTY(int windowPosY READ windowPosY WRITE setWindowPosY NOTIFY windowPosYChanged)
    Q_PROPERTY(bool idleOnMove READ idleOnMove NOTIFY idleOnMoveChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)
    Q_PROPERTY(bool isWindowsPlatform READ isWindowsPlatform CONSTANT)
    Q_PROPERTY(QSize preferredMinSize READ preferredMinSize WRITE setPreferredMinSize NOTIFY preferredMinSizeChanged)
    Q_PROPERTY(QSize preferredMaxSize READ preferredMaxSize WRITE setPreferredMaxSize NOTIFY preferredMaxSizeChanged)

public:
    enum WindowStates { OneCall = 0, ContactSelection = 1, TwoCalls = 2 };
    Q_ENUM(WindowStates)
    enum ActionStates { None = 0, Transfer = 1 };
    Q_ENUM(ActionStates)

    static constexpr int DefaultIdleTimeout = 5000;
    static constexpr int IdleOnMoveInterval = 700;

    // The theme object is the one the view's creator gives (a window hands
    // its own to its views; null: documents see a null "tavoStyle");
    // setStyle() puts another one in its place.
    explicit View(Style* style, QWidget* parent = nullptr);
    // A view over an engine it shares with other views (the panes of one
    // window): its context properties live in a context of its own under
    // the engine's root context, and documents load with load(). The
    // engine must outlive the view.
    View(Style* style, QQmlEngine* engine, QWidget* parent);
    ~View() override;

    // The context the view's documents see: the engine's root context for
    // a view with an engine of its own, the view's own one otherwise.
    QQmlContext* context() const;
    // Loads a document into the view (setSource for a view with an engine
    // of its own); whether it is ready.
    bool load(const QUrl& source);
    // Loads a document over several passes of the event loop: compiled by
    // the engine's loading thread, then its objects made a few milliseconds
    // at a time (a view with an engine of its own drives the engine's
    // incubation itself), then set as the view's content; documentLoaded
    // tells when (false, with the errors logged, when it cannot be compiled
    // or made). False at once, with the errors logged and no signal, when
    // the engine has already found it broken.
    bool loadInPasses(const QUrl& source);
    // Lets the document make objects over several passes of the event loop
    // (a Loader with "asynchronous", a list's rows beyond the visible ones):
    // without an incubation controller the engine makes them all at once. A
    // view with an engine of its own drives it from then on, a few
    // milliseconds a pass; a shared engine is driven by its owner. Whether
    // the engine now has a controller.
    bool makeObjectsInPasses();
    // Whether a loadInPasses is under way.
    bool isLoadingInPasses() const { return m_IncubatedComponent != nullptr; }
    bool sharesEngine() const { return m_OwnContext != nullptr; }

    QmlHelper* qmlHelper() const { return m_Helper; }
    QObject* style() const { return m_Style; }
    // Replaces the context property "tavoStyle". Documents loaded later see
    // the new object; bindings of a loaded document are re-evaluated.
    void setStyle(QObject* style);

    // Puts other timers in the place of the idle and idle-on-move timers
    // (the view takes them over; null keeps the current one). A running
    // timer's replacement is started with the same interval.
    void setTimers(ViewTimer* idleTimer, ViewTimer* idleOnMoveTimer);
    ViewTimer* idleTimer() const { return m_IdleTimer; }
    ViewTimer* idleOnMoveTimer() const { return m_IdleOnMoveTimer; }

    // What the style editor's key chord does: show the open style editor, or
    // make one and show it. The chord is the sShowStyleView shortcut's
    // modifiers held with letter keys whose codes add up to its key; the
    // shortcut is read once, on the first key press of the run.
    static void setStyleEditorOpener(const std::function<void()>& open);

    // The document's load errors, each QQmlError::toString() followed by "\n".
    QString errorText() const;

    bool idle() const { return m_Idle; }
    bool idleOnMove() const { return m_IdleOnMove; }
    int idleTimeout() const { return m_IdleTimeout; }
    // 0 or less switches idle tracking off (and idle to false).
    void setIdleTimeout(int ms);
    // Whether mouse moves without a button count for the idle tracking.
    bool tracksMouse() const { return m_TrackMouse; }

    int windowPosX() const { return m_WindowPosX; }
    void setWindowPosX(int x);
    int windowPosY() const { return m_WindowPosY; }
    void setWindowPosY(int y);

    QString languageChangeProperty() const { return QString(); }
    bool isWindowsPlatform() const { return true; }

    QSize preferredMinSize() const { return m_PreferredMinSize; }
    void setPreferredMinSize(const QSize& size);
    QSize preferredMaxSize() const { return m_PreferredMaxSize; }
    void setPreferredMaxSize(const QSize& size);

signals:
    void idleChanged();
    void idleOnMoveChanged();
    void idleTimeoutChanged();
    void windowPosXChanged();
    void windowPosYChanged();
    void keyEscapePressed();
    void visibleChanged();
    void languageChanged();
    void preferredMinSizeChanged();
    void preferredMaxSizeChanged();
    // Once per view: the first picture of the scene has been painted into
    // the widget (what comes after the start-up's first frame waits for it).
    void firstFrameDrawn();
    // The end of loadInPasses: whether the view has its root item.
    void documentLoaded(bool ok);

protected slots:
    void timeout();
    void idleOnMoveTimeout();
    int calcTextWidth(QString text, QFont font);
    void enableMouseEventFiltering();

public slots:
    // Keeps the view's top-level window above other windows (or not).
    void setAlwaysOnTop(bool onTop);
    void setAlwaysOnTop();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void setIdle(bool idle);
    void setIdleOnMove(bool idleOnMove);
    void resetIdle();
    void trackMouseEvent(QEvent* e);
    void logWarnings(const QList<QQmlError>& warnings);
    void adoptTimer(ViewTimer* timer, ViewTimer*& slot, void (View::*handler)(), int interval);

    void setUp();
    void incubated();
    // The document of loadInPasses compiled: its objects are made.
    void compiled();

    class Incubator;
    class IncubationDriver;

    QQmlContext* m_OwnContext = nullptr;
    Incubator* m_Incubator = nullptr;
    QQmlComponent* m_IncubatedComponent = nullptr;
    IncubationDriver* m_IncubationDriver = nullptr;
    QmlHelper* m_Helper = nullptr;
    QPointer<QObject> m_Style;
    ViewTimer* m_IdleTimer = nullptr;
    ViewTimer* m_IdleOnMoveTimer = nullptr;
    bool m_Idle = false;
    bool m_IdleOnMove = false;
    int m_IdleTimeout = -1;
    bool m_TrackMouse = false;
    int m_WindowPosX = 0;
    int m_WindowPosY = 0;
    QSet<int> m_PressedLetterKeys;
    QSize m_PreferredMinSize{-1, -1};
    QSize m_PreferredMaxSize{-1, -1};
    bool m_SceneRendered = false;
    bool m_FirstFrameDrawn = false;
};

} // namespace QML
