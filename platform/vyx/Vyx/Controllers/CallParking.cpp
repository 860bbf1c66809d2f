/*
 * Keeps a call's park extension on a CallParking child of the call, found by its object name and
 * made on first use by of(). park() sends the park request and, on success, hands the service's
 * detail to setExtension. setExtension accepts digits only and signals a change; detailOf turns a
 * reply into that detail.
 */
#include "CallParking.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Vocabulary/Calls.h>

#include <QPointer>
#include <QRegularExpression>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Controllers {

namespace {
// The name by which of() and extensionOf() find the one parking object among the call's direct
// children.
const QString ObjectName = QStringLiteral("callParking");
}

CallParking::CallParking(QObject* call)
    : QObject(call)
{
    setObjectName(ObjectName);
}

CallParking* CallParking::of(MediaEngine::CallBasePtr* call)
{
    if (!call)
        return nullptr;
    if (auto* parking = call->findChild<CallParking*>(ObjectName, Qt::FindDirectChildrenOnly))
        return parking;
    // Parented to the call, so it is destroyed with the call.
    return new CallParking(call);
}

QString CallParking::extensionOf(const MediaEngine::CallBasePtr* call)
{
    // Unlike of(), this never creates the object, so a call that was never parked reads as empty.
    const auto* parking = call ? call->findChild<CallParking*>(ObjectName, Qt::FindDirectChildrenOnly) : nullptr;
    return parking ? parking->extension() : QString();
}

void CallParking::park(const MediaEngine::Call& call, const QString& extension, const QString& sessionId)
{
    if (!call)
        return;
    // The guard makes a late reply skip the store if the parking object is gone by then.
    QPointer<CallParking> parking(of(call.get()));
    call->park(extension.trimmed(), [parking, sessionId](bool ok, const QString& detail) {
        if (!ok)
            LOG_WARNING() << "Session " << sessionId << ": the call was not parked: " << detail;
        else if (parking)
            parking->setExtension(detail);
    });
}

QString CallParking::detailOf(const Backend::Reply& reply)
{
    if (!reply.success)
        return reply.error;
    const QVariant extension = reply.data.value(CallsWords::Field::Extension);
    // A non-text extension, such as a number, yields an empty detail.
    return extension.userType() == QMetaType::QString ? extension.toString() : QString();
}

void CallParking::setExtension(const QString& extension)
{
    // Accepts from one digit up to the vocabulary's maximum; an empty text or "12a" fails.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(CallsWords::MaxParkExtensionDigits));
    if (!digits.match(extension).hasMatch()) {
        // At most 64 characters of the rejected text are logged.
        LOG_WARNING() << "CallParking: the service named no usable park extension: \"" << extension.left(64) << "\"";
        return;
    }
    if (extension == m_Extension)
        return;
    m_Extension = extension;
    emit extensionChanged();
}

} // namespace Controllers
} // namespace Vyx
