#include "application/url_protocols.h"

#include <Hyl/Io/CheckedWriter.h>
#include <Os/Registry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char EnvironmentName[] = "QDRN8_CLIENT_PATH";

QString executablePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// A string value of a desktop entry: one line, with the escapes the
// format knows for a backslash and the white space characters.
QString desktopString(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c.unicode() < 0x20 ? QChar(QLatin1Char(' ')) : c;
        }
    }
    return out;
}

} // namespace

QString UrlProtocols::desktopExecArgument(const QString& argument)
{
    // Inside double quotes, " ` $ and \ take a backslash; a literal "%" is
    // "%%" (anything else after "%" would be a field code); then the whole
    // is a string value.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return desktopString(quoted).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString UrlProtocols::desktopEntryPath(const QString& scheme)
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/tavo-") + scheme
        + QStringLiteral("-handler.desktop");
}

QString UrlProtocols::userEnvironmentKey()
{
    return QStringLiteral("Environment/") + QLatin1String(EnvironmentName);
}

QString UrlProtocols::machineEnvironmentKey()
{
    return QStringLiteral("SYSTEM/CurrentControlSet/Control/Session Manager/Environment/")
        + QLatin1String(EnvironmentName);
}

void UrlProtocols::registerUrlProtocol(bool enable, const QString& name, const QString& scheme)
{
    using Os::Registry;
    if (!enable) {
        Registry::remove(Registry::ClassesRoot, scheme);
        QFile::remove(desktopEntryPath(scheme));
        return;
    }
    const QString program = executablePath();
    Registry::setValue(Registry::ClassesRoot, scheme + QStringLiteral("/Default"),
                       QStringLiteral("URL:") + name + QStringLiteral(" Protocol"));
    Registry::setValue(Registry::ClassesRoot, scheme + QStringLiteral("/URL Protocol"), QString());
    Registry::setValue(Registry::ClassesRoot, scheme + QStringLiteral("/DefaultIcon/Default"),
                       QFileInfo(program).fileName() + QStringLiteral(",1"));
    Registry::setValue(Registry::ClassesRoot, scheme + QStringLiteral("/shell/open/command/Default"),
                       QStringLiteral("\"%1\" --%l").arg(program));

    // The desktop's own scheme handler. Failures are as silent as a
    // registry write the user's rights do not allow.
    const QString path = desktopEntryPath(scheme);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 --%u\n"
                                         "MimeType=x-scheme-handler/%3;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(desktopString(QCoreApplication::applicationName()),
                                   desktopExecArgument(program), scheme);
    Hyl::Io::CheckedWriter::writeFile(path, entry.toUtf8(), nullptr, QStringLiteral("Desktop entry"));
}

void UrlProtocols::registerTavoProtocol(bool enable)
{
    registerUrlProtocol(enable, QStringLiteral("TAVO"), QStringLiteral("tavo"));
}

void UrlProtocols::registerCalltoProtocol(bool enable, bool configurationAllows)
{
    if (configurationAllows)
        registerUrlProtocol(enable, QStringLiteral("Callto"), QStringLiteral("callto"));
}

void UrlProtocols::updateClientPathEnvironment()
{
    using Os::Registry;
    const QString path = executablePath();
    const QString machine = Registry::value(Registry::LocalMachine, machineEnvironmentKey()).toString();
    const QString user = Registry::value(Registry::CurrentUser, userEnvironmentKey()).toString();
    if (user == path)
        return;
    if (!user.isEmpty() || machine.isEmpty())
        Registry::setValue(Registry::CurrentUser, userEnvironmentKey(), path);
    else if (machine != path)
        Registry::setValue(Registry::LocalMachine, machineEnvironmentKey(), path);
}
