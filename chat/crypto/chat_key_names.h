// The names of the chat's entries in the OS credential store, which cannot
// list its entries: kept in the preferences (names only, never a value), with
// the peer and the peer key version each direct-conversation secret was
// agreed with, so a peer's secrets are found without scanning. UI thread.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo::chat {

class ChatKeyNames {
public:
    static constexpr const char* kPrivateKeyPrefix = "private_key_";
    static constexpr const char* kSharedSecretPrefix = "shared_secret_";
    static constexpr const char* kGroupKeyPrefix = "group_symmetric_";

    [[nodiscard]] static QString privateKey(const QString& userId) { return kPrivateKeyPrefix + userId; }
    [[nodiscard]] static QString sharedSecret(const QString& conversationId)
    {
        return kSharedSecretPrefix + conversationId;
    }

    static void remember(const QString& entry);
    // A direct-conversation secret agreed with `peerId`'s key of `keyVersion`.
    static void rememberSecret(const QString& conversationId, const QString& peerId, int keyVersion);
    static void forget(const QString& entry);
    [[nodiscard]] static QStringList all();
    // Conversations whose stored secret was agreed with another key of the peer
    // than `currentVersion` (every one of the peer's when it is 0).
    [[nodiscard]] static QStringList staleSecretsOf(const QString& peerId, int currentVersion);
};

}  // namespace orvo::chat
