// A mailbox's message-summary notices over SIP: any body is read or
// refused, the counts stay within their bounds, and the reason is short.
#include "fuzz_support.h"

#include <Vyx/Sip/SipMessageSummary.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    namespace Summary = Vyx::Sip::SipMessageSummary;
    const QByteArray body = FuzzSupport::bytes(data, size);
    const Summary::Summary read = Summary::parse(body);
    QVERIFY(read.voice >= 0 && read.voice <= Summary::MaxCount);
    QVERIFY(read.video >= 0 && read.video <= Summary::MaxCount);
    QVERIFY(read.problem.size() < 300);
    // A body refused counts nothing, and says why.
    if (!read.valid)
        QVERIFY(read.voice == 0 && read.video == 0 && !read.problem.isEmpty());
    // Nothing new when nothing waits.
    if (!read.waiting)
        QVERIFY(read.voice == 0 && read.video == 0);
    QVERIFY(body.size() <= Summary::MaxBodyBytes || !read.valid);
}
