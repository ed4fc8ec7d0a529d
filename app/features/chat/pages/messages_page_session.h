// The messages page over the running chat session: the session's chat
// database, its REST client for the user directory, group creation through
// the chat data service, and its avatar sync. UI thread.
#pragma once

#include "app/features/chat/pages/messages_page_services.h"

#include <QJsonArray>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace orvo::chat {
class ChatSession;
}

namespace orvo {


// The directory's "username" pattern for a text taken literally: the
// server's wildcards ("*", and "%" and "_" of the database's ILIKE) escaped,
// wrapped in "*" on both sides.
[[nodiscard]] QString directoryPattern(const QString& text);

// The directory's answer as users: a row without "display_name" is named by
// its "username"; only usernames that contain `text` literally (any case)
// stay, whatever the server made of the pattern.
[[nodiscard]] std::vector<DirectoryUser> directoryUsers(const QJsonArray& rows, const QString& text);

// The page owns what it makes; `screens` must outlive it.
[[nodiscard]] QWidget* makeSessionMessagesPage(ChatScreenServices& screens, std::shared_ptr<chat::ChatSession> session);

}  // namespace orvo
