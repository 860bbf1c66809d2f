// Colour files of the theme object.
#include "fuzz_support.h"

#include "libqml/style/qml_style.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    QList<QPair<int, QString>> bad;
    QML::Style::parseColourCsv(FuzzSupport::bytes(data, size), &bad);
    return 0;
}
