// WebKit stays out of the program's start: neither the program nor the
// libraries of its windows link it, registering the QML types does not load
// it, and only QML::ensureWebViewTypes() brings the web view library in.

#include "libqml/items/webview/webview_types.h"
#include "libqml/qml_types.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include "log_capture.h"
#include "mapped_libraries.h"

#ifndef TAVO_WEBVIEW_FOLDER
#error TAVO_WEBVIEW_FOLDER must name the folder of the web view library
#endif
#ifndef TAVO_PROGRAM
#error TAVO_PROGRAM must name the program
#endif

using Hyl::Core::Logging::ApacheLogger;

using TestSupport::mapped;

namespace {

QString createWebView(QQmlEngine* engine)
{
    QQmlComponent component(engine);
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\nWebView2 { html: \"<p>hi</p>\" }\n",
                      QUrl(QStringLiteral("qrc:/probe/Web.qml")));
    QScopedPointer<QObject> object(component.create());
    return object ? QString() : component.errorString();
}

} // namespace

class TestWebViewLoading : public QObject
{
    Q_OBJECT

private slots:
    void programDoesNotLinkWebKit();
    // Runs before the library is loaded.
    void askingForPlugInsLoadsNothing_data();
    void askingForPlugInsLoadsNothing();
    void typesWaitForTheFirstWebView();
};

void TestWebViewLoading::programDoesNotLinkWebKit()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TAVO_PROGRAM)});
    QVERIFY(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    QVERIFY2(libraries.contains("libQt5Quick"), libraries.constData());
    QVERIFY2(!libraries.contains("WebKit"), libraries.constData());
}

void TestWebViewLoading::askingForPlugInsLoadsNothing_data()
{
    QTest::addColumn<bool>("wish");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
    QTest::newRow("on again") << true;
}

void TestWebViewLoading::askingForPlugInsLoadsNothing()
{
    QFETCH(bool, wish);
    TestSupport::LogCapture log;
    QML::setWebPluginsEnabled(wish);
    QCOMPARE(QML::webPluginsEnabled(), wish);
    QVERIFY(!mapped("libQt5WebKit"));
    QCOMPARE(log.records().size(), 0);
}

void TestWebViewLoading::typesWaitForTheFirstWebView()
{
    // This test links what the program links.
    QVERIFY(!mapped("libQt5WebKit"));
    registerQmlTypes();
    QVERIFY(!mapped("libQt5WebKit"));
    QQmlEngine engine;
    QVERIFY(createWebView(&engine).contains(QStringLiteral("WebView2 is not a type")));

    // Without the library in reach: an error in the log, and still nothing loaded.
    {
        TestSupport::LogCapture log;
        QVERIFY(!QML::ensureWebViewTypes());
        QCOMPARE(log.count(ApacheLogger::EError, QStringLiteral("Web views are not available: ")), 1);
        QVERIFY(!mapped("libQt5WebKit"));
    }

    // Once the library is found, a later call loads it.
    QCoreApplication::addLibraryPath(QStringLiteral(TAVO_WEBVIEW_FOLDER));
    {
        TestSupport::LogCapture log;
        QVERIFY(QML::ensureWebViewTypes());
        QCOMPARE(log.count(ApacheLogger::EInfo, QStringLiteral("Web views loaded from ")), 1);
    }
    QVERIFY(mapped("libQt5WebKit"));
    const int id = qmlTypeId("Kavrel", 1, 0, "WebView2");
    QVERIFY(id >= 0);
    QCOMPARE(createWebView(&engine), QString());

    // Later calls register nothing again.
    TestSupport::LogCapture log;
    QVERIFY(QML::ensureWebViewTypes());
    QCOMPARE(qmlTypeId("Kavrel", 1, 0, "WebView2"), id);
    QCOMPARE(log.records().size(), 0);
}

QTEST_MAIN(TestWebViewLoading)
#include "tst_webview_loading.moc"
