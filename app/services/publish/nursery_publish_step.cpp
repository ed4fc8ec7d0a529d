/*
 * Wraps one publication run in a sync step whose checks happen when the step runs, not when it is
 * built. The current run supplies the local database, the sync connection the company, and the
 * hosted backend the session. A missing piece or an unreachable backend logs a warning and ends
 * the step normally.
 */
#include "app/services/publish/nursery_publish_step.h"

#include "app/core/app_logger.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/publish/nursery_remote.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/ui_call.h"

namespace orvo {

std::unique_ptr<SyncStep> nurseryPublishStep(NurseryPublisher::SyncRequest requestSync)
{
    // `requestSync` is captured by value because the step outlives this call.
    return std::make_unique<FunctionSyncStep>([requestSync](const SyncProgressCallback&, const SyncClashResolver&) {
        SyncRun* run = SyncRun::current();
        const auto company = SyncConnection::signedInDatabase();
        if (!run || !run->database() || !company || company->isEmpty()) {
            AppLogger::w(QStringLiteral("Skipping Supabase nursery sync: no user logged in"));
            return;
        }
        // Both session calls go through `UiCall` with the object they concern, since this code
        // runs on the sync worker.
        backend::BackendSession* session = UiCall::run<backend::BackendSession*>(
            &HostedBackend::instance(), [] { return HostedBackend::instance().session(); });
        const bool signedIn =
            session && UiCall::run<bool>(session, [session] { return session->isSignedIn(); });
        if (!signedIn) {
            AppLogger::w(QStringLiteral("Skipping Supabase nursery sync: no backend session"));
            return;
        }
        BackendNurseryRemote remote(*session);
        try {
            (void)NurseryPublisher(*run->database(), remote, *company, requestSync).publishScheduled();
        } catch (const NurseryBackendUnreachable& error) {
            AppLogger::w(QStringLiteral("Skipping Supabase nursery sync: backend unreachable (%1)")
                             .arg(QString::fromStdString(error.what())));
        }
    });
}

}  // namespace orvo
