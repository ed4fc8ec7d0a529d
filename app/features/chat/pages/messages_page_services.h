// What the messages page asks of the running chat beyond the conversation
// screen's services: the chat database for its reads, the backend's user
// directory, group creation, keeping a picked user, and the avatar sync of
// found users. The program's implementation forwards to the chat session;
// tests give a fake. UI thread; answers come as futures that the page guards.
#pragma once

#include "app/features/chat/pages/chat_screen_services.h"

#include "chat/database/tables/chats_tables.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo::chat {
class ChatDatabase;
}

namespace orvo {

// One row of the user directory.
struct DirectoryUser {
    QString id;
    QString username;     // empty when the row has none
    QString displayName;  // the username when the row has none
};

class MessagesPageServices {
public:
    virtual ~MessagesPageServices() = default;

    [[nodiscard]] virtual ChatScreenServices& screens() = 0;
    [[nodiscard]] virtual chat::ChatDatabase& database() = 0;
    // Users other than the signed-in one whose username contains `text`
    // (as typed, any case), in the answer's order; `limit` 0 for all. Fails
    // with the backend's text.
    [[nodiscard]] virtual QFuture<std::vector<DirectoryUser>> findUsers(const QString& text, int limit) = 0;
    // The new group's local chat row; fails with a text for the user.
    [[nodiscard]] virtual QFuture<chat::Chat> createGroup(const QString& name, const QStringList& memberIds) = 0;
    // Stores the user in the chat's users table (no chat row: that comes with the first send).
    [[nodiscard]] virtual QFuture<void> keepUser(const DirectoryUser& user) = 0;
    virtual void syncAvatars(const QStringList& userIds) = 0;
};

}  // namespace orvo
