/*
 * Builds the model behind the main window's service-problem banners, but only when a session is
 * given. The session gets the model as its error-info handler. The factory's comms-session
 * watcher, when there is one, re-signals the model whenever it is enabled or disabled.
 */
#include "libqml/components/mainwindow/main_window_banners.h"

#include "Models/Banners/error_info_model.h"
#include "Providers/Factory/factory.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace QML {

MainWindowBanners::MainWindowBanners(Vyx::Sessions::SessionManagerBase* s, Providers::Factory* factory,
                                     const Utils::WindowContext& context, const Step& step, QObject* parent)
    : QObject(parent)
{
    // The session tells the banners of the problems that have no signal of
    // their own.
    if (!s)
        return;
    step("error info model");
    // A null factory is allowed; the model then gets no web-collaboration enabler.
    m_ErrorInfoModel = new Models::ErrorInfoModel(s, factory ? factory->getWebcollabEnabler() : nullptr, context, this);
    s->setErrorInfoHandler(m_ErrorInfoModel);
    if (factory && factory->getCommsSessionWatcherEnabler())
        CONNECT4(factory->getCommsSessionWatcherEnabler(), &Vyx::Actions::CommsSessionWatcherEnabler::enabledChanged,
                 m_ErrorInfoModel, &Models::ErrorInfoModel::allowedToStartNewCommsSessionChanged);
    // Runs after the model is registered as handler, so it starts from the session's current
    // statuses.
    m_ErrorInfoModel->updateSessionStatuses();
}

} // namespace QML
