// Colour files of the theme object.
#include "fuzz_support.h"

#include "libqml/style/qml_style.h"

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QByteArray input = FuzzSupport::bytes(data, size);
    QList<QPair<int, QString>> bad;
    const auto rows = QML::Style::parseColourCsv(input, &bad);
    // Every row kept or refused comes from a line of its own.
    const int lines = input.count('\n') + input.count('\r') + 1;
    QVERIFY(rows.size() + bad.size() <= lines);
    for (const auto& refused : bad)
        QVERIFY(refused.first >= 1 && refused.first <= lines);
}
