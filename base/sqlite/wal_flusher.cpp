/*
 * Runs one background thread that syncs the log and checkpoints it, driven by counters and a flag
 * under mutex_. requestFlush() raises requested_ and wakes run(), which flushes through WalLogFile
 * and then finishes the promises that whenFlushed() parked in waiting_. Checkpoints use a separate
 * SQLite handle under checkpointMutex_, which is never held together with mutex_. Disk work
 * happens with mutex_ released, so callers asking for a ticket do not wait for it. Call
 * closeCheckpointHandle() before the database's own connection closes.
 */
#include "base/sqlite/wal_flusher.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::sql {

namespace {

std::runtime_error flushError(const char* what, const QString& path)
{
    return std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + std::strerror(errno));
}

}  // namespace

WalLogFile::WalLogFile(QString databasePath) : walPath_(std::move(databasePath) + QStringLiteral("-wal")) {}

WalLogFile::~WalLogFile()
{
    if (fd_ >= 0) ::close(fd_);
}

// thread_ is declared last, so the mutexes, counters and log_ that run() uses exist before the
// thread starts. log_ in turn needs databasePath_ built first.
WalFlusher::WalFlusher(QString databasePath)
    : databasePath_(std::move(databasePath)), log_(databasePath_), thread_([this] { run(); })
{
}

// run() leaves its loop only when no flush or checkpoint is outstanding, so the join can take as
// long as the disk does. A flush that fails here is not repeated.
WalFlusher::~WalFlusher()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::uint64_t WalFlusher::requestFlush()
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = ++requested_;
    }
    wake_.notify_one();
    return ticket;
}

QFuture<void> WalFlusher::whenFlushed(std::uint64_t ticket)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    std::lock_guard lock(mutex_);
    // Compared with done_, not attempted_: a ticket whose flush has already failed waits for a
    // later flush. With done_ 4 and a failed ticket 5, whenFlushed(5) finishes when the flush for
    // ticket 6 does, with that flush's result.
    if (ticket <= done_) {
        promise.finish();
        return future;
    }
    waiting_.emplace(ticket, std::move(promise));
    return future;
}

std::uint64_t WalFlusher::lastTicket() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

std::uint64_t WalFlusher::flushCount() const
{
    std::lock_guard lock(mutex_);
    return flushes_;
}

void WalFlusher::setBeforeFlushForTesting(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    beforeFlush_ = std::move(hook);
}

void WalFlusher::requestCheckpoint()
{
    {
        std::lock_guard lock(mutex_);
        checkpointAsked_ = true;
    }
    wake_.notify_one();
}

std::uint64_t WalFlusher::checkpointCount() const
{
    std::lock_guard lock(mutex_);
    return checkpoints_;
}

void WalFlusher::setBeforeCheckpointForTesting(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    beforeCheckpoint_ = std::move(hook);
}

void WalFlusher::closeCheckpointHandle()
{
    {
        std::lock_guard lock(mutex_);
        checkpointAsked_ = false;
    }
    // Waits for a running checkpoint to end. One that run() has picked up but not started is
    // stopped by the epoch: it was asked in epoch 3, the count becomes 4 here, and checkpoint(3)
    // returns without reopening the file.
    std::lock_guard lock(checkpointMutex_);
    if (checkpointDb_) sqlite3_close_v2(checkpointDb_);
    checkpointDb_ = nullptr;
    ++closeEpoch_;
}

void WalFlusher::checkpoint(std::uint64_t askedInEpoch)
{
    std::lock_guard lock(checkpointMutex_);
    if (closeEpoch_ != askedInEpoch) return;  // asked before its connection closed: not opened again for it
    if (!checkpointDb_) {
        const QByteArray file = QFile::encodeName(databasePath_);
        // Without SQLITE_OPEN_CREATE a missing database is an error, not a new empty file. NOMUTEX
        // suffices because checkpointMutex_ already serialises the use of this handle.
        const int rc = sqlite3_open_v2(file.constData(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = checkpointDb_ ? sqlite3_errmsg(checkpointDb_) : sqlite3_errstr(rc);
            // A failed open can still hand back a handle, which has to be closed; its message is
            // copied out beforehand.
            sqlite3_close_v2(checkpointDb_);
            checkpointDb_ = nullptr;
            throw std::runtime_error("Cannot open " + file.toStdString() + ": " + message);
        }
        // A new handle knows the file is in WAL mode only once it read it.
        if (sqlite3_exec(checkpointDb_, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(checkpointDb_);
            sqlite3_close_v2(checkpointDb_);
            checkpointDb_ = nullptr;
            throw std::runtime_error("Cannot read " + file.toStdString() + ": " + message);
        }
    }
    // Busy: a reader still needs part of the log, or another checkpoint runs; the next commit asks again.
    const int rc = sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw std::runtime_error(sqlite3_errmsg(checkpointDb_));
}

// Keeps done_ <= attempted_ <= requested_. Only this thread calls log_.flush(), so the log's
// descriptor needs no lock.
void WalFlusher::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || requested_ > attempted_ || checkpointAsked_; });
        // Flushes come first: a checkpoint waits until each ticket handed out has been attempted.
        if (requested_ <= attempted_ && checkpointAsked_) {
            // Cleared before the work starts, so a request made during this checkpoint leads to
            // another one.
            checkpointAsked_ = false;
            const auto hook = beforeCheckpoint_;
            const std::uint64_t epoch = closeEpoch_;
            lock.unlock();
            try {
                if (hook) hook();
                checkpoint(epoch);
            } catch (const std::exception& error) {
                qWarning("Checkpoint of %s failed: %s", qUtf8Printable(databasePath_), error.what());
            }
            lock.lock();
            ++checkpoints_;
            continue;
        }
        if (requested_ <= attempted_) {  // stopping with nothing left to flush
            lock.unlock();
            closeCheckpointHandle();
            return;
        }
        // One flush covers every commit asked for so far.
        const std::uint64_t target = requested_;
        const auto hook = beforeFlush_;
        // Commits can take tickets while the disk works. With requested_ at 7 and attempted_ at 4,
        // this one flush covers 5 to 7; a ticket 8 drawn meanwhile is left for the next round.
        lock.unlock();
        std::exception_ptr failure;
        try {
            if (hook) hook();
            log_.flush();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        std::vector<QPromise<void>> finished;
        attempted_ = target;  // a failure is tried again at the next commit, not in a loop
        if (!failure) {
            done_ = target;
            ++flushes_;
        }
        // The multimap is ordered by ticket, so the loop can stop at the first one above target.
        for (auto it = waiting_.begin(); it != waiting_.end() && it->first <= target;) {
            finished.push_back(std::move(it->second));
            it = waiting_.erase(it);
        }
        // Finishing a promise may run a continuation on this thread; if that called requestFlush()
        // with mutex_ held, it would deadlock.
        lock.unlock();
        for (auto& promise : finished) {
            if (failure) promise.setException(failure);
            promise.finish();
        }
        lock.lock();
    }
}

void WalLogFile::flush()
{
    // The log is removed when the last connection closes and made anew by
    // the next one: a handle to the old file would flush nothing of the new.
    struct stat onDisk {};
    if (::stat(QFile::encodeName(walPath_).constData(), &onDisk) != 0) {
        if (errno == ENOENT) return;  // no log: every commit is already in the database file
        throw flushError("Cannot look up", walPath_);
    }
    struct stat open {};
    // Device and inode together identify a file, so a log recreated under the same name is noticed
    // and the old descriptor dropped.
    if (fd_ >= 0 && (::fstat(fd_, &open) != 0 || open.st_ino != onDisk.st_ino || open.st_dev != onDisk.st_dev)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        fd_ = ::open(QFile::encodeName(walPath_).constData(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) throw flushError("Cannot open", walPath_);
        // A new log's name must reach the disk too.
        const QString folder = QFileInfo(walPath_).absolutePath();
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            const int rc = ::fsync(dir);
            ::close(dir);
            if (rc != 0) throw flushError("Cannot flush", folder);
        }
    }
    // Reached on each call that finds a log, also when the descriptor was already open. fdatasync
    // writes the data and the metadata needed to read it back, such as a grown file size.
    if (::fdatasync(fd_) != 0) throw flushError("Cannot flush", walPath_);
}

}  // namespace orvo::sql
