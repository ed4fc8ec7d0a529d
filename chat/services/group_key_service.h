// Group conversations' keys by epochs: each epoch has one random 32-byte key,
// wrapped by its creator for every active member (pairwise wrap keys from the
// device keys, a self wrap for the creator) and published with its wraps in
// one remote procedure. A member opens its own wrap to read an epoch; keys are
// cached per instance and kept in the OS credential store. Two members
// publishing the same epoch are ordered by the backend (unique violation):
// the loser adopts the winner's epoch. Lives on its caller's thread; answers
// come there and are dropped when their context object is gone.
#pragma once

#include "chat/crypto/chat_key_names.h"
#include "chat/crypto/crypto_outcome.h"
#include "chat/crypto/encrypted_data.h"
#include "chat/crypto/secure_bytes.h"
#include "chat/services/encryption_service.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
class TokenStore;
}  // namespace orvo::backend

namespace orvo::chat {

struct GroupSendKey {
    int epoch = 0;
    SecureBytes groupKey;
};

struct GroupEpochRotationOutcome {
    int epoch = 0;       // current after the call
    QStringList skipped; // members without a wrap; empty when another member's epoch was adopted
};

struct GroupWraps {
    QStringList skipped;
    QJsonArray wraps;
};

class GroupKeyService : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Answer = std::function<void(const CryptoOutcome<T>&)>;
    using Epoch = std::optional<int>;
    // The environment file's key of the salt, handed in by the program.
    static constexpr const char* kSaltSetting = "CHAT_GROUP_KEY_SALT";

    // `salt` is the deployment's group key salt (18 ASCII characters); a
    // missing or malformed one stops group encryption with a clear error.
    GroupKeyService(EncryptionService& keys, backend::SupabaseQueryService& queries, backend::RestClient& rest,
                    backend::TokenStore* store, const QString& salt, ChatKeyNames keyNames = ChatKeyNames(),
                    QObject* parent = nullptr);

    // The error that stops group encryption (bad salt), empty when none.
    [[nodiscard]] QString configurationError() const { return saltError_; }

    void ensureGroupEncryptionForSend(const QString& ownId, const QString& conversationId, QObject* context,
                                      Answer<GroupSendKey> done);
    [[nodiscard]] static EncryptedData encryptGroupMessage(const QString& text, const SecureBytes& groupKey);
    // Throws `CryptoError` on a wrong key or damaged input.
    [[nodiscard]] static QString decryptGroupMessage(const EncryptedData& data, const SecureBytes& groupKey);

    void loadOrFetchGroupSymmetricKey(const QString& conversationId, const QString& ownId, int epoch,
                                      QObject* context, Answer<SecureBytes> done);
    void fetchLatestGroupEpoch(const QString& conversationId, QObject* context, Answer<Epoch> done);
    void fetchMessageEncryptionEpoch(const QString& messageId, QObject* context, Answer<Epoch> done);
    void bootstrapGroupEpochOneIfAbsent(const QString& conversationId, const QString& creatorId,
                                        const QStringList& memberIds, QObject* context, Answer<QStringList> done);
    void rotateGroupEncryptionEpoch(const QStringList& memberIds, const QString& creatorId,
                                    const QString& conversationId, const QString& reason, QObject* context,
                                    Answer<GroupEpochRotationOutcome> done);
    // Loads the new epoch's key when it can; a failure is logged only.
    void onRemoteGroupEpochInserted(const QString& conversationId, const QString& ownId, int epoch);
    // Whether the conversation has an epoch whose key cannot be loaded for
    // `userId`; an offline epoch lookup fails with the transient error.
    void isUserUnableToUnwrapLatestEpoch(const QString& conversationId, const QString& userId, QObject* context,
                                         Answer<bool> done);
    // Members who have not left and accepted their invitation.
    void fetchActiveParticipantUserIds(const QString& conversationId, QObject* context, Answer<QStringList> done);

    [[nodiscard]] bool hasCachedGroupKey(const QString& conversationId, int epoch) const
    {
        return groupKeyCache_.contains(memKey(conversationId, epoch));
    }

private:
    void fetchEpochCreatedBy(const QString& conversationId, int epoch, Answer<QString> done);
    void fetchWrapTargets(const QString& conversationId, int epoch, Answer<QStringList> done);
    void unwrapFromBackend(const QString& conversationId, const QString& ownId, int epoch, Answer<SecureBytes> done);
    struct WrapToOpen {
        QString conversationId;
        QString ownId;
        QString creatorId;
        int epoch = 0;
        EncryptedData wrapped;
    };
    // `peerKeyRefetched`: the creator's public key was fetched again for this wrap.
    void openWrap(const WrapToOpen& wrap, bool peerKeyRefetched, Answer<SecureBytes> done);
    // `error`: what the current key's attempt answered, kept when none opens it.
    void openWithEarlierCreatorKeys(const WrapToOpen& wrap, const QString& error, Answer<SecureBytes> done);
    void unwrapCandidates(const QString& conversationId, const QString& ownId, int epoch, const QString& creatorId,
                          bool refetchPeerKey, Answer<QList<SecureBytes>> done);
    void deriveWrapsInMemory(const QString& conversationId, int epoch, const SecureBytes& groupKey,
                             const QStringList& memberIds, const QString& creatorId, Answer<GroupWraps> done);
    void pairwiseWrapSecret(const QString& ownId, const QString& peerId, const QString& conversationId,
                            bool forceRefreshPeerKey, Answer<SecureBytes> done);
    void callAtomicRotateRpc(const QString& conversationId, const QString& creatorId, int epoch,
                             const QString& reason, const QJsonArray& wraps, std::function<void(QString, bool)> done);
    void keepGroupKey(const QString& conversationId, int epoch, const SecureBytes& key, std::function<void()> then);
    // `attemptsLeft`: how often a rotation that must shut a member out tries
    // again on top of an epoch another member made meanwhile.
    void rotateFrom(int latest, const QStringList& ids, const QString& creatorId, const QString& conversationId,
                    const QString& reason, Answer<GroupEpochRotationOutcome> done, int attemptsLeft = 3);
    void sendWithLatest(const QString& ownId, const QString& conversationId, int latest, Answer<GroupSendKey> done);
    void loadForSend(const QString& ownId, const QString& conversationId, int epoch, Answer<GroupSendKey> done);
    void evictConversation(const QString& conversationId);
    [[nodiscard]] bool saltUsable();
    [[nodiscard]] static QString memKey(const QString& conversationId, int epoch)
    {
        return conversationId + QLatin1Char(':') + QString::number(epoch);
    }
    template <class T>
    static Answer<T> guarded(QObject* context, Answer<T> done)
    {
        QPointer<QObject> guard(context);
        return [guard, done](const CryptoOutcome<T>& outcome) {
            if (guard && done) done(outcome);
        };
    }

    EncryptionService& keys_;
    backend::SupabaseQueryService& queries_;
    backend::RestClient& rest_;
    backend::TokenStore* store_;
    ChatKeyNames names_;
    QByteArray salt_;
    QString saltError_;
    bool saltErrorLogged_ = false;
    QHash<QString, SecureBytes> groupKeyCache_;
};

}  // namespace orvo::chat
