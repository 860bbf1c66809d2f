#pragma once

#include "Utils/application_shell.h"
#include "Utils/window_context.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QAction;

namespace Utils {

// The common base widget of every window: the application-wide Exit, Sign
// Out and Help shortcuts and the window's help page context.
class HelpInterface : public QWidget
{
    Q_OBJECT

public:
    // The application's action of a window shortcut, or null.
    using ActionLookup = std::function<QAction*(ApplicationShell::WindowAction action)>;

    // Binds the shortcuts to the window actions of the owner's context.
    explicit HelpInterface(WindowOwner owner);
    // Binds the shortcuts to the actions the lookup gives (for windows made
    // apart from the application object).
    HelpInterface(WindowOwner owner, const ActionLookup& actions);
    ~HelpInterface() override;

    // The context the window was made in; the windows made under it take it.
    const WindowContext& windowContext() const { return m_Context; }

    // The help page context of the window; empty for a window without one.
    virtual QString helpContext() const;

    // Opens the help page for a context in the user's browser (or the
    // program associated with a local help file); a box with the address
    // says so when no browser opens it. Silent when no help file is
    // configured.
    void openHelp(const QString& context);

    // The help address for a context: "defaults/help_file" of the
    // installation defaults with the query items "context" and "lang"
    // appended; empty when no help file is configured.
    static QUrl helpUrl(const QString& context);

    // The active language of the user interface ("settings/language/active").
    static QString currentLanguage();

    // The window actions of a context.
    static ActionLookup contextActions(const WindowContext& context);

private:
    WindowContext m_Context;
};

// Hands the language-change event, which Qt gives only to widgets, to
// registered objects that are not widgets: each receives it through its
// event() as a widget would in changeEvent.
class QObjectLanguageChange : public QObject
{
    Q_OBJECT

public:
    // Registers an object (not owned) once; creates the instance on first use.
    static void registerObject(QObject* object);
    // Deletes the instance; called when the application shuts down.
    static void destroyInstance();

    // The instance, or null before the first registration.
    static QObjectLanguageChange* instance();
    // The registered objects, in registration order.
    QList<QObject*> registeredObjects() const;

private slots:
    void objectDestroyed(QObject* obj);

private:
    class PocketWidget;

    QObjectLanguageChange();
    ~QObjectLanguageChange() override;

    void forwardLanguageChange(QEvent* event);

    // Each registered object with its place in the registration order: a
    // conference registers a store per participant, so registering and
    // forgetting one must not walk all the others.
    QHash<QObject*, quint64> m_Objects;
    quint64 m_NextPlace = 0;
    PocketWidget* m_PocketWidget = nullptr;

    static QObjectLanguageChange* s_Instance;
};

} // namespace Utils
