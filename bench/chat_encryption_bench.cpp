// Chat encryption against bare OpenSSL: the cipher step of a 1 KB message
// (encrypt and decrypt, one constant key and IV), the whole encryptMessage +
// decryptMessage path of a 1 KB text with the conversation secret already
// known against bare EVP AES-256-GCM sealing and opening the same text's bytes
// under a fresh random IV (the headline pair), and a 100 MB file streamed against a
// bare loop over 16 KB blocks. Compare the 1 KB figure also with
// `openssl speed -evp aes-256-gcm -bytes 1024`. Also the local work of a
// 50-member group key rotation (agreement, HKDF and wrap per member) against
// the same steps in bare OpenSSL (the whole rotation on the stand-in is in
// chat_group_rotation_bench).
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/group_key_derivation.h"
#include "chat/services/encryption_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using orvo::chat::CryptoPrimitives;
using orvo::chat::SecureBytes;

// Thirty-two bytes, the key length AES-256 requires. Besides feeding the cipher and file runs, it
// is the secret that messagePath places in its store.
const SecureBytes kKey(QByteArray(32, 'k'));
// Twelve bytes is GCM's default IV length, so the bare EVP code never has to set a length on its
// contexts.
const QByteArray kIv(12, 'i');

// One AES-256-GCM pass of `in` into `out` (tag appended or checked), bare EVP.
bool bareGcm(bool encrypting, const unsigned char* in, int size, unsigned char* out, unsigned char* tag,
             const unsigned char* iv = reinterpret_cast<const unsigned char*>(kIv.constData()))
{
    // A new context per call puts its allocation and release inside the timed work. The && chain
    // stops at the first failing step, yet control still reaches the single free below.
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    bool ok = EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, kKey.data(), iv, encrypting ? 1 : 0) == 1 &&
              EVP_CipherUpdate(context, out, &written, in, size) == 1;
    // When opening, the expected tag has to be in place before the final call, because that call
    // does the comparison. Plaintext is already in `out` by then, so its bytes count only if the
    // function returns true.
    if (!encrypting) ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1;
    ok = ok && EVP_CipherFinal_ex(context, out + written, &written) == 1;
    // When sealing, the order is reversed: the tag exists only once the final call has finished
    // the computation.
    if (encrypting) ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

void cipherStepOurs(benchmark::State& state)
{
    const QByteArray plain(1024, 'p');
    for (auto _ : state) {
        const QByteArray sealed = CryptoPrimitives::encrypt(kKey, kIv, plain);
        benchmark::DoNotOptimize(CryptoPrimitives::decrypt(kKey, kIv, sealed));
    }
    // A message counts once although it passes through the cipher twice: 1000 iterations report
    // 1,024,000 bytes while 2,048,000 are processed. Keep this in mind beside a one-way figure.
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(cipherStepOurs);

void cipherStepBareEvp(benchmark::State& state)
{
    unsigned char plain[1024] = {};
    // 1024 bytes of ciphertext plus the 16-byte tag, which both bareGcm calls address at offset
    // 1024.
    unsigned char sealed[1040];
    unsigned char back[1040];
    for (auto _ : state) {
        bareGcm(true, plain, 1024, sealed, sealed + 1024);
        benchmark::DoNotOptimize(bareGcm(false, sealed, 1024, back, sealed + 1024));
    }
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(cipherStepBareEvp);

// The service with the conversation secret in its store, so no request leaves.
class SecretOnlyStore : public orvo::backend::TokenStore {
public:
    // The callbacks in this store run before the method returns, so a caller needs no event loop
    // to get its answer.
    void save(const QString& key, const QString& secret, Done done) override
    {
        entries[key] = secret;
        done(true, {});
    }
    void load(const QString& key, Loaded done) override
    {
        // A missing key is reported as an empty optional with a default-constructed second
        // argument.
        done(entries.contains(key) ? std::optional(entries.value(key)) : std::nullopt, {});
    }
    void erase(const QString& key, Done done) override
    {
        entries.remove(key);
        done(true, {});
    }
    QMap<QString, QString> entries;
};

void messagePath(benchmark::State& state)
{
    // Declared first and therefore destroyed last, after the session and the service that are
    // handed a reference or pointer to it.
    SecretOnlyStore store;
    // The "c" at the end of the entry name matches the id given to both service calls below. The
    // key is Base64 text because the store holds strings.
    store.entries.insert(QStringLiteral("shared_secret_c"), CryptoPrimitives::toBase64(kKey.toByteArray()));
    orvo::backend::BackendSession session({QUrl(QStringLiteral("http://127.0.0.1:9")), "anon"}, store);
    orvo::backend::RestClient rest(session);
    orvo::backend::SupabaseQueryService queries(session);
    orvo::chat::EncryptionService service(queries, rest, &store);
    // Each 't' takes one byte in UTF-8, so 1024 characters are 1024 bytes of message, the same
    // amount messageBareEvp seals.
    const QString text(1024, QLatin1Char('t'));
    QObject context;
    for (auto _ : state) {
        orvo::chat::EncryptedData sealed;
        // The callback fills a local that the next call reads at once, so this loop relies on the
        // result arriving before encryptMessage returns.
        service.encryptMessage(text, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), &context,
                               [&](const auto& outcome) { sealed = *outcome.value; });
        QString opened;
        // The first two ids are swapped against the encrypt call, which opens the message from the
        // other party's side.
        service.decryptMessage(sealed, QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), &context,
                               [&](const auto& outcome) { opened = *outcome.value; });
        // If the callback had not run, `opened` would still have size 0 instead of 1024 and the
        // run would be marked as an error.
        if (opened.size() != text.size()) state.SkipWithError("round trip failed");
    }
}
BENCHMARK(messagePath);

// What the message path stands on, bare: a fresh 12-byte IV from the random
// source, the message's bytes sealed with its tag, then opened and checked.
void messageBareEvp(benchmark::State& state)
{
    const QByteArray plain = QString(1024, QLatin1Char('t')).toUtf8();
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    // Allocated once outside the loop: 1024 + 16 = 1040 bytes, with the tag written directly
    // behind the ciphertext.
    std::vector<unsigned char> sealed(std::size_t(plain.size()) + 16);
    std::vector<unsigned char> back(std::size_t(plain.size()) + 16);
    unsigned char iv[12];
    for (auto _ : state) {
        // The IV must be drawn before sealing and stay unchanged until opening, as both need the
        // same one. GCM also needs a different IV for each message under one key. A failed draw
        // skips both cipher calls.
        const bool ok = RAND_bytes(iv, sizeof iv) == 1 &&
                        bareGcm(true, in, int(plain.size()), sealed.data(), sealed.data() + plain.size(), iv) &&
                        bareGcm(false, sealed.data(), int(plain.size()), back.data(), sealed.data() + plain.size(), iv);
        if (!ok || std::memcmp(back.data(), in, std::size_t(plain.size())) != 0) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(messageBareEvp);

constexpr qint64 kFileSize = 100LL * 1024 * 1024;

QString plainFile()
{
    // Static, so the directory and its file outlive this call and serve later runs and both file
    // benchmarks; the directory is removed when the process ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain"));
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'f');
        // 104,857,600 / 1,048,576 gives 100 writes. The division drops a remainder, so kFileSize
        // has to stay a multiple of the block size for the reported byte counts to hold.
        for (qint64 i = 0; i < kFileSize / block.size(); ++i) file.write(block);
    }
    return path;
}

void fileOurs(benchmark::State& state)
{
    const QString in = plainFile();
    const QString out = in + QStringLiteral(".sealed");
    for (auto _ : state) CryptoPrimitives::encryptFile(in, out, kKey, kIv);
    QFile::remove(out);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(fileOurs)->Unit(benchmark::kMillisecond);

void fileBare16KbBlocks(benchmark::State& state)
{
    // fopen takes a narrow path, hence the local 8-bit form, which is converted back for
    // QFile::remove at the end.
    const QByteArray in = plainFile().toLocal8Bit();
    const QByteArray out = in + ".bare";
    std::vector<unsigned char> block(16384);
    // As large as the input block, because GCM yields exactly as many ciphertext bytes as it is
    // given.
    std::vector<unsigned char> sealed(16384);
    unsigned char tag[16];
    for (auto _ : state) {
        std::FILE* source = std::fopen(in.constData(), "rb");
        // "wb" truncates, so each pass starts with an empty target. Opening and closing both files
        // is part of the measured time.
        std::FILE* target = std::fopen(out.constData(), "wb");
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, kKey.data(),
                           reinterpret_cast<const unsigned char*>(kIv.constData()));
        int written = 0;
        // A short read is passed on with its real length, and a read of 0 ends the loop. The 100
        // MB input makes 6400 full blocks.
        for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), source)) > 0;) {
            EVP_EncryptUpdate(context, sealed.data(), &written, block.data(), int(n));
            std::fwrite(sealed.data(), 1, std::size_t(written), target);
        }
        // GCM has no padding, so this emits no bytes and only completes the tag, which is then
        // written after the ciphertext.
        EVP_EncryptFinal_ex(context, sealed.data(), &written);
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag);
        std::fwrite(tag, 1, 16, target);
        EVP_CIPHER_CTX_free(context);
        std::fclose(source);
        std::fclose(target);
    }
    QFile::remove(QString::fromLocal8Bit(out));
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(fileBare16KbBlocks)->Unit(benchmark::kMillisecond);

// --- a 50-member group key rotation, local work ---------------------------------

constexpr int kMembers = 50;
const QString kGroup = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Inputs shared by both rotation benchmarks, generated up front so that key generation stays out
// of their loops. Only the peers' public halves are kept, since agreement needs just those and the
// own private key.
struct Rotation {
    CryptoPrimitives::PrivateKey own = CryptoPrimitives::privateKeyFromBytes(CryptoPrimitives::newPrivateKeyBytes());
    QList<QByteArray> peers;
    SecureBytes groupKey = CryptoPrimitives::randomBytes(32);
    QByteArray salt = orvo::chat::GroupKeyDerivation::checkedSalt(QStringLiteral("test-salt-18-chars"));
    Rotation()
    {
        for (int i = 0; i < kMembers; ++i)
            peers << CryptoPrimitives::privateKeyFromBytes(CryptoPrimitives::newPrivateKeyBytes()).publicKey;
    }
};

const Rotation& rotation()
{
    // Built on the first call, which both benchmarks make before their timed loop, and then
    // reused, so both wrap the same group key for the same 50 peers.
    static const Rotation r;
    return r;
}

void groupRotationOurs(benchmark::State& state)
{
    const Rotation& r = rotation();
    for (auto _ : state) {
        for (const QByteArray& peer : r.peers) {
            const SecureBytes x = CryptoPrimitives::agree(r.own, peer);
            const SecureBytes wrapKey = orvo::chat::GroupKeyDerivation::pairwiseWrapKey(r.salt, x, kGroup);
            // The wrap key differs per peer, and a fresh 12-byte IV is drawn for each wrap as
            // well. One benchmark iteration covers all 50 members.
            const auto iv = CryptoPrimitives::randomBytes(12).toByteArray();
            benchmark::DoNotOptimize(orvo::chat::GroupKeyDerivation::wrap(wrapKey, r.groupKey, iv));
        }
    }
}
BENCHMARK(groupRotationOurs)->Unit(benchmark::kMillisecond);

// Builds a P-256 key that the caller must free. With a null privateScalar the result holds the
// public half only, which is enough for a peer.
EVP_PKEY* bareKey(const QByteArray& publicKey, const SecureBytes* privateScalar)
{
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, publicKey.constData(), std::size_t(publicKey.size()));
    BIGNUM* priv = privateScalar ? BN_bin2bn(privateScalar->data(), int(privateScalar->size()), nullptr) : nullptr;
    // The builder keeps a pointer to the number until OSSL_PARAM_BLD_to_param has run, so `priv`
    // may be freed only after that.
    if (priv) OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_PRIV_KEY, priv);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &key, priv ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    // Wipes the scalar before releasing it, and does nothing for the null of a public-only key.
    BN_clear_free(priv);
    return key;
}

void groupRotationBare(benchmark::State& state)
{
    const Rotation& r = rotation();
    // The own key, the fetched HKDF and the info bytes do not depend on the peer, so they are
    // prepared once outside the loop.
    EVP_PKEY* own = bareKey(r.own.publicKey, &r.own.scalar);
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    const EVP_CIPHER* gcm = EVP_aes_256_gcm();
    const QByteArray info = orvo::chat::GroupKeyDerivation::pairwiseInfo(kGroup);
    // The OSSL_PARAM constructors take non-const pointers, and `r` is const, so mutable copies are
    // needed here.
    QByteArray salt = r.salt;
    QByteArray infoBytes = info;
    for (auto _ : state) {
        for (const QByteArray& peer : r.peers) {
            EVP_PKEY* other = bareKey(peer, nullptr);
            EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new(own, nullptr);
            unsigned char x[32];
            // Goes in as the buffer's capacity and comes back as the secret's length, 32 bytes for
            // P-256, which then sizes the HKDF key input.
            std::size_t xSize = sizeof x;
            EVP_PKEY_derive_init(derive);
            EVP_PKEY_derive_set_peer(derive, other);
            EVP_PKEY_derive(derive, x, &xSize);
            EVP_PKEY_CTX_free(derive);
            EVP_PKEY_free(other);
            unsigned char wrapKey[32];
            EVP_KDF_CTX* hkdf = EVP_KDF_CTX_new(kdf);
            char digest[] = "SHA256";
            const OSSL_PARAM params[] = {
                OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, x, xSize),
                OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt.data(), std::size_t(salt.size())),
                OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoBytes.data(), std::size_t(infoBytes.size())),
                OSSL_PARAM_construct_end()};
            EVP_KDF_derive(hkdf, wrapKey, sizeof wrapKey, params);
            EVP_KDF_CTX_free(hkdf);
            unsigned char iv[12];
            RAND_bytes(iv, sizeof iv);
            // The 32-byte group key plus the 16-byte tag.
            unsigned char sealed[48];
            int n = 0;
            EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
            EVP_EncryptInit_ex(c, gcm, nullptr, wrapKey, iv);
            EVP_EncryptUpdate(c, sealed, &n, r.groupKey.data(), 32);
            EVP_EncryptFinal_ex(c, sealed + n, &n);
            // The fixed offset 32 is needed because the final call has just reset `n` to the 0
            // bytes it wrote.
            EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, sealed + 32);
            EVP_CIPHER_CTX_free(c);
            // The text encoding is timed too: 48 bytes become 64 Base64 characters.
            benchmark::DoNotOptimize(QByteArray(reinterpret_cast<const char*>(sealed), 48).toBase64());
        }
    }
    EVP_KDF_free(kdf);
    EVP_PKEY_free(own);
}
BENCHMARK(groupRotationBare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Exists before any benchmark creates Qt objects. Its event loop is never started, so the
    // benchmarks depend on work that completes within the call.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
