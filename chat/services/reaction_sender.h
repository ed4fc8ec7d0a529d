// One user's reactions: one emoji per user and message, sent end to end
// encrypted as a row of type "reaction" pointing at the message; an empty
// emoji removes the user's reaction. The local copy changes first; a send
// that fails puts back what the user had before (the displaced emoji, the
// removed one), and an insert whose answer was lost is settled by reading
// the server's row. Lives on the sender's thread.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class DatabaseService;
class EncryptionService;
class GroupKeyService;

class ReactionSender : public QObject {
    Q_OBJECT
public:
    ReactionSender(DatabaseService& data, EncryptionService& encryption, GroupKeyService& groupKeys,
                   backend::RestClient& rest, backend::SupabaseQueryService& queries, QString userId,
                   QObject* parent = nullptr);

    // Adds the emoji, or removes the user's reaction when it is this emoji.
    [[nodiscard]] QFuture<bool> toggleReaction(const QString& messageId, const QString& emoji);
    // True when the reaction row is on the server; "" removes.
    [[nodiscard]] QFuture<bool> sendReaction(const QString& conversationId, const QString& emoji,
                                             const QString& messageId);

private:
    struct Reaction;
    void changeLocally(const std::shared_ptr<Reaction>& reaction);
    void sealAndInsert(const std::shared_ptr<Reaction>& reaction);
    void insertRemote(const std::shared_ptr<Reaction>& reaction);
    void rollBack(const std::shared_ptr<Reaction>& reaction);

    DatabaseService& data_;
    EncryptionService& encryption_;
    GroupKeyService& groupKeys_;
    backend::RestClient& rest_;
    backend::SupabaseQueryService& queries_;
    QString userId_;
};

}  // namespace orvo::chat
