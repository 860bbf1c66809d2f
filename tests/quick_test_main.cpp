// The Qt Quick Test runner of the project: runs the tst_*.qml documents of
// one folder (tavo_add_quicktest). Before the first document loads it makes
// the program's resources and QML types available, and gives every test
// engine the context properties the program's views give their documents:
// "qmlHelper" and "tavoStyle". Tests also get "quickTestTools" (below). The
// web view library is found where the build puts it, and loaded only when a
// test asks for it (quickTestTools.ensureWebViewTypes()).

#include "Utils/qml_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/items/webview/webview_types.h"
#include "libqml/items/xmpp/xmpp_types.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <QtTest>

// Reads the pixels of an item's image, as Item.grabToImage() gives it:
//
//   item.grabToImage(function(result) { image = result.image })
//   quickTestTools.pixel(image, x, y)
//
// (TestCase.grabImage() reads the window's backing store, which the
// offscreen platform does not give back; an item's own image renders on
// every platform.)
class QuickTestTools : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The colour at (x, y) in item coordinates; invalid outside the image.
    Q_INVOKABLE QColor pixel(const QImage& image, int x, int y) const
    {
        const qreal ratio = image.devicePixelRatio();
        const QPoint at(int(x * ratio), int(y * ratio));
        if (!image.valid(at))
            return QColor();
        return image.pixelColor(at);
    }

    // The image's size in item coordinates.
    Q_INVOKABLE QSize size(const QImage& image) const { return image.size() / image.devicePixelRatio(); }

    // Loads the web view library as a window that shows web content does.
    Q_INVOKABLE bool ensureWebViewTypes() const { return QML::ensureWebViewTypes(); }
    Q_INVOKABLE bool ensureXmppTypes() const { return QML::ensureXmppTypes(); }
};

class TavoQuickTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        ApplicationInfo::initResources();
        QCoreApplication::addLibraryPath(QStringLiteral(TAVO_WEBVIEW_FOLDER));
        registerQmlTypes();
        // The one theme object, as main() makes it; it lives as long as the run.
        m_Style = new QML::Style(this);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("qmlHelper"), new QML::QmlHelper(engine));
        context->setContextProperty(QStringLiteral("tavoStyle"), m_Style);
        context->setContextProperty(QStringLiteral("quickTestTools"), new QuickTestTools(engine));
    }

private:
    QML::Style* m_Style = nullptr;
};

// As QUICK_TEST_MAIN_WITH_SETUP(tavo_quick_tests, TavoQuickTestSetup), but on a
// QApplication: the program's QML items use widgets (menus, pop-ups, combo
// boxes), which need one.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TavoQuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "tavo_quick_tests", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quick_test_main.moc"
