#pragma once

#include <QObject>

#include <functional>

class QNetworkAccessManager;

// The TLS back end's report (its cipher list), written once, when the first
// encrypted connection of a watched network access manager is made: the
// back end is loaded then anyway, and a start-up that loaded it only to
// list its ciphers paid about 4 MiB and a few milliseconds for it.
class TlsReport : public QObject
{
    Q_OBJECT

public:
    // `log` writes the report (SettingsFolders::log_SSL_TLS_SupportedCiphers).
    explicit TlsReport(std::function<void()> log, QObject* parent = nullptr);

    // Reports at the manager's first encrypted connection, unless an earlier
    // one was reported.
    void watch(QNetworkAccessManager* manager);
    bool hasReported() const { return m_Reported; }

private:
    void onEncrypted();

    std::function<void()> m_Log;
    bool m_Reported = false;
};
