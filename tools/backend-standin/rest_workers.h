// Threads that serve REST requests at once, each over its own database link,
// as the hosted backend's REST layer does: a small read asked beside a long
// one is answered when it is done, not after the long one. Threads are made
// as requests wait and none is idle, up to `most`, and kept.
#pragma once

#include "tools/backend-standin/pg_link.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvo::standin {

class RestWorkers {
public:
    using Job = std::function<void(PgLink&)>;
    RestWorkers(QByteArray conninfo, int most);
    ~RestWorkers();  // jobs not started are dropped; running ones end first
    RestWorkers(const RestWorkers&) = delete;
    RestWorkers& operator=(const RestWorkers&) = delete;

    // Runs `job` on a worker with that worker's link (connected again if it was lost).
    void post(Job job);
    [[nodiscard]] int threads() const;

private:
    void work();

    const QByteArray conninfo_;
    const int most_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    bool stopping_ = false;
};

}  // namespace orvo::standin
