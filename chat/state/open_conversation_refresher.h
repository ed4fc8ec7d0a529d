// What the messaging service calls after a worker wrote a message into the
// conversation that is open, over the worker's own connection: the view-state
// container brings the write into that window if it holds one (through the
// window's live query, or a reload keeping its size while that query is not
// running), else does nothing.
#pragma once

#include <QString>

namespace orvo::chat {

class OpenConversationRefresher {
public:
    virtual ~OpenConversationRefresher() = default;
    virtual void refreshOpenConversation(const QString& chatId) = 0;
};

}  // namespace orvo::chat
