// Small decisions of the conversation screen: whether a server status moves a
// message forward, whether a return of keyboard focus pulls statuses, and
// which conversation the screen's inputs name. Pure.
#pragma once

#include <QDateTime>
#include <QString>

#include "chat/database/tables/messages_tables.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

struct ChatScreenArgs {
    QString chatName;
    std::optional<QString> chatId;
    std::optional<QString> otherUserId;
    std::optional<QString> conversationId;
    bool isGroup = false;
    std::optional<QString> scrollToMessageId;
    // The way back to where the chat was opened from (Escape, Alt+Left, the
    // mouse's back button); with `backArrow` also an arrow in the app bar,
    // for a screen shown where nothing else offers one.
    std::function<void()> onBack;
    bool backArrow = false;
};

class ConversationRules {
public:
    // Focus away for more than 2 whole seconds pulls statuses on return.
    static constexpr qint64 focusAwaySeconds = 2;

    // "sending" 0, "sent" 1, "delivered" 2, "read" 3, other 0: only forward.
    [[nodiscard]] static bool shouldUpdateStatus(const QString& current, const QString& server);
    [[nodiscard]] static bool focusReturnRefreshes(const QDateTime& lostAt, const QDateTime& gainedAt);
    // The conversation shown: a group's id, the chat id, then (for a direct
    // chat by user) `directChatOfUser`, then the conversation id.
    // The voice note to play when `messageId` ends: the stored message just
    // newer, when it is a voice note ("voice", not "audio") with a file.
    [[nodiscard]] static std::optional<QString> nextVoiceMessage(std::vector<chat::Message> stored,
                                                                 const QString& messageId);
    [[nodiscard]] static std::optional<QString> conversationToShow(const ChatScreenArgs& args,
                                                                   const std::optional<QString>& directChatOfUser);
};

}  // namespace orvo
