#include "Utils/help_interface.h"

#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/application_shell.h"
#include "Utils/browser_launcher.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QAction>
#include <QEvent>
#include <QPair>
#include <QShortcut>
#include <QDir>
#include <QUrlQuery>
#include <QVector>

#include <algorithm>

#include <utility>

namespace Utils {

namespace {

// The window shortcuts: an application action and its shortcut id.
const QVector<std::pair<ApplicationShell::WindowAction, int>>& windowShortcutTable()
{
    static const QVector<std::pair<ApplicationShell::WindowAction, int>> table{
        {ApplicationShell::WindowAction::Exit, KeyboardShortcuts::sQuit},
        {ApplicationShell::WindowAction::SignOut, KeyboardShortcuts::sSignOut},
        {ApplicationShell::WindowAction::Help, KeyboardShortcuts::sHelp},
    };
    return table;
}

} // namespace

HelpInterface::HelpInterface(WindowOwner owner)
    : HelpInterface(owner, contextActions(owner.context()))
{}

HelpInterface::HelpInterface(WindowOwner owner, const ActionLookup& actions)
    : QWidget(owner)
    , m_Context(owner.context())
{
    if (owner.madeWithoutContext()) {
        // Named once the window is whole: during construction the class is
        // still this base.
        QMetaObject::invokeMethod(
            this, [this]() { LOG_DEBUG() << "Window made without a context: " << metaObject()->className(); },
            Qt::QueuedConnection);
    }
    for (const auto& row : windowShortcutTable()) {
        auto* shortcut = new QShortcut(KeyboardShortcuts::getShortcut(row.second), this);
        shortcut->setContext(Qt::WindowShortcut);
        QAction* action = actions ? actions(row.first) : nullptr;
        if (!action) {
            // Same record as a refused connection; the window goes on without
            // this shortcut.
            LOG_ERROR() << "___connect4_check___"
                        << " failed";
            continue;
        }
        // The action is triggered, not its triggered() signal emitted, and
        // only while it is enabled: a disabled action must not run its
        // command from the keyboard either.
        const auto run = [action]() {
            if (action->isEnabled())
                action->trigger();
        };
        CONNECT4(shortcut, &QShortcut::activated, action, run);
        // The window's menu bar, while it holds the focus, answers the same
        // key for its Exit, Sign Out or Help entry: the key still runs the
        // command, whichever of the two is handed it.
        CONNECT4(shortcut, &QShortcut::activatedAmbiguously, action, run);
    }
}

HelpInterface::~HelpInterface() = default;

HelpInterface::ActionLookup HelpInterface::contextActions(const WindowContext& context)
{
    return [context](ApplicationShell::WindowAction action) { return context.windowAction(action); };
}

QString HelpInterface::helpContext() const
{
    return QString();
}

QString HelpInterface::currentLanguage()
{
    Vyx::Settings settings(Vyx::Settings::Application);
    return settings.value(QString(Vyx::SettingsKey::ActiveLanguage), QString()).toString();
}

QUrl HelpInterface::helpUrl(const QString& context)
{
    Vyx::Settings defaults(Vyx::Settings::Defaults);
    const QString configured = defaults.value(QString(Vyx::SettingsKey::HelpFile), QString()).toString();
    // An installation may name its help file by its path.
    QUrl url
        = QDir::isAbsolutePath(configured) ? QUrl::fromLocalFile(configured) : QUrl(configured, QUrl::TolerantMode);
    if (url.isEmpty())
        return QUrl();
    // Both items are always sent, as "name=" when empty.
    const QString language = currentLanguage();
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("context"), context.isNull() ? QStringLiteral("") : context);
    query.addQueryItem(QStringLiteral("lang"), language.isNull() ? QStringLiteral("") : language);
    url.setQuery(query);
    return url;
}

void HelpInterface::openHelp(const QString& context)
{
    const QUrl url = helpUrl(context);
    if (url.isEmpty())
        return;
    LOG_INFO() << "Opening help " << url.toString();
    // The installation's own help file goes to the desktop's program for
    // its type; every other address only to a browser.
    BrowserLauncher::open(
        url, this, url.isLocalFile() ? DesktopOpener::LocalFile : DesktopOpener::Kinds(DesktopOpener::WebAddress));
}

// A never shown top-level widget: Qt hands it the language-change event,
// which it passes on to the registered objects.
class QObjectLanguageChange::PocketWidget : public QWidget
{
public:
    explicit PocketWidget(QObjectLanguageChange* owner)
        : m_Owner(owner)
    {}

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            m_Owner->forwardLanguageChange(event);
        QWidget::changeEvent(event);
    }

private:
    QObjectLanguageChange* m_Owner;
};

QObjectLanguageChange* QObjectLanguageChange::s_Instance = nullptr;

QObjectLanguageChange::QObjectLanguageChange()
    : m_PocketWidget(new PocketWidget(this))
{
    m_PocketWidget->setObjectName(QStringLiteral("languageChangePocketWidget"));
}

QObjectLanguageChange::~QObjectLanguageChange()
{
    delete m_PocketWidget;
}

QObjectLanguageChange* QObjectLanguageChange::instance()
{
    return s_Instance;
}

void QObjectLanguageChange::registerObject(QObject* object)
{
    CHECK_RETURN(object);
    if (!s_Instance)
        s_Instance = new QObjectLanguageChange();
    if (s_Instance->m_Objects.contains(object))
        return;
    s_Instance->m_Objects.insert(object, s_Instance->m_NextPlace++);
    CONNECT4(object, &QObject::destroyed, s_Instance, &QObjectLanguageChange::objectDestroyed);
}

void QObjectLanguageChange::destroyInstance()
{
    delete s_Instance;
    s_Instance = nullptr;
}

QList<QObject*> QObjectLanguageChange::registeredObjects() const
{
    QVector<QPair<quint64, QObject*>> ordered;
    ordered.reserve(m_Objects.size());
    for (auto it = m_Objects.cbegin(); it != m_Objects.cend(); ++it)
        ordered.append({it.value(), it.key()});
    std::sort(ordered.begin(), ordered.end(),
              [](const QPair<quint64, QObject*>& a, const QPair<quint64, QObject*>& b) { return a.first < b.first; });
    QList<QObject*> objects;
    objects.reserve(ordered.size());
    for (const auto& each : qAsConst(ordered))
        objects.append(each.second);
    return objects;
}

void QObjectLanguageChange::objectDestroyed(QObject* obj)
{
    m_Objects.remove(obj);
}

void QObjectLanguageChange::forwardLanguageChange(QEvent* event)
{
    // A copy: objects may register or go away while the event is handed on.
    const QList<QObject*> objects = registeredObjects();
    for (QObject* object : objects) {
        // Skip an object destroyed by an earlier receiver.
        if (!m_Objects.contains(object))
            continue;
        object->event(event);
    }
}

} // namespace Utils
