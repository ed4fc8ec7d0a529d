/*
 * Splits a message list into consecutive spans in one pass: a span grows while the next message is
 * media from the same side and close in time, and the next span starts right after it.
 */
#include "app/features/chat/models/message_bursts.h"

#include "app/features/chat/models/message_text.h"

namespace orvo {

bool MessageBursts::canJoinBurst(const chat::Message& message)
{
    return (message.type == QLatin1String("image") || message.type == QLatin1String("video")) &&
           !MessageText::isViewOnce(message.content);
}

bool MessageBursts::isOwn(const chat::Message& message, const std::optional<QString>& userId)
{
    // Without a user id no message is own, so all of them count as one side.
    return userId && message.senderId == *userId;
}

int MessageBursts::spanAt(const std::vector<const chat::Message*>& messages, int first,
                          const std::optional<QString>& userId)
{
    const int n = int(messages.size());
    const chat::Message& m = *messages[std::size_t(first)];
    // Starting at one guarantees that the loop in build always advances.
    int count = 1;
    if (!canJoinBurst(m)) return count;
    const bool own = isOwn(m, userId);
    while (first + count < n) {
        // Compared with its direct neighbour, not the first: messages at 10, 7 and 4 s form one
        // burst although its ends are 6 s apart.
        const chat::Message& last = *messages[std::size_t(first + count - 1)];
        const chat::Message& next = *messages[std::size_t(first + count)];
        if (!canJoinBurst(next) || isOwn(next, userId) != own) break;
        // Whole seconds, truncated toward zero.
        const qint64 gap = (last.createdAt.toMicrosSinceEpoch() - next.createdAt.toMicrosSinceEpoch()) / 1'000'000;
        // A gap of 3.9 s truncates to 3 and still joins, 4.0 s doesn't. Both signs are checked
        // because the times may run out of order.
        if (gap < -maxGapSeconds || gap > maxGapSeconds) break;
        ++count;
    }
    return count;
}

std::vector<MessageEntrySpan> MessageBursts::build(const std::vector<const chat::Message*>& messages,
                                                   const std::optional<QString>& userId)
{
    std::vector<MessageEntrySpan> spans;
    for (int i = 0; i < int(messages.size());) {
        const int count = spanAt(messages, i, userId);
        spans.push_back({i, count});
        i += count;
    }
    return spans;
}

}  // namespace orvo
