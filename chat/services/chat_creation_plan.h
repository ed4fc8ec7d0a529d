// The decision of what local chat a backend conversation becomes when it has
// none yet: a group, a direct chat with a chosen peer, or a placeholder direct
// chat, from what the server's membership tables said. Pure: no reads, no
// writes; it logs the lines of its branches. Any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::chat {

// The `conversations` row of one conversation.
struct ConversationRow {
    bool isGroup = false;
    std::optional<QString> name;
    std::optional<QString> avatarUrl;
};

// What the backend told about a conversation; `readError` set when a read failed.
struct ConversationFacts {
    std::optional<ConversationRow> row;
    QStringList members;
    std::optional<QString> readError;

    [[nodiscard]] bool isGroup() const { return row && row->isGroup; }
};

struct ChatPlan {
    enum class Kind { group, direct, placeholder };
    Kind kind = Kind::placeholder;
    QString peerId;                   // direct
    QStringList memberIds;            // group
    std::optional<QString> name;      // group
    std::optional<QString> avatarUrl; // group
    bool hydratePeer = false;
};

class ChatCreationPlan {
public:
    // Throws `PlaceholderChatRejected` when `forbidPlaceholderDirect` is set
    // and the facts name no group.
    [[nodiscard]] static ChatPlan plan(const QString& conversationId, const ConversationFacts& facts,
                                       const QString& me, const std::optional<QString>& senderId,
                                       bool forbidPlaceholderDirect, bool knownGroup = false);
    // The peer of a two-member direct conversation.
    [[nodiscard]] static QString resolveDirectPeer(const QStringList& members, const QString& me,
                                                   const std::optional<QString>& senderId);
    // Server avatar trimmed; blank counts as none.
    [[nodiscard]] static std::optional<QString> trimmedText(const std::optional<QString>& text);

private:
    [[nodiscard]] static ChatPlan fromMembers(const QString& conversationId, const ConversationFacts& facts,
                                              const QString& me, const std::optional<QString>& senderId,
                                              bool forbid);
    [[nodiscard]] static ChatPlan lastResort(const QString& conversationId, const ConversationFacts& facts,
                                             const QString& me, const std::optional<QString>& senderId, bool forbid);
};

}  // namespace orvo::chat
