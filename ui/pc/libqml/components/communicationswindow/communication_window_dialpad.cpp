/*
 * Turns the dial pad's key presses into call tones and hides the pad. Presses that reach the pad
 * come through event(); the communications window passes others to handleKeyPress(). Tones and
 * pasting are sent to the loaded document's root item by method name.
 */
#include "libqml/components/communicationswindow/communication_window_dialpad.h"

#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>

#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>

namespace QML {

namespace {

// The tone of a key: 0 to 9, 10 for "*", 11 for "#"; -1 for no tone.
int toneOf(int key)
{
    // The digit keys' codes run in order, so Key_7 minus Key_0 gives tone 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Asterisk: return 10;
    // Return and Enter share "#"'s tone 11, so confirming on the keyboard sends "#".
    case Qt::Key_NumberSign:
    case Qt::Key_Return:
    case Qt::Key_Enter: return 11;
    default: return -1;
    }
}

} // namespace

CommunicationWindowDialpad::CommunicationWindowDialpad(Style* theme, QQmlEngine* engine, QObject* session,
                                                       QWidget* parent)
    : View(theme, engine, parent)
    , m_Session(session)
{
    setUp();
}

void CommunicationWindowDialpad::setUp()
{
    setObjectName(QStringLiteral("Dialpad"));
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    context()->setContextProperty(QStringLiteral("rootWindow"), this);
    setWindowFlags(Qt::FramelessWindowHint);
}

bool CommunicationWindowDialpad::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeats are dropped, so holding a key sends a single tone.
        if (!key->isAutoRepeat())
            handleKeyPress(key);
    } else if (event->type() == QEvent::WindowDeactivate) {
        // Losing activation, such as a click elsewhere, hides the dial pad like Escape.
        hideDialpad();
    }
    // The event still goes on to the view after it is handled, so the document sees it too.
    return View::event(event);
}

void CommunicationWindowDialpad::handleKeyPress(QKeyEvent* event)
{
    // Checked again because the window calls this directly, not only through event().
    if (!event || event->isAutoRepeat())
        return;
    QQuickItem* root = rootObject();
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V) {
        if (root)
            QMetaObject::invokeMethod(root, "appendClipboardText");
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (isVisible())
            hideDialpad();
        return;
    }
    const int tone = toneOf(event->key());
    if (tone < 0 || !root)
        return;
    // Queued, so the tone is sent after this key handling returns.
    QMetaObject::invokeMethod(root, "sendDTMF", Qt::QueuedConnection, Q_ARG(QVariant, QVariant(tone)));
}

void CommunicationWindowDialpad::hideDialpad()
{
    hide();
    // Lets listeners of the dial pad's visibility read it again after hide().
    emit dialpadVisibleChanged();
}

} // namespace QML
