// The names of the chat's entries in the OS credential store, which cannot
// list its entries: kept in the preferences (names only, never a value). A
// direct-conversation secret is recorded with its peer and the peer key
// version it was agreed with ("shared_secret_<conversation>|<peer>"), so a
// peer's secrets are found without a scan and each side of one conversation
// keeps its own record. One scope per credential store: the OS keyring of the
// signed-in account is one store, so the default scope serves the program;
// tests give each simulated device its own. UI thread.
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
    [[nodiscard]] static QString secretRecord(const QString& conversationId, const QString& peerId)
    {
        return sharedSecret(conversationId) + QLatin1Char('|') + peerId;
    }
    // The credential store key a record stands for.
    [[nodiscard]] static QString storeKeyOf(const QString& record) { return record.section(QLatin1Char('|'), 0, 0); }

    explicit ChatKeyNames(QString scope = {});

    // A device or group key entry.
    void remember(const QString& entry) const;
    // A direct-conversation secret agreed with `peerId`'s key of `keyVersion`.
    void rememberSecret(const QString& conversationId, const QString& peerId, int keyVersion) const;
    void forget(const QString& record) const;
    // A record as it is kept, and its number (a secret's peer key version, else 0).
    void restore(const QString& record, qint64 value) const;
    [[nodiscard]] qint64 valueOf(const QString& record) const;
    [[nodiscard]] QStringList all() const;
    // Conversations whose stored secret was agreed with another key of the peer
    // than `currentVersion`.
    [[nodiscard]] QStringList staleSecretsOf(const QString& peerId, int currentVersion) const;

private:
    QString group_;
};

}  // namespace orvo::chat
