#include "app/startup/background_services.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/core/initialization_progress_service.h"
#include "app/core/service_locator.h"
#include "app/core/version_mismatch_exception.h"
#include "app/data/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_status_service.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

void reportProgress(const char* message, double step)
{
    InitializationProgressService::instance().updateProgress(QString::fromLatin1(message), step);
}

}  // namespace

BackgroundServices::BackgroundServices(QObject* parent) : QObject(parent) {}

void BackgroundServices::start()
{
    verifyDatabase();
}

void BackgroundServices::verifyDatabase()
{
    // Only a signed-in user's file is repaired: before anyone signs in there is
    // no file to repair, and opening "app.db" would create one. Each sign-in
    // and each restored session repairs its own file when it opens it.
    const std::optional<QString> user = AppDatabase::currentUsername();
    if (!user) {
        AppLogger::i(QStringLiteral("No user signed in yet - the schema is verified when the user's file opens"));
        reportProgress("Database verified", 6);
        initializeConnectivity();
        return;
    }
    // The check runs on a worker over a connection of its own.
    QString path;
    try {
        path = AppDatabase::pathFor(*user);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Database schema verification failed"), error);
        initializeConnectivity();
        return;
    }
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [path] {
        try {
            const std::unique_ptr<AppDatabase> database = AppDatabase::open(path);
            database->ensureProductsTableSchema();
            database->ensureSettingsTableSchema();
            return QString();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    })).then([this](const QString& failure) {
        if (failure.isEmpty()) {
            AppLogger::i(QStringLiteral("Database schema verified successfully"));
            reportProgress("Database verified", 6);
        } else {
            AppLogger::e(QStringLiteral("Database schema verification failed"), failure);
        }
        initializeConnectivity();
    });
}

void BackgroundServices::initializeConnectivity()
{
    try {
        ConnectivityService::instance().initializeAtStart(this, [this] {
            AppLogger::i(QStringLiteral("ConnectivityService initialized successfully"));
            reportProgress("Connectivity initialized", 7);
            initializeSync();
        });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("ConnectivityService initialization failed"), error);
        initializeSync();
    }
}

void BackgroundServices::initializeSync()
{
    try {
        // Before the first run, so every run's result is kept with its file
        // whether or not a view shows it.
        (void)SyncStatusService::instance();
        sl().get<AutoSyncService>().initialize();
        AppLogger::i(QStringLiteral("AutoSyncService initialized successfully"));
        reportProgress("Sync service initialized", 8);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("AutoSyncService initialization failed"), error);
    }
    initializeHostedBackend();
}

void BackgroundServices::initializeHostedBackend()
{
    // The hosted backend's session and the chat start at sign-in, from the
    // environment file's settings; this step says whether they can.
    const EnvConfig& env = EnvConfig::current();
    const auto has = [&env](const char* key) { return !env.value(QLatin1String(key)).trimmed().isEmpty(); };
    if (!has("SUPABASE_URL") || !has("SUPABASE_ANON_KEY")) {
        AppLogger::i(QStringLiteral("SupabaseUserService not configured - hosted backend set-up skipped"));
        AppLogger::i(QStringLiteral("Messaging: global messaging service not configured - skipped"));
    } else if (!has("AUTH_EMAIL_DOMAIN")) {
        AppLogger::w(QStringLiteral("Hosted backend configured without AUTH_EMAIL_DOMAIN - the chat cannot sign in"));
    } else {
        AppLogger::i(QStringLiteral("Hosted backend configured - the chat starts at sign-in"));
    }
    // The step swallows its own failures, so it counts as returned.
    reportProgress("Supabase initialized", 9);
    checkAppVersion();
}

void BackgroundServices::checkAppVersion()
{
    if (!PostgresService::instance().dbname()) {
        done();
        return;
    }
    AppLogger::i(QStringLiteral("Checking app version after service initialization..."));
    // The check talks to the remote server: never on the UI thread.
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [] {
        try {
            PostgresService::instance().syncAppVersion();
            return QString();
        } catch (const VersionMismatchException& mismatch) {
            return QStringLiteral("mismatch:") + mismatch.message();
        } catch (const std::exception& error) {
            return QStringLiteral("failure:") + QString::fromUtf8(error.what());
        }
    })).then([this](const QString& outcome) {
        if (outcome.isEmpty())
            AppLogger::i(QStringLiteral("App version check completed"));
        else if (outcome.startsWith(QLatin1String("mismatch:")))
            AppLogger::e(QStringLiteral("Version mismatch detected in background services: ") + outcome.mid(9));
        else
            AppLogger::w(QStringLiteral("Version sync failed in background services: ") + outcome.mid(8));
        done();
    });
}

void BackgroundServices::done()
{
    emit finished();
    deleteLater();
}

}  // namespace orvo

#include "moc_background_services.cpp"
