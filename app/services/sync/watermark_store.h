// The watermark row of one entity in `sync_states`: read, guarded against
// moving backwards, and written whole (both columns) with up to three
// attempts. Two retry rules share the writer: the declared services wait
// 100 ms then 200 ms and never fail the run; the hand-written services wait
// 1 s then 2 s and fail after the third attempt. Used on the thread of the
// database object it is given; one per run.
#pragma once

#include "app/data/tables/settings_tables.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class AppDatabase;
struct PullCursor;

class WatermarkStore {
public:
    enum class Kind { pull, push };

    WatermarkStore(AppDatabase& db, QString entity);

    // In a run that has not connected yet, connects first (the server history check).
    [[nodiscard]] std::optional<db::SyncState> read() const;
    // The parsed watermark; nullopt without a row, without a value, or for a
    // text that does not parse ("Error parsing <kind> watermark: ..." logged).
    [[nodiscard]] std::optional<QDateTime> last(Kind kind) const;
    // Stores `value` unless it lies before the stored one (four warnings);
    // the write is retried and never throws.
    void update(Kind kind, const QDateTime& value);
    // Writes both texts, three attempts, 100 / 200 ms apart; logs and returns on failure.
    void writeWithRetry(Kind kind, const std::optional<QString>& pullText, const std::optional<QString>& pushText);
    // The hand-written services' writer: 1000 / 2000 ms apart, throws the last error.
    void writeWithFrameRetry(Kind kind, const std::optional<QString>& pullText,
                             const std::optional<QString>& pushText, const QString& logKey = {});

    // The stored pull cursor, or nullopt (no row, an ISO watermark, other text).
    [[nodiscard]] std::optional<PullCursor> pullCursor() const;
    // Writes `cursor` unless the stored one is further on; call inside the
    // transaction of the batch it covers (a failure throws, rolling it back).
    void storePullCursor(const PullCursor& cursor);

    // Tests: what waits between attempts (QThread::msleep by default).
    static void setSleeperForTesting(std::function<void(int ms)> sleeper);

private:
    void writeOnce(const std::optional<QString>& pullText, const std::optional<QString>& pushText);
    static void sleep(int ms);

    AppDatabase& db_;
    QString entity_;
};

}  // namespace orvo
