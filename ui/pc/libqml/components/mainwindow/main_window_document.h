#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace Utils {
class DemoWebPagesFactory;
}

namespace QML {

class Window;

// The main window's document: the objects it reads as context properties,
// set before it loads; the demo service's web host for its web views; and
// its first frame, drawn while the window is still hidden.
class MainWindowDocument : public QObject
{
    Q_OBJECT

public:
    // What was done, for the window's list of steps.
    using Step = std::function<void(const QString&)>;

    MainWindowDocument(Window* window, const Step& step);
    ~MainWindowDocument() override;

    // The names of the context properties, in order.
    static QStringList contextPropertyNames();
    // Sets `objects`, in the order of the names (null ones included), as
    // the view's context properties; and lets the view's web views reach
    // the demo service's web host in the program.
    void setContext(const QList<QObject*>& objects);
    // Calls `method` of the document's root item; false, with a log entry,
    // without the document or the method.
    bool invoke(const char* method);
    // While the window is hidden: lays the document out and draws it at
    // the view's size (only with the software scene graph).
    void prepareFirstFrame();

private:
    Window* m_Window;
    Step m_Step;
    // Outlives the view's engine, which asks it for its network access.
    std::unique_ptr<Utils::DemoWebPagesFactory> m_WebPages;
};

} // namespace QML
