#include "chat/services/send_limiter.h"

namespace orvo::chat {

SendLimiter& SendLimiter::instance()
{
    static SendLimiter limiter;
    return limiter;
}

void SendLimiter::acquire(std::function<void()> start)
{
    if (active_ < cap_) {
        ++active_;
        return start();
    }
    waiters_.push_back(std::move(start));
}

void SendLimiter::release()
{
    if (!waiters_.empty()) {
        // The slot passes on as it is: the count does not change.
        std::function<void()> next = std::move(waiters_.front());
        waiters_.pop_front();
        return next();
    }
    active_ = std::max(0, active_ - 1);
}

}  // namespace orvo::chat
