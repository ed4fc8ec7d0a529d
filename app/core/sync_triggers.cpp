#include "app/core/sync_triggers.h"

#include "app/core/app_logger.h"

#include <exception>
#include <mutex>

namespace orvo {

namespace {

// Held while a report is handed over, so an instance unbound meanwhile is never called after.
std::recursive_mutex& bindingMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

SyncTriggers*& boundInstance()
{
    static SyncTriggers* instance = nullptr;
    return instance;
}

}  // namespace

void SyncTriggers::report(const QString& file, const QSet<QString>& tables)
{
    std::lock_guard lock(bindingMutex());
    SyncTriggers* instance = boundInstance();
    if (!instance || tables.isEmpty()) return;
    try {
        instance->writeCommitted(file, tables);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("A committed write could not ask for a sync: ") + QString::fromUtf8(error.what()));
    }
}

SyncTriggers* SyncTriggers::bind(SyncTriggers* instance)
{
    std::lock_guard lock(bindingMutex());
    SyncTriggers* before = boundInstance();
    boundInstance() = instance;
    return before;
}

SyncTriggers* SyncTriggers::bound()
{
    std::lock_guard lock(bindingMutex());
    return boundInstance();
}

}  // namespace orvo
