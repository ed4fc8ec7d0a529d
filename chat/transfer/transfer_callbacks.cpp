#include "chat/transfer/transfer_callbacks.h"

#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QMutex>

#include <memory>

namespace orvo::chat {

namespace {

struct Attached {
    QMutex mutex;
    const void* owner = nullptr;
    TransferQueue::StatusCallback onStatus;
    TransferQueue::ProgressCallback onProgress;
    // The download manager's, when one is attached: downloads go there.
    const void* downloadOwner = nullptr;
    TransferQueue::StatusCallback onDownloadStatus;
    TransferQueue::ProgressCallback onDownloadProgress;
    std::unique_ptr<TransferQueue> processQueue;
};

Attached& attached()
{
    static Attached state;
    return state;
}

void endProcessQueue()
{
    std::unique_ptr<TransferQueue> queue;
    {
        QMutexLocker lock(&attached().mutex);
        queue = std::move(attached().processQueue);
    }
    // Its thread stops here, while the application still exists.
}

}  // namespace

void orvoChatTaskStatusCallback(const TaskStatusUpdate& update)
{
    TransferQueue::StatusCallback handler;
    {
        QMutexLocker lock(&attached().mutex);
        const bool download = update.task.kind == TaskKind::download && attached().onDownloadStatus;
        handler = download ? attached().onDownloadStatus : attached().onStatus;
    }
    if (!handler) {
        Logger::warning(QStringLiteral("Transfer status without a signed-in session, dropped: %1 -> %2")
                            .arg(update.task.taskId, taskStatusName(update.status)));
        return;
    }
    handler(update);
}

void orvoChatTaskProgressCallback(const TaskProgressUpdate& update)
{
    TransferQueue::ProgressCallback handler;
    {
        QMutexLocker lock(&attached().mutex);
        const bool download = update.task.kind == TaskKind::download && attached().onDownloadProgress;
        handler = download ? attached().onDownloadProgress : attached().onProgress;
    }
    if (handler) handler(update);
}

void TransferCallbacks::registerAtProgramStart()
{
    TransferQueue* queue = nullptr;
    {
        QMutexLocker lock(&attached().mutex);
        if (attached().processQueue) return;
        attached().processQueue = std::make_unique<TransferQueue>();
        queue = attached().processQueue.get();
    }
    queue->registerCallbacks(QStringLiteral("default"), &orvoChatTaskStatusCallback, &orvoChatTaskProgressCallback);
    qAddPostRoutine(&endProcessQueue);
    Logger::info(QStringLiteral("Chat background transfer callbacks registered"));
}

TransferQueue* TransferCallbacks::processQueue()
{
    QMutexLocker lock(&attached().mutex);
    return attached().processQueue.get();
}

bool TransferCallbacks::isRegisteredWith(const TransferQueue& queue)
{
    QMutexLocker lock(&attached().mutex);
    return attached().processQueue.get() == &queue;
}

void TransferCallbacks::attach(const void* owner, TransferQueue::StatusCallback onStatus,
                               TransferQueue::ProgressCallback onProgress)
{
    QMutexLocker lock(&attached().mutex);
    attached().owner = owner;
    attached().onStatus = std::move(onStatus);
    attached().onProgress = std::move(onProgress);
}

void TransferCallbacks::detach(const void* owner)
{
    QMutexLocker lock(&attached().mutex);
    if (attached().owner != owner) return;
    attached().owner = nullptr;
    attached().onStatus = {};
    attached().onProgress = {};
}

void TransferCallbacks::attachDownloads(const void* owner, TransferQueue::StatusCallback onStatus,
                                        TransferQueue::ProgressCallback onProgress)
{
    QMutexLocker lock(&attached().mutex);
    attached().downloadOwner = owner;
    attached().onDownloadStatus = std::move(onStatus);
    attached().onDownloadProgress = std::move(onProgress);
}

void TransferCallbacks::detachDownloads(const void* owner)
{
    QMutexLocker lock(&attached().mutex);
    if (attached().downloadOwner != owner) return;
    attached().downloadOwner = nullptr;
    attached().onDownloadStatus = {};
    attached().onDownloadProgress = {};
}

}  // namespace orvo::chat
