// Registers the conversation screen as the route "/chat". Arguments (all
// optional but the name): "chatName" (or "recipientName"; "Chat" when both
// are empty), "chatId", "otherUserId", "conversationId", "isGroup",
// "scrollToMessageId". No page while no chat session runs.
#pragma once

namespace orvo {

class ChatStartup;

// The chat's pages over the chat's start, which outlives them.
void registerChatPages(ChatStartup& startup);

}  // namespace orvo
