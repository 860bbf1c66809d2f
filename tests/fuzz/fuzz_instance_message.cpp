// The message a later start of the program hands over (framed or joined).
#include "fuzz_support.h"

#include "application/instance_message.h"

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QString message = FuzzSupport::text(data, size);
    QStringList arguments;
    if (InstanceMessage::decodeFramed(message, &arguments)) {
        // Arguments framed again arrive as they were.
        QStringList back;
        QVERIFY(InstanceMessage::decodeFramed(
                    InstanceMessage::forArguments(QStringList{QStringLiteral("tavo")} + arguments), &back)
                || arguments.isEmpty());
        QVERIFY(arguments.isEmpty() || back == arguments);
    }
    InstanceMessage::parse(message);
}
