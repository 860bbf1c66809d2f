/*
 * Backs the About QML document. The window puts itself into the document's context as "about", and
 * the document reads the version, product, organisation, build year and Qt version from its
 * properties. The constructor loads the document, adds close shortcuts and places the window. A
 * language change resets the title and emits versionInfoChanged, because versionInfo is the only
 * property that has a notify signal; the others are constant.
 */
#include "libqml/components/about/about.h"

#include "Utils/Services/window_manager.h"
#include "libqml/window/qml_view.h"
#include "tavo_version.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QKeySequence>
#include <QLocale>
#include <QQmlContext>
#include <QShortcut>

namespace QML {

// The one version of the program (the top CMakeLists.txt).
const char* const About::Version = TAVO_VERSION_STRING;
const char* const About::BuildDate = "Feb 17 2016";

About::About(bool alwaysOnTop, Utils::WindowOwner parent)
    : Window(alwaysOnTop, parent)
{
    setObjectName(QStringLiteral("About"));
    setResizable(false);
    setTitle();
    // Set before the document loads, so bindings to "about" resolve when they are first evaluated.
    view()->rootContext()->setContextProperty(QStringLiteral("about"), this);
    if (!loadQML(QStringLiteral("qrc:/windows/About/About.qml")))
        LOG_ERROR() << "The About document did not load";
    // The standard Close keys, and Escape as in any dialog.
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)}) {
        // Each shortcut is a child of the window and goes away with it.
        auto* close = new QShortcut(keys, this);
        CONNECT4(close, &QShortcut::activated, this, &QWidget::close);
    }
    Utils::WindowManager::centerWindow(this);
    // Over the window whose menu asked for it, above the windows on top.
    Utils::WindowManager::centerOnOwner(this);
    Utils::WindowManager::stackAboveOnTopWindows(this);
}

About::~About() = default;

void About::setTitle()
{
    setWindowTitle(tr("About %1").arg(QCoreApplication::applicationName()));
}

QString About::versionInfo() const
{
    return tr("Version: %1").arg(QLatin1String(Version));
}

QString About::productName() const
{
    return QCoreApplication::applicationName();
}

QString About::organizationName() const
{
    const QString name = QCoreApplication::organizationName();
    // Only that one organisation name gets ", Inc" added; any other name is returned as it is.
    return name == QLatin1String("Halcyra") ? name + QStringLiteral(", Inc") : name;
}

int About::yearOfBuildDate(const QString& date)
{
    // simplified() collapses the double blank before a single-digit day, and the C locale makes
    // the English month abbreviation parse whatever the system language is.
    const QDate parsed = QLocale::c().toDate(date.simplified(), QStringLiteral("MMM d yyyy"));
    return parsed.isValid() ? parsed.year() : 0;
}

int About::buildYear() const
{
    return yearOfBuildDate(QLatin1String(BuildDate));
}

QString About::qtversionInfo() const
{
    return tr("version %1").arg(QLatin1String(qVersion()));
}

QSize About::minimumWindowSize() const
{
    return QSize(490, 300);
}

QSize About::maximumWindowSize() const
{
    // The maximum equals the minimum, which fixes the window at 490 by 300.
    return minimumWindowSize();
}

void About::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setTitle();
        emit versionInfoChanged();
    }
    Window::changeEvent(event);
}

} // namespace QML
