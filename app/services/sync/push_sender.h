// The remote half of one push batch, run on a thread of its own so the
// local work of the batches around it (building the next, marking the one
// before) overlaps the server's: `send` writes the batch in a transaction
// the sender opens and leaves open; the caller commits it once it has
// waited, so a batch is on the server only when the caller says so. The
// remote connection belongs to the sender's thread from the constructor
// until wait() returns (the caller must not use it meanwhile).
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <pqxx/connection>
#include <pqxx/transaction>

namespace orvo {

// The one thread a push's batches are sent on, each in turn: a thread
// started for each batch kept the next batch waiting some milliseconds for
// its first turn on a busy machine. The destructor waits for the batch on it.
class PushSendThread {
public:
    PushSendThread();
    ~PushSendThread();
    PushSendThread(const PushSendThread&) = delete;
    PushSendThread& operator=(const PushSendThread&) = delete;

    // Runs `job` on the thread; the job before must have been waited for.
    void start(std::function<void()> job);
    // Until the job started last has returned.
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false;
    bool closing_ = false;
    std::thread thread_;
};

class PushSender {
public:
    using Send = std::function<void(pqxx::work&)>;

    // Sends on `thread`, which must outlive this sender.
    PushSender(PushSendThread& thread, pqxx::connection& remote, Send send);
    // Waits for the send; a transaction not committed is rolled back.
    ~PushSender();
    PushSender(const PushSender&) = delete;
    PushSender& operator=(const PushSender&) = delete;

    // Waits for the send; its failure is thrown here (its transaction rolled back).
    void wait();
    // Commits the sent batch (after wait(), on the caller's thread).
    void commit();

private:
    void join();

    PushSendThread& thread_;
    bool running_ = true;
    std::unique_ptr<pqxx::work> tx_;
    std::exception_ptr failure_;
};

}  // namespace orvo
