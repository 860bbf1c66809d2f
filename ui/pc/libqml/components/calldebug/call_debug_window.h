#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

namespace Vyx {
namespace MediaEngine {
class CallBasePtr;
}
} // namespace Vyx

namespace QML {

// The debugging window of a call: who it is with, its kind, direction and
// state as they change. The media statistics are not offered by the media
// engine yet; the window says so.
class CallDebugWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* call READ call CONSTANT)

public:
    // A new window for the call, shown; it deletes itself when closed.
    static CallDebugWindow* create(Vyx::MediaEngine::CallBasePtr* call);

    QObject* call() const;

private:
    explicit CallDebugWindow(Vyx::MediaEngine::CallBasePtr* call);

    QPointer<Vyx::MediaEngine::CallBasePtr> m_Call;
};

} // namespace QML
