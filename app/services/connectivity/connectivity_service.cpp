#include "app/services/connectivity/connectivity_service.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/core/preferences.h"

#include <QDateTime>
#include <QFuture>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

ConnectivityService& ConnectivityService::instance()
{
    static ConnectivityService service;
    return service;
}

ConnectivityService::ConnectivityService() : probe_(serverProbe()) {}

ConnectivityService::Probe ConnectivityService::serverProbe()
{
    return [] {
        const EnvConfig config = EnvConfig::current();
        const QString host = config.value(QStringLiteral("DB_HOST"));
        bool portOk = false;
        const int port = config.value(QStringLiteral("DB_PORT"), QStringLiteral("5432")).toInt(&portOk);
        if (host.isEmpty() || !portOk) return ProbeResult{false, QStringLiteral("no account server configured")};
        QTcpSocket socket;
        socket.connectToHost(host, static_cast<quint16>(port));
        if (!socket.waitForConnected(kProbeTimeoutMs)) return ProbeResult{false, socket.errorString()};
        socket.disconnectFromHost();
        return ProbeResult{true, {}};
    };
}

void ConnectivityService::setProbe(Probe probe)
{
    probe_ = std::move(probe);
}

void ConnectivityService::initialize(QObject* context, std::function<void()> done)
{
    testPostgresConnection(context, std::move(done));
}

void ConnectivityService::shouldSkipLogin(QObject* context, std::function<void(bool)> done)
{
    AppLogger::i(QStringLiteral("Checking if should skip login..."));
    AppLogger::i(QStringLiteral("PostgreSQL connected: ") + (connected_ ? QStringLiteral("true") : QStringLiteral("false")));
    auto answer = [done = std::move(done)] {
        AppLogger::i(QStringLiteral("Not skipping login - conditions not met"));
        if (done) done(false);
    };
    if (connected_) {
        answer();
        return;
    }
    AppLogger::i(QStringLiteral("Not connected to PostgreSQL, testing connection..."));
    testPostgresConnection(context, [this, answer = std::move(answer)] {
        AppLogger::i(QStringLiteral("After test - PostgreSQL connected: ") +
                     (connected_ ? QStringLiteral("true") : QStringLiteral("false")));
        answer();
    });
}

void ConnectivityService::testPostgresConnection(QObject* context, std::function<void()> done)
{
    // The caller's context guards `done`: a page that went away is not called.
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    QtConcurrent::run(probe_).then(this, [this, guard, guarded, done = std::move(done)](ProbeResult result) {
        if (result.reachable) {
            setConnected(true);
            markSuccessfulConnection();
            AppLogger::i(QStringLiteral("PostgreSQL connection successful"));
        } else {
            setConnected(false);
            AppLogger::w(QStringLiteral("PostgreSQL connection failed: ") + result.error);
        }
        if (done && (!guarded || guard)) done();
    });
}

void ConnectivityService::setConnected(bool connected)
{
    if (connected == connected_) return;
    connected_ = connected;
    emit connectedChanged(connected);
}

void ConnectivityService::markSuccessfulConnection()
{
    try {
        Preferences::setInt(QLatin1String(kLastSuccessfulConnectionKey), QDateTime::currentMSecsSinceEpoch());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error marking successful connection"), error);
    }
}

void ConnectivityService::resetForTesting()
{
    connected_ = false;
    probe_ = serverProbe();
}

}  // namespace orvo
