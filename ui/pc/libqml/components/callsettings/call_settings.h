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
    // The page shown: 0 the first; 1 Anywhere, 2 Remote Office, 3
    // Simultaneous Ring, 4 Call Forwarding.
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    // True for an account of call settings only, whose closing signs out;
    // false when the main window opened it.
    Q_PROPERTY(bool accountOnly READ isAccountOnly NOTIFY accountOnlyChanged)

public:
    static constexpr int LastPage = 4;

    CallSettings(Vyx::Sessions::SessionManagerBase* session, int page, QWidget* parent);

    QString userName() const;
    QString displayName() const;
    int page() const { return m_Page; }
    QString pageTitle() const;
    bool isAccountOnly() const { return m_AccountOnly; }
    void setAccountOnly(bool accountOnly);

    // Turns to `page`; a page outside 1 to 4 turns to the first.
    void showPage(int page);

signals:
    void pageChanged();
    void accountOnlyChanged();

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    int m_Page = 0;
    bool m_AccountOnly = true;
};

} // namespace QML
