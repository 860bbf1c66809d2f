#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace Os {

// The Linux meaning of the Windows registry values the program reads and
// writes: one INI file per hive below the user's configuration folder
// ("<XDG config>/tavo/registry-<hive>.ini"). Keys use "/" between groups.
class Registry
{
public:
    enum Hive { CurrentUser, LocalMachine, ClassesRoot };

    static QVariant value(Hive hive, const QString& key, const QVariant& defaultValue = QVariant());
    static bool setValue(Hive hive, const QString& key, const QVariant& value);
    // Several values in one write of the file, made only when one of them
    // differs from what the file holds.
    static bool setValues(Hive hive, const QList<QPair<QString, QVariant>>& values);
    static bool remove(Hive hive, const QString& key);
    static bool contains(Hive hive, const QString& key);

    // The file backing a hive; tests point HOME/XDG_CONFIG_HOME elsewhere.
    static QString fileName(Hive hive);
};

} // namespace Os
