#include "libqml/components/mainwindow/main_window_views.h"

#include "Models/left_pane_buttons_model.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionOffers.h>

#include <QQuickItem>

namespace QML {

MainWindowViews::MainWindowViews(const Vyx::Configuration::Config* config, Vyx::Sessions::SessionManagerBase* s,
                                 View* view, const Step& step, QObject* parent)
    : QObject(parent)
    , m_View(view)
{
    // The left pane's buttons, from the service's configuration.
    step("left pane buttons model");
    // A view whose area the session's server does not carry has no button:
    // no history view without the history, no dial pad without calls, no
    // directory without search, no web button without web links.
    using Buttons = Models::LeftPaneButtonsModel;
    const Vyx::Sessions::SessionOffers offers(s);
    QList<int> absentViews;
    if (s && (!s->timeline() || !offers.isHistoryAvailable()))
        absentViews << Buttons::HistoryButton;
    if (!offers.isCallingAvailable())
        absentViews << Buttons::DialpadButton;
    if (!offers.isDirectoryAvailable())
        absentViews << Buttons::DirectoryButton;
    if (!offers.isWebLinksAvailable())
        absentViews << Buttons::WebButton;
    m_Buttons = new Models::LeftPaneButtonsModel(config, this, absentViews);
    m_Sorted = new Models::LeftPaneButtonsSortModel(this);
    m_Sorted->setSourceModel(m_Buttons);
    m_Sorted->sort(0, Qt::AscendingOrder);
}

QAbstractItemModel* MainWindowViews::buttonsSorted() const
{
    return m_Sorted;
}

void MainWindowViews::showView(const QString& name, int leftPaneButton)
{
    QQuickItem* root = m_View ? m_View->rootObject() : nullptr;
    QQuickItem* activeView = root ? root->findChild<QQuickItem*>(QStringLiteral("activeView")) : nullptr;
    if (!activeView)
        return;
    activeView->setState(name);
    // The view a menu or shortcut chose is the one the next sign-in shows.
    m_Buttons->setLastActiveView(leftPaneButton);
}

} // namespace QML
