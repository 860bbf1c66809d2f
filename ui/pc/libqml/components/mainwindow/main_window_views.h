#pragma once

#include <QObject>

#include <functional>

class QAbstractItemModel;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Models {
class LeftPaneButtonsModel;
class LeftPaneButtonsSortModel;
} // namespace Models

namespace QML {

class View;

// The main window's views and the left pane's buttons that choose them
// (from the service's configuration; a session without the history area
// has no history button). A view chosen by a menu or a key is shown in the
// document's "activeView" item and becomes the one the next sign-in shows.
class MainWindowViews : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    // The views are shown in `view`'s document.
    MainWindowViews(const Vyx::Configuration::Config* config, Vyx::Sessions::SessionManagerBase* session, View* view,
                    const Step& step, QObject* parent);

    Models::LeftPaneButtonsModel* buttonsModel() const { return m_Buttons; }
    QAbstractItemModel* buttonsSorted() const;
    // Shows the view `name` (the state of "activeView"), the one of the
    // left pane's button `leftPaneButton`; nothing without the document.
    void showView(const QString& name, int leftPaneButton);

private:
    View* m_View;
    Models::LeftPaneButtonsModel* m_Buttons = nullptr;
    Models::LeftPaneButtonsSortModel* m_Sorted = nullptr;
};

} // namespace QML
