#include "chat/state/provider_memory_manager.h"

#include "chat/utils/logger.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvo::chat {

ProviderMemoryManager& ProviderMemoryManager::instance()
{
    static ProviderMemoryManager shared;
    return shared;
}

void ProviderMemoryManager::registerProvider(const QString& key)
{
    registered_.insert(key, clock_.nowMs());
    if (registered_.size() > maxRecorded) performCleanup();
}

void ProviderMemoryManager::unregisterProvider(const QString& key) { registered_.remove(key); }

QStringList ProviderMemoryManager::getProvidersForCleanup() const
{
    const qint64 now = clock_.nowMs();
    std::vector<std::pair<qint64, QString>> old;
    for (auto it = registered_.cbegin(); it != registered_.cend(); ++it) {
        if (now - it.value() > maxAgeMs) old.emplace_back(it.value(), it.key());
    }
    std::sort(old.begin(), old.end());
    QStringList keys;
    for (const auto& entry : old) keys << entry.second;
    return keys;
}

void ProviderMemoryManager::performCleanup()
{
    const QStringList candidates = getProvidersForCleanup();
    const qsizetype wanted = candidates.size() > 20 ? candidates.size()
                                                    : qsizetype(std::lround(registered_.size() * 0.2));
    const qsizetype removing = std::min(wanted, candidates.size());
    for (qsizetype i = 0; i < removing; ++i) registered_.remove(candidates[i]);
    Logger::debug(QStringLiteral("MEMORY: Cleaned up %1 providers").arg(removing));
    Logger::debug(QStringLiteral("MEMORY: Active providers: %1").arg(registered_.size()));
}

}  // namespace orvo::chat
