// Registers the conversation screen as the route "/chat". Arguments (all
// optional but the name): "chatName" (or "recipientName"; "Chat" when both
// are empty), "chatId", "otherUserId", "conversationId", "isGroup",
// "scrollToMessageId". No page while no chat session runs.
#pragma once

namespace orvo {

class ChatStartup;
class NextVoiceProvider;
namespace chat {
class ActiveChatManager;
class BadgeService;
class ChatNavigationService;
class ProviderMemoryManager;
class VoiceMessageManager;
}  // namespace chat

// What the chat's pages are made over; all of it outlives them.
struct ChatPagePorts {
    ChatStartup& startup;                  // the chat's process start
    NextVoiceProvider& nextVoice;          // what the voice player asks for the next note
    chat::VoiceMessageManager& voicePlayer;
    chat::ProviderMemoryManager& memory;   // remembered playback positions and speed
    chat::BadgeService& badge;             // the unread badge, synced after a chat is read
    chat::ChatNavigationService& navigation;  // a clicked notification's way to the messages page
    chat::ActiveChatManager& activeChats;     // the conversations on top, whose notifications go
};

void registerChatPages(const ChatPagePorts& ports);

}  // namespace orvo
