/*
 * Wraps a body in a step that finds its database only when the step runs, so a step built once
 * serves each later run with that run's own database.
 */
#include "app/services/sync/run_database_step.h"

#include "app/core/app_logger.h"
#include "app/services/sync/sync_connection.h"

namespace orvo {

std::unique_ptr<SyncStep> runDatabaseStep(const QString& signedOutWarning, RunDatabaseBody body)
{
    return std::make_unique<FunctionSyncStep>(
        [signedOutWarning, body = std::move(body)](const SyncProgressCallback& onProgress, const SyncClashResolver&) {
            // Looked up inside the step, not while it is built, when there may be no run yet.
            SyncRun* run = SyncRun::current();
            if (!run || !run->database()) {
                AppLogger::w(signedOutWarning);
                return;
            }
            body(*run->database(), onProgress);
        });
}

std::unique_ptr<SyncStep> engineTableStep(const QString& signedOutWarning, std::function<void(AppDatabase&)> body)
{
    return runDatabaseStep(signedOutWarning, [signedOutWarning, body = std::move(body)](AppDatabase& db,
                                                                                         const SyncProgressCallback&) {
        // Having a run database does not settle that somebody is signed in, so this is asked
        // separately; either way out logs the same warning once.
        if (!SyncConnection::signedInDatabase()) {
            AppLogger::w(signedOutWarning);
            return;
        }
        body(db);
    });
}

}  // namespace orvo
