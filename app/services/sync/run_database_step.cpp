#include "app/services/sync/run_database_step.h"

#include "app/core/app_logger.h"

namespace orvo {

std::unique_ptr<SyncStep> runDatabaseStep(const QString& signedOutWarning, RunDatabaseBody body)
{
    return std::make_unique<FunctionSyncStep>(
        [signedOutWarning, body = std::move(body)](const SyncProgressCallback& onProgress, const SyncClashResolver&) {
            SyncRun* run = SyncRun::current();
            if (!run || !run->database()) {
                AppLogger::w(signedOutWarning);
                return;
            }
            body(*run->database(), onProgress);
        });
}

}  // namespace orvo
