// What a message being sent takes from the reply banner's state; both the
// text send and the attachment send read it so.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {
struct ReplyState;
}  // namespace orvo::chat

namespace orvo {

// A reply begun in another conversation is not this message's; one begun
// before any conversation was shown, or with no conversation of its own, is.
[[nodiscard]] bool replyBelongsTo(const chat::ReplyState& reply, const std::optional<QString>& shownChatId);
// The quoted message's thumbnail: none when it cannot be read, as the reply
// goes without it rather than not at all.
[[nodiscard]] std::optional<QString> replyThumbnail(const chat::ReplyState& reply);

}  // namespace orvo
