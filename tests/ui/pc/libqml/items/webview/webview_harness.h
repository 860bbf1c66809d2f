#pragma once

// Shows one test document in a QQuickWidget and reaches its web view (the
// item with objectName "web"): waits for loads, runs page scripts, finds
// page elements on the widget and presses them with the mouse.
//
// Documents read the context properties they are given; "testUrl" and
// "testHtml" are always there (empty unless given).

#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QMenu;

namespace WebViewTest {

// Loads the web view library and registers the program's QML types (once).
bool prepareTypes();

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

} // namespace WebViewTest
