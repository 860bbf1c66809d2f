#pragma once

#include "Utils/Menu/call_settings_toolbar_helper.h"
#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Vyx {
class Client;
namespace Actions {
class Provider;
}
namespace Contacts {
class IContact;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers

namespace QML {

class CallSettings;

// The main window's call settings and test call: the call-settings button's
// state and menu (the toolbar helper; an empty one without a signed-in
// session), the call-settings window it and Calls > Call Settings open, and
// Calls > Test Call, which dials the test number of the language in force
// (configuration value 72), by video when that is offered.
class CallSettingsHost : public QObject
{
    Q_OBJECT

public:
    CallSettingsHost(Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                     Providers::MenuActionProvider* menuActions, const Utils::WindowContext& context, QObject* parent);

    Utils::CallSettingsToolbarHelper* toolbarHelper() const { return m_ToolbarHelper; }
    // The call-settings window while it lives (null otherwise).
    CallSettings* callSettingsWindow() const;
    // What Calls > Test Call dials (null without a session and a factory).
    Vyx::Contacts::IContact* testCallContact() const { return m_TestCallContact; }

    // The test-call number for the language out of configuration value 72's
    // (language, number) pairs: the language's own, else the first number
    // given, else empty.
    static QString testCallNumber(const QVariant& pairs, const QString& language);

public slots:
    // The call-settings window at `page` (0 the first; pages outside 1 to 4
    // also the first): made once, raised and turned to the page again.
    void openCallSettings(int page);
    void openCallSettings();
    void openCallSettings(Utils::CallSettingsPage page);
    // Calls > Test Call: calls the test number of the active language (video
    // when offered); logged and nothing without a number or while calls are
    // not possible.
    void testCallTriggered();
    // The preferences changed: the language, and with it the test call's
    // number, may have.
    void preferencesChanged();

public:
    // The language the user chose ("settings/language/active", "en" unset).
    static QString activeLanguage();

private:
    QPointer<Vyx::Client> m_Client;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Providers::Factory> m_ProvidersFactory;
    Utils::WindowContext m_Context;
    Utils::CallSettingsToolbarHelper* m_ToolbarHelper = nullptr;
    QPointer<CallSettings> m_CallSettings;
    Vyx::Actions::Provider* m_TestCallProvider = nullptr;
    Vyx::Contacts::IContact* m_TestCallContact = nullptr;
};

} // namespace QML
