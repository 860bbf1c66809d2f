// The records QML documents log through the logger item.
#include "fuzz_support.h"

#include "libqml/items/qml_logger.h"

// Each input is one record; a record canDecode accepts is decoded twice, and both decodes must
// give the same success flag.
void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QString message = FuzzSupport::text(data, size);
    bool ok = false;
    bool okAgain = false;
    if (QML::Logger::canDecode(message)) {
        QML::Logger::decode(message, &ok);
        QML::Logger::decode(message, &okAgain);
        QVERIFY(ok == okAgain);
    }
    // Every record, decodable or not, still goes through the logging call.
    QML::Logger::logQmlMessage(message);
}
