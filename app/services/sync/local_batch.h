// A run's local writes in short transactions: one opens when a write needs
// it and commits once it has been open its time (a few milliseconds), or at
// once when a writer of this process (the UI thread) waits for the file, so
// that writer waits for one row, not a batch. An open one is rolled back when
// the batch ends without it committed. Sync worker, over its connection; owned
// by the step that writes.
#pragma once

#include <QElapsedTimer>

#include <memory>

namespace orvo {

namespace sql {
class Connection;
class Transaction;
}  // namespace sql

class LocalBatch {
public:
    LocalBatch(sql::Connection& connection, int limitMs);
    ~LocalBatch();
    LocalBatch(const LocalBatch&) = delete;
    LocalBatch& operator=(const LocalBatch&) = delete;

    // Opens a transaction unless one is open.
    void open();
    // Whether the open transaction has been open its time, or a writer waits.
    [[nodiscard]] bool due() const;
    // Commits the open transaction, if any.
    void end();
    // Commits the open transaction once it is due.
    void endIfDue();

private:
    sql::Connection& connection_;
    int limitMs_;
    std::unique_ptr<sql::Transaction> open_;
    QElapsedTimer held_;
};

}  // namespace orvo
