#include "tools/backend-standin/rest_workers.h"

#include <memory>

namespace orvo::standin {

RestWorkers::RestWorkers(QByteArray conninfo, int most) : conninfo_(std::move(conninfo)), most_(std::max(1, most)) {}

RestWorkers::~RestWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void RestWorkers::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (qsizetype(jobs_.size()) > idle_ && int(threads_.size()) < most_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

int RestWorkers::threads() const
{
    std::lock_guard lock(mutex_);
    return int(threads_.size());
}

void RestWorkers::work()
{
    // Made on the thread that uses it: a link is only ever used by one thread.
    auto link = std::make_unique<PgLink>(conninfo_);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A link the server dropped answers every request 503; the next request gets a new one.
        if (!link->connected()) link = std::make_unique<PgLink>(conninfo_);
        job(*link);
    }
}

}  // namespace orvo::standin
