// The run a sync worker thread is executing: the business file it opened at
// the start (the signed-in account's, kept for the whole run) and whether the
// run must stop (quitting, sign-out). Services reach it through current(),
// which is null outside a run. Thread-local: each worker sees its own.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <stdexcept>
#include <vector>

#include <pqxx/connection>

namespace orvo {

class AppDatabase;

// A run that was stopped (sign-out, another account, quitting) before its
// next step or batch: not a failure, never retried.
class SyncRunEnded : public std::runtime_error {
public:
    explicit SyncRunEnded(const QString& why) : std::runtime_error(why.toStdString()) {}
};

class SyncRun {
public:
    // `db` may be null (nobody signed in); `stillCurrent` throws SyncRunEnded when the run must stop.
    // While the run lives, its local connection lets a waiting writer (the UI thread) in between
    // its short write transactions.
    SyncRun(AppDatabase* db, std::function<void()> stillCurrent);
    ~SyncRun();
    SyncRun(const SyncRun&) = delete;
    SyncRun& operator=(const SyncRun&) = delete;

    [[nodiscard]] static SyncRun* current();
    [[nodiscard]] AppDatabase* database() const { return db_; }
    void checkStillCurrent() const
    {
        if (stillCurrent_) stillCurrent_();
    }
    // Between batches: throws SyncRunEnded when the current run must stop; nothing outside a run.
    static void checkpoint();

    // Who hears how far a table's rows have come (table, rows done, rows in all) while the run
    // lives; reportRows tells the current run's listener, nothing outside a run or without one.
    using RowProgress = std::function<void(const QString& table, long long done, long long total)>;
    void setRowProgress(RowProgress listener) { rowProgress_ = std::move(listener); }
    [[nodiscard]] const RowProgress& rowProgress() const { return rowProgress_; }
    static void reportRows(const QString& table, long long done, long long total);

    // Who hears that a step of the run (one table's sync) ended while the run lives; endStep tells
    // the current run's listener, nothing outside a run or without one.
    void setStepEnded(std::function<void()> listener) { stepEnded_ = std::move(listener); }
    static void endStep();

    // The run's remote connection to `database`, if one is kept and still open.
    [[nodiscard]] std::shared_ptr<pqxx::connection> remoteConnection(const QString& database) const;
    // With a `restKey` (a pooled connection), the connection rests for the next run once this one
    // ends well (SyncConnection::rest); a run that ends by an exception closes it.
    void keepRemoteConnection(const QString& database, std::shared_ptr<pqxx::connection> connection,
                              std::string restKey = {});
    [[nodiscard]] bool hasRemoteConnectionInUse() const { return remote_ && remote_.use_count() > 1; }

    // Every remote connection the run opened, so quitting can cancel the
    // statement one of them is waiting on. Tracking is on the run's thread;
    // cancelRemoteStatements may be called from any thread while the run lives.
    void trackRemoteConnection(const std::shared_ptr<pqxx::connection>& connection);
    // Whether the run's connection checked which server history the file's
    // cursors belong to (before any table); marked once the check went through.
    [[nodiscard]] bool historyChecked() const { return historyChecked_; }
    void markHistoryChecked() { historyChecked_ = true; }

    // Asks the server to cancel whatever each open connection is running;
    // answers how many cancel requests were sent.
    int cancelRemoteStatements();

private:
    AppDatabase* db_;
    QString remoteDatabase_;
    std::shared_ptr<pqxx::connection> remote_;
    std::string restKey_;
    std::function<void()> stillCurrent_;
    RowProgress rowProgress_;
    std::function<void()> stepEnded_;
    SyncRun* previous_;
    bool yieldedBefore_ = false;  // the local connection's own setting, given back at the end
    bool historyChecked_ = false;
    std::mutex trackedMutex_;
    std::vector<std::weak_ptr<pqxx::connection>> tracked_;
};

}  // namespace orvo
