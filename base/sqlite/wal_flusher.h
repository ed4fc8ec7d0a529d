// Makes a connection's write-ahead log durable on a thread of its own, so the
// thread that commits (the UI thread, committing with synchronous = NORMAL)
// never waits for the disk. Each commit takes a ticket; the ticket's future
// finishes once the log holding that commit was flushed to the disk. The
// copying of the log back into the file (the checkpoint) runs on that thread too.
#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <atomic>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

struct sqlite3;

namespace orvo::sql {

// The write-ahead log beside a database file, flushed to the disk on the
// calling thread. Follows the log when it is removed and made anew.
class WalLogFile {
public:
    explicit WalLogFile(QString databasePath);
    ~WalLogFile();
    WalLogFile(const WalLogFile&) = delete;
    WalLogFile& operator=(const WalLogFile&) = delete;
    // Throws std::runtime_error when the disk refuses.
    void flush();

private:
    const QString walPath_;
    int fd_ = -1;
};

class WalFlusher {
public:
    // `databasePath`: the database file; its log is the file beside it with "-wal" added.
    explicit WalFlusher(QString databasePath);
    ~WalFlusher();  // flushes what was asked before it returns
    WalFlusher(const WalFlusher&) = delete;
    WalFlusher& operator=(const WalFlusher&) = delete;

    // A commit was written to the log: the ticket of its flush.
    std::uint64_t requestFlush();
    // Finishes once the ticket's flush is done; at once for one already done.
    // A failed flush finishes it with the error, and the next flush tries again.
    [[nodiscard]] QFuture<void> whenFlushed(std::uint64_t ticket);
    // The last ticket handed out (0 before the first commit).
    [[nodiscard]] std::uint64_t lastTicket() const;
    // How many flushes reached the disk.
    [[nodiscard]] std::uint64_t flushCount() const;
    // Tests: runs on the flushing thread just before each flush.
    void setBeforeFlushForTesting(std::function<void()> hook);

    // Copies the log back into the file soon, after the flushes asked so far,
    // over a connection of its own (passive: never waits for a lock).
    void requestCheckpoint();
    // How many checkpoints ran (failed ones included).
    [[nodiscard]] std::uint64_t checkpointCount() const;
    // Tests: runs on the flushing thread just before each checkpoint.
    void setBeforeCheckpointForTesting(std::function<void()> hook);
    // Lets go of the file before its connection closes, so that closing it
    // (the last connection) still copies the log back and removes it.
    void closeCheckpointHandle();

private:
    void run();
    void checkpoint(std::uint64_t askedInEpoch);

    const QString databasePath_;
    WalLogFile log_;
    std::mutex checkpointMutex_;        // guards checkpointDb_
    sqlite3* checkpointDb_ = nullptr;
    std::atomic<std::uint64_t> closeEpoch_{0};  // one more at each closeCheckpointHandle
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t requested_ = 0;
    std::uint64_t attempted_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t flushes_ = 0;
    bool stopping_ = false;
    bool checkpointAsked_ = false;
    std::uint64_t checkpoints_ = 0;
    std::multimap<std::uint64_t, QPromise<void>> waiting_;
    std::function<void()> beforeFlush_;
    std::function<void()> beforeCheckpoint_;
    std::thread thread_;
};

}  // namespace orvo::sql
