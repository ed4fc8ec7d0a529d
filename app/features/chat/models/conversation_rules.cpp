/*
 * Answers the screen's decisions from the arguments alone, with no state between calls. The status
 * and focus rules compare two values, the voice rule finds a neighbour in a message list, and the
 * conversation rule tries the ids in a fixed order.
 */
#include "app/features/chat/models/conversation_rules.h"

#include "chat/services/message_status.h"

#include <algorithm>

namespace orvo {

bool ConversationRules::shouldUpdateStatus(const QString& current, const QString& server)
{
    using chat::MessageStatus;
    using chat::StatusOrder;
    // Strictly greater, so a repeated status of equal rank is no update.
    return MessageStatus::rank(StatusOrder::receipts, server) > MessageStatus::rank(StatusOrder::receipts, current);
}

bool ConversationRules::focusReturnRefreshes(const QDateTime& lostAt, const QDateTime& gainedAt)
{
    // Integer division drops the remainder: 2999 ms gives 2 and does not refresh, 3000 ms gives 3
    // and does.
    return lostAt.msecsTo(gainedAt) / 1000 > focusAwaySeconds;
}

std::optional<QString> ConversationRules::nextVoiceMessage(std::vector<chat::Message> stored, const QString& messageId)
{
    // Newest first, on the function's own copy, so the element before a match is the message that
    // followed it.
    std::sort(stored.begin(), stored.end(),
              [](const chat::Message& a, const chat::Message& b) { return a.sequenceNumber > b.sequenceNumber; });
    const auto at = std::find_if(stored.begin(), stored.end(), [&](const chat::Message& m) { return m.id == messageId; });
    // At begin() nothing newer exists, and std::prev below would leave the range.
    if (at == stored.end() || at == stored.begin()) return std::nullopt;
    const chat::Message& newer = *std::prev(at);
    if (newer.type != QLatin1String("voice") || !newer.mediaPath || newer.mediaPath->isEmpty()) return std::nullopt;
    return newer.id;
}

std::optional<QString> ConversationRules::conversationToShow(const ChatScreenArgs& args,
                                                             const std::optional<QString>& directChatOfUser)
{
    const auto given = [](const std::optional<QString>& id) { return id && !id->isEmpty(); };
    // A group's conversation id wins even when chatId is set too; an empty id counts as absent
    // throughout.
    if (args.isGroup && given(args.conversationId)) return args.conversationId;
    if (given(args.chatId)) return args.chatId;
    if (given(args.otherUserId)) {
        // The contacts page hands user and conversation: without a local
        // direct chat, the given conversation is the one to show.
        if (given(directChatOfUser)) return directChatOfUser;
        if (given(args.conversationId)) return args.conversationId;
        return std::nullopt;
    }
    if (given(args.conversationId)) return args.conversationId;
    return std::nullopt;
}

}  // namespace orvo
