#include "app/services/sync/sync_run.h"

#include "app/data/app_database.h"
#include "app/services/sync/sync_connection.h"
#include "base/sqlite/connection.h"

#include <exception>

namespace orvo {

namespace {
thread_local SyncRun* currentRun = nullptr;
}

SyncRun::SyncRun(AppDatabase* db, std::function<void()> stillCurrent)
    : db_(db), stillCurrent_(std::move(stillCurrent)), previous_(currentRun)
{
    currentRun = this;
    if (db_) {
        yieldedBefore_ = db_->connection().yieldsToWaitingWriters();
        db_->connection().setYieldsToWaitingWriters(true);
    }
}

SyncRun::~SyncRun()
{
    if (db_) db_->connection().setYieldsToWaitingWriters(yieldedBefore_);
    currentRun = previous_;
    // Only a connection nothing else holds, left between transactions by a run that ended well.
    if (!restKey_.empty() && remote_ && remote_.use_count() == 1 && std::uncaught_exceptions() == 0) {
        {
            std::lock_guard lock(trackedMutex_);
            tracked_.clear();
        }
        SyncConnection::rest(restKey_, std::move(remote_));
    }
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

void SyncRun::keepRemoteConnection(const QString& database, std::shared_ptr<pqxx::connection> connection,
                                   std::string restKey)
{
    remoteDatabase_ = database;
    remote_ = std::move(connection);
    restKey_ = std::move(restKey);
}

void SyncRun::trackRemoteConnection(const std::shared_ptr<pqxx::connection>& connection)
{
    std::lock_guard lock(trackedMutex_);
    std::erase_if(tracked_, [](const std::weak_ptr<pqxx::connection>& c) { return c.expired(); });
    tracked_.push_back(connection);
}

int SyncRun::cancelRemoteStatements()
{
    std::lock_guard lock(trackedMutex_);
    int sent = 0;
    for (const auto& weak : tracked_) {
        // Held while cancelling: the run's thread cannot free it meanwhile.
        const std::shared_ptr<pqxx::connection> connection = weak.lock();
        if (!connection || !connection->is_open()) continue;
        try {
            connection->cancel_query();
            ++sent;
        } catch (const std::exception&) {
            // The server is gone: the statement ends with the connection.
        }
    }
    return sent;
}

void SyncRun::checkpoint()
{
    if (currentRun) currentRun->checkStillCurrent();
}

void SyncRun::reportRows(const QString& table, long long done, long long total)
{
    if (currentRun && currentRun->rowProgress_) currentRun->rowProgress_(table, done, total);
}

void SyncRun::endStep()
{
    if (currentRun && currentRun->stepEnded_) currentRun->stepEnded_();
}

}  // namespace orvo
