// Precompiled for the program's libraries that link Qt Widgets and Qt Quick
// (cmake/TavoBuildSpeed.cmake): the Qt classes their files include most.
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
