// The catch-up's marks in the preferences file (the sync flags, the backfill
// cursor), written from one thread of their own in the order they are given.
// A mark is in the process's store once that thread has run its change; the
// file is written after the marks taken together, outside the preferences'
// lock. A mark applied at once (`applyNow`) is in the store when the call
// returns, on the caller's thread; only its file write goes to the writer.
// A mark given with `expectMore` (a run's cursor, whose end flag
// follows a fraction of a millisecond later) waits up to `kGatherMs` for the
// next, so both go in one write: each write rewrites and syncs the whole
// file, half a millisecond of processor or more, beside the run's answer.
#pragma once

#include <functional>

class QSettings;

namespace orvo::chat {

class PreferenceMarks {
public:
    static constexpr int kGatherMs = 20;
    using Change = std::function<void(QSettings&)>;

    // `change` runs on the writer's thread, under the preferences' lock.
    static void post(Change change, bool expectMore = false);
    // The change in the process's store before this returns (true), under the
    // preferences' lock, the file written by the writer's thread as for a
    // posted mark. False when marks given earlier are not in the store yet:
    // the change is then posted behind them, and the caller waits as for `post`.
    [[nodiscard]] static bool applyNow(const Change& change, bool expectMore = false);
    // Waits until every mark given so far is in the file.
    static void flush();
};

}  // namespace orvo::chat
