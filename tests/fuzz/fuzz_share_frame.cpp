// Shared frames: the first 12 bytes give width, height and format (32-bit
// little-endian numbers), the rest is the pixels. Whatever arrives, the
// decoder answers with a frame of exactly that size within the limits, or
// refuses with a reason; a decoded frame encodes back to the same data.
#include "fuzz_support.h"

#include <BrevClient/FrameCodec.h>

#include <QtEndian>

namespace {

using BrevClient::FrameCodec;

void checkData(const QVariantMap& data)
{
    QString why;
    const QImage frame = FrameCodec::decode(data, &why);
    if (frame.isNull()) {
        QVERIFY(!why.isEmpty());
        return;
    }
    QVERIFY(why.isEmpty());
    QVERIFY(FrameCodec::sizeAllowed(frame.width(), frame.height()));
    QCOMPARE(qint64(frame.width()) * frame.height() * 4, qint64(data.value(FrameCodec::Bytes).toByteArray().size()));
    const QVariantMap again = FrameCodec::encode(frame);
    QCOMPARE(again.value(FrameCodec::Bytes).toByteArray(), data.value(FrameCodec::Bytes).toByteArray());
    QCOMPARE(again.value(FrameCodec::Width).toInt(), frame.width());
}

} // namespace

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    ensureApplication();
    quietLog();
    const QByteArray input = bytes(data, size);
    if (input.size() < 12) {
        checkData({{FrameCodec::Bytes, input}});
        return;
    }
    const qint32 width = qFromLittleEndian<qint32>(input.constData());
    const qint32 height = qFromLittleEndian<qint32>(input.constData() + 4);
    const qint32 format = qFromLittleEndian<qint32>(input.constData() + 8);
    const QByteArray pixels = input.mid(12);
    checkData({{FrameCodec::Width, width},
               {FrameCodec::Height, height},
               {FrameCodec::Format, format},
               {FrameCodec::Bytes, pixels}});
    // The same numbers as fractions and as text are never taken.
    const QImage asText = FrameCodec::decode({{FrameCodec::Width, QString::number(width)},
                                              {FrameCodec::Height, QString::number(height)},
                                              {FrameCodec::Format, format},
                                              {FrameCodec::Bytes, pixels}});
    QVERIFY(asText.isNull());
    checkData({{FrameCodec::Width, width + 0.5},
               {FrameCodec::Height, height},
               {FrameCodec::Format, format},
               {FrameCodec::Bytes, pixels}});
}
