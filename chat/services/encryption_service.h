// End-to-end encryption of the chat: this device's P-256 key pair (private
// half only in the OS credential store, public half published in
// `user_public_keys`), a 24-hour cache of peers' keys, the secret of each
// direct conversation (the ECDH X, used as the AES-256 key), text and file
// encryption with AES-256-GCM. Lives on the thread of its caller (the UI
// thread); cipher work on files runs on pool threads. Every answer comes back
// on that thread and is dropped when its context object is gone. Memory caches
// belong to one instance; the credential store is what instances share.
#pragma once

#include "chat/crypto/chat_key_names.h"
#include "chat/crypto/crypto_outcome.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/encrypted_data.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
class TokenStore;
}  // namespace orvo::backend

namespace orvo::chat {

// A peer's public key as fetched, with its version and when it was fetched.
struct PublicKeyWithExpiry {
    QByteArray publicKey;
    QDateTime fetchedAt;
    int keyVersion = 1;
    // Whole hours since the fetch reach 24.
    [[nodiscard]] bool isExpired(const QDateTime& now) const { return fetchedAt.secsTo(now) / 3600 >= 24; }
};

class EncryptionService : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Answer = std::function<void(const CryptoOutcome<T>&)>;
    static constexpr const char* kPlaceholder = "ECDH_NOT_SUPPORTED_ON_DEVICE";
    // The start of the failure text when the device key could not be read
    // from the store (a locked keyring): nothing is wrong with the key, later
    // reads may work.
    static constexpr const char* kKeysUnreadable = "The chat's keys cannot be read: ";
    [[nodiscard]] static bool isKeysUnreadable(const QString& error) { return error.startsWith(QLatin1String(kKeysUnreadable)); }
    // A failure that says nothing of the sealed text: its keys could not be
    // read here, or the server that holds them was out of reach. A text that
    // failed so is tried again later, and its sender is not told.
    [[nodiscard]] static bool mayOpenLater(const QString& error);

    // `store` is the OS credential store; without one every key operation
    // fails with a clear error and nothing is kept anywhere else. `keyNames`
    // records the names of the entries written to that store.
    EncryptionService(backend::SupabaseQueryService& queries, backend::RestClient& rest, backend::TokenStore* store,
                      ChatKeyNames keyNames = ChatKeyNames(), QObject* parent = nullptr);
    ~EncryptionService() override;

    static void initialize();
    // Removes the chat's own entries (device keys, conversation and group
    // secrets) and nothing else of the store.
    static void clearKeys(backend::TokenStore* store, const ChatKeyNames& keyNames, QObject* context, Answer<bool> done);

    void hasUserKeys(const QString& userId, QObject* context, Answer<bool> done);
    void generateUserKeys(const QString& userId, QObject* context, Answer<bool> done);
    // At messaging start: generates the pair when none is stored, else
    // publishes it when no server row holds this device's key (an earlier
    // upload failed). Answers whether a key is now published.
    void ensureUserKeys(const QString& userId, QObject* context, Answer<bool> done);

    void encryptMessage(const QString& text, const QString& senderId, const QString& recipientId,
                        const QString& conversationId, QObject* context, Answer<EncryptedData> done);
    void decryptMessage(const EncryptedData& data, const QString& ownId, const QString& peerId,
                        const QString& conversationId, QObject* context, Answer<QString> done);
    void invalidateKeysForRecipient(const QString& recipientId, const QString& conversationId, QObject* context,
                                    Answer<bool> done);
    void checkAndRefreshPublicKeyIfChanged(const QString& userId, QObject* context, Answer<bool> done);
    void checkAndRefreshMultiplePublicKeys(const QStringList& userIds, QObject* context,
                                           Answer<QMap<QString, bool>> done);

    // Media files: ciphertext then the 16-byte tag, the IV in the answer.
    void encryptFileToFile(const QString& conversationId, const QString& senderId, const QString& input,
                           const QString& output, const QString& recipientId, QObject* context,
                           Answer<EncryptedData> done);
    void encryptFileToFileWithGroupKey(const SecureBytes& groupKey, const QString& input, const QString& output,
                                       QObject* context, Answer<EncryptedData> done);
    void decryptFileToFile(const QString& conversationId, const QString& ownId, const QString& input,
                           const QString& iv, const QString& output, const QString& peerId, QObject* context,
                           Answer<bool> done);
    void decryptFileToFileWithGroupKey(const QString& input, const SecureBytes& groupKey, const QString& iv,
                                       const QString& output, QObject* context, Answer<bool> done);
    void decryptFileData(const EncryptedData& data, const QString& ownId, const QString& peerId,
                         const QString& conversationId, QObject* context, Answer<QByteArray> done);
    void decryptFileDataWithGroupKey(const EncryptedData& data, const SecureBytes& groupKey, QObject* context,
                                     Answer<QByteArray> done);

    // Internal steps, also used by the group keys.
    void getUserPrivateKey(const QString& userId, Answer<CryptoPrimitives::PrivateKey> done);
    void getRecipientPublicKey(const QString& userId, Answer<QByteArray> done);
    void fetchAndCachePublicKey(const QString& userId, Answer<QByteArray> done);
    void forceRefreshPublicKey(const QString& userId, Answer<QByteArray> done) { fetchAndCachePublicKey(userId, done); }
    void deriveSharedSecret(const QString& ownId, const QString& peerId, const QString& conversationId,
                            Answer<SecureBytes> done);
    static void validateKeysInMemory(const CryptoPrimitives::PrivateKey& key);
    // Something sealed with a secret agreed with a peer: answers the opened bytes.
    using Step = std::function<void(const SecureBytes& key, Answer<QByteArray> done)>;
    // The peer's earlier (no longer active) keys tried in turn with `step`
    // (given the raw agreement with each); none when none of them opens it.
    void openWithEarlierPeerKeys(const QString& ownId, const QString& peerId, Step step,
                                 std::function<void(std::optional<QByteArray>)> done);

    // Tests move the clock of the peer key cache.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    [[nodiscard]] bool hasCachedPublicKey(const QString& userId) const { return publicKeyCache_.contains(userId); }

signals:
    // A new key pair of `userId` is stored and published.
    void userKeysPublished(const QString& userId);

private:
    void readStore(const QString& key, std::function<void(std::optional<QString>, QString)> done);
    void writeStore(const QString& key, const QString& value, std::function<void(bool, QString)> done);
    void eraseStore(const QString& key, const QString& record, std::function<void()> done);
    void publishPublicKey(const QString& userId, const QByteArray& publicKey, Answer<bool> done);
    void deactivateOlderKeys(const QString& userId, int version, std::function<void()> done);
    void afterPeerKeyFetched(const QString& userId, const QByteArray& publicKey, int version);
    void clearSharedSecretsForUser(const QString& userId, int currentVersion);
    void dropSecret(const QString& conversationId, const QString& peerId, std::function<void()> done);
    void agreeSecret(const QString& ownId, const QString& peerId, const QString& conversationId,
                     Answer<SecureBytes> done);
    // Runs `step` with the conversation secret, and once more after dropping
    // the secret and fetching the peer's key again when it fails.
    void withSecretRetry(const QString& ownId, const QString& peerId, const QString& conversationId,
                         const QString& warning, const QString& finalError, Step step, Answer<QByteArray> done);
    void runWorker(std::function<QVariantMap()> work, std::function<void(const QVariantMap&)> done);
    template <class T>
    static void deliver(QObject* context, const Answer<T>& done, const CryptoOutcome<T>& outcome)
    {
        if (context && done) done(outcome);
    }

    backend::SupabaseQueryService& queries_;
    backend::RestClient& rest_;
    backend::TokenStore* store_;
    ChatKeyNames names_;
    QHash<QString, SecureBytes> sharedSecretCache_;
    QHash<QString, PublicKeyWithExpiry> publicKeyCache_;
    std::function<QDateTime()> now_;
};

}  // namespace orvo::chat
