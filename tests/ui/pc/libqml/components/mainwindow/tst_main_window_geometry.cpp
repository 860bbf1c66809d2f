// The main window's own size and place on their own: the least size from
// the configuration and the call buttons' pictures, widened to the menu
// bar's width, the most (the desktop's height), and the place saved at the
// end of a sign-in read back, also from hostile settings.

#include "libqml/components/mainwindow/main_window_config_ids.h"
#include "libqml/components/mainwindow/main_window_geometry.h"

#include "log_capture.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using QML::MainWindowGeometry;

namespace {
// Builds a configuration document from id-value pairs and escapes each value so that markup stays
// text; for example, {"162": "true"} gives <configuration name="Test"><value
// id="162">true</value></configuration>.
QByteArray configurationDocument(const QVariantMap& values)
{
    QByteArray xml = "<configuration name=\"Test\">";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += "<value id=\"" + it.key().toUtf8() + "\">" + it.value().toString().toHtmlEscaped().toUtf8() + "</value>";
    return xml + "</configuration>";
}
} // namespace

// Each row reads the least size from a configuration built in memory and from button pictures made
// in initTestCase; cleanup clears the saved place so that rows do not share it.
class TestMainWindowGeometry : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_Dir;
    QStringList m_Images;

private slots:
    void initTestCase()
    {
        QVERIFY(m_Dir.isValid());
        // Transfer 30, conference 20 and park 12 pixels wide.
        const int widths[] = {30, 20, 12};
        for (int i = 0; i < 3; ++i) {
            const QString path = m_Dir.filePath(QStringLiteral("button%1.png").arg(i));
            // Each picture is 8 pixels high, and only its width counts toward the least width.
            QImage image(widths[i], 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path));
            m_Images << path;
        }
    }

    void cleanup()
    {
        Vyx::Settings app(Vyx::Settings::Application);
        // These four keys are the ones savedGeometry reads back.
        for (const char* key : {"mainwindowpos/x", "mainwindowpos/y", "mainwindowsize/w", "mainwindowsize/h"})
            app.remove(QLatin1String(key));
    }

    // The least size for a configuration and the frame's own least size
    // (the menu bar's: its width and height).
    void minimumSize_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("expected");
        const QString banner = QString::number(MainWindowConfig::Banner);
        const QString height = QString::number(MainWindowConfig::BannerHeight);
        // Without buttons or a banner, the least size is 245 wide and 425 high plus the bar's
        // height, so a 20-high bar gives 445; a bar wider than 245 sets the width.
        QTest::newRow("nothing offered, a narrow bar") << QVariantMap() << QSize(100, 20) << QSize(245, 445);
        QTest::newRow("a bar wider than the window") << QVariantMap() << QSize(600, 20) << QSize(600, 445);
        QTest::newRow("the bar as wide") << QVariantMap() << QSize(245, 20) << QSize(245, 445);
        // Each switched-on key adds its picture's width: all three give 245 + 30 + 20 + 12 = 307,
        // and two give 245 + 30 + 20 = 295, which is wider than a 280-wide bar.
        QTest::newRow("all three buttons")
            << QVariantMap{{"162", "true"}, {"163", "true"}, {"164", "true"}} << QSize(100, 20) << QSize(307, 445);
        QTest::newRow("buttons wider than the bar")
            << QVariantMap{{"162", "true"}, {"163", "true"}} << QSize(280, 20) << QSize(295, 445);
        // A banner adds its height, so 445 + 48 = 493, but a height written as markup adds
        // nothing.
        QTest::newRow("banner") << QVariantMap{{banner, "true"}, {height, "48"}} << QSize(100, 20) << QSize(245, 493);
        QTest::newRow("banner height that is markup")
            << QVariantMap{{banner, "true"}, {height, "<b>48</b>"}} << QSize(100, 20) << QSize(245, 445);
        // A bar height of -1 counts as 0, which leaves 425.
        QTest::newRow("no bar") << QVariantMap() << QSize(-1, -1) << QSize(245, 425);
    }

    void minimumSize()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QSize, frame);
        QFETCH(QSize, expected);
        const Vyx::Configuration::Config config(configurationDocument(values), QString());
        QVERIFY(config.isValid());
        // The pictures given; the program's own come from the theme.
        const QSize least = MainWindowGeometry::minimumSizeFor(&config, frame.height(), m_Images);
        // minimumSizeFor gets only the bar's height, so the widening to the bar's width is done
        // here.
        QCOMPARE(QSize(qMax(least.width(), frame.width()), least.height()), expected);
        // With no configuration, minimumSize gives the base size, widened to the bar, with a
        // negative bar height counted as 0.
        QCOMPARE(MainWindowGeometry::minimumSize(nullptr, frame),
                 QSize(qMax(245, frame.width()), qMax(0, frame.height()) + 425));
    }

    void callButtonsThatDoNotLoadAddNothing()
    {
        const Vyx::Configuration::Config config(
            configurationDocument({{"162", "true"}, {"163", "true"}, {"164", "true"}}), QString());
        // A file that does not exist, an empty path and a path outside the folder all fail to
        // load, so the three keys add nothing; an empty list adds nothing either.
        const QStringList missing{m_Dir.filePath(QStringLiteral("none.png")), QString(),
                                  m_Dir.filePath(QStringLiteral("../../etc/passwd"))};
        QCOMPARE(MainWindowGeometry::minimumSizeFor(&config, 0, missing), QSize(245, 425));
        QCOMPARE(MainWindowGeometry::minimumSizeFor(&config, 0, QStringList()), QSize(245, 425));
        // The program's own picture list has three entries.
        QCOMPARE(MainWindowGeometry::callButtonImages().size(), 3);
    }

    void atMostTheDesktopsHeight()
    {
        QCOMPARE(MainWindowGeometry::maximumSize(), QSize(QWIDGETSIZE_MAX, QApplication::desktop()->height()));
    }

    void thePlaceSavedIsReadBack_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("size");
        QTest::newRow("on the screen") << QPoint(120, 80) << QSize(320, 600);
        // A place to the left of and above the screen is read back unchanged, and so is an
        // all-zero one.
        QTest::newRow("left of and above it") << QPoint(-1900, -40) << QSize(300, 500);
        QTest::newRow("empty") << QPoint(0, 0) << QSize(0, 0);
    }

    void thePlaceSavedIsReadBack()
    {
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        MainWindowGeometry::saveGeometry(position, size);
        QCOMPARE(MainWindowGeometry::savedGeometry(), QRect(position, size));
    }

    // Settings edited by hand: what is no number reads as nothing.
    void hostileSettingsReadAsNothing_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("<script>1</script>"));
        QTest::newRow("a fraction") << QVariant(QStringLiteral("12.5e"));
        QTest::newRow("control characters") << QVariant(QStringLiteral("\x01\x1b"));
        QTest::newRow("empty") << QVariant(QString());
    }

    void hostileSettingsReadAsNothing()
    {
        QFETCH(QVariant, value);
        Vyx::Settings app(Vyx::Settings::Application);
        for (const char* key : {"mainwindowpos/x", "mainwindowpos/y", "mainwindowsize/w", "mainwindowsize/h"})
            app.setValue(QLatin1String(key), value);
        // Every value that is not a number reads as 0, so the place is an all-zero rectangle.
        QCOMPARE(MainWindowGeometry::savedGeometry(), QRect(0, 0, 0, 0));
    }
};

QTEST_MAIN(TestMainWindowGeometry)
#include "tst_main_window_geometry.moc"
