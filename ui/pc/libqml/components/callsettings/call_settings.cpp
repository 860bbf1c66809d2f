#include "libqml/components/callsettings/call_settings.h"

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QQmlContext>

namespace QML {

CallSettings::CallSettings(Vyx::Sessions::SessionManagerBase* session, int page, QWidget* parent)
    : Window(false, parent)
    , m_Session(session)
{
    Q_UNUSED(page)
    setObjectName(QStringLiteral("CallSettings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Call Settings"));
    view()->rootContext()->setContextProperty(QStringLiteral("callSettings"), this);
    if (!loadQML(QStringLiteral("qrc:/windows/CallSettings/CallSettings.qml")))
        LOG_ERROR() << "The call-settings document did not load";
    resize(360, 260);
}

QString CallSettings::userName() const
{
    return m_Session ? m_Session->getUsername() : QString();
}

QString CallSettings::displayName() const
{
    return m_Session ? m_Session->getDisplayName() : QString();
}

} // namespace QML
