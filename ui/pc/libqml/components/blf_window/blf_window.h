#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>
#include <QRect>

class QAbstractItemModel;
class QItemSelectionModel;

namespace Dialogs {
class TeamTelephonyCloseDialog;
}
namespace Providers {
class Factory;
}
namespace Utils {
class BlfCallAlertHandler;
class BlfContactsDragDropHandler;
class BlfSelectionHandler;
class CommunicationsWindowManager;
} // namespace Utils
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Models {
class BlfContactsSort;
class SelectionHandler;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// The team-telephony window: a small window listing the colleagues' lines
// the user watches, sorted by name, with their state. A ringing line
// blinks, names its caller and can be picked up; its alert handler sounds
// the team-telephony ringer (quiet while the user's own ringer sounds) and
// brings the window forward. The user hides the window (closing it asks
// first, then hides it); the main window deletes it.
//
// It stands beside the main window and always inside the available area
// of the screen, also when that area does not start at the origin; it is
// as high as its rows (26 pixels each, at most ten and a half rows).
class BlfWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* menuHandler READ menuHandler CONSTANT)
    Q_PROPERTY(bool allowPickup READ allowPickup CONSTANT)

public:
    static const int Width = 250;

    BlfWindow(QAbstractItemModel* model, Vyx::Sessions::SessionManagerBase* session, QObject* menuHandler,
              Providers::Factory* factory, Utils::CommunicationsWindowManager* commsManager, bool alwaysOnTop,
              bool dragAndDrop, Utils::WindowOwner parent);
    ~BlfWindow() override;

    Utils::BlfCallAlertHandler* alertHandler() const { return m_AlertHandler; }
    QAbstractItemModel* model() const { return m_Model.data(); }
    // The list the window shows (sorted, with the row kind).
    QAbstractItemModel* listModel() const;
    Vyx::Models::BlfContactsSort* sortProxy() const { return m_SortProxy; }
    Utils::BlfSelectionHandler* selectionHandler() const { return m_SelectionHandler; }
    Utils::BlfContactsDragDropHandler* dragDropHandler() const { return m_DragDropHandler; }
    Dialogs::TeamTelephonyCloseDialog* closeDialog() const;
    QObject* menuHandler() const { return m_MenuHandler.data(); }
    bool allowPickup() const { return m_AllowPickup; }
    // Whether the document is made and the window has its size: the
    // document is made over the passes after the constructor, and ready()
    // tells when (at once, with no signal, when it cannot be compiled).
    bool isReady() const { return m_Ready; }

    // Shown beside the main window's frame (only while hidden): on its right
    // when there is room in the available area, else on its left, top-aligned,
    // then kept inside the available area.
    void placeBeside(int left, int top, int right, int bottom);
    // The alert handler re-reads its preferences, then the window shows or
    // hides itself and takes its always-on-top state from the settings.
    void applySettings();
    // The main window's contact sort (ContactListModel::FirstName or LastName).
    void changePrimarySortField(int field);

    // Where the window goes beside `mainFrame`, its frame being `frame`
    // large, within `available` (the available area of the screen).
    static QPoint besidePosition(const QRect& mainFrame, const QSize& frame, const QRect& available);
    // `position` moved the least so that a frame of `frame` lies within
    // `available` (its left and top edges win when it is too large).
    static QPoint clampedPosition(const QPoint& position, const QSize& frame, const QRect& available);

    Q_INVOKABLE void resizeWindow();
    Q_INVOKABLE void moveSelection(bool up);
    Q_INVOKABLE void pickupBlfCall(QObject* contact);
    Q_INVOKABLE QString getBlfAlertedContactTooltip(int blfContactId) const;

    QSize minimumWindowSize() const override;

signals:
    void ready();

public slots:
    void hideWindow();
    void onAlertWindow(bool alert);
    void repositionOnDesktopResized();
    // Lines whose contact arrived after the window was made are followed too.
    void onRowsInserted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void handleCloseWindowEvent();
    QRect availableArea() const;
    void documentLoaded();

    QPointer<QAbstractItemModel> m_Model;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<QObject> m_MenuHandler;
    Vyx::Actions::Provider* m_ActionsProvider = nullptr;
    Vyx::Models::BlfContactsSort* m_SortProxy = nullptr;
    Vyx::Models::SelectionHandler* m_SelectionModel = nullptr;
    QItemSelectionModel* m_ItemSelection = nullptr;
    Utils::BlfSelectionHandler* m_SelectionHandler = nullptr;
    Utils::BlfContactsDragDropHandler* m_DragDropHandler = nullptr;
    Utils::BlfCallAlertHandler* m_AlertHandler = nullptr;
    bool m_AllowPickup = false;
    bool m_Ready = false;
    QPointer<Dialogs::TeamTelephonyCloseDialog> m_CloseDialog;
};

} // namespace QML
