/*
 * Derives the keys that wrap a group key, then seals or opens the wrap with them. The creator uses
 * a key from the X it shares with a member, or one from its own stored private key for its own
 * copy. To open a wrap, the caller collects keys with `creatorCandidates` or `memberCandidates`
 * and passes them to `unwrap`. Salt, conversation id and, for self keys, epoch must be the same at
 * both ends, or the derived key differs and the tag check fails.
 */
#include "chat/crypto/group_key_derivation.h"

#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace orvo::chat {
namespace {

template <auto Free>
struct KdfDeleter {
    template <class T>
    void operator()(T* p) const { Free(p); }
};

// Keeps the first of equal keys and the order, so `unwrap` does not try one key twice.
QList<SecureBytes> withoutRepeats(const QList<SecureBytes>& keys)
{
    QList<SecureBytes> unique;
    for (const SecureBytes& key : keys)
        if (!unique.contains(key)) unique << key;
    return unique;
}

}  // namespace

SecureBytes GroupKeyDerivation::hkdfSha256(const SecureBytes& inputKeyMaterial, const QByteArray& salt,
                                           const QByteArray& info)
{
    static const std::unique_ptr<EVP_KDF, KdfDeleter<EVP_KDF_free>> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const std::unique_ptr<EVP_KDF_CTX, KdfDeleter<EVP_KDF_CTX_free>> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    // An empty salt stands for 32 zero bytes, as HKDF defines it.
    QByteArray saltBytes = salt.isEmpty() ? QByteArray(32, '\0') : salt;
    QByteArray infoBytes = info;
    char digest[] = "SHA256";
    // The list holds pointers, not copies, so the buffers above must outlive the derive call.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(inputKeyMaterial.data()),
                                          inputKeyMaterial.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltBytes.data(), std::size_t(saltBytes.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoBytes.data(), std::size_t(infoBytes.size())),
        OSSL_PARAM_construct_end()};
    SecureBytes out(32);
    if (!context || EVP_KDF_derive(context.get(), out.data(), out.size(), params) != 1)
        throw CryptoError(QStringLiteral("HKDF-SHA256 failed"));
    return out;
}

QByteArray GroupKeyDerivation::checkedSalt(const QString& salt)
{
    // One character outside 0x20 to 0x7e fails the whole salt, so `toLatin1` below loses nothing
    // and gives 18 bytes. A space is accepted.
    bool printable = salt.size() == kSaltLength;
    for (const QChar c : salt) printable = printable && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (!printable)
        throw CryptoError(QStringLiteral("CHAT_GROUP_KEY_SALT must be exactly 18 ASCII characters: group encryption is off"));
    return salt.toLatin1();
}

// For conversation c1 this gives orvo.v1.group_key_wrap|c1. Changing a byte of it changes the key,
// and existing wraps no longer open with it. The epoch is left out, so a pair keeps one wrap key
// across epochs and needs a new IV for each wrap.
QByteArray GroupKeyDerivation::pairwiseInfo(const QString& conversationId)
{
    return QByteArrayLiteral("orvo.v1.group_key_wrap|") + conversationId.toUtf8();
}

// For c1 and epoch 3 this gives orvo.v1.group_key_self_wrap|c1|3, so each epoch has its own self
// key.
QByteArray GroupKeyDerivation::selfInfo(const QString& conversationId, int epoch)
{
    return legacySelfInfo(conversationId) + '|' + QByteArray::number(epoch);
}

QByteArray GroupKeyDerivation::legacySelfInfo(const QString& conversationId)
{
    return QByteArrayLiteral("orvo.v1.group_key_self_wrap|") + conversationId.toUtf8();
}

SecureBytes GroupKeyDerivation::pairwiseWrapKey(const QByteArray& salt, const SecureBytes& sharedX,
                                                const QString& conversationId)
{
    return hkdfSha256(sharedX, salt, pairwiseInfo(conversationId));
}

SecureBytes GroupKeyDerivation::selfWrapKey(const QByteArray& salt, const SecureBytes& storedPrivateKey,
                                            const QString& conversationId, int epoch)
{
    return hkdfSha256(storedPrivateKey, salt, selfInfo(conversationId, epoch));
}

// The order gives `Unwrapped::candidate` its meaning: 0 is the current self key, and a higher
// index tells that an older form opened the wrap.
QList<SecureBytes> GroupKeyDerivation::creatorCandidates(const QByteArray& salt, const SecureBytes& storedPrivateKey,
                                                         const QString& conversationId, int epoch)
{
    return withoutRepeats({selfWrapKey(salt, storedPrivateKey, conversationId, epoch), storedPrivateKey,
                           hkdfSha256(storedPrivateKey, salt, legacySelfInfo(conversationId))});
}

QList<SecureBytes> GroupKeyDerivation::memberCandidates(const QByteArray& salt, const SecureBytes& sharedX,
                                                        const QString& conversationId)
{
    return withoutRepeats({pairwiseWrapKey(salt, sharedX, conversationId), sharedX});
}

// The sealed part is 48 bytes, 32 of key and 16 of tag, so `authTag` stays unset.
EncryptedData GroupKeyDerivation::wrap(const SecureBytes& wrapKey, const SecureBytes& groupKey, const QByteArray& iv)
{
    if (groupKey.size() != 32) throw CryptoError(QStringLiteral("A group key must be 32 bytes"));
    const QByteArray sealed = CryptoPrimitives::encrypt(wrapKey, iv, groupKey.toByteArray());
    return {CryptoPrimitives::toBase64(sealed), CryptoPrimitives::toBase64(iv), {}};
}

// Relies on the GCM tag to tell a wrong key from the right one: a failed decryption moves on to
// the next candidate. An empty list ends in the error "no wrap key".
GroupKeyDerivation::Unwrapped GroupKeyDerivation::unwrap(const QList<SecureBytes>& candidates,
                                                         const EncryptedData& wrapped, const QString& conversationId,
                                                         int epoch)
{
    QString lastError = QStringLiteral("no wrap key");
    const std::optional<QByteArray> iv = CryptoPrimitives::fromBase64(wrapped.iv);
    const std::optional<QByteArray> sealed = CryptoPrimitives::fromBase64(wrapped.encrypted);
    if (!iv || !sealed) lastError = QStringLiteral("wrap is not base64");
    else if (sealed->size() != 48) lastError = QStringLiteral("wrap must be 48 bytes, got %1").arg(sealed->size());
    else
        for (int i = 0; i < candidates.size(); ++i) {
            try {
                return {SecureBytes(CryptoPrimitives::decrypt(candidates.at(i), *iv, *sealed)), i};
            } catch (const CryptoError& e) {
                // Only the last candidate's message reaches the final error.
                lastError = e.message();
            }
        }
    throw CryptoError(QStringLiteral("Failed to unwrap group key for %1 epoch %2: %3").arg(conversationId).arg(epoch).arg(lastError));
}

}  // namespace orvo::chat
