// The conversation's last-message preview after a reaction: "Reacted 👍 to
// your message", "You reacted 👍 to: '<snippet>'" or, in a group, "reacted 👍
// to: '<snippet>'"; a withdrawn reaction puts back the latest real message.
// Used for others' reactions as they arrive and for the user's own once sent.
#pragma once

#include "base/sqlite/date_time.h"

#include <QFuture>
#include <QString>

namespace orvo::chat {

class ChatDatabase;

struct ReactionPreviewChange {
    QString conversationId;
    QString emoji;  // "" withdraws
    QString parentId;
    QString reactionId;
    QString reactorId;
    QString currentUserId;
    sql::DateTime time;
    bool knownGroup = false;  // a group even when the local chat row does not say so
};

// Read and written on the database's worker in one go; a failure only logs.
[[nodiscard]] QFuture<void> updateChatPreviewForReaction(ChatDatabase& database, ReactionPreviewChange change);

}  // namespace orvo::chat
