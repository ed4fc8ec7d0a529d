// The chat's cryptographic building blocks over OpenSSL 3: P-256 key pairs
// from 32 stored bytes, SEC 1 public keys (0x04 || X || Y) with point
// validation, ECDH giving the 32-byte X, AES-256-GCM with a 12-byte IV and the
// 16-byte tag appended (no associated data), streamed file forms, secure random
// bytes and strict base64. Stateless apart from the random seam; any thread.
// Failures throw `CryptoError`.
#pragma once

#include "chat/crypto/secure_bytes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::chat {

class CryptoPrimitives {
public:
    static constexpr int kKeySize = 32;
    static constexpr int kIvSize = 12;
    static constexpr int kTagSize = 16;
    static constexpr int kPublicKeySize = 65;

    // A device key: the bytes as stored, and the scalar used for arithmetic
    // (the stored value reduced modulo the order n when it is at or above n).
    struct PrivateKey {
        SecureBytes stored;
        SecureBytes scalar;
        QByteArray publicKey;  // 65 bytes
    };

    [[nodiscard]] static SecureBytes randomBytes(int count);
    // Tests only: fixes what `randomBytes` returns; an empty function restores
    // the system generator. Set it before any other thread draws.
    static void setRandomSourceForTests(std::function<void(unsigned char* out, int count)> source);

    // 32 random bytes whose value lies in [1, n-1].
    [[nodiscard]] static SecureBytes newPrivateKeyBytes();
    // Stored bytes to a key; refuses anything but 32 bytes and 0 modulo n.
    [[nodiscard]] static PrivateKey privateKeyFromBytes(const SecureBytes& stored);
    // Validates 65 bytes as a point of P-256; "Invalid public key format" otherwise.
    [[nodiscard]] static QByteArray parsePublicKey(const QByteArray& bytes);
    // X of scalar * peer, 32 bytes left-padded.
    [[nodiscard]] static SecureBytes agree(const PrivateKey& own, const QByteArray& peerPublicKey);

    [[nodiscard]] static QByteArray encrypt(const SecureBytes& key, const QByteArray& iv, const QByteArray& plain);
    [[nodiscard]] static QByteArray decrypt(const SecureBytes& key, const QByteArray& iv, const QByteArray& sealed);
    // Streams `input` into `output` (ciphertext then tag); answers the plain length.
    static qint64 encryptFile(const QString& input, const QString& output, const SecureBytes& key,
                              const QByteArray& iv);
    // Streams into a temporary file beside `output` that takes its name only
    // once the tag verifies; on any failure no output is left.
    static qint64 decryptFile(const QString& input, const QString& output, const SecureBytes& key,
                              const QByteArray& iv);

    [[nodiscard]] static QString toBase64(const QByteArray& bytes);
    // Standard alphabet with "=" fill, nothing else; nullopt otherwise.
    [[nodiscard]] static std::optional<QByteArray> fromBase64(const QString& text);
};

}  // namespace orvo::chat
