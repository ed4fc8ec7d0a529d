// The lock that lets one process at a time renew the backend session: a
// refresh token can be spent once, so every process of the user renews under
// the OS lock of one file. The lock is tried at once and then every 100 ms
// for up to 10 s without blocking the thread; it ends with its holder's
// handle, so a killed holder never leaves it behind.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orvo::backend {

class FileLockManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "token_refresh.lock";
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kRetryMs = 100;

    // `line, toAuthLog`: what the lock reports, for the program's logs.
    using LogSink = std::function<void(const QString& line, bool toAuthLog)>;
    using Acquired = std::function<void(bool acquired)>;

    explicit FileLockManager(QString lockPath, LogSink log = {}, QObject* parent = nullptr);
    ~FileLockManager() override;

    // Answers later on this thread; false after the time-out or on an error
    // other than a held lock. One acquire at a time per manager.
    void acquireLock(Acquired done, int timeoutMs = kTimeoutMs);
    void releaseLock();
    [[nodiscard]] bool isHeld() const { return fd_ >= 0; }
    [[nodiscard]] QString path() const { return path_; }
    // Attempts after the first in the current or last acquire.
    [[nodiscard]] int retries() const { return retries_; }

private:
    void attempt(quint64 round);
    void finish(bool acquired);
    void log(const QString& line, bool toAuthLog = false) const;

    QString path_;
    LogSink log_;
    int fd_ = -1;
    Acquired pending_;
    qint64 startedMs_ = 0;
    int timeoutMs_ = kTimeoutMs;
    int retries_ = 0;
    quint64 round_ = 0;
};

}  // namespace orvo::backend
