// The application badge of unread chats. Reading a chat starts a sync of it;
// the running chat session registers the sync it does (the unread badge of
// the notifications) and removes it when it ends; without one it does nothing.
// Any thread: the registered sync takes its call to its own thread.
#pragma once

#include <QMutex>

#include <functional>

namespace orvo::chat {

class BadgeService {
public:
    static BadgeService& instance()
    {
        static BadgeService service;
        return service;
    }
    // None: syncs do nothing.
    void setSync(std::function<void()> sync)
    {
        QMutexLocker lock(&mutex_);
        sync_ = std::move(sync);
    }
    // Never fails towards its caller; logs its own failures.
    void sync()
    {
        std::function<void()> run;
        {
            QMutexLocker lock(&mutex_);
            run = sync_;
        }
        if (run) run();
    }

private:
    QMutex mutex_;
    std::function<void()> sync_;
};

}  // namespace orvo::chat
