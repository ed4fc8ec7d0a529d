#include "chat/services/preference_marks.h"

#include "chat/services/message_sequence.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSettings>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace orvo::chat {

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable given;
    std::deque<std::pair<PreferenceMarks::Change, bool>> marks;
    bool writing = false;  // a writer task takes what is given
};

Queue& queue()
{
    static Queue q;
    return q;
}

QThreadPool& writer()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setObjectName(QStringLiteral("orvo-sync-flags"));
        qAddPostRoutine([] { writer().waitForDone(); });
        return made;
    }();
    return *pool;
}

void writeMarks()
{
    Queue& q = queue();
    QSettings preferences;
    std::unique_lock lock(q.mutex);
    bool expectMore = false;
    for (;;) {
        if (q.marks.empty()) {
            const auto waited = [&q] { return !q.marks.empty(); };
            if (!expectMore || !q.given.wait_for(lock, std::chrono::milliseconds(PreferenceMarks::kGatherMs), waited))
                break;
        }
        auto taken = std::exchange(q.marks, {});
        lock.unlock();
        expectMore = false;
        {
            QMutexLocker guard(&MessageSequence::preferencesLock());
            for (auto& [change, more] : taken) {
                change(preferences);
                expectMore = more;
            }
        }
        lock.lock();
    }
    // A mark given from here on starts the next task, which runs after this one's write.
    q.writing = false;
    lock.unlock();
    // Leaving writes the file.
}

}  // namespace

void PreferenceMarks::post(Change change, bool expectMore)
{
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.marks.emplace_back(std::move(change), expectMore);
    if (std::exchange(q.writing, true)) return q.given.notify_one();
    writer().start(writeMarks);
}

void PreferenceMarks::flush() { writer().waitForDone(); }

}  // namespace orvo::chat
