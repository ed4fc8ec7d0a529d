#include "base/sqlite/wal_flusher.h"

#include <QFile>
#include <QFileInfo>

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

WalFlusher::WalFlusher(QString databasePath) : log_(std::move(databasePath)), thread_([this] { run(); }) {}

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

void WalFlusher::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || requested_ > attempted_; });
        if (requested_ <= attempted_) return;  // stopping with nothing left to flush
        // One flush covers every commit asked for so far.
        const std::uint64_t target = requested_;
        const auto hook = beforeFlush_;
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
        for (auto it = waiting_.begin(); it != waiting_.end() && it->first <= target;) {
            finished.push_back(std::move(it->second));
            it = waiting_.erase(it);
        }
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
    if (::fdatasync(fd_) != 0) throw flushError("Cannot flush", walPath_);
}

}  // namespace orvo::sql
