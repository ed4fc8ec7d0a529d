// Reactions of stored chat messages: the per-message map from emoji to the
// users who chose it (in the order they did), reactions that arrived before
// their message (kept in memory and in the preferences until it is stored),
// and the ids of reaction messages that could not be read. Each edit of a
// message's reactions is one transaction on the chat database's worker; the
// pending queue and the failed list change under one lock.
#pragma once

#include "chat/database/chat_database.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QSettings;

namespace orvo::chat {

// Emojis in the order they were first used; an emoji never has an empty list.
using ReactionMap = std::vector<std::pair<QString, QStringList>>;

struct PendingReaction {
    QString emoji;  // empty: the sender took their reaction back
    QString senderId;
    std::optional<QString> reactionMessageId;
    std::optional<QString> createdAt;
    // The reaction row's conversation: its parent must be of the same one.
    // None in entries queued before it was kept; those apply as they are.
    std::optional<QString> conversationId;
    bool operator==(const PendingReaction&) const = default;
};
using PendingReactionMap = QHash<QString, QList<PendingReaction>>;

class MessageReactions {
public:
    // `preferences` null: the program's own QSettings.
    MessageReactions(ChatDatabase& database, QSettings* preferences);

    // Failures of these are logged, never reported.
    QFuture<void> updateMessageReactions(const QString& messageId, const ReactionMap& reactions);
    // One reaction per user: the user leaves every other emoji.
    QFuture<void> addReactionLocally(const QString& messageId, const QString& emoji, const QString& userId);
    QFuture<void> removeReactionLocally(const QString& messageId, const QString& emoji, const QString& userId);
    QFuture<void> removeAllReactionsByUser(const QString& messageId, const QString& userId);
    void queuePendingReaction(const QString& parentId, const QString& emoji, const QString& senderId,
                              const std::optional<QString>& createdAt, const QString& reactionMessageId,
                              const QString& conversationId = {});
    QFuture<void> applyPendingReactions(const QString& parentId);
    // On the worker, inside the task that stored the parent.
    void applyPendingReactionsOn(ChatDatabaseBase& db, const QString& parentId);
    // Many parents at once (the stored copy read once), each as above.
    void applyPendingReactionsOn(ChatDatabaseBase& db, const QStringList& parentIds);
    void enqueueFailedReactionIngest(const QString& reactionMessageId);

    [[nodiscard]] static ReactionMap _parseReactionsJson(const QString& text);
    [[nodiscard]] static QString reactionsJson(const ReactionMap& reactions);
    [[nodiscard]] PendingReactionMap _readPendingReactionsFromPrefs();
    void _writePendingReactionsToPrefs(const PendingReactionMap& pending);

    static constexpr int failedIngestLimit = 80;

private:
    template <typename Apply>
    QFuture<void> edit(const QString& messageId, Apply apply);
    // Entries for the parents from memory and preferences, each sorted and without repeats.
    PendingReactionMap takePending(const QStringList& parentIds);
    template <typename Use>
    auto withPreferences(Use use);

    ChatDatabase& database_;
    QSettings* preferences_;
    // Guarded by the chat preferences' lock, with the stored copy.
    PendingReactionMap pending_;
};

}  // namespace orvo::chat
