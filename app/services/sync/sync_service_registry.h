// The table sync services of the program, built once and kept for the life of
// the process, and the order their tables run in: the chains and the full
// sync find them here by key ("contacts", "products", "settings", "hr.jobs"
// ...). A key without a service is a table whose sync this build does not
// have; the runs pass it over with a warning. Filled on the UI thread before
// the first run; read by the sync worker.
#pragma once

#include "app/services/sync/sync_order.h"
#include "app/services/sync/sync_step.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>

namespace orvo {

class SyncServiceRegistry {
public:
    // Without an order the runs sync nothing: the composition hands the one
    // made from the modules' declarations.
    explicit SyncServiceRegistry(SyncOrder order = {}) : order_(std::move(order)) {}

    [[nodiscard]] const SyncOrder& order() const { return order_; }
    void add(const QString& key, std::unique_ptr<SyncStep> service);
    // The service of `key`, or null.
    [[nodiscard]] SyncStep* service(const QString& key) const;
    [[nodiscard]] bool empty() const { return services_.empty(); }
    // The keys that have a service.
    [[nodiscard]] QStringList keys() const;

private:
    SyncOrder order_;
    std::map<QString, std::unique_ptr<SyncStep>> services_;
};

}  // namespace orvo
