/*
 * Tells whether a pending reply applies to the shown chat, and reads its thumbnail path without
 * letting a failure escape.
 */
#include "app/features/chat/pages/reply_for_send.h"

#include "chat/state/reply_state.h"
#include "chat/utils/logger.h"

#include <exception>

namespace orvo {

bool replyBelongsTo(const chat::ReplyState& reply, const std::optional<QString>& shownChatId)
{
    // The last comparison dereferences both ids, so the tests for missing ones must come first.
    return !reply.chatId || reply.chatId->isEmpty() || !shownChatId || *reply.chatId == *shownChatId;
}

std::optional<QString> replyThumbnail(const chat::ReplyState& reply)
{
    try {
        return reply.mediaPath();
    } catch (const std::exception& e) {
        chat::Logger::warning(QStringLiteral("Reply thumbnail: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

}  // namespace orvo
