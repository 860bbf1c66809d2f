/*
 * Builds the call-settings window from the controllers of one session. The constructor first
 * builds the tab list from whichever services are known. It then publishes the available
 * controllers and the tabs to the document, loads it through loadQml, and adds a Close shortcut.
 * loadQml starts the supplementary-services fetch. When servicesReady arrives, the tabs are
 * rebuilt in place and the UI is unblocked, while fetch failures become texts through
 * showErrorMessage. When the session reaches its closing state, the window closes itself on the
 * next event-loop pass.
 */
#include "libqml/components/callsettings/call_settings.h"

#include "Utils/string_helper.h"
#include "Utils/window_geometry.h"
#include "libqml/components/callsettings/call_settings_tabs.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CallServiceLocations.h>

#include <QKeyEvent>
#include <QMetaEnum>
#include <QQmlContext>
#include <QQuickItem>
#include <QShortcut>
#include <QTimer>

using Vyx::Controllers::SupplementaryService;

namespace QML {

namespace {

// The session manager state in which the session is being closed.
constexpr int SessionClosingState = 15;

} // namespace

// m_Tabs has no parent, so the destructor deletes it explicitly after the view.
CallSettings::CallSettings(Vyx::Sessions::SessionManagerBase* sessionManager, bool alwaysOnTop,
                           Utils::WindowOwner parent)
    : Window(alwaysOnTop, parent)
    , m_SessionManager(sessionManager)
    , m_Tabs(new CallSettingsTabDetailList(nullptr))
{
    setObjectName(QStringLiteral("CallSettings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setResizable(false);
    setWindowTitle(tr("Call Settings"));

    rebuildTabs();

    QQmlContext* context = view()->rootContext();
    context->setContextProperty(QStringLiteral("dialog"), this);
    // A controller is published only when the session has one, so the document must cope with a
    // name that is not defined.
    if (services())
        context->setContextProperty(QStringLiteral("ss_ctrl2"), services());
    if (anywhere())
        context->setContextProperty(QStringLiteral("ov_controller"), anywhere());
    if (simultaneousRing())
        context->setContextProperty(QStringLiteral("sim_ring_controller"), simultaneousRing());
    context->setContextProperty(QStringLiteral("menuHeaders"), m_Tabs);

    // Loaded after every context property is set, so the document reads them on its first pass.
    loadQml();

    // The platform's standard Close key sequence closes the window, but only while this window is
    // active (WindowShortcut).
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    closeShortcut->setContext(Qt::WindowShortcut);
    CONNECT4(closeShortcut, &QShortcut::activated, this, &QWidget::close);
}

CallSettings::~CallSettings()
{
    // The document goes first: its delegates read the tabs.
    delete m_DeclarativeView;
    m_DeclarativeView = nullptr;
    // Deleting the list also deletes every tab record it holds.
    delete m_Tabs;
}

Vyx::Controllers::DapiSupplementaryServicesController2* CallSettings::services() const
{
    // All three accessors return null when the session manager was never given or has since been
    // destroyed.
    return m_SessionManager ? m_SessionManager->supplementaryServicesController2() : nullptr;
}

Vyx::Controllers::OrvantaAnywhereController* CallSettings::anywhere() const
{
    return m_SessionManager ? m_SessionManager->orvantaAnywhereController() : nullptr;
}

Vyx::Controllers::SimultaneousRingController* CallSettings::simultaneousRing() const
{
    return m_SessionManager ? m_SessionManager->simultaneousRingController() : nullptr;
}

bool CallSettings::hasService(int id) const
{
    // False without a controller, as well as when the service is absent.
    return services() && services()->getService(id);
}

bool CallSettings::noForwardingServices() const
{
    // With no controller this returns false. As a result rebuildTabs still lists the Forward Calls
    // tab in that case.
    if (!services())
        return false;
    for (int id : {SupplementaryService::CallForwardingAlways, SupplementaryService::CallForwardingBusy,
                   SupplementaryService::CallForwardingNotReachable, SupplementaryService::CallForwardingNoReply})
        if (services()->getService(id))
            return false;
    return true;
}

void CallSettings::rebuildTabs()
{
    // The order of these appends is the display order of the tabs: Anywhere, Remote Office,
    // Forward Calls, Do Not Disturb, Hide Number, Simultaneous Ring.
    QList<QPair<CallSettingsTabDetail::TabType, QString>> wanted;
    if (anywhere())
        wanted.append({CallSettingsTabDetail::OrvantaAnywhereTab, tr("Orvanta Anywhere")});
    if (hasService(SupplementaryService::RemoteOffice))
        wanted.append({CallSettingsTabDetail::RemoteOfficeTab, tr("Orvanta Remote Office")});
    if (!noForwardingServices())
        wanted.append({CallSettingsTabDetail::CallForwardingTab, tr("Forward Calls")});
    if (hasService(SupplementaryService::DoNotDisturb))
        wanted.append({CallSettingsTabDetail::DoNotDisturbTab, tr("Do Not Disturb")});
    if (hasService(SupplementaryService::CallingLineIdDeliveryBlocking))
        wanted.append({CallSettingsTabDetail::HideNumberTab, tr("Hide Number")});
    if (simultaneousRing())
        wanted.append({CallSettingsTabDetail::SimultaneousRingTab, tr("Simultaneous Ring Personal")});

    // The tabs that stay keep their rows' items (a tab pressed while the
    // services arrive is still the one shown); only those that come or go
    // are inserted or removed.
    auto isWanted = [&wanted](CallSettingsTabDetail::TabType type) {
        for (const auto& each : wanted)
            if (each.first == type)
                return true;
        return false;
    };
    // Rows are removed backwards so the indexes of rows not yet checked stay valid.
    for (int row = m_Tabs->rowCount() - 1; row >= 0; --row)
        if (!isWanted(m_Tabs->tabAt(row)->tabType()))
            m_Tabs->removeRows(row, 1);
    // The surviving rows keep the same relative order as wanted, so one forward walk is enough.
    // For example, existing rows [Forward, DND] with wanted [Anywhere, Forward, DND]: row 0 holds
    // Forward, which is not Anywhere, so Anywhere is inserted at 0. Rows 1 and 2 then match and
    // keep their items.
    for (int row = 0; row < wanted.size(); ++row) {
        CallSettingsTabDetail* there = m_Tabs->tabAt(row);
        if (there && there->tabType() == wanted.at(row).first) {
            // Only the title is refreshed, which picks up a new translation without recreating the
            // row.
            m_Tabs->setTabTitleAt(row, wanted.at(row).second);
            continue;
        }
        // The new record points back at this window. The list takes ownership and deletes it on
        // removal.
        auto* tab = new CallSettingsTabDetail(this);
        tab->setTabType(wanted.at(row).first);
        tab->setTabTitle(wanted.at(row).second);
        m_Tabs->insertTab(row, tab);
    }
}

void CallSettings::loadQml()
{
    using Vyx::Controllers::DapiSupplementaryServicesController2;
    // The list is fetched only when not yet fetched, and the failure and ready signals are
    // connected either way.
    if (DapiSupplementaryServicesController2* controller = services()) {
        if (!controller->isServicesListFetched())
            controller->fetchServicesList();
        using Failure = void (DapiSupplementaryServicesController2::*)(Vyx::Dapi::DapiComponent::Error,
                                                                       const Vyx::Dapi::DapiErrorInfo&);
        using Report = void (CallSettings::*)(Vyx::Dapi::DapiComponent::Error, const Vyx::Dapi::DapiErrorInfo&);
        // onFetchFailed is overloaded, so these typed member pointers select the DAPI-error
        // overloads of both the signal and the slot for the connection.
        const Failure failed = &DapiSupplementaryServicesController2::fetchFailed;
        const Report report = &CallSettings::onFetchFailed;
        CONNECT4(controller, failed, this, report);
        CONNECT4(controller, &DapiSupplementaryServicesController2::servicesReady, this,
                 &CallSettings::onSupplementaryServicesReady);
        controller->resetServices();
    }

    // The document's root signals are wired only when the load succeeded, and each controller's
    // own fetch starts only after its slots are connected.
    if (loadQML(QStringLiteral("qrc:/windows/CallSettings/SettingsDialog.qml"))) {
        QQuickItem* root = view()->rootObject();
        // By signature: the document's root signals are known by name only.
        auto connectRoot = [root](const char* signal, QObject* receiver, const char* slot) {
            CONNECT4(root, signal, receiver, slot);
        };
        connectRoot(SIGNAL(closeClicked()), this, SLOT(close()));
        if (Vyx::Controllers::OrvantaAnywhereController* controller = anywhere()) {
            connectRoot(SIGNAL(addLocation(QString)), controller, SLOT(addLocation(QString)));
            connectRoot(SIGNAL(saveLocation(int, bool)), controller, SLOT(saveLocation(int, bool)));
            connectRoot(SIGNAL(fetchLocationDetails(int)), controller, SLOT(fetchLocationDetails(int)));
            // Its failures reach the window through the services controller.
            controller->fetch();
        }
        if (Vyx::Controllers::SimultaneousRingController* controller = simultaneousRing()) {
            connectRoot(SIGNAL(saveLocations()), controller, SLOT(saveRingLocations()));
            controller->fetch();
        }
        // The UI is unblocked once the document is up. onSupplementaryServicesReady emits this
        // again when the services arrive.
        emit unblockUi();
    } else {
        LOG_ERROR() << "Call settings: the document did not load";
    }

    // The session and page connections are made even when the load failed. rootObject is then
    // null, which skips the page tracking.
    if (m_SessionManager)
        CONNECT4(m_SessionManager.data(), &Vyx::Sessions::SessionManagerBase::stateChange, this,
                 &CallSettings::sessionStateChange);
    // By signature: the document's root signal is known by name only.
    if (QQuickItem* root = view()->rootObject())
        CONNECT4(root, SIGNAL(stateChanged(QString)), this, SLOT(pageChanged(QString)));
    // The window is centred after loading, once its fixed size is known.
    Utils::WindowGeometry::centerWindow(this);
}

void CallSettings::showPage(int page)
{
    // Invalid stays the type when the list has no tabs. rowOfTabType then returns -1 and nothing
    // is emitted.
    CallSettingsTabDetail::TabType type = CallSettingsTabDetail::Invalid;
    switch (page) {
    case 1: type = CallSettingsTabDetail::OrvantaAnywhereTab; break;
    case 2: type = CallSettingsTabDetail::RemoteOfficeTab; break;
    case 3: type = CallSettingsTabDetail::SimultaneousRingTab; break;
    case 4: type = CallSettingsTabDetail::CallForwardingTab; break;
    case 5: type = CallSettingsTabDetail::DoNotDisturbTab; break;
    case 6: type = CallSettingsTabDetail::HideNumberTab; break;
    default:
        if (CallSettingsTabDetail* first = m_Tabs->tabAt(0))
            type = first->tabType();
        break;
    }
    // A page the account lacks is ignored. For example, page 4 without any forwarding service
    // gives row -1, so no changeTab is emitted.
    const int row = m_Tabs->rowOfTabType(type);
    if (row >= 0)
        emit changeTab(int(type), row);
}

void CallSettings::onSupplementaryServicesReady()
{
    // The tabs are rebuilt in place, so a tab the user already chose stays selected.
    rebuildTabs();
    emit unblockUi();
}

void CallSettings::onSaveOVROServiceData(bool isActive, QString targetPhone)
{
    // Each save slot wraps one service id with its active flag and target number into a
    // SupplementaryService. The Do Not Disturb and Hide Number slots send an empty target.
    emit changeSupplementaryService(SupplementaryService(SupplementaryService::RemoteOffice, isActive, targetPhone));
}

void CallSettings::onSaveCFUServiceData(bool isActive, QString targetPhone)
{
    emit changeSupplementaryService(
        SupplementaryService(SupplementaryService::CallForwardingAlways, isActive, targetPhone));
}

void CallSettings::onSaveCFBServiceData(bool isActive, QString targetPhone)
{
    emit changeSupplementaryService(
        SupplementaryService(SupplementaryService::CallForwardingBusy, isActive, targetPhone));
}

void CallSettings::onSaveCFNRcServiceData(bool isActive, QString targetPhone)
{
    emit changeSupplementaryService(
        SupplementaryService(SupplementaryService::CallForwardingNotReachable, isActive, targetPhone));
}

void CallSettings::onSaveCFNRServiceData(bool isActive, QString targetPhone)
{
    emit changeSupplementaryService(
        SupplementaryService(SupplementaryService::CallForwardingNoReply, isActive, targetPhone));
}

void CallSettings::onSaveDNDServiceData(bool isActive)
{
    emit changeSupplementaryService(SupplementaryService(SupplementaryService::DoNotDisturb, isActive, QString()));
}

void CallSettings::onSaveCLIDBlockData(bool isActive)
{
    emit changeSupplementaryService(
        SupplementaryService(SupplementaryService::CallingLineIdDeliveryBlocking, isActive, QString()));
}

QString CallSettings::getNumberAttribute()
{
    // The attribute is cached once it is non-empty. An empty answer is asked for again on the next
    // call.
    if (m_NumberAttribute.isEmpty() && services())
        m_NumberAttribute = services()->getRemoteOfficeNumberAttribute();
    return m_NumberAttribute;
}

void CallSettings::onFetchFailed(Vyx::Dapi::DapiComponent::Error error, const Vyx::Dapi::DapiErrorInfo& info)
{
    QString message;
    switch (int(error)) {
    case Vyx::Dapi::DapiComponent::ServerError:
        // For example, text "Busy" with code 503 gives "Busy", a line break, then "Error
        // Code:503".
        message = info.text + QLatin1Char('\n') + tr("Error Code:") + QString::number(info.code);
        break;
    case Vyx::Dapi::DapiComponent::NoCredentials:
    case Vyx::Dapi::DapiComponent::AuthenticationFailed:
    // These three kinds share one helper's texts, chosen by the error kind.
    case Vyx::Dapi::DapiComponent::NetworkError: message = Utils::StringHelper::conferenceErrorText(int(error)); break;
    default:
        // A kind without a text of its own still tells the user what failed.
        message = tr("The server reported an error (kind %1, code %2).").arg(int(error)).arg(info.code);
        if (!info.text.isEmpty())
            message += QLatin1Char('\n') + info.text;
        break;
    }
    emit showErrorMessage(message);
}

void CallSettings::onFetchFailed(QNetworkReply::NetworkError error)
{
    QString message;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: message = tr("Connection Refused"); break;
    case QNetworkReply::HostNotFoundError: message = tr("Host Not Found"); break;
    case QNetworkReply::TimeoutError: message = tr("Timeout Error"); break;
    case QNetworkReply::OperationCanceledError: message = tr("Operation Canceled"); break;
    case QNetworkReply::AuthenticationRequiredError: message = tr("Authentication Required"); break;
    default: {
        // Qt's meta-enum gives the enumerator's name. For example, ProtocolFailure gives "Unknown
        // Error ProtocolFailure".
        const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
        message = tr("Unknown Error %1").arg(QString::fromLatin1(errors.valueToKey(error)));
        break;
    }
    }
    emit showErrorMessage(message);
}

void CallSettings::sessionStateChange(Vyx::Sessions::SessionManagerBase* sess,
                                      Vyx::Sessions::SessionManagerBase::State state)
{
    // Changes from other sessions and any state other than closing are ignored.
    if (!sess || sess != m_SessionManager || int(state) != SessionClosingState)
        return;
    // Not inside the core library's signal.
    QTimer::singleShot(0, this, &QWidget::close);
}

void CallSettings::pageChanged(QString currentPage)
{
    // The document's current state name becomes the help context that helpContext returns.
    m_HelpContext = currentPage;
}

void CallSettings::showAndActivate()
{
    show();
    raise();
    activateWindow();
}

// Maximum equals minimum, so the window stays at 625×450.
QSize CallSettings::minimumWindowSize() const
{
    return QSize(625, 450);
}

QSize CallSettings::maximumWindowSize() const
{
    return minimumWindowSize();
}

void CallSettings::keyReleaseEvent(QKeyEvent* event)
{
    // Only a released Tab is handled here. It asks the document to move to the next tab.
    if (event->key() == Qt::Key_Tab) {
        emit switchTab();
        event->accept();
    }
}

void CallSettings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // rebuildTabs re-runs the tr calls, so the titles follow the new language. The list is
        // then handed to the document again.
        rebuildTabs();
        view()->rootContext()->setContextProperty(QStringLiteral("menuHeaders"), m_Tabs);
    }
    // The base class still sees every change event, including the language change.
    Window::changeEvent(event);
}

} // namespace QML
