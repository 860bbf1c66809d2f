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
    m_Page = page >= 1 && page <= LastPage ? page : 0;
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

void CallSettings::setAccountOnly(bool accountOnly)
{
    if (m_AccountOnly == accountOnly)
        return;
    m_AccountOnly = accountOnly;
    emit accountOnlyChanged();
}

void CallSettings::showPage(int page)
{
    const int shown = page >= 1 && page <= LastPage ? page : 0;
    if (shown == m_Page)
        return;
    m_Page = shown;
    emit pageChanged();
}

QString CallSettings::pageTitle() const
{
    switch (m_Page) {
    case 1: return tr("Anywhere");
    case 2: return tr("Remote Office");
    case 3: return tr("Simultaneous Ring");
    case 4: return tr("Call Forwarding");
    default: return tr("Call Settings");
    }
}

QString CallSettings::displayName() const
{
    return m_Session ? m_Session->getDisplayName() : QString();
}

} // namespace QML
