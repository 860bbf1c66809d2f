#pragma once

// Shows one test document in a QQuickWidget and reaches its web view (the
// item with objectName "web"): waits for loads, runs page scripts, finds
// page elements on the widget and presses them with the mouse.
//
// Documents read the context properties they are given; "testUrl" and
// "testHtml" are always there (empty unless given).

#include "libqml/items/webview/webview_types.h"
#include "libqml/qml_types.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQmlContext>
#include <QQuickWidget>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

#ifndef TAVO_WEBVIEW_FOLDER
#error TAVO_WEBVIEW_FOLDER must name the folder of the web view library
#endif

namespace WebViewTest {

// Loads the web view library and registers the program's QML types (once),
// with plug-ins asked for as the program's start-up asks.
inline bool prepareTypes();

// Runs `act` on the first pop-up menu that opens (from the event loop, so
// that a blocking menu can be answered), and reports whether one opened.
class PopupWatcher
{
public:
    using Action = std::function<void(QMenu*)>;
    explicit PopupWatcher(Action act);
    ~PopupWatcher();
    bool seen() const;

private:
    struct State;
    std::shared_ptr<State> m_State;
};

class Harness
{
public:
    explicit Harness(const QString& document, const QVariantMap& context = QVariantMap(),
                     const QSize& size = QSize(400, 300));
    ~Harness();

    QQuickWidget* widget() const { return m_Widget.get(); }
    QQuickItem* root() const { return m_Widget->rootObject(); }
    QQuickItem* web() const { return m_Web; }
    QString errors() const;

    int status() const;
    // Waits until the view's status is `status` after a load ended.
    bool waitForLoad(int finishedOrFailed = 1);
    QVariant eval(const QString& script) const;
    // The centre of the page element `selector`, in widget coordinates;
    // (-1, -1) when there is none.
    QPoint elementCentre(const QString& selector, QQuickItem* view = nullptr) const;
    // Presses and releases the mouse on it.
    bool click(const QString& selector, Qt::MouseButton button = Qt::LeftButton, QQuickItem* view = nullptr);
    // Presses the left button at `from`, moves to `to` in steps of 10
    // pixels with the button held, and releases it there.
    void drag(const QPoint& from, const QPoint& to);

    // The root's property, as a list of variants.
    QVariantList list(const char* name) const { return root()->property(name).toList(); }
    int count(const char* name) const { return root()->property(name).toInt(); }

private:
    std::unique_ptr<QQuickWidget> m_Widget;
    QPointer<QQuickItem> m_Web;
};

inline bool prepareTypes()
{
    QCoreApplication::addLibraryPath(QStringLiteral(TAVO_WEBVIEW_FOLDER));
    registerQmlTypes();
    QML::setWebPluginsEnabled(true);
    return QML::ensureWebViewTypes();
}

// --- PopupWatcher ------------------------------------------------------------

struct PopupWatcher::State
{
    QTimer timer;
    bool seen = false;
};

inline PopupWatcher::PopupWatcher(Action act)
    : m_State(std::make_shared<State>())
{
    std::weak_ptr<State> weak = m_State;
    QObject::connect(&m_State->timer, &QTimer::timeout, [weak, act] {
        auto state = weak.lock();
        if (!state)
            return;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        state->timer.stop();
        state->seen = true;
        act(menu);
    });
    m_State->timer.start(10);
}

inline PopupWatcher::~PopupWatcher() = default;

inline bool PopupWatcher::seen() const
{
    return m_State->seen;
}

// --- Harness -------------------------------------------------------------------

inline Harness::Harness(const QString& document, const QVariantMap& context, const QSize& size)
    : m_Widget(std::make_unique<QQuickWidget>())
{
    m_Widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlContext* properties = m_Widget->rootContext();
    properties->setContextProperty(QStringLiteral("testUrl"), QUrl());
    properties->setContextProperty(QStringLiteral("testHtml"), QString());
    for (auto it = context.begin(); it != context.end(); ++it)
        properties->setContextProperty(it.key(), it.value());
    m_Widget->resize(size);
    m_Widget->setSource(QUrl(document));
    m_Widget->show();
    // As the window a person works in.
    m_Widget->activateWindow();
    if (!QTest::qWaitForWindowActive(m_Widget.get()))
        qWarning("The web view's window did not become active");
    if (root())
        m_Web = root()->findChild<QQuickItem*>(QStringLiteral("web"));
}

inline Harness::~Harness() = default;

inline QString Harness::errors() const
{
    QStringList out;
    for (const QQmlError& error : m_Widget->errors())
        out << error.toString();
    return out.join(QLatin1Char('\n'));
}

inline int Harness::status() const
{
    return m_Web ? m_Web->property("status").toInt() : -1;
}

inline bool Harness::waitForLoad(int finishedOrFailed)
{
    return QTest::qWaitFor([&] { return count("finished") + count("failed") >= finishedOrFailed; }, 20000);
}

inline QVariant Harness::eval(const QString& script) const
{
    QVariant result;
    if (m_Web)
        QMetaObject::invokeMethod(m_Web, "evaluateJavaScript", Q_RETURN_ARG(QVariant, result), Q_ARG(QString, script));
    return result;
}

inline QPoint Harness::elementCentre(const QString& selector, QQuickItem* view) const
{
    QQuickItem* target = view ? view : m_Web.data();
    if (!target)
        return QPoint(-1, -1);
    QVariant found;
    const QString script = QStringLiteral("(function(){ var e = document.querySelector('%1'); if (!e) return null;"
                                          " var r = e.getBoundingClientRect();"
                                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                               .arg(selector);
    QMetaObject::invokeMethod(target, "evaluateJavaScript", Q_RETURN_ARG(QVariant, found), Q_ARG(QString, script));
    const QVariantList xy = found.toList();
    if (xy.size() != 2)
        return QPoint(-1, -1);
    const qreal scale = target->property("contentsScale").toReal();
    const QPointF inScene = target->mapToScene(QPointF(xy.at(0).toReal() * scale, xy.at(1).toReal() * scale));
    return inScene.toPoint();
}

inline bool Harness::click(const QString& selector, Qt::MouseButton button, QQuickItem* view)
{
    const QPoint at = elementCentre(selector, view);
    if (at.x() < 0 || !m_Widget->rect().contains(at))
        return false;
    QTest::mouseClick(m_Widget.get(), button, Qt::NoModifier, at);
    return true;
}

inline void Harness::drag(const QPoint& from, const QPoint& to)
{
    QWidget* w = m_Widget.get();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint step = to - from;
    const int steps = qMax(1, step.manhattanLength() / 10);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + step * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace WebViewTest
