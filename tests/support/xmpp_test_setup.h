#pragma once

// What the tests against the XMPP test server (tools/prosody_fixture) set up
// alike: whether the independent client (python3 with slixmpp, driven
// through tests/platform/vyx/xmpp/peer_client*.py) can run here, and the
// program's settings pointed at the server as a person sets them.

#include "prosody_fixture.h"

#include <Vyx/Settings.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace TestSupport {

// Why the independent client cannot run here (empty: it can). `python`
// gets the interpreter's path when it can, and is cleared otherwise.
inline QString independentClientMissing(QString* python = nullptr)
{
    if (python)
        python->clear();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (found.isEmpty())
        return QStringLiteral("python3 is not installed");
    QProcess probe;
    probe.start(found, {QStringLiteral("-c"), QStringLiteral("import slixmpp")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return QStringLiteral("python3-slixmpp is not installed");
    if (python)
        *python = found;
    return QString();
}

// Whether the independent client has ended, waiting at most `ms` for it.
// It may have ended while the test's event loop ran (a QTRY_ check), and
// QProcess::waitForFinished() is false for a process already ended.
inline bool independentClientEnded(QProcess& peer, int ms)
{
    return peer.state() == QProcess::NotRunning || peer.waitForFinished(ms);
}

// The program's XMPP server settings (host, port, the extra authority file:
// the server's own unless `authority` names another) pointed at `server`;
// false when they cannot be saved.
inline bool pointProgramAt(const ProsodyFixture& server, const QString& authority = QString())
{
    Vyx::Settings settings(Vyx::Settings::Application);
    settings.setValue(QStringLiteral("xmpp/host"), server.host());
    settings.setValue(QStringLiteral("xmpp/port"), server.clientPort());
    settings.setValue(QStringLiteral("xmpp/cafile"), authority.isEmpty() ? server.caFile() : authority);
    return settings.save();
}

} // namespace TestSupport
