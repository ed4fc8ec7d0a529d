// The program's sync worker over one table, the expenses of one file, handed
// to the sync queue as its executor: runs of the real engine on the test
// cluster without the rest of the composition.
#pragma once

#include "app/data/app_database.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_worker.h"
#include "tests/services/sync/sync_test_env.h"

#include <memory>

namespace orvo::test {

inline std::shared_ptr<SyncWorker> expensesWorker(const QString& devicePath)
{
    auto registry = std::make_unique<SyncServiceRegistry>(SyncOrder::of({{.key = QStringLiteral("expenses")}}));
    registry->add(QStringLiteral("expenses"),
                  std::make_unique<FunctionSyncStep>([devicePath](const SyncProgressCallback&, const SyncClashResolver&) {
                      auto db = AppDatabase::open(devicePath);
                      BaseSyncService(*db, QStringLiteral("expenses"), expensesConfig()).pullThenPush();
                  }));
    SyncWorker::Options options;
    options.versionCheck = [] {};
    return std::make_shared<SyncWorker>(AutoSyncService::instance(), std::move(registry), options);
}

inline void useWorker(AutoSyncService& sync, std::shared_ptr<SyncWorker> worker)
{
    sync.resetForTesting(10);
    sync.setFeatureGate([](const QString&) { return true; });
    sync.setExecutor(std::move(worker));
}

}  // namespace orvo::test
