#pragma once

// A stand-in for the desktop's opener ("xdg-open") on PATH while it lives:
// it writes each address it is given as one line into a file and ends with
// the exit code asked for (0: a browser took it; 3: xdg-open found none).
// With `installed` false, PATH holds no opener at all. PATH comes back as
// it was when the object goes.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace TestSupport {

class FakeOpener
{
public:
    explicit FakeOpener(int exitCode, bool installed = true)
        : m_OldPath(qgetenv("PATH"))
    {
        if (installed) {
            QFile script(m_Folder.filePath(QStringLiteral("xdg-open")));
            if (script.open(QIODevice::WriteOnly)) {
                script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                                 .arg(calls(), QString::number(exitCode))
                                 .toUtf8());
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", m_Folder.path().toLocal8Bit());
    }

    ~FakeOpener() { qputenv("PATH", m_OldPath); }

    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The addresses the opener was given, oldest first.
    QStringList urls() const
    {
        QFile file(calls());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString calls() const { return m_Folder.filePath(QStringLiteral("calls.txt")); }

    QTemporaryDir m_Folder;
    QByteArray m_OldPath;
};

} // namespace TestSupport
