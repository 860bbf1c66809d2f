// The program's icon, for its windows and the tray, from a theme package: the
// default theme's PNG pictures, read without loading any image plug-in; a
// theme with only the ICO file still gives an icon.

#include "Tray/tray.h"
#include "Utils/app_icon.h"

#include <QFile>
#include <QResource>
#include <QSystemTrayIcon>
#include <QtTest>

#include "log_capture.h"

namespace {

// Whether an image-format plug-in is mapped into this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    return maps.readAll().contains("/imageformats/");
}

} // namespace

class TestAppIcon : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QResource::unregisterResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC));
        QResource::unregisterResource(QStringLiteral(TAVO_ICO_ONLY_THEME_RCC));
    }

    // First: nothing in the process has decoded a picture yet.
    void defaultThemeIconNeedsNoImagePlugin()
    {
        QVERIFY(!imagePluginLoaded());
        QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
        const QIcon icon = Utils::applicationIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
                 qPrintable(QStringLiteral("%1 sizes").arg(sizes.size())));
        QVERIFY(!icon.pixmap(32, 32).toImage().isNull());

        Tray tray(nullptr, nullptr, nullptr, nullptr, nullptr);
        QVERIFY(!tray.icon()->icon().isNull());
        QVERIFY(!imagePluginLoaded());
    }

    // The availability menus' pictures are read the same way.
    void presencePicturesNeedNoImagePlugin_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("available") << ":/presence/presence_present_small.png";
        QTest::newRow("away") << ":/presence/presence_away_small.png";
        QTest::newRow("busy") << ":/presence/presence_busy_small.png";
        QTest::newRow("offline") << ":/presence/presence_inactive_small.png";
    }
    void presencePicturesNeedNoImagePlugin()
    {
        QFETCH(QString, path);
        QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
        const QIcon icon = Utils::pngIcon(path);
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16, 16).toImage().isNull());
        QVERIFY(!imagePluginLoaded());
    }

    // What is no PNG picture gives no icon, and says so.
    void pngIconOfWhatIsNoPng_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << ":/presence/none.png";
        QTest::newRow("empty path") << "";
        QTest::newRow("no picture") << ":/languages.json";
    }
    void pngIconOfWhatIsNoPng()
    {
        QFETCH(QString, path);
        QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
        TestSupport::LogCapture log;
        QVERIFY(Utils::pngIcon(path).isNull());
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, "cannot be read as PNG"), 1);
    }

    // A theme package with only "app_icon.ico" (as older ones): the icon
    // comes from it, through the image plug-ins.
    void icoOnlyThemeStillGivesAnIcon()
    {
        QVERIFY(QResource::registerResource(QStringLiteral(TAVO_ICO_ONLY_THEME_RCC)));
        QVERIFY(!QFile::exists(QStringLiteral(":/images/app_icon-16.png")));
        const QIcon icon = Utils::applicationIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
    }

    // Without any theme there is no icon, and nothing breaks.
    void noThemeNoIcon()
    {
        QVERIFY(!QFile::exists(QStringLiteral(":/app_icon.ico")));
        QVERIFY(Utils::applicationIcon().isNull());
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_app_icon.moc"
