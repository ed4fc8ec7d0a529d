/*
 * Makes the stored form of passwords and checks passwords against it. Two forms are understood:
 * "pbkdf2_sha256$iterations$salt$hash" with salt and hash in Base64, and a bare SHA-256 digest of
 * 64 lower-case hex digits. New hashes take the first form; the second is still verified but
 * reported as needing an upgrade. proof computes the same values from separately given parameters,
 * without the stored hash.
 */
#include "app/services/remote/password_hasher.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orvo {

namespace {

// Part of the stored data: with another text here, rows already written would no longer be
// recognised.
const QString kPrefix = QStringLiteral("pbkdf2_sha256");
// Bounds on a stored iteration count, so a damaged row cannot stall a sign-in.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

// The time taken does not depend on where the bytes differ; only a difference in length returns
// early.
bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// PBKDF2-HMAC-SHA256 on the digest's own state: the keyed inner and outer
// states are made once and copied for each round. OpenSSL 3's generic path
// makes and frees three digest contexts a round, 600,000 rounds a hash, which
// cost a sanitised sign-in test seconds per hash in its allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class HmacSha256 {
public:
    explicit HmacSha256(const QByteArray& key)
    {
        unsigned char block[SHA256_CBLOCK] = {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
        // HMAC wants a key of exactly one 64-byte block. A longer key is replaced by its 32-byte
        // digest; what is left of the block stays zero from its initialisation.
        if (key.size() > SHA256_CBLOCK)
            SHA256(bytes, static_cast<size_t>(key.size()), block);
        else if (!key.isEmpty())
            std::memcpy(block, bytes, static_cast<size_t>(key.size()));
        unsigned char pad[SHA256_CBLOCK];
        // 0x36 and 0x5c are the inner and outer pad bytes HMAC prescribes; other values would no
        // longer match any stored hash.
        for (int i = 0; i < SHA256_CBLOCK; ++i) pad[i] = static_cast<unsigned char>(block[i] ^ 0x36);
        SHA256_Init(&inner_);
        SHA256_Update(&inner_, pad, sizeof pad);
        for (int i = 0; i < SHA256_CBLOCK; ++i) pad[i] = static_cast<unsigned char>(block[i] ^ 0x5c);
        SHA256_Init(&outer_);
        SHA256_Update(&outer_, pad, sizeof pad);
        // A plain memset of a buffer that is not read again may be optimised away; this call is
        // not.
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~HmacSha256()
    {
        OPENSSL_cleanse(&inner_, sizeof inner_);
        OPENSSL_cleanse(&outer_, sizeof outer_);
    }
    HmacSha256(const HmacSha256&) = delete;
    HmacSha256& operator=(const HmacSha256&) = delete;

    // out = HMAC(key, a || b)
    void mac(const unsigned char* a, size_t aSize, const unsigned char* b, size_t bSize,
             unsigned char out[SHA256_DIGEST_LENGTH]) const
    {
        // Works on a copy, so the keyed states stay ready for the next call. `a` is fully read
        // before `out` is written, so both may be the same buffer, which pbkdf2 relies on.
        SHA256_CTX ctx = inner_;
        SHA256_Update(&ctx, a, aSize);
        if (bSize > 0) SHA256_Update(&ctx, b, bSize);
        SHA256_Final(out, &ctx);
        ctx = outer_;
        SHA256_Update(&ctx, out, SHA256_DIGEST_LENGTH);
        SHA256_Final(out, &ctx);
        OPENSSL_cleanse(&ctx, sizeof ctx);
    }

private:
    // State after the padded key block. Starting from it, a round over a 32-byte value takes two
    // SHA-256 compressions instead of four.
    SHA256_CTX inner_;
    SHA256_CTX outer_;
};
#pragma GCC diagnostic pop

// Each 32-byte block of output costs the full number of iterations: a length of 32 takes one
// block, 40 takes two and uses 8 bytes of the second.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1 || length < 1) throw std::runtime_error("PBKDF2 failed");
    const HmacSha256 hmac(password);
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.constData());
    QByteArray out(length, '\0');
    unsigned char u[SHA256_DIGEST_LENGTH];
    unsigned char t[SHA256_DIGEST_LENGTH];
    for (int offset = 0, block = 1; offset < length; offset += SHA256_DIGEST_LENGTH, ++block) {
        // The standard numbers blocks from 1 and appends the number to the salt as four bytes,
        // highest first.
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        hmac.mac(saltBytes, static_cast<size_t>(salt.size()), index, sizeof index, u);
        std::memcpy(t, u, sizeof t);
        // Starts at 1 because the salted call above is already the first iteration; with
        // `iterations` at 1 the loop does not run.
        for (int round = 1; round < iterations; ++round) {
            hmac.mac(u, sizeof u, nullptr, 0, u);
            for (size_t i = 0; i < sizeof t; ++i) t[i] ^= u[i];
        }
        std::memcpy(out.data() + offset, t, static_cast<size_t>(std::min(SHA256_DIGEST_LENGTH, length - offset)));
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return out;
}

// Upper-case digits are refused because sha256Hex writes lower case and verify compares the
// characters as they are.
bool isLowerHexDigest(const QString& text)
{
    if (text.size() != 64) return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

struct SlowForm {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// `out` is meaningful only when this returns true; a refused text may already have set the
// iterations.
bool parseSlowForm(const QString& stored, SlowForm& out)
{
    // "$" is not in the Base64 alphabet, so it cannot occur inside the salt or hash. Empty fields
    // are kept and count towards the four.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix) return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < kMinIterations || out.iterations > kMaxIterations) return false;
    // Strict decoding: a stray character makes the row unreadable instead of being skipped, which
    // would give other bytes.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // verify derives as many bytes as the stored hash has, so 16 is the least a comparison ever
    // covers.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() < 16) return false;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

}  // namespace

QString PasswordHasher::sha256Hex(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

// The salt is new on each call, so hashing one password twice gives two different texts; compare
// with verify, not by equality.
QString PasswordHasher::hash(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    return hash(password, salt, kIterations);
}

// Takes salt and count as given. A count outside 1000 to 10000000 or an empty salt makes a text
// that verify refuses.
QString PasswordHasher::hash(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray derived = pbkdf2(password.toUtf8(), salt, iterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derived.toBase64()));
}

bool PasswordHasher::verify(const QString& password, const QString& stored)
{
    SlowForm slow;
    if (parseSlowForm(stored, slow)) {
        // Count and length come from the stored row, not from today's constants, so rows written
        // with another count still verify.
        const QByteArray derived = pbkdf2(password.toUtf8(), slow.salt, slow.iterations, static_cast<int>(slow.hash.size()));
        return equalConstantTime(derived, slow.hash);
    }
    // A damaged slow form also ends up here and is refused, as it is not 64 hex digits.
    if (!isLowerHexDigest(stored)) return false;
    return equalConstantTime(sha256Hex(password).toLatin1(), stored.toLatin1());
}

// True for whatever does not parse as the slow form, damaged text included, so it says nothing
// about whether a password matches.
bool PasswordHasher::needsUpgrade(const QString& stored)
{
    SlowForm slow;
    if (!parseSlowForm(stored, slow)) return true;
    return slow.iterations < kIterations;
}

// For the slow form this is the Base64 hash alone, equal to the fourth stored field when password,
// salt, count and length agree. Unknown forms and values out of range give nullopt.
std::optional<QString> PasswordHasher::proof(const QString& password, const ProofParameters& parameters)
{
    if (parameters.form == QLatin1String("sha256")) return sha256Hex(password);
    if (parameters.form != kPrefix) return std::nullopt;
    if (parameters.iterations < kMinIterations || parameters.iterations > kMaxIterations) return std::nullopt;
    // The upper limit of 64 bytes keeps the work to two blocks of iterations.
    if (parameters.hashBytes < 16 || parameters.hashBytes > 64) return std::nullopt;
    const auto salt =
        QByteArray::fromBase64Encoding(parameters.saltBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || salt.decoded.isEmpty()) return std::nullopt;
    return QString::fromLatin1(
        pbkdf2(password.toUtf8(), salt.decoded, parameters.iterations, parameters.hashBytes).toBase64());
}

// Looks at form and count only; a bad salt or length shows up in proof instead.
bool PasswordHasher::needsUpgrade(const ProofParameters& parameters)
{
    return parameters.form != kPrefix || parameters.iterations < kIterations;
}

}  // namespace orvo
