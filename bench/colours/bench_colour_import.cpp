// Times the import of colour files of growing size (new names, as in a file
// made by hand or by a tool) and prints each time against the smallest: a
// linear import gives ratios close to the ratios of the sizes. First line:
// the theme object made with its default colours, against a bare
// QQmlPropertyMap given the same names and values one insert each (the
// least a property map of them costs), medians of 201 makings.

#include "libqml/style/qml_style.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlPropertyMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    {
        const QVariantMap defaults = QML::Style().colors();
        std::vector<double> styleUs, mapUs;
        for (int round = 0; round < 201; ++round) {
            QElapsedTimer timer;
            timer.start();
            {
                QML::Style style;
            }
            styleUs.push_back(timer.nsecsElapsed() / 1e3);
            timer.restart();
            {
                QQmlPropertyMap map;
                for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
                    map.insert(it.key(), it.value());
            }
            mapUs.push_back(timer.nsecsElapsed() / 1e3);
        }
        std::sort(styleUs.begin(), styleUs.end());
        std::sort(mapUs.begin(), mapUs.end());
        const double style = styleUs[styleUs.size() / 2], map = mapUs[mapUs.size() / 2];
        std::printf("theme object with its %d default colours: %.1f us, a bare property map of them: %.1f us, "
                    "ratio %.2f\n",
                    int(defaults.size()), style, map, style / map);
    }
    QTemporaryDir dir;
    const QList<int> sizes{1000, 2000, 4000, 8000, 16000};
    double reference = 0;
    for (int size : sizes) {
        const QString path = dir.filePath(QStringLiteral("colours-%1.csv").arg(size));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < size; ++i)
            file.write(QStringLiteral("colour%1,#%2\r\n").arg(i).arg(i % 0xffffff, 6, 16, QLatin1Char('0')).toUtf8());
        file.close();
        QML::Style style;
        QElapsedTimer timer;
        timer.start();
        style.importCsv(path);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (reference == 0)
            reference = ms;
        std::printf("%6d names: %9.1f ms  (x%.1f for x%.0f the names)\n", size, ms, ms / reference,
                    double(size) / sizes.first());
    }
    return 0;
}
