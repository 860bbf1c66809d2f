// Precompiled for the test programs that also link Qt Quick
// (cmake/TavoBuildSpeed.cmake): the widget tests' header and the classes
// the window and item tests use.
#include "qt_tests.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
