#pragma once

// The application-wide menu actions that reach the application's slots: by
// action id, the function whose record the slot's work writes, and whether
// it runs from the event loop (queued) rather than at once.

#include <QByteArray>
#include <QtTest>

namespace MenuActionWiringCases {

inline void addRows()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("queued");
    QTest::newRow("About") << 0 << QByteArray("Application::cbActionAbout") << false;
    QTest::newRow("Help") << 16 << QByteArray("Application::cbActionHelp") << true;
    QTest::newRow("Add Contact") << 5 << QByteArray("Application::cbActionAddContact") << false;
    QTest::newRow("Sign Out") << 14 << QByteArray("Application::startSignOut") << false;
    QTest::newRow("Exit") << 15 << QByteArray("Application::startExit") << false;
    QTest::newRow("Preferences") << 1 << QByteArray("Application::cbActionPreferences") << false;
    QTest::newRow("Update Emergency Address")
        << 17 << QByteArray("Application::cbActionUpdateEmergencyAddress") << true;
    QTest::newRow("Update Password") << 19 << QByteArray("Application::cbActionUpdatePassword") << true;
}

} // namespace MenuActionWiringCases
