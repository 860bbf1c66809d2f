// Room links: each line is one command-line argument.
#include "fuzz_support.h"

#include "application/instance_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    for (const QString& argument : FuzzSupport::text(data, size).split(QLatin1Char('\n')))
        InstanceMessage::linkOfArgument(argument);
    return 0;
}
