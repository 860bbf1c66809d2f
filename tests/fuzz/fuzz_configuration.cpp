// Configuration documents (the plain XML of a configuration file).
#include "fuzz_support.h"

#include <Vyx/Configuration/Config.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    const QByteArray input = FuzzSupport::bytes(data, size);
    Vyx::Configuration::Config config(input, QString());
    Vyx::Configuration::Config again(input, QString());
    // Reading a configuration depends on nothing but its bytes.
    QVERIFY(config.getName() == again.getName());
    QVERIFY(config.getString(1) == again.getString(1));
    QVERIFY(config.getInt(1002, 0) == again.getInt(1002, 0));
}
