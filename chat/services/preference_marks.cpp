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
#include <memory>
#include <utility>
#include <vector>

namespace orvo::chat {

namespace {

// A mark: its change for the writer's thread, or settings that hold a change
// already in the store and write the file once the writer lets them go.
struct Mark {
    PreferenceMarks::Change change;
    bool expectMore = false;
    std::shared_ptr<QSettings> held;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable given;
    std::deque<Mark> marks;
    int unapplied = 0;     // changes given and not in the store yet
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
    std::vector<std::shared_ptr<QSettings>> held;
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
        int applied = 0;
        {
            QMutexLocker guard(&MessageSequence::preferencesLock());
            for (Mark& mark : taken) {
                if (mark.change) {
                    mark.change(preferences);
                    ++applied;
                }
                if (mark.held) held.push_back(std::move(mark.held));
                expectMore = mark.expectMore;
            }
        }
        lock.lock();
        q.unapplied -= applied;
    }
    // A mark given from here on starts the next task, which runs after this one's write.
    q.writing = false;
    lock.unlock();
    // Letting them go writes the file with every change in the store, as leaving does.
    held.clear();
}

void give(Mark mark)
{
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    if (mark.change) ++q.unapplied;
    q.marks.push_back(std::move(mark));
    if (std::exchange(q.writing, true)) return q.given.notify_one();
    writer().start(writeMarks);
}

}  // namespace

void PreferenceMarks::post(Change change, bool expectMore) { give({std::move(change), expectMore, {}}); }

bool PreferenceMarks::applyNow(const Change& change, bool expectMore)
{
    bool behind = false;
    {
        Queue& q = queue();
        std::lock_guard lock(q.mutex);
        behind = q.unapplied > 0;
    }
    // The caller's earlier marks go first; another thread's given meanwhile may
    // go either side of it, as for `post`.
    if (behind) {
        post(change, expectMore);
        return false;
    }
    // Settings of no thread: nothing delivers their own update request, so they
    // write the file only when let go, which the writer does after its marks.
    auto held = std::make_shared<QSettings>();
    held->moveToThread(nullptr);
    {
        QMutexLocker guard(&MessageSequence::preferencesLock());
        change(*held);
    }
    give({{}, expectMore, std::move(held)});
    return true;
}

void PreferenceMarks::flush() { writer().waitForDone(); }

}  // namespace orvo::chat
