#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// The call-settings window. A session whose configuration is for call
// settings only shows this window instead of the main window, and closing it
// signs out. The window deletes itself when closed.
//
// This first form shows the account and the way out; the call services
// themselves (forwarding, do not disturb, remote office and the others) are
// built on it.
class CallSettings : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)

public:
    CallSettings(Vyx::Sessions::SessionManagerBase* session, int page, QWidget* parent);

    QString userName() const;
    QString displayName() const;

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
};

} // namespace QML
