#include "app/services/sync/push_sender.h"

#include <stdexcept>
#include <utility>

namespace orvo {

PushSender::PushSender(pqxx::connection& remote, Send send)
{
    thread_ = std::thread([this, &remote, send = std::move(send)] {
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
    join();
    tx_.reset();
}

void PushSender::join()
{
    if (thread_.joinable()) thread_.join();
}

void PushSender::wait()
{
    join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void PushSender::commit()
{
    if (thread_.joinable() || !tx_) throw std::logic_error("PushSender::commit before a successful wait");
    tx_->commit();
    tx_.reset();
}

}  // namespace orvo
