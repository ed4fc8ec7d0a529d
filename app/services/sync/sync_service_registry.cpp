/*
 * Holds the sync steps by key and owns them, so the pointers service() hands out stay valid only
 * while their entry stays in place.
 */
#include "app/services/sync/sync_service_registry.h"

namespace orvo {

void SyncServiceRegistry::add(const QString& key, std::unique_ptr<SyncStep> service)
{
    // Adding a key again destroys the earlier step.
    services_[key] = std::move(service);
}

SyncStep* SyncServiceRegistry::service(const QString& key) const
{
    const auto found = services_.find(key);
    return found == services_.end() ? nullptr : found->second.get();
}

QStringList SyncServiceRegistry::keys() const
{
    QStringList keys;
    for (const auto& [key, service] : services_) keys << key;
    return keys;
}

}  // namespace orvo
