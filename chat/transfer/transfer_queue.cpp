/*
 * Runs uploads and downloads on one transfer thread, while other threads only touch a
 * mutex-guarded table of jobs and post calls to that thread. An accepted task waits in the table
 * until startNext() gives it a free slot; attempt() sends the request, and settle() then
 * completes, pauses, retries or fails it. finish() takes a job off the table, reports its last
 * update and lets startNext() fill the slot. Callbacks are copied under the mutex and called
 * outside it, so they may call back into the queue without a deadlock.
 */
#include "chat/transfer/transfer_queue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace orvo::chat {

QString taskStatusName(TaskStatus status)
{
    switch (status) {
    case TaskStatus::enqueued: return QStringLiteral("enqueued");
    case TaskStatus::running: return QStringLiteral("running");
    case TaskStatus::complete: return QStringLiteral("complete");
    case TaskStatus::notFound: return QStringLiteral("notFound");
    case TaskStatus::failed: return QStringLiteral("failed");
    case TaskStatus::canceled: return QStringLiteral("canceled");
    case TaskStatus::waitingToRetry: return QStringLiteral("waitingToRetry");
    case TaskStatus::paused: return QStringLiteral("paused");
    }
    return {};
}

// Named, not anonymous: the worker class below holds these.
namespace transfer_queue_detail {

// Only running takes one of the maxRunning slots, so retryWait and paused let other jobs go ahead.
// ended is final: handlers that still hold such a job check the state and do nothing.
enum class JobState { waiting, running, retryWait, paused, ended };

struct Job {
    TransferTask task;
    JobState state = JobState::waiting;
    int attempts = 0;
    qint64 sequence = 0;  // arrival order among equal priorities
    // Transfer thread only:
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> part;  // a download's growing ".part" file
    qint64 resumeFrom = 0;
    QTimer* retryTimer = nullptr;
    QElapsedTimer lastProgress;
    bool pauseAsked = false;
    std::shared_ptr<QPromise<TaskStatusUpdate>> awaited;
};

QString partPath(const TransferTask& task) { return task.filePath + QStringLiteral(".part"); }

// Storage services name the refusal inside a body whose HTTP status may differ.
int bodyStatus(const QByteArray& body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue code = object.value(QStringLiteral("statusCode"));
    // The code may be text or a number: "403" and 403 both give 403. A body that is not a JSON
    // object, or lacks the key, gives 0.
    return code.isString() ? code.toString().toInt() : code.toInt();
}

// Decides whether another attempt may help, apart from how many are left. HTTP 503 qualifies, 404
// does not, and 400 does when the body carries a statusCode of 403.
bool retryable(QNetworkReply::NetworkError error, int httpCode, const QByteArray& body)
{
    if (httpCode == 0) return error != QNetworkReply::NoError;
    if (httpCode == 408 || httpCode == 429 || httpCode >= 500) return true;
    // A token that expired during a long transfer: the next attempt takes the current one.
    const int inner = bodyStatus(body);
    return httpCode == 401 || httpCode == 403 || inner == 401 || inner == 403;
}

}  // namespace transfer_queue_detail

using namespace transfer_queue_detail;

// Lives on the transfer thread, but its table, callbacks and token source are reached from other
// threads under mutex_. The mutex is not recursive, so find(), setState(), report() and finish()
// must not be called while holding it. Jobs are shared, so a handler can still use one that has
// left the table.
class TransferQueue::Worker : public QObject {
public:
    Worker(Options options) : options_(options) {}

    // --- any thread, under mutex_ ---
    mutable QMutex mutex_;
    QHash<QString, std::shared_ptr<Job>> jobs_;
    QHash<QString, QPair<StatusCallback, ProgressCallback>> callbacks_;
    TokenSource tokenSource_;
    qint64 nextSequence_ = 0;

    bool add(const TransferTask& task, std::shared_ptr<QPromise<TaskStatusUpdate>> awaited)
    {
        if (task.taskId.isEmpty() || !(task.url.scheme() == QLatin1String("http") || task.url.scheme() == QLatin1String("https")))
            return false;
        // An early refusal in the caller's thread; attempt() opens the file again, and if that
        // fails by then the task ends as failed.
        if (task.kind == TaskKind::upload && !QFileInfo(task.filePath).isReadable()) return false;
        {
            QMutexLocker lock(&mutex_);
            // Test and insert share one lock, so of two threads adding the same id just one
            // succeeds.
            if (jobs_.contains(task.taskId)) return false;
            auto job = std::make_shared<Job>();
            job->task = task;
            job->sequence = nextSequence_++;
            job->awaited = std::move(awaited);
            jobs_.insert(task.taskId, job);
        }
        QMetaObject::invokeMethod(this, [this, task] {
            if (auto job = find(task.taskId)) report(*job, TaskStatus::enqueued);
            startNext();
        }, Qt::QueuedConnection);
        return true;
    }

    std::shared_ptr<Job> find(const QString& id) const
    {
        QMutexLocker lock(&mutex_);
        return jobs_.value(id);
    }

    // Takes the job off the table in the caller's thread, so the id is free again at once. The
    // abort and the canceled update follow on the transfer thread, unless the job has ended by
    // then.
    bool cancel(const QString& id)
    {
        std::shared_ptr<Job> job;
        {
            QMutexLocker lock(&mutex_);
            job = jobs_.take(id);
        }
        if (!job) return false;
        QMetaObject::invokeMethod(this, [this, job] { finish(*job, TaskStatus::canceled, 0, {}, {}); },
                                  Qt::QueuedConnection);
        return true;
    }

    // --- transfer thread ---
    void report(const Job& job, TaskStatus status, int httpCode = 0, const QString& error = {},
                const QByteArray& body = {})
    {
        StatusCallback onStatus;
        {
            QMutexLocker lock(&mutex_);
            onStatus = callbacks_.value(job.task.group).first;
        }
        if (onStatus) onStatus({job.task, status, httpCode, error, body});
    }

    void reportProgress(Job& job, qint64 done, qint64 total)
    {
        if (total <= 0) return;
        // With the 250 ms interval, of reports at 0, 100 and 260 ms the first and third pass. The
        // last one can be dropped too, so completion must be read from the status, not from a
        // progress of 1.0.
        if (job.lastProgress.isValid() && job.lastProgress.elapsed() < kProgressInterval.count()) return;
        job.lastProgress.start();
        ProgressCallback onProgress;
        {
            QMutexLocker lock(&mutex_);
            onProgress = callbacks_.value(job.task.group).second;
        }
        if (onProgress) onProgress({job.task, std::clamp(double(done) / double(total), 0.0, 1.0), total});
    }

    int runningCount() const
    {
        QMutexLocker lock(&mutex_);
        return int(std::count_if(jobs_.cbegin(), jobs_.cend(), [](const auto& j) { return j->state == JobState::running; }));
    }

    // Fills free slots until none is left or no job waits. The table has no order, so each round
    // scans for the highest priority and, among equals, the lowest sequence: of priority 0
    // sequence 4, priority 5 sequence 9 and priority 5 sequence 7, the last one starts. Call it
    // after anything that frees a slot or makes a job wait.
    void startNext()
    {
        while (runningCount() < options_.maxRunning) {
            std::shared_ptr<Job> next;
            {
                QMutexLocker lock(&mutex_);
                for (const auto& job : std::as_const(jobs_)) {
                    if (job->state != JobState::waiting) continue;
                    if (!next || job->task.priority > next->task.priority ||
                        (job->task.priority == next->task.priority && job->sequence < next->sequence))
                        next = job;
                }
                if (next) next->state = JobState::running;
            }
            if (!next) return;
            attempt(next);
        }
    }

    void attempt(const std::shared_ptr<Job>& job)
    {
        ++job->attempts;
        job->lastProgress.invalidate();
        const TransferTask& task = job->task;
        QNetworkRequest request(task.url);
        request.setTransferTimeout(int(task.timeout.count()));
        for (const auto& [name, value] : task.headers) request.setRawHeader(name, value);
        TokenSource source;
        {
            QMutexLocker lock(&mutex_);
            source = tokenSource_;
        }
        if (source) {
            // Asked outside the mutex, so the source may itself call the queue. The header is set
            // after the task's own ones, so a non-empty token wins and an empty one leaves them as
            // they are.
            const QByteArray token = source();
            if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
        }
        report(*job, TaskStatus::running);
        if (task.kind == TaskKind::upload) {
            auto* file = new QFile(task.filePath);
            if (!file->open(QIODevice::ReadOnly)) {
                delete file;
                finish(*job, TaskStatus::failed, 0, QStringLiteral("Cannot read ") + task.filePath, {});
                return;
            }
            QNetworkReply* reply = network().sendCustomRequest(request, task.httpMethod, file);
            // Qt reads the body from the file while sending, so the file must live as long as the
            // reply and is deleted with it.
            file->setParent(reply);
            job->reply = reply;
            connect(reply, &QNetworkReply::uploadProgress, this,
                    [this, job](qint64 sent, qint64 total) { reportProgress(*job, sent, total); });
        } else {
            if (!openPart(*job, request)) return;
            QNetworkReply* reply = network().get(request);
            job->reply = reply;
            connect(reply, &QNetworkReply::readyRead, this, [this, job] { takeBytes(*job); });
            connect(reply, &QNetworkReply::downloadProgress, this, [this, job](qint64 got, qint64 total) {
                // Qt counts only this attempt's body. With 400 bytes kept and 150 of 600 received,
                // this reports 550 of 1000, or 0.55. An unknown total stays -1, which
                // reportProgress() ignores.
                reportProgress(*job, job->resumeFrom + got, total < 0 ? -1 : job->resumeFrom + total);
            });
        }
        connect(job->reply, &QNetworkReply::finished, this, [this, job] { settle(job); });
    }

    // The ".part" file of a download, continued where a pause left it.
    bool openPart(Job& job, QNetworkRequest& request)
    {
        const QFileInfo target(job.task.filePath);
        if (!QDir().mkpath(target.absolutePath())) {
            finish(job, TaskStatus::failed, 0, QStringLiteral("Cannot create ") + target.absolutePath(), {});
            return false;
        }
        const QStorageInfo disk(target.absolutePath());
        if (disk.isValid() && disk.bytesAvailable() < options_.freeSpaceMargin) {
            finish(job, TaskStatus::failed, 0, QStringLiteral("Not enough free space"), {});
            return false;
        }
        job.part = std::make_unique<QFile>(partPath(job.task));
        // Continues whatever part file is there, even one left by an earlier run of the program,
        // but only for tasks that allow a pause; others truncate it and begin at 0.
        job.resumeFrom = job.task.allowPause && job.part->exists() ? job.part->size() : 0;
        if (!job.part->open(job.resumeFrom > 0 ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
            finish(job, TaskStatus::failed, 0, QStringLiteral("Cannot write ") + partPath(job.task), {});
            return false;
        }
        // With 4096 bytes kept this asks for "bytes=4096-". A server may ignore it and send
        // everything, which takeBytes() recognizes by status 200 instead of 206.
        if (job.resumeFrom > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(job.resumeFrom) + '-');
        return true;
    }

    void takeBytes(Job& job)
    {
        QNetworkReply* reply = job.reply;
        if (!reply || !job.part) return;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (code < 200 || code >= 300) return;  // an error body is read at the end
        if (job.resumeFrom > 0 && code == 200) {
            // The server sent the whole file again: start over.
            job.part->resize(0);
            job.part->seek(0);
            job.resumeFrom = 0;
        }
        // True while nothing of this body is written yet. Content-Length covers just this
        // response: with 400 bytes kept, a length of 600 and maxBytes 900, the total of 1000 is
        // refused before a byte is stored.
        if (job.part->pos() == job.resumeFrom && reply->header(QNetworkRequest::ContentLengthHeader).isValid()) {
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (tooLarge(job, length)) return;
            const QStorageInfo disk(QFileInfo(job.part->fileName()).absolutePath());
            if (disk.isValid() && disk.bytesAvailable() - length < options_.freeSpaceMargin) {
                finish(job, TaskStatus::failed, 0, QStringLiteral("Not enough free space"), {});
                return;
            }
        }
        // Also bounds bodies that announce no length. With resumeFrom 400, position 700 and 100
        // bytes waiting it passes 400, and tooLarge() adds the 400 kept before. On true the job
        // has already been ended, so the part must not be touched.
        if (tooLarge(job, job.part->pos() - job.resumeFrom + reply->bytesAvailable())) return;
        // Flushed as it comes: what arrived is in the part file, where a
        // resume after a crash (and anyone looking) finds it.
        if (job.part->write(reply->readAll()) < 0 || !job.part->flush())
            finish(job, TaskStatus::failed, 0, QStringLiteral("Cannot write ") + job.part->fileName(), {});
    }

    // Stops a download whose body passes its bound before more is kept.
    bool tooLarge(Job& job, qint64 bodyBytes)
    {
        if (job.task.maxBytes < 0 || job.resumeFrom + bodyBytes <= job.task.maxBytes) return false;
        finish(job, TaskStatus::failed, 0,
               QStringLiteral("File larger than the allowed %1 bytes").arg(job.task.maxBytes), {});
        return true;
    }

    // Handles the end of a reply, whether it succeeded, failed or was aborted by a pause.
    // job->reply is cleared first, so a finish() called from here does not abort a reply that is
    // already over.
    void settle(const std::shared_ptr<Job>& job)
    {
        QNetworkReply* reply = job->reply;
        if (!reply) return;
        reply->deleteLater();
        job->reply = nullptr;
        if (job->state == JobState::ended) return;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        // Checked before the error, because the abort of a pause looks like a failed request. The
        // part file is closed but kept for openPart() to continue.
        if (job->pauseAsked) {
            if (job->part) job->part->close();
            job->pauseAsked = false;
            setState(*job, JobState::paused);
            report(*job, TaskStatus::paused);
            startNext();
            return;
        }
        if (job->task.kind == TaskKind::download) takeBytes(*job);
        if (job->state == JobState::ended) return;
        const QByteArray body = job->task.kind == TaskKind::upload ? reply->readAll() : QByteArray();
        const bool ok = error == QNetworkReply::NoError && code >= 200 && code < 300;
        if (ok) {
            if (job->task.kind == TaskKind::download && !placeDownload(*job)) return;
            finish(*job, TaskStatus::complete, code, {}, body);
            return;
        }
        if (job->part) {
            job->part->close();
            // A task that may pause keeps its bytes, so a retry asks only for the rest; if no
            // retry follows, finish() deletes them.
            if (!job->task.allowPause) job->part->remove();
        }
        const QString why = code ? QStringLiteral("HTTP %1").arg(code) : reply->errorString();
        // attempts is 1 after the first try: with retries = 2, attempts 1 and 2 may be followed by
        // another, and attempt 3 is the last.
        if (retryable(error, code, body) && job->attempts <= job->task.retries) {
            scheduleRetry(job);
            return;
        }
        finish(*job, TaskStatus::failed, code, why, body);
    }

    bool placeDownload(Job& job)
    {
        job.part->close();
        // QFile::rename() does not overwrite, so an existing target has to go first.
        QFile::remove(job.task.filePath);
        if (!job.part->rename(job.task.filePath)) {
            job.part->remove();
            finish(job, TaskStatus::failed, 0, QStringLiteral("Cannot write ") + job.task.filePath, {});
            return false;
        }
        // finish() deletes the file behind job.part, and after the rename that would be the
        // finished download.
        job.part.reset();
        return true;
    }

    void scheduleRetry(const std::shared_ptr<Job>& job)
    {
        setState(*job, JobState::retryWait);
        report(*job, TaskStatus::waitingToRetry);
        // Doubles per attempt up to the cap: 1000, 2000, 4000 ms and so on with the defaults, and
        // 60000 instead of 64000 at the seventh. The shift stops at 20, so a high retry count
        // cannot push it out of range.
        const qint64 wait = std::min<qint64>(options_.retryMax.count(),
                                             options_.retryBase.count() << std::min(job->attempts - 1, 20));
        job->retryTimer = new QTimer(this);
        job->retryTimer->setSingleShot(true);
        connect(job->retryTimer, &QTimer::timeout, this, [this, job] {
            job->retryTimer->deleteLater();
            job->retryTimer = nullptr;
            // A pause does not stop the timer, so a job paused during its wait must stay paused
            // when the timer fires.
            if (job->state != JobState::retryWait) return;
            setState(*job, JobState::waiting);
            startNext();
        });
        job->retryTimer->start(int(wait));
        startNext();
    }

    void setState(Job& job, JobState state)
    {
        QMutexLocker lock(&mutex_);
        job.state = state;
    }

    // The last update of a task: it leaves the live list.
    void finish(Job& job, TaskStatus status, int httpCode, const QString& error, const QByteArray& body)
    {
        // Keeps the last update a single one: a cancel posted while the job was completing finds
        // it ended and does nothing.
        if (job.state == JobState::ended) return;
        {
            QMutexLocker lock(&mutex_);
            job.state = JobState::ended;
            // After a cancel the id may already belong to a newer job, which must stay in the
            // table.
            if (jobs_.value(job.task.taskId).get() == &job) jobs_.remove(job.task.taskId);
        }
        if (job.retryTimer) {
            job.retryTimer->deleteLater();
            job.retryTimer = nullptr;
        }
        if (job.reply) {
            QNetworkReply* reply = job.reply;
            job.reply = nullptr;
            // abort() emits finished() before it returns; without the disconnect that would call
            // back into settle() in the middle of this.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        // A part file still held here is unfinished, so a failed or canceled download leaves
        // nothing to resume. A completed one was released by placeDownload().
        if (job.part) {
            job.part->close();
            job.part->remove();
            job.part.reset();
        }
        report(job, status, httpCode, error, body);
        if (job.awaited) {
            job.awaited->addResult(TaskStatusUpdate{job.task, status, httpCode, error, body});
            job.awaited->finish();
            job.awaited.reset();
        }
        startNext();
    }

    void pauseJob(const std::shared_ptr<Job>& job)
    {
        if (job->state == JobState::running && job->reply) {
            // Must be set before abort(), which runs settle() before it returns.
            job->pauseAsked = true;
            job->reply->abort();  // settle() reports the pause
        } else if (job->state == JobState::waiting || job->state == JobState::retryWait) {
            setState(*job, JobState::paused);
            report(*job, TaskStatus::paused);
        }
    }

    // Runs on the transfer thread because the network objects belong to it and must be deleted
    // there. Status callbacks are not called, but futures from run() get a canceled result, so
    // their waiters are released. Unlike finish(), it leaves part files on disk.
    void abandonAll()
    {
        QList<std::shared_ptr<Job>> all;
        {
            QMutexLocker lock(&mutex_);
            all = jobs_.values();
            jobs_.clear();
        }
        for (const auto& job : all) {
            job->state = JobState::ended;
            if (job->reply) {
                job->reply->disconnect(this);
                job->reply->abort();
                delete job->reply.data();
            }
            if (job->awaited) {
                job->awaited->addResult(TaskStatusUpdate{job->task, TaskStatus::canceled, 0, {}, {}});
                job->awaited->finish();
            }
        }
        delete network_;
        network_ = nullptr;
    }

    QNetworkAccessManager& network()
    {
        // Created on first use: the constructor runs on another thread, and Qt requires the
        // manager to be used on the thread it belongs to.
        if (!network_) network_ = new QNetworkAccessManager(this);
        return *network_;
    }

    Options options_;
    QNetworkAccessManager* network_ = nullptr;
};

TransferQueue::TransferQueue() : TransferQueue(Options{}) {}

TransferQueue::TransferQueue(Options options) : thread_(std::make_unique<QThread>()), worker_(new Worker(options))
{
    thread_->setObjectName(QStringLiteral("orvo-transfers"));
    worker_->moveToThread(thread_.get());
    // Qt still carries out deferred deletions when a thread finishes, so the worker is destroyed
    // although its event loop has ended.
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
}

TransferQueue::~TransferQueue()
{
    if (!wasStarted_) {
        // Never started: no task was ever added, and nothing runs on the thread.
        delete worker_;
        return;
    }
    // Waits until abandonAll() is done, so the futures are settled before the thread quits. The
    // destructor must not run on the transfer thread, for example in a callback: a blocking call
    // to one's own thread deadlocks.
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->abandonAll(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

TransferQueue::Worker* TransferQueue::started() const
{
    std::call_once(startOnce_, [this] {
        thread_->start();
        wasStarted_ = true;
    });
    return worker_;
}

QThread* TransferQueue::thread() const
{
    (void)started();
    return thread_.get();
}

void TransferQueue::registerCallbacks(const QString& group, StatusCallback onStatus, ProgressCallback onProgress)
{
    // Does not start the thread. Callbacks are looked up at each report, so new ones also serve
    // tasks already in the table.
    QMutexLocker lock(&worker_->mutex_);
    worker_->callbacks_.insert(group, {std::move(onStatus), std::move(onProgress)});
}

void TransferQueue::setTokenSource(TokenSource source)
{
    QMutexLocker lock(&worker_->mutex_);
    worker_->tokenSource_ = std::move(source);
}

bool TransferQueue::enqueue(const TransferTask& task) { return started()->add(task, nullptr); }

bool TransferQueue::cancelTaskWithId(const QString& taskId) { return started()->cancel(taskId); }

QList<TransferTask> TransferQueue::allTasks(const QString& group) const
{
    QMutexLocker lock(&worker_->mutex_);
    QList<TransferTask> tasks;
    for (const auto& job : std::as_const(worker_->jobs_))
        if (job->task.group == group) tasks.append(job->task);
    return tasks;
}

bool TransferQueue::isLive(const QString& taskId) const { return worker_->find(taskId) != nullptr; }

// True means the pause was posted, not that the task has paused: it may complete before the call
// is handled.
bool TransferQueue::pause(const QString& taskId)
{
    auto job = started()->find(taskId);
    if (!job || job->task.kind != TaskKind::download || !job->task.allowPause) return false;
    QMetaObject::invokeMethod(worker_, [w = worker_, job] { w->pauseJob(job); }, Qt::QueuedConnection);
    return true;
}

// True for a live task even if it is not paused; the posted call then does nothing. A resumed job
// goes back to waiting for a slot and does not necessarily start at once.
bool TransferQueue::resume(const QString& taskId)
{
    auto job = started()->find(taskId);
    if (!job) return false;
    QMetaObject::invokeMethod(worker_, [w = worker_, job] {
        if (job->state != JobState::paused) return;
        w->setState(*job, JobState::waiting);
        w->startNext();
    }, Qt::QueuedConnection);
    return true;
}

QFuture<TaskStatusUpdate> TransferQueue::run(const TransferTask& task)
{
    auto promise = std::make_shared<QPromise<TaskStatusUpdate>>();
    promise->start();
    QFuture<TaskStatusUpdate> future = promise->future();
    // A refused task has no job that could end the future, so it is completed here; the group's
    // callbacks hear nothing of it.
    if (!started()->add(task, promise)) {
        promise->addResult(TaskStatusUpdate{task, TaskStatus::notFound, 0, QStringLiteral("Refused"), {}});
        promise->finish();
    }
    return future;
}

}  // namespace orvo::chat
