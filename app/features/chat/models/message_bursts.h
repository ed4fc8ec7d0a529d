// Groups a newest-first message list into the list's entries: pictures and
// videos of one side sent at most 3 s apart (not view-once) become one burst,
// everything else an entry of its own. One linear pass. Pure.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct MessageEntrySpan {
    int first = 0;  // index of the newest message of the entry
    int count = 1;  // 1: a single message; 2 or more: a burst
    bool operator==(const MessageEntrySpan&) const = default;
};

class MessageBursts {
public:
    static constexpr qint64 maxGapSeconds = 3;

    [[nodiscard]] static bool canJoinBurst(const chat::Message& message);
    [[nodiscard]] static bool isOwn(const chat::Message& message, const std::optional<QString>& userId);
    // The length of the entry starting at `first` (a span's start): bursts
    // join neighbours pairwise, so any span boundary is one in the whole list.
    [[nodiscard]] static int spanAt(const std::vector<const chat::Message*>& messages, int first,
                                    const std::optional<QString>& userId);
    // `messages` newest first; the spans cover it in order.
    [[nodiscard]] static std::vector<MessageEntrySpan> build(const std::vector<const chat::Message*>& messages,
                                                             const std::optional<QString>& userId);
};

}  // namespace orvo
