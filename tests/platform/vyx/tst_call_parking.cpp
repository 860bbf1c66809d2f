// Where a parked call waits: the park extension the service's answer to
// the park request names is kept on the call; what is not a park extension,
// a refusal, or an answer that never comes leaves none.

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Controllers/CallParking.h>
#include <Vyx/MediaEngine/Call.h>

#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::CallParking;
using Vyx::MediaEngine::Call;
using Vyx::MediaEngine::CallBasePtr;

// Drives CallParking against a Call whose requester is a test lambda that records each request and
// answers at once through its done callback. The lambda builds the answer from the row's success
// flag and named extension. The test checks the request that was sent, the extension kept on the
// call, and how often extensionChanged fired. A second test covers a call that was never parked, a
// null call, and a call built with an empty Requester.
class TestCallParking : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the answer's success, the value under its extension key (an invalid QVariant
    // leaves the key out), and the extension the call should keep. Twenty digits is kept and
    // twenty-one is not; anything other than a plain run of digits keeps an empty one, and so does
    // a refusal.
    void theAnswersExtensionIsKept_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QVariant>("named");
        QTest::addColumn<QString>("kept");
        QTest::newRow("own extension") << true << QVariant(QStringLiteral("705")) << QStringLiteral("705");
        QTest::newRow("twenty digits") << true << QVariant(QStringLiteral("12345678901234567890"))
                                       << QStringLiteral("12345678901234567890");
        QTest::newRow("twenty-one digits") << true << QVariant(QStringLiteral("123456789012345678901")) << QString();
        QTest::newRow("none named") << true << QVariant() << QString();
        QTest::newRow("empty") << true << QVariant(QString()) << QString();
        QTest::newRow("markup") << true << QVariant(QStringLiteral("<b>7</b>")) << QString();
        QTest::newRow("digits and a line") << true << QVariant(QStringLiteral("705\n706")) << QString();
        QTest::newRow("a list") << true << QVariant(QStringList{QStringLiteral("705")}) << QString();
        QTest::newRow("refused") << false << QVariant(QStringLiteral("705")) << QString();
    }

    void theAnswersExtensionIsKept()
    {
        QFETCH(bool, success);
        QFETCH(QVariant, named);
        QFETCH(QString, kept);
        // Each request is recorded as verb, call id and the to argument joined by spaces, so one
        // comparison checks all three.
        QStringList asked;
        Call call(new CallBasePtr(QStringLiteral("call-7"), QStringLiteral("bob@example.org"), false, false,
                                  [&](const QString& verb, const QString& callId, const QVariantMap& arguments,
                                      const CallBasePtr::Done& done) {
                                      asked << verb + QLatin1Char(' ') + callId + QLatin1Char(' ')
                                                   + arguments.value(QStringLiteral("to")).toString();
                                      Vyx::Backend::Reply reply;
                                      reply.success = success;
                                      reply.error = success ? QString() : QStringLiteral("no park here");
                                      if (named.isValid())
                                          reply.data.insert(QStringLiteral("extension"), named);
                                      // done runs inside the request, before park returns, so the
                                      // checks below need no event loop.
                                      done(reply.success, CallParking::detailOf(reply));
                                  }));
        call->setCallState(CallBasePtr::InACall);
        QSignalSpy changed(CallParking::of(call.get()), &CallParking::extensionChanged);
        // The padded extension shows trimming: the request recorded below carries plain 705.
        CallParking::park(call, QStringLiteral(" 705 "), QStringLiteral("session-1"));
        QCOMPARE(asked, QStringList{QStringLiteral("park call-7 705")});
        QCOMPARE(CallParking::extensionOf(call.get()), kept);
        // extensionChanged fires once when an extension is kept, and not at all when none is.
        QCOMPARE(changed.count(), kept.isEmpty() ? 0 : 1);
        // For one Call, of hands back the same object each time it is asked.
        QCOMPARE(CallParking::of(call.get()), CallParking::of(call.get()));
    }

    void aCallNeverParkedHasNoExtension()
    {
        Call call(new CallBasePtr(QStringLiteral("call-8"), QStringLiteral("bob@example.org"), false, false,
                                  CallBasePtr::Requester()));
        QCOMPARE(CallParking::extensionOf(call.get()), QString());
        QCOMPARE(CallParking::extensionOf(nullptr), QString());
        QCOMPARE(CallParking::of(nullptr), nullptr);
        // Parking a null Call, or a call with an empty Requester, must leave no extension and must
        // not fail.
        CallParking::park(Call(), QStringLiteral("705"), QStringLiteral("session-1"));
        CallParking::park(call, QStringLiteral("705"), QStringLiteral("session-1"));
        QCOMPARE(CallParking::extensionOf(call.get()), QString());
    }
};

QTEST_GUILESS_MAIN(TestCallParking)
#include "tst_call_parking.moc"
