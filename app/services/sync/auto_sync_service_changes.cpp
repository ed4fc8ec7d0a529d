// The auto-sync service's look at the server between periodic runs: every
// few seconds the server's change mark, and a pull queued when it moved.
#include "app/services/sync/auto_sync_service.h"

#include "app/core/app_logger.h"
#include "app/services/sync/sync_clock.h"

namespace orvo {

void AutoSyncService::setChangeCheck(ChangeCheck check)
{
    changeCheck_ = std::move(check);
    const Schedule own = schedule();
    if (own->periodicTimer->isActive()) startChangeCheck(*own);
}

bool AutoSyncService::isChangeCheckActive() const
{
    return schedule()->changeTimer->isActive();
}

void AutoSyncService::startChangeCheck(SyncSchedule& schedule)
{
    schedule.changeTimer->stop();
    if (!changeCheck_) return;
    // The first look, at once, takes the mark the sign-in's run starts from:
    // one taken after that run would hide what came between its pull and the look.
    schedule.serverMark.reset();
    schedule.lookingAtServer = false;  // a look out with a check bound before goes unanswered
    schedule.changeTimer->start(kChangeCheckMs, true, [this] { lookAtServer(); });
    lookAtServer();
}

void AutoSyncService::lookAtServer()
{
    const Schedule own = schedule();
    if (!changeCheck_ || !own->periodicSyncEnabled || own->lookingAtServer) return;
    // A run going on or waiting pulls anyway; the looks after it compare with the mark before it.
    if (own->processing || !own->queue.empty()) return;
    own->lookingAtServer = true;
    std::weak_ptr<SyncSchedule> asked = own;
    changeCheck_([this, asked](std::optional<qint64> mark) {
        const Schedule schedule = asked.lock();
        // A session ended since: its schedule went with it.
        if (!schedule) return;
        schedule->lookingAtServer = false;
        if (!mark) return;  // the server did not answer: the periodic run still comes
        const bool moved = schedule->serverMark.has_value() && *schedule->serverMark != *mark;
        schedule->serverMark = mark;
        if (!moved || schedule != this->schedule() || !schedule->periodicSyncEnabled) return;
        AppLogger::i(QStringLiteral("The server changed since the last look, pulling now"));
        if (isSyncRunning() || isTypeQueued(*schedule, SyncRequestType::periodic)) return;
        queueSync(*schedule, {SyncRequestType::periodic, SyncPriority::normal, QStringLiteral("Server change sync"),
                              std::nullopt});
    });
}

}  // namespace orvo
