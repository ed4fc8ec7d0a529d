// The remote half of one push batch, run on a thread of its own so the
// local work of the batches around it (building the next, marking the one
// before) overlaps the server's: `send` writes the batch in a transaction
// the sender opens and leaves open; the caller commits it once it has
// waited, so a batch is on the server only when the caller says so. The
// remote connection belongs to the sender's thread from the constructor
// until wait() returns (the caller must not use it meanwhile).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include <pqxx/connection>
#include <pqxx/transaction>

namespace orvo {

class PushSender {
public:
    using Send = std::function<void(pqxx::work&)>;

    PushSender(pqxx::connection& remote, Send send);
    // Waits for the thread; a transaction not committed is rolled back.
    ~PushSender();
    PushSender(const PushSender&) = delete;
    PushSender& operator=(const PushSender&) = delete;

    // Waits for the send; its failure is thrown here (its transaction rolled back).
    void wait();
    // Commits the sent batch (after wait(), on the caller's thread).
    void commit();

private:
    void join();

    std::unique_ptr<pqxx::work> tx_;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace orvo
