// Precompiled for the test programs that link Qt Widgets and Qt Network
// (cmake/TavoBuildSpeed.cmake): Qt Test and the Qt classes most tests use.
// Nothing here may depend on a definition that differs between those
// programs, or the compiler falls back to reading it as text.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
