// Password hashes of the main database's `users` table. Accounts provisioned
// elsewhere carry the unsalted SHA-256 hex form; every hash this program
// writes is PBKDF2-HMAC-SHA256 in the self-describing form
// "pbkdf2_sha256$<iterations>$<salt base64>$<hash base64>". Stateless;
// safe from any thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

class PasswordHasher {
public:
    static constexpr int kIterations = 600000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kHashBytes = 32;

    // The provisioned form: 64 lower-case hex digits of SHA-256 over the UTF-8 bytes.
    [[nodiscard]] static QString sha256Hex(const QString& password);

    // A new salted slow hash in the self-describing form.
    [[nodiscard]] static QString hash(const QString& password);
    [[nodiscard]] static QString hash(const QString& password, const QByteArray& salt, int iterations);

    // Whether `password` matches `stored` (either form), compared in constant
    // time. An upper-case or otherwise malformed hex hash never matches.
    [[nodiscard]] static bool verify(const QString& password, const QString& stored);

    // True when `stored` is not the current slow form and should be rewritten
    // after a successful sign-in.
    [[nodiscard]] static bool needsUpgrade(const QString& stored);

    // What the server tells a client about a stored hash, so the client can
    // derive its proof without ever reading the hash: the form ("sha256" or
    // "pbkdf2_sha256"), and for the slow form its rounds, salt and length.
    struct ProofParameters {
        QString form;
        int iterations = 0;
        QString saltBase64;
        int hashBytes = 0;
    };
    // The proof a right password gives: the hex digest of the provisioned
    // form, or the base64 hash part of the slow form. Nothing for a form or
    // parameters this program does not know (no password matches those).
    [[nodiscard]] static std::optional<QString> proof(const QString& password, const ProofParameters& parameters);
    // Whether a hash of these parameters should be rewritten in the current form.
    [[nodiscard]] static bool needsUpgrade(const ProofParameters& parameters);
};

}  // namespace orvo
