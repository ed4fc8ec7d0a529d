// The background transfer queue: uploads the raw bytes of a file (POST or
// PUT) and downloads to a file, on a thread of its own over Qt Network.
// Tasks are keyed by id inside a group; a task is retried with growing waits
// after a network fault, a server error or a refused token (each attempt asks
// the token source again, so a retry carries the session's current token),
// times out when no byte moves, and a download may be paused and resumed
// where it stopped. Status and progress go to the callbacks registered for
// the task's group, on the transfer thread; progress at most once per
// kProgressInterval per task. Tasks live with the object: after a restart
// none is live. Every public method may be called from any thread.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace orvo::chat {

enum class TaskStatus { enqueued, running, complete, notFound, failed, canceled, waitingToRetry, paused };
[[nodiscard]] QString taskStatusName(TaskStatus status);

enum class TaskKind { upload, download };

struct TransferTask {
    QString taskId;
    QString group = QStringLiteral("default");
    TaskKind kind = TaskKind::upload;
    QUrl url;
    QByteArray httpMethod = "POST";  // uploads; downloads always GET
    // Upload: the file whose bytes are the body. Download: where the file goes.
    QString filePath;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString metaData;
    int retries = 0;
    int priority = 0;
    bool allowPause = false;
    // An attempt is given up when no byte moved for this long.
    std::chrono::milliseconds timeout = std::chrono::minutes(2);
    // A download fails, without retry, once its body would pass this many
    // bytes (announced or received); negative: no bound.
    qint64 maxBytes = -1;
};

struct TaskStatusUpdate {
    TransferTask task;
    TaskStatus status = TaskStatus::enqueued;
    int httpCode = 0;
    QString error;
    QByteArray responseBody;
};

struct TaskProgressUpdate {
    TransferTask task;
    double progress = 0.0;  // 0..1 of this attempt's whole
    qint64 expectedBytes = -1;
};

class TransferQueue {
public:
    // The bound on progress callbacks of one task.
    static constexpr std::chrono::milliseconds kProgressInterval{250};

    struct Options {
        // Wait before retry k (1, 2, ...): retryBase × 2^(k-1), at most retryMax.
        std::chrono::milliseconds retryBase{1000};
        std::chrono::milliseconds retryMax{60000};
        // A download is refused when the disk would keep less than this free.
        qint64 freeSpaceMargin = 16 * 1024 * 1024;
        int maxRunning = 3;
    };
    using StatusCallback = std::function<void(const TaskStatusUpdate&)>;
    using ProgressCallback = std::function<void(const TaskProgressUpdate&)>;
    using TokenSource = std::function<QByteArray()>;

    TransferQueue();
    explicit TransferQueue(Options options);
    // Abandons the live tasks without callbacks and stops the thread.
    ~TransferQueue();
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    [[nodiscard]] QThread* thread() const;

    // The callbacks of `group`, run on the transfer thread.
    void registerCallbacks(const QString& group, StatusCallback onStatus, ProgressCallback onProgress);
    // Asked on the transfer thread at each attempt; a non-empty token replaces
    // the task's "Authorization" header with "Bearer <token>". Must be thread-safe.
    void setTokenSource(TokenSource source);

    // False when a task of that id is live, the URL is not http(s) or an
    // upload's file cannot be read.
    [[nodiscard]] bool enqueue(const TransferTask& task);
    // Whether a live task had that id; it ends "canceled".
    bool cancelTaskWithId(const QString& taskId);
    [[nodiscard]] QList<TransferTask> allTasks(const QString& group = QStringLiteral("default")) const;
    [[nodiscard]] bool isLive(const QString& taskId) const;
    // Downloads that allow it: stop keeping what arrived, and go on from there.
    bool pause(const QString& taskId);
    bool resume(const QString& taskId);
    // Runs `task` and gives its last update (complete, failed, canceled, or
    // notFound when it was refused). The group's callbacks are called as well.
    [[nodiscard]] QFuture<TaskStatusUpdate> run(const TransferTask& task);

private:
    class Worker;
    // The thread starts with the first task or control asked of it: a program
    // that never transfers anything runs no thread for it.
    Worker* started() const;

    std::unique_ptr<QThread> thread_;
    Worker* worker_;  // lives on thread_
    mutable std::once_flag startOnce_;
    mutable std::atomic<bool> wasStarted_{false};
};

}  // namespace orvo::chat
