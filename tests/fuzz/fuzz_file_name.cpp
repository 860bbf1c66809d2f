// The name an offered file is saved under: what a peer names its file, as
// the receiving side reduces it, and the names it steps to when that one is
// taken.
#include "fuzz_support.h"

#include <Vyx/Controllers/FileTransferController.h>

using Vyx::Controllers::FileTransferController;

namespace {

// A name the file system takes whole and that shows as it reads: within
// 255 bytes, whole characters, no folder, no character that changes how
// the rest reads.
void checkName(const QString& name)
{
    QVERIFY(!name.isEmpty());
    const QByteArray encoded = name.toUtf8();
    QVERIFY2(encoded.size() <= 255, qPrintable(QString::number(encoded.size())));
    QCOMPARE(QString::fromUtf8(encoded), name);
    QVERIFY(!name.contains(QLatin1Char('/')));
    QVERIFY(name != QLatin1String(".") && name != QLatin1String(".."));
    for (const uint code : name.toUcs4()) {
        switch (QChar::category(code)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            QVERIFY2(false, qPrintable(QStringLiteral("U+%1 kept").arg(code, 4, 16)));
            break;
        default: break;
        }
    }
}

} // namespace

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    const QString offered = FuzzSupport::text(data, size);
    const QString name = FileTransferController::safeFileName(offered);
    checkName(name);
    QVERIFY(!name.contains(QLatin1Char('\\')));
    QVERIFY(!name.startsWith(QLatin1Char('.')));
    // Reduced once, it stays as it is.
    QCOMPARE(FileTransferController::safeFileName(name), name);
    for (const int number : {0, 1, 10, 9999}) {
        const QString numbered = FileTransferController::numberedName(name, number);
        checkName(numbered);
        if (number > 0)
            QVERIFY(numbered.contains(QStringLiteral(" (%1)").arg(number)));
        const QString partial = FileTransferController::partialName(numbered);
        checkName(partial);
        QVERIFY(partial.endsWith(QLatin1String(".tavo-part")));
    }
}
