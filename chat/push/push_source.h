// Where push data messages come from: a platform's push client hands each one
// (a map of texts) to the handler on a thread of its own, the push worker.
// This desktop has no push client: nothing implements this in the program,
// and tests drive a fake that delivers as a platform would.
#pragma once

#include "chat/push/wake_signal.h"

#include <functional>

namespace orvo::chat {

class PushSource {
public:
    using Handler = std::function<void(const PushData& data)>;
    virtual ~PushSource() = default;
    // From now on every data message goes to `handler`, on the push worker's thread.
    virtual void start(Handler handler) = 0;
    virtual void stop() = 0;
};

}  // namespace orvo::chat
