// What the views show of the sync at any moment: the unsent rows of the
// signed-in file per table (counted again when its tables change and after
// each run), the last run's result of that file (kept in the preferences,
// so it is there after a restart), whether the server is unreachable (the
// connectivity probe or the last run said so), and whether a run goes on.
// One process-wide instance on the UI thread; counts on the UI thread's
// connection (an indexed count per table).
#pragma once

#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_run_result.h"
#include "base/sqlite/connection.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class SyncStatusService : public QObject {
    Q_OBJECT
public:
    // Table changes are counted again after this pause (a burst counts once).
    static constexpr int kRecountDelayMs = 250;

    [[nodiscard]] static SyncStatusService& instance();

    // Follows the signed-in file (a view showing the status calls it): counts
    // its rows and reads its last result; nothing when nobody is signed in.
    void watchCurrentFile();
    // Counts now.
    void recount();

    [[nodiscard]] const std::vector<BacklogTable>& backlog() const { return backlog_; }
    [[nodiscard]] int unsentCount() const { return SyncBacklog::total(backlog_); }
    [[nodiscard]] const std::optional<SyncRunResult>& lastResult() const { return last_; }
    [[nodiscard]] bool isOffline() const;
    [[nodiscard]] bool isSyncing() const;

    // The preference key of a file's last result.
    [[nodiscard]] static QString resultKey(const QString& file);

signals:
    // Any of the above changed.
    void changed();

private:
    SyncStatusService();
    void onRunFinished(const SyncRunResult& result);
    void store(const SyncRunResult& result);
    void load();

    QString file_;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
    QTimer recount_;
    std::vector<BacklogTable> backlog_;
    std::optional<SyncRunResult> last_;
    bool runOffline_ = false;
};

}  // namespace orvo
