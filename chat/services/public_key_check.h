// The public-key check when a conversation opens: the other members' cached
// keys are fetched again where their published key changed (a peer who signed
// out and in has a new one), so the next message is sealed for the key they
// hold now. UI thread (beside the session's encryption service); answers the
// refreshed ids, never fails (failures are logged).
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class EncryptionService;

class PublicKeyCheck {
public:
    struct Target {
        QString userId;                          // the signed-in user
        std::optional<QString> groupConversationId;  // a group: its members are checked
        std::optional<QString> otherUserId;      // a direct conversation: the peer
    };

    [[nodiscard]] static QFuture<QStringList> run(EncryptionService& keys, backend::SupabaseQueryService& queries,
                                                  backend::RestClient& rest, const Target& target, QObject* context);
};

}  // namespace orvo::chat
