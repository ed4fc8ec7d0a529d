// The long-lived sync worker: one thread that runs the queued requests one at
// a time through the chains, each on a database object of its own over the
// business file of the account that was signed in when the request started.
// A run belongs to that account and file: when the user signs out or another
// signs in, it stops before its next step (or batch) and is not retried;
// quitting lets the current batch finish and stops; a remote statement still
// running after a short grace (a push waiting on a row lock) is cancelled on
// the server, and the next run redoes that batch. Answers reach the queue
// on the UI thread. Made and stopped on the UI thread; owns its registry.
#pragma once

#include "app/services/sync/auto_sync_service.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace orvo {

class AppDatabase;
class SyncRun;
class SyncServiceRegistry;

class SyncWorker : public SyncRequestExecutor {
public:
    struct Options {
        // The app-version check; PostgresService::syncAppVersion when empty.
        std::function<void()> versionCheck;
    };

    // How long quitting waits for the running batch before it cancels the remote statement.
    static constexpr int kCancelGraceMs = 2000;

    // `scheduler` is the queue it runs for: its module gate, its follow-ups and clash questions.
    SyncWorker(AutoSyncService& scheduler, std::unique_ptr<SyncServiceRegistry> registry, Options options = {});
    ~SyncWorker() override;

    void execute(const SyncRequest& request, std::function<void(Outcome, const QString&)> done) override;
    void stop() override;
    void cancelCurrent() override;

    // True on the UI thread while the tables a run wrote are announced to its
    // connection: those changes came from the server and ask for no sync.
    [[nodiscard]] static bool isAnnouncingRunChanges();

private:
    class Environment;
    void run(const SyncRequest& request, int ticket, const std::function<void(Outcome, const QString&)>& done);
    void sendLeftBehind(const SyncRequest& request, Environment& environment, AppDatabase& own);
    void setActiveRun(SyncRun* run);
    void cancelActiveRun();

    AutoSyncService& scheduler_;
    std::unique_ptr<SyncServiceRegistry> registry_;
    Options options_;
    QThread thread_;
    // The thread starts with the first request: a start that signs nobody in runs none.
    std::once_flag started_;
    std::unique_ptr<QObject> workerContext_;
    QObject uiContext_;
    std::atomic<bool> stopping_{false};
    // Each request handed over takes the next ticket; a cancel names the last
    // one handed, so a late cancel never ends the request after it.
    std::atomic<int> handed_{0};
    std::atomic<int> cancelled_{0};
    std::mutex activeMutex_;
    SyncRun* activeRun_ = nullptr;  // the run on the worker thread, guarded by activeMutex_
};

}  // namespace orvo
