#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

#include <QAbstractItemModel>

namespace Providers {
class Factory;
}
namespace Utils {
class BlfCallAlertHandler;
class CommunicationsWindowManager;
} // namespace Utils
namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// The team-telephony window: a small window listing the colleagues' lines
// the user watches with their state. Its alert handler sounds the
// team-telephony ringer when a line rings (quiet while the user's own
// ringer sounds) and brings the window forward. The user hides the window
// (closing it hides it); the main window deletes it.
class BlfWindow : public Window
{
    Q_OBJECT

public:
    BlfWindow(QAbstractItemModel* model, Vyx::Sessions::SessionManagerBase* session, QObject* menuHandler,
              Providers::Factory* factory, Utils::CommunicationsWindowManager* commsManager, bool alwaysOnTop,
              bool dragAndDrop, QWidget* parent);
    ~BlfWindow() override;

    Utils::BlfCallAlertHandler* alertHandler() const { return m_AlertHandler; }
    QAbstractItemModel* model() const { return m_Model.data(); }

    // Shown beside the main window's frame (only while hidden).
    void placeBeside(int left, int top, int right, int bottom);
    // The alert handler re-reads its preferences, then the window shows or
    // hides itself and takes its always-on-top state from the settings.
    void applySettings();

public slots:
    void hideWindow();
    void onAlertWindow(bool alert);
    // Lines whose contact arrived after the window was made are followed too.
    void onRowsInserted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void resizeToRows();

    QPointer<QAbstractItemModel> m_Model;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    Utils::BlfCallAlertHandler* m_AlertHandler = nullptr;
};

} // namespace QML
