/*
 * Decides whether real screens can be read, and otherwise paints test and demo display pictures.
 * readsScreens() is the switch the other calls consult: it needs a QGuiApplication on the xcb
 * platform with at least one screen. Without that, one display with id 0 stands for a painted test
 * picture whose bar moves with the tick.
 */
#include "ScreenCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace BrevClient {

bool ScreenCapture::readsScreens()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
           && QGuiApplication::platformName() == QLatin1String("xcb") && !QGuiApplication::screens().isEmpty();
}

QList<Display> ScreenCapture::displays()
{
    QList<Display> list;
    if (readsScreens()) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i)
            list.append(Display{i, screens.at(i)->name(), screens.at(i)->size()});
        return list;
    }
    list.append(Display{0, QStringLiteral("Test picture"), QSize(TestWidth, TestHeight)});
    return list;
}

std::optional<QImage> ScreenCapture::getDisplayImage(qint64 display, quint64 tick)
{
    if (readsScreens()) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        // An id outside the screen list gives nothing rather than an out-of-range access.
        if (display < 0 || display >= screens.size())
            return std::nullopt;
        QImage image = screens.at(int(display))->grabWindow(0).toImage();
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    // Without real screens, only display 0 exists.
    if (display != 0)
        return std::nullopt;
    return testPicture(tick);
}

bool ScreenCapture::isDemoDisplay(qint64 id)
{
    if (id < FirstDemoDisplay || id > LastDemoDisplay)
        return false;
    if (!readsScreens())
        return true;
    // With real screens, a demo-range id counts only if it lies past the screen count; with 3
    // screens, id 64 qualifies.
    return id >= QGuiApplication::screens().size();
}

QImage ScreenCapture::demoDisplayImage(qint64 id, quint64 tick)
{
    QImage image = testPicture(tick, QStringLiteral("Display %1").arg(id + 1));
    // A tint of its own, so that two displays' pictures differ.
    QPainter painter(&image);
    // A 40-pixel band across the bottom with hue id × 67 mod 360; id 64 gives 4288 % 360 = 328.
    painter.fillRect(QRect(0, image.height() - 40, image.width(), 40),
                     QColor::fromHsv(int(quint64(id) * 67 % 360), 160, 200));
    painter.end();
    return image;
}

QImage ScreenCapture::testPicture(quint64 tick, const QString& caption)
{
    QImage image(TestWidth, TestHeight, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x60, 0xa0));
    QPainter painter(&image);
    // Four coloured quarters, so that a scaled copy is still recognisable.
    painter.fillRect(0, 0, TestWidth / 2, TestHeight / 2, QColor(0xe0, 0x30, 0x30));
    painter.fillRect(TestWidth / 2, TestHeight / 2, TestWidth / 2, TestHeight / 2, QColor(0x30, 0xc0, 0x30));
    const int barWidth = TestWidth / 8;
    // The bar is 80 pixels wide and moves 16 pixels per tick, wrapping within 560; tick 40 gives
    // 640 % 560 = 80.
    const int x = int((tick * 16) % quint64(TestWidth - barWidth));
    painter.fillRect(x, TestHeight / 2 - 20, barWidth, 40, Qt::yellow);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 8, TestWidth - 16, 24), Qt::AlignLeft | Qt::TextSingleLine,
                     QStringLiteral("%1 %2").arg(caption.left(80).simplified()).arg(tick));
    painter.end();
    return image;
}

} // namespace BrevClient
