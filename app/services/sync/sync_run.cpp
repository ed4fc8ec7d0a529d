#include "app/services/sync/sync_run.h"

namespace orvo {

namespace {
thread_local SyncRun* currentRun = nullptr;
}

SyncRun::SyncRun(AppDatabase* db, std::function<void()> stillCurrent)
    : db_(db), stillCurrent_(std::move(stillCurrent)), previous_(currentRun)
{
    currentRun = this;
}

SyncRun::~SyncRun()
{
    currentRun = previous_;
}

SyncRun* SyncRun::current()
{
    return currentRun;
}

std::shared_ptr<pqxx::connection> SyncRun::remoteConnection(const QString& database) const
{
    if (!remote_ || database != remoteDatabase_ || !remote_->is_open()) return nullptr;
    // Still held by a step (a nested push of a referenced row): that one gets its own.
    if (remote_.use_count() > 1) return nullptr;
    return remote_;
}

void SyncRun::keepRemoteConnection(const QString& database, std::shared_ptr<pqxx::connection> connection)
{
    remoteDatabase_ = database;
    remote_ = std::move(connection);
}

void SyncRun::checkpoint()
{
    if (currentRun) currentRun->checkStillCurrent();
}

}  // namespace orvo
