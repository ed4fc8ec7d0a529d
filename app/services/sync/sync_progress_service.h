// The full sync (every table of the business in the order the modules'
// declarations give, each module's tables gated by its switch) and the live state around it: the flag
// that says a full sync runs and the progress reports of every sync step.
// startSync blocks and runs on the sync worker; updateProgress may be called
// from any thread; reports and the running flag reach the listeners of
// `progressChanged` and `syncingChanged` later on the UI thread, in publish
// order. One process-wide instance, owned by itself.
#pragma once

#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run_result.h"
#include "app/services/sync/sync_step.h"
#include "app/services/sync/synced_table.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class SyncCompletionService;

struct SyncProgress {
    SyncOperation operation = SyncOperation::push;
    int processed = 0;
    int total = 0;
    std::optional<QString> current;
    QString message;
    bool complete = false;

    [[nodiscard]] QString toString() const;
};

// One step of a full run: a declared table and the service that runs it.
struct FullSyncStep {
    SyncedTable table;
    SyncStep* service = nullptr;  // null: this build has no sync for it (skipped, logged)
    // The table it is pulled again after (the server recomputed it); empty: its own turn.
    QString after;
};

class SyncProgressService : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static SyncProgressService& instance();

    [[nodiscard]] bool isSyncRunning() const { return running_.load(); }
    [[nodiscard]] std::optional<SyncProgress> lastProgress() const;

    // How far the running full sync has brought one table's rows from the server.
    struct TableRows {
        QString table;
        qint64 done = 0;
        qint64 total = 0;
    };
    // The last table report of the running full sync; none between runs.
    [[nodiscard]] std::optional<TableRows> lastTableRows() const;
    // From any thread; reaches `tableRowsChanged` on the UI thread.
    void updateTableRows(const TableRows& rows);

    void updateProgress(const SyncProgress& progress);
    void resetSyncStatus();
    // A callback that reports through updateProgress with `label` before each message.
    [[nodiscard]] SyncProgressCallback callbackFor(const QString& label);

    // The full run's steps, in their order; a step's switch is asked as it
    // comes, so the switches the first step pulls choose the modules' tables.
    // Returns at once (nothing published) while one runs.
    // Throws the error of the failing step after reporting it; SyncRunEnded
    // when the run stopped between steps, or failed because it no longer
    // belongs to the signed-in account (not reported as a failure). The run's
    // result is published by whoever ran it (the chain runner).
    void startSync(const std::vector<FullSyncStep>& steps, SyncRunEnvironment& environment);

    // A run ended: kept as the last result, its summary published as the
    // final progress report, and `runFinished` emitted on the UI thread. The
    // log line leads with `heading` (the request and its time) when given.
    void publishResult(const SyncRunResult& result, const QString& heading = {});
    [[nodiscard]] std::optional<SyncRunResult> lastResult() const;
    // The rows the server refused in the last finished run (set aside, unsent).
    [[nodiscard]] std::vector<SyncRefusal> lastRefusals() const;

    // How long the last report stays after a run (2 s); tests shorten it.
    void setClearDelayForTesting(int ms) { clearDelayMs_ = ms; }

signals:
    void progressChanged(const orvo::SyncProgress& progress);
    void syncingChanged(bool running);
    void runFinished(const orvo::SyncRunResult& result);
    void tableRowsChanged(const orvo::SyncProgressService::TableRows& rows);

private:
    SyncProgressService();
    void publishRunning(bool running);
    quint64 setLast(const std::optional<SyncProgress>& progress);
    // The announcing tables that ran, in run order.
    QStringList runSteps(const std::vector<FullSyncStep>& steps, SyncRunEnvironment& environment);
    void finishRun();
    // The last report goes after the delay unless another came meanwhile.
    void clearLastLater(quint64 serial);

    std::atomic<bool> running_{false};
    std::atomic<int> generation_{0};
    mutable QMutex mutex_;
    std::optional<SyncProgress> last_;
    quint64 lastSerial_ = 0;  // counts reports, so a clear knows whether one came since
    std::optional<TableRows> lastRows_;
    std::optional<SyncRunResult> lastResult_;
    int clearDelayMs_ = 2000;
};

}  // namespace orvo

Q_DECLARE_METATYPE(orvo::SyncProgress)
Q_DECLARE_METATYPE(orvo::SyncProgressService::TableRows)
Q_DECLARE_METATYPE(orvo::SyncRunResult)
