// The emergency-address service's answers: the session description (the
// whole input) and the status pieces (each line of the input).
#include "fuzz_support.h"

#include "Utils/Windows/external_service_verification.h"

#include <QUrl>
#include <QUrlQuery>

using Utils::ExternalServiceVerification;

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));

    const ExternalServiceVerification::SessionDescription description
        = ExternalServiceVerification::parseSessionDescription(body);
    if (description.problem.isEmpty()) {
        // A usable description has two http or https addresses.
        QVERIFY(ExternalServiceVerification::addressProblem(description.redirectUrl).isEmpty());
        QVERIFY(ExternalServiceVerification::addressProblem(description.statusUrl).isEmpty());
        const QString password = QStringLiteral("Pw-7q!x");
        for (bool inQuery : {false, true}) {
            const QUrl page = ExternalServiceVerification::pageUrl(QUrl(description.redirectUrl, QUrl::StrictMode),
                                                                   QStringLiteral("user"), password, inQuery);
            // The page stays on the service's host and scheme, carries the
            // password back whole, and its loggable form never shows it.
            QVERIFY(page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https"));
            QVERIFY(page.host() == QUrl(description.redirectUrl, QUrl::StrictMode).host());
            // (The service's own "pwd" item, if any, stays ahead of ours.)
            QVERIFY(inQuery ? QUrlQuery(page).allQueryItemValues(QStringLiteral("pwd"), QUrl::FullyDecoded).last()
                                  == password
                            : page.password() == password);
            if (!description.redirectUrl.contains(password))
                QVERIFY(!ExternalServiceVerification::loggable(page).contains(password));
        }
    } else {
        QVERIFY(description.statusUrl.isEmpty() || description.redirectUrl.isEmpty()
                || !ExternalServiceVerification::addressProblem(description.redirectUrl).isEmpty()
                || !ExternalServiceVerification::addressProblem(description.statusUrl).isEmpty()
                || body.size() > ExternalServiceVerification::MaxBodyBytes);
    }

    for (const QByteArray& piece : body.split('\n')) {
        int code = -12345;
        if (ExternalServiceVerification::statusCodeOf(piece, &code))
            QVERIFY(code >= -1000000000 && code <= 1000000000);
        else
            QVERIFY(code == -12345);
    }
}
