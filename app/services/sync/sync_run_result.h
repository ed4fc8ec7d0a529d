// What one sync run did, as the user is told it: "completed" only when every
// row went up and every pulled row was stored; otherwise how many rows were
// not sent and, per table, why (the server refused them, a step failed, the
// server could not be reached, or they wait for the next run). Built on the
// sync worker from the run's facts; kept as JSON so the last result of a
// user's file is shown again after a restart. A plain value.
#pragma once

#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_refusals.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

// Why a table still has unsent rows after a run.
enum class SyncShortfallReason { refused, failed, offline, stopped, waiting };

struct SyncTableShortfall {
    QString table;
    int unsent = 0;
    SyncShortfallReason reason = SyncShortfallReason::waiting;
    QString detail;  // the server's or the failure's text, first line

    bool operator==(const SyncTableShortfall&) const = default;
};

// What a run leaves behind, gathered on the worker as the run ends.
struct SyncRunFacts {
    std::vector<SyncRefusal> refusals;
    std::optional<QString> error;    // the failed step's text
    bool offline = false;            // the failure was the server not answering
    std::optional<QString> stopped;  // why the run ended early (sign-out, cancel, quit)
    std::optional<std::vector<BacklogTable>> backlog;  // none: the file could not be read
    int parked = 0;
};

struct SyncRunResult {
    enum class Outcome { completed, incomplete, failed, offline, stopped };

    Outcome outcome = Outcome::completed;
    QDateTime finishedAt;
    int unsent = 0;  // rows not on the server after the run
    int parked = 0;  // pulled rows that could not be stored here
    std::vector<SyncTableShortfall> tables;
    std::vector<SyncRefusal> refusals;
    QString error;  // a failed step's text, or why the run stopped
    QString file;   // the business file the run synced (not kept in the JSON)

    [[nodiscard]] static SyncRunResult from(const SyncRunFacts& facts, const QDateTime& at);
    [[nodiscard]] bool completed() const { return outcome == Outcome::completed; }
    // English, for the log and the progress line: "Sync completed successfully",
    // "Sync finished: 3 rows not sent (contacts 3: refused by the server: …)".
    [[nodiscard]] QString summary() const;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<SyncRunResult> fromJson(const QJsonObject& json);
};

[[nodiscard]] QString toString(SyncRunResult::Outcome outcome);
[[nodiscard]] QString toString(SyncShortfallReason reason);

}  // namespace orvo
