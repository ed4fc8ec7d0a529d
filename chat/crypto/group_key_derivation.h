// The key derivation of group conversations: HKDF-SHA256 (salt as the HMAC
// key, one 32-byte expand block), the deployment's 18-character salt, the
// pairwise and self wrap keys with their info texts, the candidates tried when
// opening a wrap (the current key first, then the older forms, repeats
// dropped), and the wrap itself: AES-256-GCM of the 32-byte group key.
// Stateless; any thread. Failures throw `CryptoError`.
#pragma once

#include "chat/crypto/encrypted_data.h"
#include "chat/crypto/secure_bytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvo::chat {

class GroupKeyDerivation {
public:
    static constexpr int kSaltLength = 18;

    [[nodiscard]] static SecureBytes hkdfSha256(const SecureBytes& inputKeyMaterial, const QByteArray& salt,
                                                const QByteArray& info);
    // The salt as its bytes: exactly 18 printable ASCII characters, else a
    // clear error naming the setting.
    [[nodiscard]] static QByteArray checkedSalt(const QString& salt);

    [[nodiscard]] static QByteArray pairwiseInfo(const QString& conversationId);
    [[nodiscard]] static QByteArray selfInfo(const QString& conversationId, int epoch);
    [[nodiscard]] static QByteArray legacySelfInfo(const QString& conversationId);

    // From the 32-byte X of the agreement of creator and member.
    [[nodiscard]] static SecureBytes pairwiseWrapKey(const QByteArray& salt, const SecureBytes& sharedX,
                                                     const QString& conversationId);
    // From the 32 private key bytes as stored (not reduced).
    [[nodiscard]] static SecureBytes selfWrapKey(const QByteArray& salt, const SecureBytes& storedPrivateKey,
                                                 const QString& conversationId, int epoch);
    // Creator opening its own wrap: self key, the stored bytes, the legacy self key.
    [[nodiscard]] static QList<SecureBytes> creatorCandidates(const QByteArray& salt, const SecureBytes& storedPrivateKey,
                                                              const QString& conversationId, int epoch);
    // Member opening the creator's wrap: pairwise key, then the bare X.
    [[nodiscard]] static QList<SecureBytes> memberCandidates(const QByteArray& salt, const SecureBytes& sharedX,
                                                             const QString& conversationId);

    [[nodiscard]] static EncryptedData wrap(const SecureBytes& wrapKey, const SecureBytes& groupKey, const QByteArray& iv);
    struct Unwrapped {
        SecureBytes groupKey;
        int candidate = 0;  // index of the wrap key that opened it
    };
    // Tries each candidate in turn; every one failing gives "Failed to unwrap
    // group key for <C> epoch <E>: <last error>".
    [[nodiscard]] static Unwrapped unwrap(const QList<SecureBytes>& candidates, const EncryptedData& wrapped,
                                          const QString& conversationId, int epoch);
};

}  // namespace orvo::chat
