// The UI thread's receiver of chat writes made on other threads: a post to
// "orvo_chat_bg_writes_main" about a message marks the messages and chats of
// this thread's chat database changed, so its live queries (the open
// conversation, the chat list) read again. Lives on the thread that made it;
// owned by whoever owns the chat database, which must outlive it.
#pragma once

#include "chat/transfer/worker_ports.h"

#include <QObject>

namespace orvo::chat {

class ChatDatabase;

class BackgroundWritesReceiver : public QObject {
public:
    explicit BackgroundWritesReceiver(ChatDatabase& database, QObject* parent = nullptr);
    ~BackgroundWritesReceiver() override;

private:
    void handle(const PortMessage& message);

    ChatDatabase& database_;
};

}  // namespace orvo::chat
