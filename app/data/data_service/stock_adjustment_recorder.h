// Stock moves that belong to no sale or purchase (an opening stock, a change
// by hand, a count) as one stockAdjustment document with a line per move. The
// server books the document's lines into its warehouse rows, so such a move
// travels as a move and several devices' moves all count; here the warehouse
// row moves at once and the move waits under its document until the server
// has booked it. A count also leaves a record of what was counted against
// which figure (`stock_counts`), so two devices counting one pair meet on the
// server. On the thread of the database it is given, inside the caller's
// transaction when there is one.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class StockAdjustmentRecorder {
public:
    struct Move {
        QString productId;
        qint64 change = 0;
    };

    explicit StockAdjustmentRecorder(AppDatabase& db) : db_(db) {}

    // The number the document takes (the numbering lives above this layer);
    // without one it is numbered when the file next opens.
    void setOrderNumber(QString number) { orderNumber_ = std::move(number); }

    // One document in `warehouseId` for the moves that are not 0 (all of
    // them with `keepZero`: an adjustment of 0 made by hand is still history);
    // none when no move is left. `reason` is each line's note. Returns the
    // document's local id, or 0.
    qint64 record(const QString& warehouseId, const std::vector<Move>& moves, const QString& reason,
                  bool keepZero = false);
    // A count of `counted` against `seen`, the figure the user was shown: the
    // move of the difference, and the count's record. Returns the change.
    qint64 recordCount(const QString& productId, const QString& warehouseId, qint64 counted, qint64 seen,
                       const QString& reason);

private:
    AppDatabase& db_;
    std::optional<QString> orderNumber_;
};

}  // namespace orvo
