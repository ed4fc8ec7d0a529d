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

void SyncRun::checkpoint()
{
    if (currentRun) currentRun->checkStillCurrent();
}

}  // namespace orvo
