// What the messaging service calls after a worker wrote a message into the
// conversation that is open: the view-state container re-reads that window
// (keeping its size) if it holds one, else does nothing.
#pragma once

#include <QString>

namespace orvo::chat {

class OpenConversationRefresher {
public:
    virtual ~OpenConversationRefresher() = default;
    virtual void refreshOpenConversation(const QString& chatId) = 0;
};

}  // namespace orvo::chat
