// The application badge of unread chats. Reading a chat asks for a sync of
// it; the running chat session's unread badge listens from its start and
// stops with it; without one a request does nothing. Any thread: the badge
// takes the request to its own thread.
#pragma once

#include <QObject>

namespace orvo::chat {

class BadgeService : public QObject {
    Q_OBJECT
public:
    static BadgeService& instance()
    {
        static BadgeService service;
        return service;
    }
    // Never fails towards its caller; the badge logs its own failures.
    void sync() { emit syncRequested(); }

signals:
    void syncRequested();
};

}  // namespace orvo::chat
