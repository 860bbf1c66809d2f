/*
 * Creates the web button's helper only when there is a session, the session has a web button
 * handler, and the configuration sets the web button value. Otherwise m_UiHelper stays null, so
 * handler() returns null and languageChanged() does nothing. The helper's tavoLinkClicked is
 * relayed as this object's own signal.
 */
#include "libqml/components/mainwindow/main_window_web_button.h"

#include "Utils/web_button_ui_helper.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"
#include "libqml/items/webview/webview_types.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Services/WebButtonHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace QML {

MainWindowWebButton::MainWindowWebButton(Vyx::Sessions::SessionManagerBase* s, const Vyx::Configuration::Config* config,
                                         Language language, const Step& step, QObject* parent)
    : QObject(parent)
    , m_Session(s)
    , m_Language(std::move(language))
{
    // The web button (value 421): its links come from the session's
    // handler; room links go to the application.
    if (!s || !s->webButtonHandler() || !config || !config->isSet(MainWindowConfig::WebButton))
        return;
    step("web button");
    m_UiHelper = new Utils::WebButtonUiHelper(s->webButtonHandler(), this);
    // The language function is called once here, so later changes reach the handler only through
    // languageChanged().
    s->webButtonHandler()->setActiveLanguage(m_Language());
    CONNECT4(m_UiHelper, &Utils::WebButtonUiHelper::tavoLinkClicked, this, &MainWindowWebButton::tavoLinkClicked);
}

QObject* MainWindowWebButton::handler() const
{
    // Null also once the session object is destroyed, since m_Session is a QPointer.
    return m_UiHelper && m_Session ? m_Session->webButtonHandler() : nullptr;
}

void MainWindowWebButton::languageChanged()
{
    if (Vyx::Sessions::SessionManagerBase* s = m_UiHelper ? m_Session.data() : nullptr)
        if (s->webButtonHandler())
            s->webButtonHandler()->setActiveLanguage(m_Language());
}

bool MainWindowWebButton::ensureWebView()
{
    if (QML::ensureWebViewTypes())
        return true;
    LOG_ERROR() << "No web view for the web links: they open in the desktop's browser";
    return false;
}

} // namespace QML
