/*
 * Hands one job at a time to a long-lived thread and carries its outcome back to the caller. The
 * mutex guards the job slot and its flags; a sender's transaction and failure need no lock of
 * their own, since the caller reads them after join() has seen busy_ drop. The expected order is
 * construct, wait, commit.
 */
#include "app/services/sync/push_sender.h"

#include <stdexcept>
#include <utility>

namespace orvo {

PushSendThread::PushSendThread() : thread_([this] { run(); }) {}

PushSendThread::~PushSendThread()
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PushSendThread::start(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (busy_) throw std::logic_error("PushSendThread::start while a job runs");
        job_ = std::move(job);
        busy_ = true;
    }
    changed_.notify_all();
}

void PushSendThread::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

void PushSendThread::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || busy_; });
        if (!busy_) return;
        std::function<void()> job = std::move(job_);
        lock.unlock();
        job();  // catches its own failures
        // Frees what the job captured before a waiter is let go.
        job = nullptr;
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

PushSender::PushSender(PushSendThread& thread, pqxx::connection& remote, Send send) : thread_(thread)
{
    thread_.start([this, &remote, send = std::move(send)] {
        try {
            tx_ = std::make_unique<pqxx::work>(remote);
            send(*tx_);
        } catch (...) {
            failure_ = std::current_exception();
            tx_.reset();  // rolled back here, before the caller may use the connection
        }
    });
}

PushSender::~PushSender()
{
    // The thread may still be using tx_, so it is reset only after the join.
    join();
    tx_.reset();
}

void PushSender::join()
{
    if (!running_) return;
    thread_.wait();
    running_ = false;
}

void PushSender::wait()
{
    join();
    // Cleared as it is thrown, so a second wait() returns quietly; commit() still refuses, as the
    // failed send left tx_ empty.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void PushSender::commit()
{
    if (running_ || !tx_) throw std::logic_error("PushSender::commit before a successful wait");
    tx_->commit();
    tx_.reset();
}

}  // namespace orvo
