/*
 * Assembles the table, people and nursery sync steps into one registry and hands it to the worker
 * returned as the executor. The same scheduler goes to the worker and into the nursery step, whose
 * callback turns a reported type into a follow-up request on it.
 */
#include "app/services/publish/nursery_publish_step.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/people_sync_services.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_worker.h"
#include "app/services/sync/table_sync_steps.h"

namespace orvo {

std::unique_ptr<SyncServiceRegistry> makeSyncServiceRegistry(const SyncOrder& order, AutoSyncService& scheduler)
{
    auto registry = std::make_unique<SyncServiceRegistry>(order);
    addTableSyncSteps(*registry);
    addPeopleSyncSteps(*registry);
    // The callback holds the scheduler by reference and is kept with the step, so the scheduler
    // must outlive the registry. The id is ignored, and a type other than these four requests
    // nothing.
    registry->add(QStringLiteral("supabase_nursery"), nurseryPublishStep([&sync = scheduler](const QString& type, qint64) {
                      if (type == QLatin1String("task")) sync.requestFollowUp(SyncRequestType::taskChange);
                      else if (type == QLatin1String("student")) sync.requestFollowUp(SyncRequestType::studentChange);
                      else if (type == QLatin1String("student_note"))
                          sync.requestFollowUp(SyncRequestType::studentNoteChange);
                      else if (type == QLatin1String("student_group"))
                          sync.requestFollowUp(SyncRequestType::studentGroupChange);
                  }));
    return registry;
}

std::shared_ptr<SyncRequestExecutor> makeSyncExecutor(const SyncOrder& order, AutoSyncService& scheduler)
{
    return std::make_shared<SyncWorker>(scheduler, makeSyncServiceRegistry(order, scheduler));
}

}  // namespace orvo
