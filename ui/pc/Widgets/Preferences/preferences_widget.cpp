#include "Widgets/Preferences/preferences_widget.h"

#include "Utils/application_shell.h"
#include "Utils/window_geometry.h"
#include "Widgets/Preferences/addins_handler.h"
#include "Widgets/Preferences/confirmations_handler.h"
#include "Widgets/Preferences/credentials_handler.h"
#include "Widgets/Preferences/general_settings_handler.h"
#include "Widgets/Preferences/language_handler.h"
#include "Widgets/Preferences/logging_handler.h"
#include "Widgets/Preferences/page_scroll_area.h"
#include "Widgets/Preferences/proxy_settings_page.h"
#include "Widgets/Preferences/media_pages.h"
#include "Widgets/Preferences/ldap_server_group.h"
#include "Widgets/Preferences/xmpp_server_group.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QUrl>

namespace Widgets {

namespace {

bool isSet(Vyx::Sessions::SessionManagerBase* session, int id)
{
    const Vyx::Configuration::Config* configuration = session ? session->getConfig() : nullptr;
    return configuration && configuration->isSet(id);
}

// Values of "tab" outside the pages open General.
int pageIndexOf(int page)
{
    switch (page) {
    case PreferencesWidget::Audio:
    case PreferencesWidget::Video:
    case PreferencesWidget::Credentials:
    case PreferencesWidget::Proxy:
    case PreferencesWidget::Addins: return page;
    default: return PreferencesWidget::General;
    }
}

} // namespace

PreferencesWidget::PreferencesWidget(Vyx::Sessions::SessionManagerBase* session, Utils::ApplicationShell* shell,
                                     const QMap<int, QTranslator*>& translators, int page,
                                     QAbstractItemModel* addinsModel, QWidget* parent)
    : QWidget(parent)
    , m_Form(std::make_unique<Ui_preferencesForm>())
    , m_AddinsModel(addinsModel)
{
    setObjectName(QStringLiteral("preferencesWidget"));
    m_Form->setupUi(this);
    setObjectName(QStringLiteral("preferencesWidget"));
    retranslate();
    // Each page handler enables the groups it fills.
    disableUnfilledPages();
    // First in line, ahead of every page: a save starts with no failures.
    CONNECT4(this, &PreferencesWidget::saveSettings, this, [this] { m_FailedPages.clear(); });
    new Preferences::GeneralSettingsHandler(m_Form.get(), this);
    new Preferences::LanguageHandler(m_Form.get(), translators,
                                     shell ? shell->programFolder() : QCoreApplication::applicationDirPath(), this);
    new Preferences::LoggingHandler(m_Form.get(), this);

    Ui_preferencesForm& f = *m_Form;
    const bool signedIn = session != nullptr;
    f.preferencesTabs->setTabEnabled(f.preferencesTabs->indexOf(f.videoTab), signedIn);
    f.preferencesTabs->setTabEnabled(f.preferencesTabs->indexOf(f.audioTab), signedIn);
    f.preferencesTabs->setTabEnabled(f.preferencesTabs->indexOf(f.credentialsTab), signedIn);
    f.preferencesTabs->setTabEnabled(f.preferencesTabs->indexOf(f.addinsTab), signedIn);
    f.preferencesTabs->setCurrentWidget(f.proxyTab);
    f.confirmationsBox->setVisible(signedIn);
    f.miscellaneousBox->setVisible(signedIn);
    // The group is shown only by the team-telephony page, which needs a
    // session with a call controller and a ready team-telephony controller;
    // without that page its boxes would reflect nothing and never be saved.
    f.teamTelephonyOptionsBox->setVisible(false);

    if (session) {
        f.preferencesTabs->setCurrentIndex(pageIndexOf(page));
        if (!isSet(session, VideoAllowed))
            removeTab(f.videoTab);
        if (!isSet(session, AudioAllowed))
            removeTab(f.audioTab);
        const bool connectors = isSet(session, Connectors);
        if (!isSet(session, AddinsAllowed) && !isSet(session, OutlookAddins) && !connectors) {
            removeTab(f.addinsTab);
        } else if (!connectors) {
            f.addinSettingsBox->setVisible(false);
            f.manageAddinsBox->setVisible(false);
            f.manageAddinsWidget->setVisible(false);
        } else {
            // The add-ins that asked to connect, with the theme of the
            // program's windows.
            QQuickWidget* list = f.manageAddinsWidget;
            list->setResizeMode(QQuickWidget::SizeRootObjectToView);
            list->rootContext()->setContextProperty(QStringLiteral("rootWindow"), this);
            // The "Enabled" boxes act at OK, like every other page.
            list->rootContext()->setContextProperty(QStringLiteral("connectorChoices"),
                                                    new Preferences::ConnectorChoices(this));
            list->rootContext()->setContextProperty(QStringLiteral("tavoStyle"),
                                                    static_cast<QObject*>(QML::Window::themeFor(parent)));
            list->setSource(QUrl(QStringLiteral("qrc:/components/ConnectorList.qml")));
            if (QQuickItem* root = list->rootObject())
                root->setProperty("useAcceptanceButtons", false);
            for (const QQmlError& error : list->errors())
                LOG_ERROR() << "The add-in list cannot be shown: " << error.toString();
            f.manageAddinsBox->setEnabled(true);
            setAddinsListVisibility();
            if (m_AddinsModel) {
                CONNECT4(m_AddinsModel, &QAbstractItemModel::rowsInserted, this,
                         &PreferencesWidget::setAddinsListVisibility);
                CONNECT4(m_AddinsModel, &QAbstractItemModel::rowsRemoved, this,
                         &PreferencesWidget::setAddinsListVisibility);
            }
        }
    }
    f.deviceIdBox->setVisible(false);
    Preferences::ProxySettingsPage::load(m_Form.get());
    new Preferences::XmppServerGroup(m_Form.get(), this);
    new Preferences::LdapServerGroup(m_Form.get(), this);
    new Preferences::ConfirmationsHandler(m_Form.get(), session, shell, this);
    // The Audio and Video pages, the sounds and team telephony.
    Preferences::addMediaPages(this, session);
    if (session) {
        new Preferences::CredentialsHandler(m_Form.get(), session, this);
        new Preferences::AddinsHandler(m_Form.get(), this);
    }
    // A Credentials tab with nothing left on it goes.
    bool credentialsShown = false;
    for (QWidget* group : {static_cast<QWidget*>(f.myRoomConfigBox), static_cast<QWidget*>(f.webCollab),
                           static_cast<QWidget*>(f.ldap), static_cast<QWidget*>(f.protocols),
                           static_cast<QWidget*>(f.credentialsLabel), static_cast<QWidget*>(f.groupDeviceManagement)})
        credentialsShown = credentialsShown || group->isVisibleTo(f.credentialsTab);
    if (session && !credentialsShown)
        removeTab(f.credentialsTab);
    // The tab bar stays in place while a page scrolls.
    Preferences::PageScrollArea::scrollEachPage(f.preferencesTabs);
}

PreferencesWidget::~PreferencesWidget() = default;

void PreferencesWidget::removeTab(QWidget* tab)
{
    const int index = m_Form->preferencesTabs->indexOf(tab);
    if (index >= 0)
        m_Form->preferencesTabs->removeTab(index);
}

void PreferencesWidget::disableUnfilledPages()
{
    // Every control is shown but cannot be changed until the handler of its
    // group enables it, so nothing suggests a choice that would not be kept.
    const Ui_preferencesForm& f = *m_Form;
    for (QWidget* page : {f.generalTab, f.audioTab, f.videoTab, f.credentialsTab, f.proxyTab, f.addinsTab}) {
        const QList<QWidget*> boxes = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* box : boxes)
            box->setEnabled(false);
    }
}

void PreferencesWidget::setAddinsListVisibility()
{
    const bool any = m_AddinsModel && m_AddinsModel->rowCount(QModelIndex()) > 0;
    m_Form->manageAddinsBox->setVisible(any);
}

int PreferencesWidget::savingPages() const
{
    // Less the widget's own first receiver, which clears the failures
    // (receivers() takes the signal's signature only).
    return receivers(SIGNAL(saveSettings())) - 1;
}

void PreferencesWidget::saveFailed(const QString& page)
{
    if (!m_FailedPages.contains(page))
        m_FailedPages.append(page);
}

void PreferencesWidget::retranslate()
{
    m_Form->retranslateUi(this);
    m_Form->enableAPIProvider->setText(
        tr("Allow 3rd party applications to access %1").arg(QCoreApplication::applicationName()));
    setWindowTitle(tr("Preferences"));
}

void PreferencesWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        emit languageChanged();
    }
    QWidget::changeEvent(event);
}

void PreferencesWidget::resizeEvent(QResizeEvent* event)
{
    // On screens taller than 600 pixels the sound list shows every event
    // without scrolling.
    QListWidget* sounds = m_Form->soundEventsWidget;
    if (sounds->count() > 0 && Utils::WindowGeometry::availableGeometry().height() > 600) {
        const int pointSize = sounds->item(0)->font().pointSize();
        const int rowHeight = (pointSize > 12 ? pointSize : 13) + 5;
        const int height = sounds->count() * rowHeight + 3;
        sounds->setMinimumHeight(height);
        sounds->setMaximumHeight(height);
    }
    QWidget::resizeEvent(event);
}

} // namespace Widgets
