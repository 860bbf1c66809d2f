#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <functional>

class QThread;

namespace Vyx {
namespace Xmpp {

// The certificate authorities the system trusts, loaded once on a worker
// thread of their own: reading them takes long enough (and longer on a busy
// machine) to freeze a window if done on its thread at every sign-in. The
// back end makes one as it is created; its sign-ins wait for it without
// blocking the event loop.
class SystemAuthorities : public QObject
{
    Q_OBJECT

public:
    using Loader = std::function<QList<QSslCertificate>()>;

    // Starts loading at once with `loader` (the system's authorities when
    // none is given; a test gives its own).
    explicit SystemAuthorities(QObject* parent = nullptr, Loader loader = Loader());
    // Waits for the worker when it is still loading.
    ~SystemAuthorities() override;

    bool isReady() const { return m_Ready; }
    // The authorities; none until ready.
    QList<QSslCertificate> certificates() const { return m_Certificates; }

    // Runs `then` from the event loop once the authorities are ready (at the
    // next pass when they already are), while `context` lives.
    void whenReady(QObject* context, std::function<void()> then);

signals:
    void ready();

private:
    QThread* m_Worker = nullptr;
    QList<QSslCertificate> m_Certificates;
    bool m_Ready = false;
};

} // namespace Xmpp
} // namespace Vyx
