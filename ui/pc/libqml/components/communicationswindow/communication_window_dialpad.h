#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>

class QKeyEvent;

namespace QML {

// The dial pad over a call: a frameless top-level view whose buttons and
// keys send the call's tones. The communications window loads its document,
// places, shows and hides it, and hands it the key presses that reach the
// window itself.
class CommunicationWindowDialpad : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ getSession CONSTANT)

public:
    // Over the engine the window's panes share, with the window's theme.
    CommunicationWindowDialpad(Style* theme, QQmlEngine* engine, QObject* session, QWidget* parent);

    QObject* getSession() const { return m_Session.data(); }

    // One key press: a digit, "*", "#" (Return and Enter too) sends its
    // tone on the next pass of the event loop; Ctrl+V sends the clipboard's
    // number; Escape hides a shown dial pad. Auto-repeats send nothing.
    void handleKeyPress(QKeyEvent* event);
    void hideDialpad();

signals:
    void dialpadVisibleChanged();

protected:
    bool event(QEvent* event) override;

private:
    void setUp();

    QPointer<QObject> m_Session;
};

} // namespace QML
