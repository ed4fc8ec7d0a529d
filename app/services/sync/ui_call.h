// Runs a function on the thread of a context object (the UI thread) and
// blocks the calling worker until it answered. A run told to stop while it
// waits gives up with SyncRunEnded; a context gone before it answered gives
// the type's empty value. On the context's own thread it just calls.
#pragma once

#include "app/services/sync/sync_run.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace orvo {

class UiCall {
public:
    template <class T>
    [[nodiscard]] static T run(QObject* context, std::function<T()> function)
    {
        if (!context) return T();
        if (QThread::currentThread() == context->thread()) return function();
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> answer = promise->get_future();
        QMetaObject::invokeMethod(
            context,
            [promise, function] {
                try {
                    promise->set_value(function());
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            },
            Qt::QueuedConnection);
        // Woken by the answer; looks at the stop flag a few times a second meanwhile.
        while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) SyncRun::checkpoint();
        try {
            return answer.get();
        } catch (const std::future_error&) {
            return T();
        }
    }
};

}  // namespace orvo
