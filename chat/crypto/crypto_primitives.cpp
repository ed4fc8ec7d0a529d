/*
 * Turns raw key bytes, points and messages into OpenSSL objects, runs one operation on them and
 * returns plain bytes or throws. Key agreement goes from stored bytes through
 * `privateKeyFromBytes` to `agree`, which checks the peer's point before it derives the secret.
 * Encryption and decryption start the calling thread's cipher context, pass the data through
 * `update` and end with the tag, in memory or in 64 KiB file chunks. Only one such operation may
 * be open on a thread at a time, because they share that context.
 */
#include "chat/crypto/crypto_primitives.h"

#include "chat/crypto/crypto_error.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>

namespace orvo::chat {
namespace {

template <auto Free>
struct OsslDeleter {
    template <class T>
    void operator()(T* p) const { Free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, OsslDeleter<BN_clear_free>>;
using BnContext = std::unique_ptr<BN_CTX, OsslDeleter<BN_CTX_free>>;
using Group = std::unique_ptr<EC_GROUP, OsslDeleter<EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, OsslDeleter<EC_POINT_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, OsslDeleter<EVP_PKEY_free>>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, OsslDeleter<EVP_PKEY_CTX_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, OsslDeleter<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, OsslDeleter<OSSL_PARAM_free>>;

constexpr qint64 kChunk = 64 * 1024;

std::mutex randomMutex;
std::function<void(unsigned char*, int)> randomSource;

const EC_GROUP* curve()
{
    static const Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    return group.get();
}

// Reads the bytes as a big-endian unsigned number, so 01 00 gives 256. `BN_clear_free` wipes the
// number when it goes, which matters when it holds a private scalar.
Bignum bignumFrom(const unsigned char* bytes, std::size_t size)
{
    return Bignum(BN_bin2bn(bytes, static_cast<int>(size), nullptr));
}

// `selection` says whether the parameters carry the public part alone or the pair. A failure gives
// an empty pointer, so the caller must test the result.
Pkey pkeyFromParams(const Params& params, int selection)
{
    PkeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, selection, params.get()) <= 0)
        return {};
    return Pkey(key);
}

Pkey publicPkey(const QByteArray& publicKey)
{
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, SN_X9_62_prime256v1, 0);
    OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey.constData(),
                                     static_cast<std::size_t>(publicKey.size()));
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    return params ? pkeyFromParams(params, EVP_PKEY_PUBLIC_KEY) : Pkey{};
}

// Uses the reduced scalar, not the stored bytes, since OpenSSL expects a private key below the
// curve order.
Pkey privatePkey(const CryptoPrimitives::PrivateKey& key)
{
    const Bignum scalar = bignumFrom(key.scalar.data(), key.scalar.size());
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, SN_X9_62_prime256v1, 0);
    // The builder keeps a reference to the number and copies it only in `OSSL_PARAM_BLD_to_param`,
    // so `scalar` must live until then.
    OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get());
    OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, key.publicKey.constData(),
                                     static_cast<std::size_t>(key.publicKey.size()));
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    return params ? pkeyFromParams(params, EVP_PKEY_KEYPAIR) : Pkey{};
}

// OpenSSL gets the key and IV as bare pointers without a length, so a shorter array would be read
// past its end without this check.
void checkCipherInput(const SecureBytes& key, const QByteArray& iv)
{
    if (key.size() != CryptoPrimitives::kKeySize)
        throw CryptoError(QStringLiteral("AES-256-GCM key must be 32 bytes, got %1").arg(key.size()));
    if (iv.size() != CryptoPrimitives::kIvSize)
        throw CryptoError(QStringLiteral("AES-GCM IV must be 12 bytes, got %1").arg(iv.size()));
}

// The cipher is fetched once and each thread keeps one context: fetching and
// allocating per message cost more than the cipher work of a short text. The
// context is cleansed when each use ends, so no key schedule stays in it.
class CipherContext {
public:
    // Borrows the context, which `startCipher` owns. Copying is off because a second destructor
    // would reset a cipher still in use.
    explicit CipherContext(EVP_CIPHER_CTX* context) : context_(context) {}
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    ~CipherContext() { EVP_CIPHER_CTX_reset(context_); }
    [[nodiscard]] EVP_CIPHER_CTX* get() const { return context_; }

private:
    EVP_CIPHER_CTX* context_;
};

const EVP_CIPHER* aesGcm()
{
    static const std::unique_ptr<EVP_CIPHER, OsslDeleter<EVP_CIPHER_free>> cipher(
        EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr));
    return cipher.get();
}

// Returns the guard by value, built directly in the caller's variable. A second start on the same
// thread before that guard ends would reload the shared context and spoil the first operation.
CipherContext startCipher(const SecureBytes& key, const QByteArray& iv, bool encrypting)
{
    checkCipherInput(key, iv);
    thread_local const std::unique_ptr<EVP_CIPHER_CTX, OsslDeleter<EVP_CIPHER_CTX_free>> context(EVP_CIPHER_CTX_new());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (!context || !aesGcm()) throw CryptoError(QStringLiteral("AES-GCM could not start"));
    if (EVP_CipherInit_ex(context.get(), aesGcm(), nullptr, key.data(), ivBytes, encrypting ? 1 : 0) != 1) {
        // No guard exists yet at this point, so a key that was partly loaded has to be cleared by
        // hand.
        EVP_CIPHER_CTX_reset(context.get());
        throw CryptoError(QStringLiteral("AES-GCM could not start"));
    }
    return CipherContext(context.get());
}

// Runs `size` bytes through the cipher into `out`, which has room for them.
void update(EVP_CIPHER_CTX* context, bool encrypting, const char* in, qint64 size, char* out)
{
    int written = 0;
    auto* o = reinterpret_cast<unsigned char*>(out);
    const auto* i = reinterpret_cast<const unsigned char*>(in);
    const int ok = encrypting ? EVP_EncryptUpdate(context, o, &written, i, static_cast<int>(size))
                              : EVP_DecryptUpdate(context, o, &written, i, static_cast<int>(size));
    // GCM turns each input byte into one output byte, so 100 bytes in must give 100 out; another
    // count counts as a failure.
    if (ok != 1 || written != size) throw CryptoError(QStringLiteral("AES-GCM failed"));
}

// Must follow the last `update`, since the tag covers all the ciphertext. GCM holds no partial
// block back, so the final call has nothing to write and a non-zero count is an error.
QByteArray finishEncryption(EVP_CIPHER_CTX* context)
{
    unsigned char rest[16];
    int written = 0;
    QByteArray tag(CryptoPrimitives::kTagSize, Qt::Uninitialized);
    if (EVP_EncryptFinal_ex(context, rest, &written) != 1 || written != 0 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, CryptoPrimitives::kTagSize, tag.data()) != 1)
        throw CryptoError(QStringLiteral("AES-GCM failed"));
    return tag;
}

// Sets the expected tag first because the final call compares against it. Until this returns, the
// bytes from `update` are unverified, so callers must not hand them out earlier.
void finishDecryption(EVP_CIPHER_CTX* context, QByteArray tag)
{
    unsigned char rest[16];
    int written = 0;
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, CryptoPrimitives::kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context, rest, &written) != 1)
        throw CryptoError(QStringLiteral("Decryption failed: authentication tag mismatch"));
}

QByteArray readChunk(QFile& file, qint64 size)
{
    QByteArray chunk = file.read(size);
    if (chunk.size() != size) throw CryptoError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return chunk;
}

// Opens the input first, so a missing input fails before a temporary output file is made.
void openFiles(QFile& in, QSaveFile& out)
{
    if (!in.open(QIODevice::ReadOnly))
        throw CryptoError(QStringLiteral("Cannot open %1: %2").arg(in.fileName(), in.errorString()));
    if (!out.open(QIODevice::WriteOnly))
        throw CryptoError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
}

void writeAll(QSaveFile& out, const QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size())
        throw CryptoError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
}

// `total` bytes of `in` through the cipher into `out`, in chunks through two
// buffers reused to the end (no allocation per chunk).
void streamThrough(EVP_CIPHER_CTX* context, bool encrypting, QFile& in, QSaveFile& out, qint64 total)
{
    QByteArray input(kChunk, Qt::Uninitialized);
    QByteArray output(kChunk, Qt::Uninitialized);
    // A total of 200000 takes three chunks of 65536 and one of 3392; a total of 0 skips the loop.
    // Reading stops at `total`, so in decryption the file position is then at the tag.
    for (qint64 done = 0; done < total;) {
        const qint64 size = std::min(kChunk, total - done);
        if (in.read(input.data(), size) != size)
            throw CryptoError(QStringLiteral("Cannot read %1: %2").arg(in.fileName(), in.errorString()));
        update(context, encrypting, input.constData(), size, output.data());
        if (out.write(output.constData(), size) != size)
            throw CryptoError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
        done += size;
    }
}

// `QSaveFile` gives the data its final name only here. If an exception comes first, its destructor
// drops the temporary file and an existing output stays.
void commit(QSaveFile& out)
{
    if (!out.commit()) throw CryptoError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
}

}  // namespace

// `count` must not be negative, as it is cast to an unsigned size; 0 gives an empty value and
// touches no generator.
SecureBytes CryptoPrimitives::randomBytes(int count)
{
    SecureBytes bytes(static_cast<std::size_t>(count));
    if (count == 0) return bytes;
    {
        const std::lock_guard lock(randomMutex);
        if (randomSource) {
            // Runs with the mutex held, so the source must not call `randomBytes` or the setter:
            // the mutex is not recursive.
            randomSource(bytes.data(), count);
            return bytes;
        }
    }
    if (RAND_bytes(bytes.data(), count) != 1) throw CryptoError(QStringLiteral("Secure random bytes unavailable"));
    return bytes;
}

void CryptoPrimitives::setRandomSourceForTests(std::function<void(unsigned char*, int)> source)
{
    const std::lock_guard lock(randomMutex);
    randomSource = std::move(source);
}

// Draws again until the value fits instead of reducing it, which would favour small values
// slightly. A fixed test source must at some point give a value in range, or the loop does not
// end.
SecureBytes CryptoPrimitives::newPrivateKeyBytes()
{
    const BIGNUM* order = EC_GROUP_get0_order(curve());
    for (;;) {
        SecureBytes bytes = randomBytes(kKeySize);
        const Bignum value = bignumFrom(bytes.data(), bytes.size());
        if (!BN_is_zero(value.get()) && BN_cmp(value.get(), order) < 0) return bytes;
    }
}

// Keeps both forms because group self-wrap keys are derived from the bytes as stored. For stored
// bytes equal to n + 5, `scalar` holds 5 and `stored` still holds n + 5.
CryptoPrimitives::PrivateKey CryptoPrimitives::privateKeyFromBytes(const SecureBytes& stored)
{
    if (stored.size() != kKeySize)
        throw CryptoError(QStringLiteral("Stored private key must be 32 bytes, got %1").arg(stored.size()));
    const BnContext bn(BN_CTX_new());
    Bignum scalar = bignumFrom(stored.data(), stored.size());
    if (BN_cmp(scalar.get(), EC_GROUP_get0_order(curve())) >= 0)
        BN_nnmod(scalar.get(), scalar.get(), EC_GROUP_get0_order(curve()), bn.get());
    if (BN_is_zero(scalar.get())) throw CryptoError(QStringLiteral("Invalid private key: zero modulo the curve order"));

    PrivateKey key;
    key.stored = stored;
    key.scalar = SecureBytes(static_cast<std::size_t>(kKeySize));
    // Pads on the left, so a scalar of 5 becomes 31 zero bytes and 05.
    BN_bn2binpad(scalar.get(), key.scalar.data(), kKeySize);
    const Point point(EC_POINT_new(curve()));
    key.publicKey = QByteArray(kPublicKeySize, Qt::Uninitialized);
    if (EC_POINT_mul(curve(), point.get(), scalar.get(), nullptr, nullptr, bn.get()) != 1 ||
        EC_POINT_point2oct(curve(), point.get(), POINT_CONVERSION_UNCOMPRESSED,
                           reinterpret_cast<unsigned char*>(key.publicKey.data()), kPublicKeySize,
                           bn.get()) != kPublicKeySize)
        throw CryptoError(QStringLiteral("Public key computation failed"));
    return key;
}

QByteArray CryptoPrimitives::parsePublicKey(const QByteArray& bytes)
{
    const CryptoError invalid(QStringLiteral("Invalid public key format"));
    // Must come before the fixed offsets below, which take X from bytes 1 to 32 and Y from bytes
    // 33 to 64.
    if (bytes.size() != kPublicKeySize || bytes.at(0) != 0x04) throw invalid;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    const BnContext bn(BN_CTX_new());
    const Bignum p(BN_new());
    EC_GROUP_get_curve(curve(), p.get(), nullptr, nullptr, bn.get());
    const Bignum x = bignumFrom(raw + 1, kKeySize);
    const Bignum y = bignumFrom(raw + 1 + kKeySize, kKeySize);
    // A coordinate at or above the field prime p is refused, not reduced; otherwise x and x + p
    // would be two spellings of one point.
    if (BN_cmp(x.get(), p.get()) >= 0 || BN_cmp(y.get(), p.get()) >= 0) throw invalid;
    const Point point(EC_POINT_new(curve()));
    if (EC_POINT_set_affine_coordinates(curve(), point.get(), x.get(), y.get(), bn.get()) != 1 ||
        EC_POINT_is_on_curve(curve(), point.get(), bn.get()) != 1 || EC_POINT_is_at_infinity(curve(), point.get()))
        throw invalid;
    return bytes;
}

// Both sides get the same secret, because a times bG equals b times aG.
SecureBytes CryptoPrimitives::agree(const PrivateKey& own, const QByteArray& peerPublicKey)
{
    const CryptoError failed(QStringLiteral("Failed to derive shared point in ECDH"));
    const Pkey mine = privatePkey(own);
    const Pkey peer = publicPkey(parsePublicKey(peerPublicKey));
    if (!mine || !peer) throw failed;
    PkeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, mine.get(), nullptr));
    // On entry the room in `secret`, on return the length written.
    std::size_t size = kKeySize;
    SecureBytes secret(static_cast<std::size_t>(kKeySize));
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(context.get(), secret.data(), &size) != 1 || size != static_cast<std::size_t>(kKeySize))
        throw failed;
    return secret;
}

// The caller must give a fresh IV for each message under one key, since GCM loses both secrecy and
// integrity when a pair repeats. Five plain bytes give 21: five of ciphertext, then the tag.
QByteArray CryptoPrimitives::encrypt(const SecureBytes& key, const QByteArray& iv, const QByteArray& plain)
{
    const CipherContext context = startCipher(key, iv, true);
    QByteArray sealed(plain.size() + kTagSize, Qt::Uninitialized);
    if (!plain.isEmpty()) update(context.get(), true, plain.constData(), plain.size(), sealed.data());
    const QByteArray tag = finishEncryption(context.get());
    std::copy(tag.begin(), tag.end(), sealed.begin() + plain.size());
    return sealed;
}

QByteArray CryptoPrimitives::decrypt(const SecureBytes& key, const QByteArray& iv, const QByteArray& sealed)
{
    // Checked before the length, so a wrong key or IV size is reported ahead of a short
    // ciphertext. 48 sealed bytes give 32 plain ones, and exactly 16 give an empty result if the
    // tag matches.
    checkCipherInput(key, iv);
    if (sealed.size() < kTagSize)
        throw CryptoError(QStringLiteral("Ciphertext too short: %1 bytes, the tag alone is 16").arg(sealed.size()));
    const CipherContext context = startCipher(key, iv, false);
    const qsizetype length = sealed.size() - kTagSize;
    QByteArray plain(length, Qt::Uninitialized);
    if (length > 0) update(context.get(), false, sealed.constData(), length, plain.data());
    finishDecryption(context.get(), sealed.right(kTagSize));
    return plain;
}

qint64 CryptoPrimitives::encryptFile(const QString& input, const QString& output, const SecureBytes& key,
                                     const QByteArray& iv)
{
    // Started before the files are opened, so a wrong key or IV size throws with no file touched.
    const CipherContext context = startCipher(key, iv, true);
    QFile in(input);
    QSaveFile out(output);
    openFiles(in, out);
    const qint64 total = in.size();
    streamThrough(context.get(), true, in, out, total);
    writeAll(out, finishEncryption(context.get()));
    commit(out);
    return total;
}

qint64 CryptoPrimitives::decryptFile(const QString& input, const QString& output, const SecureBytes& key,
                                     const QByteArray& iv)
{
    const CipherContext context = startCipher(key, iv, false);
    QFile in(input);
    // Opened once just to check the size, so a file too short for a tag fails before an output is
    // created; `openFiles` then opens it again from the start.
    if (!in.open(QIODevice::ReadOnly))
        throw CryptoError(QStringLiteral("Cannot open %1: %2").arg(input, in.errorString()));
    if (in.size() < kTagSize)
        throw CryptoError(QStringLiteral("Encrypted file too short: %1 bytes, the tag alone is 16").arg(in.size()));
    in.close();
    QSaveFile out(output);
    openFiles(in, out);
    const qint64 total = in.size() - kTagSize;
    streamThrough(context.get(), false, in, out, total);
    // The 16 bytes the stream left unread are the tag; a mismatch throws here, before `commit`.
    finishDecryption(context.get(), readChunk(in, kTagSize));
    commit(out);  // until here the plaintext sits under a temporary name
    return total;
}

QString CryptoPrimitives::toBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

std::optional<QByteArray> CryptoPrimitives::fromBase64(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    if (latin.size() % 4 != 0 || QString::fromLatin1(latin) != text) return std::nullopt;
    // AB== decodes to a single zero byte, which encodes as AA==, so the comparison after the
    // decoding refuses it.
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // Round-trip so stray fill or non-zero spare bits are refused too.
    if (!decoded || decoded.decoded.toBase64() != latin) return std::nullopt;
    return decoded.decoded;
}

}  // namespace orvo::chat
