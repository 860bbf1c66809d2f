/*
 * Team telephony window. It lists the BLF contacts of the given model through a sort proxy and a
 * selection model that the QML document binds to, reacts to ringing lines, and lets the user pick
 * up a contact's ringing call. Data runs model → BlfContactsSort → SelectionHandler → document;
 * inserted rows and a reset reinitialise the alert handler and ask the document to recompute its
 * height. The document loads in passes, and m_Ready holds back size work until documentReady or a
 * failed load sets it. The main window keeps the window: closing only hides it, and user settings
 * decide whether it shows, stays on top, is raised or opened by a ring, and whether closing first
 * asks through a dialog.
 */
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/blf_window/blf_window_config_ids.h"

#include "Dialogs/team_telephony_close_dialog.h"
#include "Providers/Factory/factory.h"
#include "Utils/Sounds/blf_call_alert_handler.h"
#include "Utils/Windows/blf_contacts_drag_drop_handler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/selection_handlers.h"
#include "Utils/Services/window_manager.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/BlfContactsSort.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>

#include <algorithm>

namespace QML {

namespace {

// User settings; userFlag reads them with a default of true, so an absent key counts as on.
const QString ShowWindowKey = QStringLiteral("settings/showTeamTelephonyWindow");
const QString AlwaysOnTopKey = QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop");
const QString CloseKey = QStringLiteral("settings/closeTeamTelephonyWindow");
const QString BringToFrontKey = QStringLiteral("settings/bringTeamTelephonyWindowToFrontWhenRings");
const QString OpenWhenRingsKey = QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings");
const QString SortKey = QStringLiteral("contactlist/sort");

// A fresh settings object each time, so every check sees the value stored now.
bool userFlag(const QString& key)
{
    return Vyx::Settings(Vyx::Settings::User).value(key, true).toBool();
}

} // namespace

BlfWindow::BlfWindow(QAbstractItemModel* model, Vyx::Sessions::SessionManagerBase* session, QObject* menuHandler,
                     Providers::Factory* factory, Utils::CommunicationsWindowManager* commsManager, bool alwaysOnTop,
                     bool dragAndDrop, Utils::WindowOwner parent)
    : Window(alwaysOnTop, parent)
    , m_Model(model)
    , m_Session(session)
    , m_MenuHandler(menuHandler)
{
    setObjectName(QStringLiteral("blfWindow"));
    // The user hides the window; the main window deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Shown beside the main window without taking its focus; a ringing line
    // activates it on purpose.
    setAttribute(Qt::WA_ShowWithoutActivating, true);

    // Without a factory there is no actions provider, and pickupBlfCall then only logs.
    m_ActionsProvider = factory ? factory->createActionsProvider(this, true) : nullptr;
    const Vyx::Configuration::Config* config = session ? session->getConfig() : nullptr;
    // No session or no configuration means pickup is not allowed.
    m_AllowPickup = config && config->isSet(BlfWindowConfig::AllowPickup);
    setWindowTitle(tr("Team Telephony"));

    // Only the exact value "first name" sorts by first name; any other value, or none, sorts by
    // last name.
    const bool byFirstName
        = Vyx::Settings(Vyx::Settings::User).value(SortKey, QString()).toString() == QLatin1String("first name");
    m_SortProxy = new Vyx::Models::BlfContactsSort(
        byFirstName ? Vyx::Models::ContactListModel::FirstName : Vyx::Models::ContactListModel::LastName, this);
    m_SortProxy->setSourceModel(model);
    m_SortProxy->sort(0, Qt::AscendingOrder);
    // The selection layer sits on the sorted proxy, so the document and listModel see contacts in
    // sorted order.
    m_SelectionModel = new Vyx::Models::SelectionHandler(m_SortProxy, 1, this);
    m_ItemSelection = new QItemSelectionModel(m_SelectionModel, this);
    m_SelectionHandler = new Utils::BlfSelectionHandler(m_SelectionModel, m_ItemSelection, this);

    // With no session the handler gets a null controller and an empty contacts pointer.
    m_DragDropHandler = new Utils::BlfContactsDragDropHandler(
        session ? session->commsSessionController() : nullptr,
        session ? session->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), dragAndDrop,
        windowContext(), this);

    m_AlertHandler = new Utils::BlfCallAlertHandler(model, this);
    // Called here and again on every row insertion or reset, so newly added contacts are tracked
    // for alerts.
    m_AlertHandler->initialize();
    Utils::WindowManagerCallHelper* callHelper = commsManager ? commsManager->callHelper() : nullptr;
    // Without a call helper the alert handler gets no notices of the incoming-call ringer starting
    // or stopping; the window still works.
    if (callHelper) {
        CONNECT4(callHelper, &Utils::WindowManagerCallHelper::playingIncomingCallAlert, m_AlertHandler,
                 &Utils::BlfCallAlertHandler::incomingCallRingerPlaying);
        CONNECT4(callHelper, &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert, m_AlertHandler,
                 &Utils::BlfCallAlertHandler::incomingCallRingerStopped);
    } else {
        LOG_ERROR() << "callHelper failed. Continuing with failed assertion";
    }
    CONNECT4(m_AlertHandler, &Utils::BlfCallAlertHandler::blfAlert, this, &BlfWindow::onAlertWindow);
    // Insertions and a full reset go to the same handler, since either can change the number of
    // rows.
    if (model) {
        CONNECT4(model, &QAbstractItemModel::rowsInserted, this, &BlfWindow::onRowsInserted);
        CONNECT4(model, &QAbstractItemModel::modelReset, this, &BlfWindow::onRowsInserted);
    }
    // The desktop's own signals (Qt marks them deprecated).
    QDesktopWidget* desktop = QApplication::desktop();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    CONNECT4(desktop, &QDesktopWidget::resized, this, &BlfWindow::repositionOnDesktopResized);
    CONNECT4(desktop, &QDesktopWidget::screenCountChanged, this, &BlfWindow::repositionOnDesktopResized);
    QT_WARNING_POP

    QQmlContext* context = view()->rootContext();
    context->setContextProperty(QStringLiteral("blfSelectionModel"), m_SelectionModel);
    context->setContextProperty(QStringLiteral("blfSelectionHandler"), m_SelectionHandler);
    context->setContextProperty(QStringLiteral("blfContactsDragDropHandler"), m_DragDropHandler);
    // The document and then its rows are made a few milliseconds a pass
    // (the view drives its engine's incubation); the window takes its size
    // once the document is there.
    CONNECT4(this, &Window::documentReady, this, &BlfWindow::documentLoaded);
    if (!loadQMLInPasses(QStringLiteral("qrc:/windows/MainWindow/Blf/BlfContainer.qml"))) {
        // Not even compiled (logged): an empty window at its least size.
        m_Ready = true;
        resizeWindow();
    }
}

void BlfWindow::documentLoaded()
{
    // Guards against a second documentReady and against the failed-load path, so ready() comes
    // from here at most once.
    if (m_Ready)
        return;
    m_Ready = true;
    resizeWindow();
    emit ready();
}

BlfWindow::~BlfWindow()
{
    // QPointer's data() is null once the dialog has been deleted elsewhere, and deleting null does
    // nothing.
    delete m_CloseDialog.data();
}

Dialogs::TeamTelephonyCloseDialog* BlfWindow::closeDialog() const
{
    return m_CloseDialog.data();
}

QAbstractItemModel* BlfWindow::listModel() const
{
    return m_SelectionModel;
}

QRect BlfWindow::availableArea() const
{
    return Utils::WindowManager::availableGeometry();
}

// Example: area 0,0 1000×800, frame 300×200, position (900,700): x = min(900,700) = 700, y =
// min(700,600) = 600, and the max with 0 keeps (700,600). With a frame 1200 wide, x =
// min(900,−200) = −200 and then max(−200,0) = 0, so the left edge stays on screen.
QPoint BlfWindow::clampedPosition(const QPoint& position, const QSize& frame, const QRect& available)
{
    // Right and bottom edges first, so that the left and top edges win for
    // a window larger than the area.
    int x = std::min(position.x(), available.x() + available.width() - frame.width());
    int y = std::min(position.y(), available.y() + available.height() - frame.height());
    x = std::max(x, available.x());
    y = std::max(y, available.y());
    return QPoint(x, y);
}

QPoint BlfWindow::besidePosition(const QRect& mainFrame, const QSize& frame, const QRect& available)
{
    // QRect::right() is left + width − 1, so +1 is the first column past the main window. Example:
    // main window 800..1199, frame 300, area width 1280: 1500 > 1280, so x = 800 − 300 = 500.
    const int right = mainFrame.right() + 1;
    const bool fitsRight = right + frame.width() <= available.x() + available.width();
    const QPoint wanted(fitsRight ? right : mainFrame.left() - frame.width(), mainFrame.top());
    return clampedPosition(wanted, frame, available);
}

QSize BlfWindow::minimumWindowSize() const
{
    // (−1,−1) until the document has a root item; resizeWindow raises that to 0. The width is the
    // fixed Width and the height is the document's minimumHeight, rounded.
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    if (!root)
        return QSize(-1, -1);
    return QSize(Width, qRound(root->property("minimumHeight").toReal()));
}

void BlfWindow::resizeWindow()
{
    setMinMaxSizes(true);
    resize(minimumWindowSize().expandedTo(QSize(0, 0)));
    // Never smaller than the client size, as when the frame has not been added yet.
    const QSize frame = frameGeometry().size().expandedTo(size());
    // Only the height changed, so only the vertical position is clamped and the window does not
    // slide sideways.
    move(x(), clampedPosition(pos(), frame, availableArea()).y());
}

void BlfWindow::repositionOnDesktopResized()
{
    const QSize frame = frameGeometry().size().expandedTo(size());
    move(clampedPosition(pos(), frame, availableArea()));
}

void BlfWindow::onRowsInserted()
{
    // Reinitialised even before the document is ready, so alerts cover the new rows at once.
    m_AlertHandler->initialize();
    // The document, once made, takes its height from all the rows.
    if (!m_Ready)
        return;
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    // Called by name on the QML root; it fails when the root has no such function.
    if (!root || !QMetaObject::invokeMethod(root, "itemCountChanged"))
        LOG_WARNING() << "QMetaObject::invokeMethod( m_DeclarativeView->rootObject(), \"itemCountChanged\" )"
                      << " failed";
}

void BlfWindow::placeBeside(int left, int top, int right, int bottom)
{
    // A visible window stays where it is; only a hidden one is placed beside the main window.
    if (isVisible())
        return;
    const QSize frame = frameGeometry().size().expandedTo(size());
    // The rectangle is built from inclusive corners, matching besidePosition's use of right() + 1.
    move(besidePosition(QRect(QPoint(left, top), QPoint(right, bottom)), frame, availableArea()));
}

void BlfWindow::applySettings()
{
    m_AlertHandler->preferencesChanged();
    if (userFlag(ShowWindowKey))
        show();
    else
        hide();
    setAlwaysOnTop(userFlag(AlwaysOnTopKey));
}

void BlfWindow::changePrimarySortField(int field)
{
    m_SortProxy->changePrimarySortField(field);
}

void BlfWindow::hideWindow()
{
    // Stored as a setting, so this and later applySettings calls keep the window hidden.
    Vyx::Settings(Vyx::Settings::User).setValue(ShowWindowKey, false);
    applySettings();
}

void BlfWindow::onAlertWindow(bool alert)
{
    if (alert) {
        // A visible window is raised only if BringToFrontKey is set; a hidden one is opened only
        // if OpenWhenRingsKey is set.
        if (isVisible() ? userFlag(BringToFrontKey) : userFlag(OpenWhenRingsKey))
            showAndActivate();
    } else if (!userFlag(ShowWindowKey)) {
        // The window was only opened for the ring.
        hide();
    }
}

void BlfWindow::moveSelection(bool up)
{
    m_SelectionHandler->moveSelection(up);
}

void BlfWindow::pickupBlfCall(QObject* contact)
{
    // Only objects that are IContact can be picked up; anything else, or no provider, just logs.
    auto* typed = qobject_cast<Vyx::Contacts::IContact*>(contact);
    if (!typed || !m_ActionsProvider) {
        LOG_WARNING() << "BlfWindow: nothing to pick up";
        return;
    }
    // The source is set first, so the actions fetched below act on this contact.
    m_ActionsProvider->setActionSource(typed);
    using Vyx::Actions::Action;
    // Answering in the program wins when that action is enabled; otherwise the answer-from-phone
    // action is triggered without checking whether it is enabled.
    Action* answer = m_ActionsProvider->getActionById(Action::AnswerCall);
    if (answer && answer->isEnabled()) {
        answer->trigger();
        return;
    }
    if (Action* fromPhone = m_ActionsProvider->getActionById(Action::AnswerCallFromPhone))
        fromPhone->trigger();
    else
        LOG_WARNING() << "BlfWindow: the line offers no pickup";
}

QString BlfWindow::getBlfAlertedContactTooltip(int blfContactId) const
{
    const Vyx::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    Vyx::Sessions::Sip::Utils::IServiceHolder* blf = m_Session ? m_Session->getBlfController() : nullptr;
    // Empty unless the server configuration allows remote caller names and a BLF controller
    // exists.
    if (!blf || !config || !config->isSet(BlfWindowConfig::ShowRemoteCallerName))
        return QString();
    return blf->getBlfRemoteCallerName(blfContactId);
}

void BlfWindow::handleCloseWindowEvent()
{
    // With CloseKey off the window hides at once; since userFlag defaults to true, it asks by
    // default.
    if (!userFlag(CloseKey)) {
        hideWindow();
        return;
    }
    // An open dialog is brought forward instead of opening a second one.
    if (m_CloseDialog) {
        m_CloseDialog->showAndActivate();
        return;
    }
    m_CloseDialog = new Dialogs::TeamTelephonyCloseDialog(userFlag(AlwaysOnTopKey), windowContext());
    // Only accepting hides the window; rejecting the dialog leaves it open.
    CONNECT4(m_CloseDialog.data(), &Dialogs::TeamTelephonyCloseDialog::accepted, this, &BlfWindow::hideWindow);
    m_CloseDialog->show();
}

void BlfWindow::keyPressEvent(QKeyEvent* event)
{
    // Exactly Ctrl: Ctrl+Shift+W and other combinations go to the base class.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_W || event->key() == Qt::Key_M)) {
        event->accept();
        handleCloseWindowEvent();
        return;
    }
    Window::keyPressEvent(event);
}

void BlfWindow::closeEvent(QCloseEvent* event)
{
    // Ignored, so Qt never closes or deletes the window; hiding happens only through
    // handleCloseWindowEvent.
    event->ignore();
    handleCloseWindowEvent();
}

void BlfWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Team Telephony"));
    Window::changeEvent(event);
}

} // namespace QML
