#include "backend/client/file_lock_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvo::backend {

FileLockManager::FileLockManager(QString lockPath, LogSink log, QObject* parent)
    : QObject(parent), path_(std::move(lockPath)), log_(std::move(log)) {}

FileLockManager::~FileLockManager() { releaseLock(); }

void FileLockManager::log(const QString& line, bool toAuthLog) const {
    if (log_) {
        log_(line, toAuthLog);
    }
}

void FileLockManager::acquireLock(Acquired done, int timeoutMs) {
    log(QStringLiteral("LOCK: Attempting to acquire file lock..."));
    if (fd_ >= 0 || pending_) {
        log(QStringLiteral("LOCK: ERROR acquiring: already held or waited for here"), true);
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    pending_ = std::move(done);
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    timeoutMs_ = timeoutMs;
    retries_ = 0;
    const quint64 round = ++round_;
    QTimer::singleShot(0, this, [this, round] { attempt(round); });
}

void FileLockManager::attempt(quint64 round) {
    if (round != round_ || !pending_) {
        return;
    }
    const qint64 waited = QDateTime::currentMSecsSinceEpoch() - startedMs_;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        // Only for a person reading the file: when the current holder took it.
        const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, stamp.constData(), static_cast<size_t>(stamp.size()), 0) < 0) {
            log(QStringLiteral("LOCK: Error writing timestamp: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        log(QStringLiteral("LOCK: Acquired exclusive file lock (waited %1ms, retries: %2)").arg(waited).arg(retries_));
        if (retries_ > 0 || waited > 100) {
            log(QStringLiteral("LOCK: Acquired after %1ms (%2 retries)").arg(waited).arg(retries_), true);
        }
        finish(true);
        return;
    }
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (fd < 0 || error != EWOULDBLOCK) {
        const QString text = QString::fromLocal8Bit(std::strerror(error));
        log(QStringLiteral("LOCK: Error acquiring lock: %1").arg(text));
        log(QStringLiteral("LOCK: ERROR acquiring: %1").arg(text), true);
        finish(false);
        return;
    }
    if (waited + kRetryMs > timeoutMs_) {
        log(QStringLiteral("LOCK: Failed to acquire lock after %1s").arg(timeoutMs_ / 1000));
        log(QStringLiteral("LOCK: FAILED to acquire after %1s (%2 retries)").arg(timeoutMs_ / 1000).arg(retries_), true);
        finish(false);
        return;
    }
    ++retries_;
    QTimer::singleShot(kRetryMs, this, [this, round] { attempt(round); });
}

void FileLockManager::finish(bool acquired) {
    Acquired done = std::move(pending_);
    pending_ = nullptr;
    done(acquired);
}

void FileLockManager::releaseLock() {
    if (fd_ < 0) {
        return;
    }
    if (::flock(fd_, LOCK_UN) != 0) {
        log(QStringLiteral("LOCK: Error releasing lock: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    ::close(fd_);
    fd_ = -1;
    log(QStringLiteral("LOCK: Released file lock"));
}

}  // namespace orvo::backend

#include "moc_file_lock_manager.cpp"
