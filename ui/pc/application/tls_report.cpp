#include "application/tls_report.h"

#include <Hyl/Core/Logging/Log.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

TlsReport::TlsReport(std::function<void()> log, QObject* parent)
    : QObject(parent)
    , m_Log(std::move(log))
{}

void TlsReport::watch(QNetworkAccessManager* manager)
{
    if (!manager || m_Reported)
        return;
    // Not through the checked macro: a second watch of the same manager is
    // refused on purpose (Qt::UniqueConnection), which is no failure.
    CONNECT5(manager, &QNetworkAccessManager::encrypted, this, &TlsReport::onEncrypted, Qt::UniqueConnection);
}

void TlsReport::onEncrypted()
{
    if (m_Reported)
        return;
    m_Reported = true;
    if (m_Log)
        m_Log();
}
