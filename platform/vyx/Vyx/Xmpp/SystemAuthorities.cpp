/*
 * Loads the system's certificate authorities on a low-priority worker thread that the constructor
 * starts. The worker posts the list back to the object's own thread, where it is stored, marked
 * ready and announced through ready(). whenReady() either schedules its callback at once or waits
 * for that signal. The destructor joins the worker before deleting it.
 */
#include "SystemAuthorities.h"

#include <Hyl/Core/Logging/Log.h>

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

namespace Vyx {
namespace Xmpp {

SystemAuthorities::SystemAuthorities(QObject* parent, Loader loader)
    : QObject(parent)
{
    if (!loader)
        loader = [] { return QSslConfiguration::systemCaCertificates(); };
    // The worker lambda holds its own copy of `loader`, including the default one set just above,
    // and uses `this` only to post the result back.
    m_Worker = QThread::create([this, loader] {
        QElapsedTimer clock;
        clock.start();
        const QList<QSslCertificate> loaded = loader();
        const qint64 took = clock.elapsed();
        // Handed over on this object's thread; dropped with the object.
        QMetaObject::invokeMethod(
            this,
            [this, loaded, took] {
                m_Certificates = loaded;
                m_Ready = true;
                LOG_INFO() << "XMPP: " << loaded.size() << " certificate authorities of the system loaded in " << took
                           << " ms";
                emit ready();
            },
            Qt::QueuedConnection);
    });
    m_Worker->setObjectName(QStringLiteral("SystemAuthorities"));
    m_Worker->start(QThread::LowPriority);
}

SystemAuthorities::~SystemAuthorities()
{
    // The worker captures `this`, so it is joined before the object it refers to is gone.
    m_Worker->wait();
    delete m_Worker;
}

void SystemAuthorities::whenReady(QObject* context, std::function<void()> then)
{
    if (m_Ready) {
        QTimer::singleShot(0, context, std::move(then));
        return;
    }
    // Once: the connection goes after its first call.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &SystemAuthorities::ready, context, [connection, then] {
        QObject::disconnect(*connection);
        then();
    });
}

} // namespace Xmpp
} // namespace Vyx
