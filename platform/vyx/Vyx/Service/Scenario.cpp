#include "Scenario.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace Vyx {
namespace Service {

namespace {

const QStringList SessionCommands{QStringLiteral("drop-connection"), QStringLiteral("force-signout"),
                                  QStringLiteral("dapi-authorization-failed"), QStringLiteral("incoming-call"),
                                  QStringLiteral("message"), QStringLiteral("presence"),
                                  QStringLiteral("call-diverted")};

QString checkStep(const Scenario::Step& step)
{
    const QString& c = step.command;
    const QStringList& a = step.arguments;
    if (c == QLatin1String("wait")) {
        static const QStringList conditions{QStringLiteral("signed-in"), QStringLiteral("signed-out"),
                                            QStringLiteral("signing-in")};
        if (a.size() != 1 || !conditions.contains(a.first()))
            return QStringLiteral("wait needs one of signed-in, signed-out, signing-in");
        return QString();
    }
    if (c == QLatin1String("refuse-signin") || c == QLatin1String("refuse-signins")) {
        bool ok = false;
        if (a.size() != 1 || (Script::errorFromName(a.first(), &ok), !ok))
            return QStringLiteral("%1 needs one error name").arg(c);
        return QString();
    }
    if (c == QLatin1String("hold-signin")) {
        bool ok = false;
        if (a.size() != 1 || (Script::stateFromName(a.first(), &ok), !ok))
            return QStringLiteral("hold-signin needs one state name");
        return QString();
    }
    if (c == QLatin1String("accept-signins") || c == QLatin1String("release-signin")
        || c == QLatin1String("force-signout") || c == QLatin1String("dapi-authorization-failed")) {
        return a.isEmpty() ? QString() : QStringLiteral("%1 takes no arguments").arg(c);
    }
    if (c == QLatin1String("drop-connection")) {
        if (a.size() > 1 || (a.size() == 1 && a.first() != QLatin1String("reconnect") && a.first() != QLatin1String("lost")))
            return QStringLiteral("drop-connection takes reconnect or lost");
        return QString();
    }
    if (c == QLatin1String("incoming-call")) {
        if (a.isEmpty() || a.size() > 2 || (a.size() == 2 && a.at(1) != QLatin1String("video")))
            return QStringLiteral("incoming-call needs an address and may end in video");
        return QString();
    }
    if (c == QLatin1String("message")) {
        if (a.size() < 2)
            return QStringLiteral("message needs an address and a text");
        return QString();
    }
    if (c == QLatin1String("presence")) {
        bool ok = false;
        const int presence = a.size() >= 2 ? a.at(1).toInt(&ok) : 0;
        if (!ok || presence < 1 || presence > 19)
            return QStringLiteral("presence needs a contact and a number from 1 to 19");
        return QString();
    }
    if (c == QLatin1String("new-version")) {
        const QString url = a.isEmpty() ? QString() : a.last();
        const bool mandatory = a.size() == 2 && a.first() == QLatin1String("mandatory");
        const QUrl parsed(url, QUrl::StrictMode);
        const bool isUrl = parsed.isValid() && !parsed.scheme().isEmpty() && !parsed.host().isEmpty();
        if (a.isEmpty() || a.size() > 2 || (a.size() == 2 && !mandatory) || !isUrl)
            return QStringLiteral("new-version needs a URL, optionally after mandatory");
        return QString();
    }
    if (c == QLatin1String("call-diverted"))
        return a.size() <= 1 ? QString() : QStringLiteral("call-diverted takes at most an address");
    return QStringLiteral("unknown command \"%1\"").arg(c);
}

} // namespace

Scenario::Scenario(Service* service, QObject* parent)
    : QObject(parent)
    , m_Service(service)
    , m_Script(new Script(service, this))
{
    if (service) {
        connect(service, &Service::connectionStarted, this, &Scenario::checkWait);
        connect(service, &Service::connectionOpened, this, &Scenario::checkWait);
        connect(service, &Service::connectionFinished, this, &Scenario::checkWait);
        connect(service, &Service::connectionStateChanged, this, &Scenario::checkWait);
    }
}

Scenario::~Scenario() = default;

bool Scenario::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

bool Scenario::parse(const QString& text, QString* error)
{
    static const QRegularExpression afterPattern(
        QStringLiteral("^after\\s+(\\d{1,9})\\s*(ms|s)\\s*:\\s*(.*)$"), QRegularExpression::CaseInsensitiveOption);
    QList<Step> steps;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        Step step;
        step.line = i + 1;
        const QRegularExpressionMatch after = afterPattern.match(line);
        if (after.hasMatch()) {
            const qint64 amount = after.captured(1).toLongLong();
            const qint64 ms = after.captured(2).compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ? amount * 1000
                                                                                                       : amount;
            step.delayMs = int(std::min<qint64>(ms, 24LL * 3600 * 1000));
            line = after.captured(3).trimmed();
        } else if (line.startsWith(QLatin1String("after"), Qt::CaseInsensitive)) {
            if (error)
                *error = QStringLiteral("line %1: \"after\" needs a delay like \"after 2000 ms:\"").arg(step.line);
            return false;
        }
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: no command after the delay").arg(step.line);
            return false;
        }
        step.command = words.first().toLower();
        step.arguments = words.mid(1);
        step.rest = line.mid(words.first().size()).trimmed();
        const QString problem = checkStep(step);
        if (!problem.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(step.line).arg(problem);
            return false;
        }
        steps.append(step);
    }
    m_Steps = steps;
    return true;
}

void Scenario::start()
{
    CHECK_RETURN(m_Service);
    m_Running = true;
    m_Index = 0;
    m_Waiting.clear();
    m_Service->scheduler()->cancel(this);
    next();
}

void Scenario::next()
{
    if (!m_Service)
        return;
    if (m_Index >= m_Steps.size()) {
        if (m_Running) {
            m_Running = false;
            LOG_INFO() << "Scenario finished";
            emit finished();
        }
        return;
    }
    const Step step = m_Steps.at(m_Index);
    m_Service->scheduler()->post(step.delayMs, this, [this, step] { play(step); });
}

void Scenario::play(const Step& step)
{
    LOG_INFO() << "Scenario line " << step.line << ": " << step.command << " " << step.arguments.join(QLatin1Char(' '));
    const QString& c = step.command;
    const QStringList& a = step.arguments;
    if (c == QLatin1String("wait")) {
        if (!waitDone(a.first())) {
            m_Waiting = a.first();
            return; // checkWait() goes on
        }
    } else if (SessionCommands.contains(c) && m_Service->openConnections().isEmpty()) {
        LOG_WARNING() << "Scenario line " << step.line << ": no open session; " << c << " skipped";
    } else if (c == QLatin1String("refuse-signin")) {
        m_Script->refuseNextSignin(Script::errorFromName(a.first()));
    } else if (c == QLatin1String("refuse-signins")) {
        m_Script->refuseSignins(Script::errorFromName(a.first()));
    } else if (c == QLatin1String("accept-signins")) {
        m_Script->acceptSignins();
    } else if (c == QLatin1String("hold-signin")) {
        m_Script->holdSigninAt(Script::stateFromName(a.first()));
    } else if (c == QLatin1String("release-signin")) {
        m_Script->releaseSignin();
    } else if (c == QLatin1String("drop-connection")) {
        m_Script->dropConnection(a.isEmpty() || a.first() == QLatin1String("reconnect"));
    } else if (c == QLatin1String("force-signout")) {
        m_Script->forceSignout();
    } else if (c == QLatin1String("dapi-authorization-failed")) {
        m_Script->failDapiAuthorization();
    } else if (c == QLatin1String("incoming-call")) {
        m_Script->incomingCall(a.first(), a.size() == 2);
    } else if (c == QLatin1String("message")) {
        m_Script->sendMessage(a.first(), step.rest.mid(step.rest.indexOf(a.first()) + a.first().size()).trimmed());
    } else if (c == QLatin1String("presence")) {
        const QString rest = step.rest.mid(step.rest.indexOf(a.at(0)) + a.at(0).size()).trimmed();
        const QString status = rest.mid(rest.indexOf(a.at(1)) + a.at(1).size()).trimmed();
        m_Script->setPresence(a.at(0), a.at(1).toInt(), status);
    } else if (c == QLatin1String("call-diverted")) {
        // The session manager owns its connection and tells the program.
        for (Connection* connection : m_Service->openConnections())
            if (!QMetaObject::invokeMethod(connection->parent(), "callDiverted", Qt::QueuedConnection,
                                           Q_ARG(QString, a.value(0))))
                LOG_WARNING() << "Scenario line " << step.line << ": the connection has no session; " << c
                              << " skipped";
    } else if (c == QLatin1String("new-version")) {
        m_Script->announceNewVersion(a.size() == 2, QUrl(a.last()));
    }
    emit stepPlayed(step.line, c);
    ++m_Index;
    next();
}

bool Scenario::waitDone(const QString& what) const
{
    if (!m_Service)
        return false;
    if (what == QLatin1String("signed-in"))
        return !m_Service->openConnections().isEmpty();
    if (what == QLatin1String("signed-out"))
        return m_Service->connections().isEmpty();
    if (what == QLatin1String("signing-in")) {
        for (const Connection* connection : m_Service->connections()) {
            if (connection->isSigningIn())
                return true;
        }
    }
    return false;
}

void Scenario::checkWait()
{
    if (m_Waiting.isEmpty() || !waitDone(m_Waiting))
        return;
    m_Waiting.clear();
    const Step step = m_Steps.at(m_Index);
    emit stepPlayed(step.line, step.command);
    ++m_Index;
    next();
}

} // namespace Service
} // namespace Vyx
