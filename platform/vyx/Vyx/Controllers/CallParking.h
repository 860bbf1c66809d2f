#pragma once

#include <Vyx/MediaEngine/Call.h>

#include <QObject>
#include <QString>

namespace Vyx {
namespace Backend {
struct Reply;
}
namespace Controllers {

// Where a call waits once the user parked it: the park extension the
// service names in its answer to the park request (the user's own, which
// the service chooses, or the one typed). It is kept on the call itself,
// so that the call's window can name it once the call has ended as parked.
class CallParking : public QObject
{
    Q_OBJECT

public:
    // The parking of that call: made on first use, owned by the call.
    static CallParking* of(MediaEngine::CallBasePtr* call);
    // The extension where that call waits; empty while none is known.
    static QString extensionOf(const MediaEngine::CallBasePtr* call);
    // Parks the call at `extension` (empty: the user's own) and keeps where
    // the service parked it; `sessionId` names the call's session in the log.
    static void park(const MediaEngine::Call& call, const QString& extension, const QString& sessionId);
    // What a call request's `done` hears of the service's answer: the error
    // when it failed, otherwise the park extension it names (empty if none).
    static QString detailOf(const Backend::Reply& reply);

    QString extension() const { return m_Extension; }

signals:
    void extensionChanged();

private:
    explicit CallParking(QObject* call);
    // Takes what the service named: digits only, as many as a park
    // extension may have; anything else is logged and left out.
    void setExtension(const QString& extension);

    QString m_Extension;
};

} // namespace Controllers
} // namespace Vyx
