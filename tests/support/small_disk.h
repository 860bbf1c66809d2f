#pragma once

// A small file system of its own for tests of full and read-only disks:
//
//     TestSupport::SmallDisk disk(64 * 1024);
//     if (!disk.isMounted())
//         QSKIP("no mount allowed here");
//     disk.fill();            // the disk is full from now on
//     disk.makeReadOnly();    // or read-only
//
// It mounts a tmpfs of the given size (needs the right to mount) on a folder
// below the test's scratch folder and unmounts it when destroyed.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes)
    {
        m_Path = m_Dir.path() + QStringLiteral("/disk");
        QDir().mkpath(m_Path);
        m_Mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_Path})
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_Mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_Path});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_Mounted; }
    QString path() const { return m_Path; }
    QString filePath(const QString& name) const { return m_Path + QLatin1Char('/') + name; }

    // Writes a filler file until the disk has no room left.
    void fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {}
        const QByteArray byte(1, 'x');
        while (filler.write(byte) > 0) {}
    }

    bool makeReadOnly()
    {
        return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_Path})
               == 0;
    }

private:
    QTemporaryDir m_Dir;
    QString m_Path;
    bool m_Mounted = false;
};

} // namespace TestSupport
