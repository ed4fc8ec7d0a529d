#include "app/services/publish/nursery_publish_step.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/people_sync_services.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_worker.h"
#include "app/services/sync/table_sync_steps.h"

namespace orvo {

std::unique_ptr<SyncServiceRegistry> makeSyncServiceRegistry(const SyncOrder& order)
{
    auto registry = std::make_unique<SyncServiceRegistry>(order);
    addTableSyncSteps(*registry);
    addPeopleSyncSteps(*registry);
    registry->add(QStringLiteral("supabase_nursery"), nurseryPublishStep([](const QString& type, qint64) {
                      auto& triggers = AutoSyncService::instance();
                      if (type == QLatin1String("task")) triggers.triggerTaskSync();
                      else if (type == QLatin1String("student")) triggers.triggerStudentSync();
                      else if (type == QLatin1String("student_note")) triggers.triggerStudentNotesSync();
                      else if (type == QLatin1String("student_group")) triggers.triggerStudentGroupSync();
                  }));
    return registry;
}

std::shared_ptr<SyncRequestExecutor> makeSyncExecutor(const SyncOrder& order)
{
    return std::make_shared<SyncWorker>(makeSyncServiceRegistry(order));
}

}  // namespace orvo
