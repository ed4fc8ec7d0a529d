// The table sync services of the program, built once and kept for the life of
// the process: the chains and the full sync find them here by key ("contacts",
// "products", "settings", "hr.jobs" ...). A key without a service is a table
// whose sync this build does not have; the runs pass it over with a warning.
// Filled on the UI thread before the first run; read by the sync worker.
#pragma once

#include "app/services/sync/sync_step.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace orvo {

class SyncServiceRegistry {
public:
    // The people-management tables in the order their syncs run.
    [[nodiscard]] static const QStringList& peopleManagementOrder();

    void add(const QString& key, std::unique_ptr<SyncStep> service);
    // The service of `key`, or null.
    [[nodiscard]] SyncStep* service(const QString& key) const;
    [[nodiscard]] bool empty() const { return services_.empty(); }

private:
    std::map<QString, std::unique_ptr<SyncStep>> services_;
};

}  // namespace orvo
