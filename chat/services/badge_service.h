// The application badge of unread chats. Reading a chat starts a sync of it;
// the sync itself belongs to the notifications and does nothing yet.
#pragma once

namespace orvo::chat {

class BadgeService {
public:
    static BadgeService& instance()
    {
        static BadgeService service;
        return service;
    }
    // Never fails towards its caller; logs its own failures.
    void sync() {}
};

}  // namespace orvo::chat
