// Every QML document in the program's resources loads, and every picture a
// document names exists: a document that names a missing picture makes Qt
// Quick write "Cannot open" and the user sees an empty place. Nor does a
// document have a binding loop.
//
// Each document is made as the program's views make it (the program's types
// registered, "tavoStyle" and "qmlHelper" in the context), without the
// window objects behind it: what it reads of those is undefined, which is
// not what this test looks at. Pictures whose address a document writes as
// a literal ("qrc:/...png") are also looked up directly, so that one shown
// only in some state (a guest's avatar) is checked as well.

#include "Utils/qml_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/items/webview/webview_types.h"
#include "libqml/items/xmpp/xmpp_types.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QResource>
#include <QScopedPointer>
#include <QtTest>

namespace {

// The warnings Qt writes while a document loads.
QStringList g_Warnings;
QtMessageHandler g_Previous = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_Warnings << message;
    if (g_Previous)
        g_Previous(type, context, message);
}

// The QML documents of the resources, by resource path.
QStringList resourceDocuments()
{
    QStringList out;
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Qt's own documents (":/qt-project.org/...") are not the program's.
        if (!path.startsWith(QLatin1String(":/qt-project.org")))
            out << path;
    }
    out.sort();
    return out;
}

// Whether a picture address a document names exists in the resources.
bool pictureExists(const QString& address)
{
    QString path = address;
    if (path.startsWith(QLatin1String("qrc:")))
        path = path.mid(4);
    return QFile::exists(QLatin1Char(':') + path);
}

} // namespace

class TestQmlDocumentsLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        // The default theme package, as the program registers it.
        QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_DIR "/resources.rcc")));
        QCoreApplication::addLibraryPath(QStringLiteral(TAVO_WEBVIEW_FOLDER));
        registerQmlTypes();
        QVERIFY(QML::ensureWebViewTypes());
        QVERIFY(QML::ensureXmppTypes());
        m_Style = new QML::Style(this);
        g_Previous = qInstallMessageHandler(keepWarnings);
        // The program's documents are there to be checked.
        QVERIFY(resourceDocuments().size() > 20);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_Previous); }

    void everyDocumentLoadsWithItsPictures_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString& path : resourceDocuments())
            QTest::newRow(qPrintable(path)) << path;
    }

    void everyDocumentLoadsWithItsPictures()
    {
        QFETCH(QString, path);
        g_Warnings.clear();
        {
            QQmlEngine engine;
            engine.rootContext()->setContextProperty(QStringLiteral("tavoStyle"), m_Style);
            engine.rootContext()->setContextProperty(QStringLiteral("qmlHelper"), new QML::QmlHelper(&engine));
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
            QTRY_VERIFY(!component.isLoading());
            QVERIFY2(component.isReady(), qPrintable(component.errorString()));
            QScopedPointer<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            // Pictures from the resources load while the document is made.
            for (QQuickItem* item : object->findChildren<QQuickItem*>())
                if (item->inherits("QQuickImageBase"))
                    QVERIFY2(item->property("status").toInt() != 3 /* Image.Error */,
                             qPrintable(item->property("source").toString()));
        }
        const QStringList cannotOpen = g_Warnings.filter(QStringLiteral("Cannot open"));
        QVERIFY2(cannotOpen.isEmpty(), qPrintable(cannotOpen.join(QLatin1Char('\n'))));
        // A binding loop does not depend on what the window gives the document.
        const QStringList loops = g_Warnings.filter(QStringLiteral("Binding loop"));
        QVERIFY2(loops.isEmpty(), qPrintable(loops.join(QLatin1Char('\n'))));
    }

    // The pictures the documents name by their address.
    void everyNamedPictureExists_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("picture");
        const QRegularExpression named(QStringLiteral("\"((?:qrc:)?/[^\"]+\\.(?:png|gif|svg|jpg|ico))\""));
        int count = 0;
        for (const QString& path : resourceDocuments()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QRegularExpressionMatchIterator matches = named.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString picture = matches.next().captured(1);
                QTest::newRow(qPrintable(path + QLatin1Char(' ') + picture)) << path << picture;
                ++count;
            }
        }
        QVERIFY(count > 0);
    }

    void everyNamedPictureExists()
    {
        QFETCH(QString, document);
        QFETCH(QString, picture);
        QVERIFY2(pictureExists(picture), qPrintable(document + QStringLiteral(" names ") + picture));
    }

private:
    QML::Style* m_Style = nullptr;
};

QTEST_MAIN(TestQmlDocumentsLoad)
#include "tst_qml_documents_load.moc"
