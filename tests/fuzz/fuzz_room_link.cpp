// Room links: each line is one command-line argument.
#include "fuzz_support.h"

#include "application/instance_message.h"

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    for (const QString& argument : FuzzSupport::text(data, size).split(QLatin1Char('\n'))) {
        const QString link = InstanceMessage::linkOfArgument(argument);
        // A link is taken from its own argument, never made up.
        QVERIFY(link.isNull() || link.size() <= argument.size());
        QVERIFY(link.isNull() || argument.contains(QLatin1String("tavo:"), Qt::CaseInsensitive));
    }
}
