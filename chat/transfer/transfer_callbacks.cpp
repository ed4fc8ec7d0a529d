#include "chat/transfer/transfer_callbacks.h"

#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QMutex>

#include <memory>

namespace orvo::chat {

namespace {

struct Handlers {
    const void* owner = nullptr;
    TransferQueue::StatusCallback onStatus;
    TransferQueue::ProgressCallback onProgress;
};

struct Attached {
    QMutex mutex;
    Handlers general;
    // The download manager's, when one is attached: downloads go there.
    Handlers downloads;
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
        const bool download = update.task.kind == TaskKind::download && attached().downloads.onStatus;
        handler = download ? attached().downloads.onStatus : attached().general.onStatus;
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
        const bool download = update.task.kind == TaskKind::download && attached().downloads.onProgress;
        handler = download ? attached().downloads.onProgress : attached().general.onProgress;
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
    attached().general = {owner, std::move(onStatus), std::move(onProgress)};
}

void TransferCallbacks::detach(const void* owner)
{
    QMutexLocker lock(&attached().mutex);
    if (attached().general.owner == owner) attached().general = {};
}

void TransferCallbacks::attachDownloads(const void* owner, TransferQueue::StatusCallback onStatus,
                                        TransferQueue::ProgressCallback onProgress)
{
    QMutexLocker lock(&attached().mutex);
    attached().downloads = {owner, std::move(onStatus), std::move(onProgress)};
}

void TransferCallbacks::detachDownloads(const void* owner)
{
    QMutexLocker lock(&attached().mutex);
    if (attached().downloads.owner == owner) attached().downloads = {};
}

}  // namespace orvo::chat
