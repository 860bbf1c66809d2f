#pragma once

// The main of a test that plays or records through a sound server. It ends
// the way the program does, with Os::endProcess, so that Qt's sound-server
// plug-in does not disconnect at exit while its event thread still handles
// what the server reports. The application object is the one QTEST_MAIN
// (or QTEST_GUILESS_MAIN) would make.

#include <Os/ProcessEnd.h>

#include <QtTest>

#define TAVO_SOUND_SERVER_TEST_MAIN_WITH(TestObject, ApplicationType)                                                  \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        int code = 0;                                                                                                  \
        {                                                                                                              \
            ApplicationType app(argc, argv);                                                                           \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
            TestObject tc;                                                                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            code = QTest::qExec(&tc, argc, argv);                                                                      \
        }                                                                                                              \
        Os::endProcess(code);                                                                                          \
    }

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define TAVO_SOUND_SERVER_TEST_MAIN(TestObject) TAVO_SOUND_SERVER_TEST_MAIN_WITH(TestObject, QApplication)
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define TAVO_SOUND_SERVER_TEST_MAIN(TestObject) TAVO_SOUND_SERVER_TEST_MAIN_WITH(TestObject, QGuiApplication)
#else
#define TAVO_SOUND_SERVER_TEST_MAIN(TestObject) TAVO_SOUND_SERVER_TEST_MAIN_WITH(TestObject, QCoreApplication)
#endif
#define TAVO_SOUND_SERVER_TEST_GUILESS_MAIN(TestObject) TAVO_SOUND_SERVER_TEST_MAIN_WITH(TestObject, QCoreApplication)
