/*
 * Hosts the main window's call-settings entry points: the Calls > Call Settings menu action and
 * the left pane's toolbar helper with its menu hints. Both open one lazily created CallSettings
 * window at a page. When both a providers factory and a session exist, it also prepares a test
 * call: a temporary contact and an actions provider limited to call and video call. The contact's
 * address is the configured test-call number for the active language. That number is looked up
 * again from the client's configuration whenever the test call is triggered or the preferences
 * change.
 */
#include "libqml/components/mainwindow/call_settings_host.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/call_settings_entry_hints.h"
#include "libqml/components/callsettings/call_settings.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>

namespace QML {

CallSettingsHost::CallSettingsHost(Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session,
                                   Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                                   const Utils::WindowContext& context, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Session(session)
    , m_ProvidersFactory(factory)
    , m_Context(context)
{
    Vyx::Sessions::SessionManagerBase* s = session;
    // The test-call contact and provider exist only when both a factory and a session are given;
    // testCallTriggered and preferencesChanged check for them.
    if (factory && s) {
        // The test call: its number, taken when it is asked for.
        m_TestCallContact = new Vyx::Contacts::IContact(-1, this);
        m_TestCallContact->setTemporary(true);
        m_TestCallProvider = factory->createActionsProvider(this, true);
        // Only Call and VideoCall are accepted, with m_TestCallContact as their source.
        m_TestCallProvider->setAcceptedActions({Vyx::Actions::Action::Call, Vyx::Actions::Action::VideoCall}, true);
        m_TestCallProvider->setActionSource(m_TestCallContact);
        if (QAction* testCall = menuActions ? menuActions->getAction(Providers::MenuActionProvider::TestCall) : nullptr)
            CONNECT4(testCall, &QAction::triggered, this, &CallSettingsHost::testCallTriggered);
    }
    // Calls > Call Settings.
    if (menuActions) {
        if (QAction* callSettings = menuActions->getAction(Providers::MenuActionProvider::CallSettings))
            CONNECT4(callSettings, &QAction::triggered, this, qOverload<>(&CallSettingsHost::openCallSettings));
    }
    // The call-settings button of the left pane and its menu.
    m_ToolbarHelper = new Utils::CallSettingsToolbarHelper(s && s->isSignedIn() ? s : nullptr, this);
    CONNECT4(m_ToolbarHelper, qOverload<Utils::CallSettingsPage>(&Utils::CallSettingsToolbarHelper::openCallSettings),
             this, qOverload<Utils::CallSettingsPage>(&CallSettingsHost::openCallSettings));
    CONNECT4(m_ToolbarHelper, qOverload<>(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
             qOverload<>(&CallSettingsHost::openCallSettings));
    new Utils::CallSettingsEntryHints(m_ToolbarHelper);
}

CallSettings* CallSettingsHost::callSettingsWindow() const
{
    return m_CallSettings.data();
}

void CallSettingsHost::openCallSettings()
{
    // The no-argument overload opens page 0, and the enum overload converts its page to int.
    openCallSettings(0);
}

void CallSettingsHost::openCallSettings(Utils::CallSettingsPage page)
{
    openCallSettings(int(page));
}

void CallSettingsHost::openCallSettings(int page)
{
    // The window is created on first use and reused while m_CallSettings still holds it. The
    // session's signed-in state and the always-on-top flag are read only at creation.
    if (!m_CallSettings) {
        // Without a valid session the window opens without its controllers.
        Vyx::Sessions::SessionManagerBase* s = m_Session.data();
        m_CallSettings = new CallSettings(s && s->isSignedIn() ? s : nullptr,
                                          m_ProvidersFactory ? m_ProvidersFactory->isAlwaysOnTop() : false, m_Context);
    }
    // The window is shown and activated before the page is chosen.
    m_CallSettings->showAndActivate();
    m_CallSettings->showPage(page);
}

void CallSettingsHost::preferencesChanged()
{
    // The language may have changed: so may the test call's number.
    if (m_TestCallContact) {
        // The number is derived the same way as in testCallTriggered: from the configured pairs
        // and the active language.
        const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
        m_TestCallContact->setProperty(
            Vyx::Contacts::Properties::Address,
            testCallNumber(config ? config->getValue(MainWindowConfig::TestCallNumbers) : QVariant(),
                           activeLanguage()));
    }
}

QString CallSettingsHost::activeLanguage()
{
    // When no language is stored, "en" is used.
    return Vyx::Settings(Vyx::Settings::Application)
        .value(QStringLiteral("settings/language/active"), QStringLiteral("en"))
        .toString();
}

QString CallSettingsHost::testCallNumber(const QVariant& pairs, const QString& language)
{
    // The pairs as a list, or as the configuration document's JSON text.
    QVariantList list = pairs.toList();
    // A string that does not parse as a JSON array gives an empty list, and therefore an empty
    // number.
    if (pairs.type() == QVariant::String) {
        const QJsonDocument document = QJsonDocument::fromJson(pairs.toString().toUtf8());
        list = document.isArray() ? document.array().toVariantList() : QVariantList();
    }
    QString first;
    // Example: with [["de","123"],["en",""],["fr","456"]] and language "en", the "en" pair has an
    // empty number, so the result is the first non-empty number, "123"; with language "fr" the
    // result is "456".
    for (const QVariant& value : qAsConst(list)) {
        const QVariantList pair = value.toList();
        // Entries that are not two-element lists are skipped.
        if (pair.size() != 2)
            continue;
        const QString number = pair.at(1).toString().trimmed();
        if (pair.at(0).toString() == language && !number.isEmpty())
            return number;
        if (first.isEmpty())
            first = number;
    }
    return first;
}

void CallSettingsHost::testCallTriggered()
{
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    const QString number
        = testCallNumber(config ? config->getValue(MainWindowConfig::TestCallNumbers) : QVariant(), activeLanguage());
    // Without the test-call pieces or without a number, only a warning is logged.
    if (!m_TestCallProvider || !m_TestCallContact || number.isEmpty()) {
        LOG_WARNING() << "Test call: no test-call number configured";
        return;
    }
    m_TestCallContact->setProperty(Vyx::Contacts::Properties::Address, number);
    // A video call is preferred; a voice call is used when video is missing or disabled.
    Vyx::Actions::Action* call = m_TestCallProvider->getActionById(Vyx::Actions::Action::VideoCall);
    if (!call || !call->isEnabled())
        call = m_TestCallProvider->getActionById(Vyx::Actions::Action::Call);
    if (!call || !call->isEnabled()) {
        LOG_WARNING() << "Test call: calls are not possible now";
        return;
    }
    call->trigger();
}

} // namespace QML
