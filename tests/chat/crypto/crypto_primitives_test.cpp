// The chat's primitives against published vectors (AES-256-GCM, P-256 ECDH),
// frozen composite vectors cross-checked with another implementation
// (frozen_vectors.py), malformed input refused with clear errors, and the
// streamed file forms.
#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
SecureBytes key(const char* text) { return SecureBytes(hex(text)); }

// The private scalar and the peer's point of one ECDH vector. Points here are uncompressed: the
// byte 04, then 32 bytes of X and 32 of Y, 65 in all.
const char* kCavpD = "7d7dc5f71eb29ddaf80d6214632eeae03d9058af1fb6d22ed80badb62bc1a534";
const char* kCavpPeer = "04700c48f77f56584c5cc632ca65640db91b6bacce3a4df6b42ce7cc838833d287"
                        "db71e509e3fd9b060ddb20ba5c51dcc5948d46fbf640dfe0441782cab85fa4ac";
// The base point of P-256, which is the public key of the scalar 1.
const char* kGenerator = "046b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296"
                         "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5";
// The order n of the P-256 group. Valid private scalars run from 1 to n - 1.
const char* kOrder = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";

// Runs the call and returns the message of the CryptoError it throws, or an empty string if it
// returns normally, so isEmpty() means "not refused". An exception of another type passes through
// and fails the test.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CryptoError& e) {
        return e.message();
    }
    return {};
}

// One AES-256-GCM vector with its inputs and result as hex text. The sealed form is 16 bytes
// longer than the plaintext, so the "empty" case consists of the tag alone.
struct GcmCase {
    const char* name;
    const char* key;
    const char* iv;
    const char* plain;
    const char* sealed;  // ciphertext then tag
};

TEST(CryptoPrimitivesTest, AesGcmMatchesPublishedVectors)
{
    const char* zeroKey = "0000000000000000000000000000000000000000000000000000000000000000";
    const GcmCase cases[] = {
        {"empty", zeroKey, "000000000000000000000000", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {"one zero block", zeroKey, "000000000000000000000000", "00000000000000000000000000000000",
         "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        {"four blocks", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const GcmCase& c : cases) {
        SCOPED_TRACE(c.name);
        // toHex() writes lowercase, so the expected strings must be lowercase too.
        EXPECT_EQ(CryptoPrimitives::encrypt(key(c.key), hex(c.iv), hex(c.plain)).toHex(), QByteArray(c.sealed));
        EXPECT_EQ(CryptoPrimitives::decrypt(key(c.key), hex(c.iv), hex(c.sealed)), hex(c.plain));
        QByteArray damaged = hex(c.sealed);
        // Flips the lowest bit of the last byte, which belongs to the tag: in the "empty" case 8b
        // becomes 8a. Key, IV and ciphertext stay right, so only the tag comparison can refuse the
        // input.
        damaged[damaged.size() - 1] = char(damaged.back() ^ 1);
        EXPECT_EQ(errorOf([&] { (void)CryptoPrimitives::decrypt(key(c.key), hex(c.iv), damaged); }),
                  QStringLiteral("Decryption failed: authentication tag mismatch"));
    }
}

TEST(CryptoPrimitivesTest, CipherInputsOfWrongLengthAreRefused)
{
    const SecureBytes good(QByteArray(32, 'k'));
    const QByteArray iv(12, 'i');
    // One byte of plaintext seals to 17 bytes: 1 of ciphertext and 16 of tag.
    const QByteArray sealed = CryptoPrimitives::encrypt(good, iv, "x");
    // 15 bytes cannot even hold the tag, so the length has to be checked before the input is split
    // into ciphertext and tag.
    EXPECT_TRUE(errorOf([&] { (void)CryptoPrimitives::decrypt(good, iv, sealed.left(15)); }).startsWith("Ciphertext too short"));
    // GCM itself allows other IV lengths, so this limit is a rule of the wrapper. It is tried from
    // both sides, with 8 and 16 bytes.
    EXPECT_TRUE(errorOf([&] { (void)CryptoPrimitives::decrypt(good, QByteArray(8, 'i'), sealed); }).startsWith("AES-GCM IV must be 12"));
    EXPECT_TRUE(errorOf([&] { (void)CryptoPrimitives::decrypt(good, QByteArray(16, 'i'), sealed); }).startsWith("AES-GCM IV must be 12"));
    EXPECT_TRUE(errorOf([&] { (void)CryptoPrimitives::encrypt(SecureBytes(QByteArray(31, 'k')), iv, "x"); })
                    .startsWith("AES-256-GCM key must be 32"));
}

TEST(CryptoPrimitivesTest, EcdhMatchesTheCavpVector)
{
    // The public key is computed from the scalar alone; the vector's own public point confirms
    // that step before the agreement is tested.
    const auto own = CryptoPrimitives::privateKeyFromBytes(key(kCavpD));
    EXPECT_EQ(own.publicKey.toHex(), QByteArray("04ead218590119e8876b29146ff89ca61770c4edbbf97d38ce385ed281d8a6b230"
                                                "28af61281fd35e2fa7002523acc85a429cb06ee6648325389f59edfce1405141"));
    // The agreement yields the bare 32-byte X coordinate of the shared point, with no hash or key
    // derivation applied.
    EXPECT_EQ(CryptoPrimitives::agree(own, hex(kCavpPeer)).toByteArray().toHex(),
              QByteArray("46fc62106420ff012e54a434fbdd2d25ccc5852060561e68040dd7778997bd7b"));
}

TEST(CryptoPrimitivesTest, StoredValuesAtOrAboveTheOrderAreReducedAndZeroIsRefused)
{
    QByteArray orderPlusOne = hex(kOrder);
    // The order ends in 0x51, so adding 1 to the last byte gives 0x52 without a carry, and the
    // number is n + 1.
    orderPlusOne[31] = char(orderPlusOne[31] + 1);
    const auto reduced = CryptoPrimitives::privateKeyFromBytes(SecureBytes(orderPlusOne));
    // n + 1 modulo n is 1, and 1 times the base point is the base point itself.
    EXPECT_EQ(reduced.publicKey, hex(kGenerator));
    EXPECT_EQ(reduced.stored.toByteArray(), orderPlusOne) << "the stored bytes are kept as they are";
    // Both n and 0 reduce to zero, which has no usable public key, so reduction must come before
    // the zero check.
    for (const QByteArray& refused : {hex(kOrder), QByteArray(32, '\0')})
        EXPECT_TRUE(errorOf([&] { (void)CryptoPrimitives::privateKeyFromBytes(SecureBytes(refused)); })
                        .startsWith("Invalid private key: zero modulo"));
    // The bytes are all 1, so the value is never zero and the length is the sole ground for
    // refusal.
    for (int size : {0, 31, 33})
        EXPECT_TRUE(errorOf([&] { (void)CryptoPrimitives::privateKeyFromBytes(SecureBytes(QByteArray(size, '\1'))); })
                        .startsWith("Stored private key must be 32 bytes"));
}

// Unlike stored keys, fresh ones are not reduced: a draw outside 1 to n - 1 is thrown away and a
// new one is taken. The scripted source hands out zero, n itself, a value above n and finally a
// valid scalar.
TEST(CryptoPrimitivesTest, NewPrivateKeysAreDrawnAgainUntilInsideTheOrder)
{
    QList<QByteArray> draws{QByteArray(32, '\0'), hex(kOrder), QByteArray(32, '\xff'), hex(kCavpD)};
    CryptoPrimitives::setRandomSourceForTests([&](unsigned char* out, int count) {
        const QByteArray next = draws.takeFirst();
        // The assertion can stand in this lambda because it returns void; it also guards the copy
        // below, which trusts that out has room for the whole draw.
        ASSERT_EQ(next.size(), count);
        std::copy(next.begin(), next.end(), out);
    });
    const SecureBytes drawn = CryptoPrimitives::newPrivateKeyBytes();
    // The source holds a reference to the local draws list, so it must be removed before this test
    // returns; a later key drawn through it would use a dead list.
    CryptoPrimitives::setRandomSourceForTests({});
    EXPECT_EQ(drawn.toByteArray().toHex(), QByteArray(kCavpD));
    // An empty list shows that all four draws were consumed, so the first three were really
    // rejected.
    EXPECT_TRUE(draws.isEmpty());
}

TEST(CryptoPrimitivesTest, MalformedPublicKeysAreRefused)
{
    QByteArray offCurve = hex(kGenerator);
    // Changes the last byte of Y from f5 to f4. For a given X only y and p - y lie on the curve,
    // and this is neither.
    offCurve[64] = char(offCurve[64] ^ 1);
    QByteArray compressedTwo = hex(kGenerator);
    // 2 and 3 mark compressed points, which are 33 bytes long. Here the length stays 65, so the
    // prefix has to be checked as well as the size.
    compressedTwo[0] = 2;
    QByteArray compressedThree = hex(kGenerator);
    compressedThree[0] = 3;
    QByteArray xAboveP = hex(kGenerator);
    // Bytes 1 to 32 are X. All ones is larger than the field prime, so the coordinate is out of
    // range whatever Y is.
    std::fill(xAboveP.begin() + 1, xAboveP.begin() + 33, '\xff');
    const QList<QPair<const char*, QByteArray>> cases{
        {"64 bytes", hex(kGenerator).left(64)},
        {"66 bytes", hex(kGenerator) + '\0'},
        {"starts with 2", compressedTwo},
        {"starts with 3", compressedThree},
        {"off the curve", offCurve},
        {"all zero", QByteArray(1, '\4') + QByteArray(64, '\0')},
        {"x above the field", xAboveP},
        {"empty", QByteArray()},
    };
    const auto own = CryptoPrimitives::privateKeyFromBytes(key(kCavpD));
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] { (void)CryptoPrimitives::parsePublicKey(bytes); }), QStringLiteral("Invalid public key format"));
        // Agreement gets the raw bytes without a prior parse, so it has to refuse them by itself;
        // the wording is left open here.
        EXPECT_FALSE(errorOf([&] { (void)CryptoPrimitives::agree(own, bytes); }).isEmpty());
    }
}

// Looks for a public key whose X begins with a zero byte. Code that exports coordinates as plain
// big numbers would drop that byte and give 64 bytes instead of 65. About one scalar in 256
// qualifies, so a hit is expected long before 5000.
TEST(CryptoPrimitivesTest, SmallCoordinatesKeepTheirLeadingZeroBytes)
{
    QByteArray scalar(32, '\0');
    for (int k = 1; k < 5000; ++k) {
        // Writes k big-endian into the last two bytes: 300 becomes 01 2c.
        scalar[30] = char(k >> 8);
        scalar[31] = char(k & 0xff);
        const auto pair = CryptoPrimitives::privateKeyFromBytes(SecureBytes(scalar));
        // Byte 0 is the 04 prefix, so byte 1 is the top byte of X.
        if (pair.publicKey.at(1) != 0) continue;
        ASSERT_EQ(pair.publicKey.size(), 65);
        EXPECT_EQ(CryptoPrimitives::parsePublicKey(pair.publicKey), pair.publicKey);
        EXPECT_EQ(CryptoPrimitives::fromBase64(CryptoPrimitives::toBase64(pair.publicKey))->size(), 65);
        // One such key is enough; running out of the loop instead means the search found nothing
        // to test.
        return;
    }
    FAIL() << "no small scalar with a leading zero byte in X";
}

TEST(CryptoPrimitivesTest, Base64IsStrict)
{
    EXPECT_EQ(CryptoPrimitives::fromBase64(QStringLiteral("AAECAwQFBgcICQoL")), QByteArray::fromHex("000102030405060708090a0b"));
    // An empty string decodes to an empty array. That is a success and differs from the missing
    // value which marks bad input.
    EXPECT_EQ(CryptoPrimitives::fromBase64(QString()), QByteArray());
    // In order: missing padding, an inner space, the two URL-safe characters, data after padding,
    // unused bits that are not zero, foreign characters and a trailing newline. "AB==" carries one
    // byte, but B leaves 0001 in the four spare bits; "AA==" is the proper form of that byte.
    for (const char* bad : {"AAECAwQFBgcICQo", "AAEC AwQF", "AAE-AwQF", "AAE_AwQF", "AAECAw==AAAA", "AB==", "****", "AAECAwQFBgcICQoL\n"})
        EXPECT_FALSE(CryptoPrimitives::fromBase64(QString::fromLatin1(bad)).has_value()) << bad;
    // Eight characters, so the length is fine and only the accented letter is at fault.
    EXPECT_FALSE(CryptoPrimitives::fromBase64(QStringLiteral("AAEC\u00e9AwQ")).has_value());
}

TEST(CryptoPrimitivesTest, FrozenCompositeVectors)
{
    const auto own = CryptoPrimitives::privateKeyFromBytes(key(kCavpD));
    EXPECT_EQ(CryptoPrimitives::toBase64(own.stored.toByteArray()), QStringLiteral("fX3F9x6yndr4DWIUYy7q4D2QWK8fttIu2AuttivBpTQ="));
    EXPECT_EQ(CryptoPrimitives::toBase64(own.publicKey),
              QStringLiteral("BOrSGFkBGeiHaykUb/icphdwxO27+X04zjhe0oHYprIwKK9hKB/TXi+nACUjrMhaQpywbuZkgyU4n1nt/OFAUUE="));
    const SecureBytes secret = CryptoPrimitives::agree(own, hex(kCavpPeer));
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b");
    // The text is 11 bytes in UTF-8 (2 for the accented letter, 4 for the emoji), so the sealed
    // form has 27 bytes, or 36 base64 characters without padding.
    const QByteArray sealed = CryptoPrimitives::encrypt(secret, iv, QStringLiteral("héllo 👋").toUtf8());
    EXPECT_EQ(CryptoPrimitives::toBase64(sealed), QStringLiteral("NOJMn3umemsdF48rDwRRysSu+7XB4/RUJcHq"));

    QTemporaryDir dir;
    QByteArray plain(1024, Qt::Uninitialized);
    for (int i = 0; i < plain.size(); ++i) plain[i] = char(i % 256);
    QFile in(dir.filePath("plain"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(plain);
    // Closing flushes the buffered bytes; without it encryptFile could read a shorter file.
    in.close();
    // The return value counts plaintext bytes, while the file below has 1040 because the 16-byte
    // tag follows the ciphertext.
    EXPECT_EQ(CryptoPrimitives::encryptFile(in.fileName(), dir.filePath("sealed"), secret, iv), 1024);
    QFile out(dir.filePath("sealed"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray sealedFile = out.readAll();
    EXPECT_EQ(sealedFile.size(), 1040);
    EXPECT_EQ(QCryptographicHash::hash(sealedFile, QCryptographicHash::Sha256).toHex(),
              QByteArray("555dc8974740af0c87a637ef1b1af182b067ed35e94907a49755395d021b0cba"));
    EXPECT_EQ(sealedFile, CryptoPrimitives::encrypt(secret, iv, plain)) << "streamed and whole forms give the same bytes";
}

// Gives each test its own temporary directory with a fixed key and IV, so files of one test cannot
// be seen by another.
class FileCipherTest : public ::testing::Test {
protected:
    // Replaces an existing file of that name and returns its full path. The file closes as the
    // function returns, so the bytes are on disk before the caller uses them. EXPECT is needed
    // because ASSERT works only in functions returning void.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Gives an empty array both for an empty file and for one that cannot be opened.
    QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    SecureBytes secret{QByteArray(32, 's')};
    QByteArray iv{12, 'v'};
};

TEST_F(FileCipherTest, RoundTripsAcrossChunkBoundariesAndTheEmptyFile)
{
    // The last size is 196615, three times 64 KiB plus 7, so it ends in a partial block. The same
    // file names serve every round, so both calls must replace existing output.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(65536), qsizetype(65536 * 3 + 7)}) {
        SCOPED_TRACE(size);
        QByteArray plain(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) plain[i] = char(i * 7);
        const QString in = write("plain", plain);
        EXPECT_EQ(CryptoPrimitives::encryptFile(in, dir.filePath("sealed"), secret, iv), size);
        // Even the empty file seals to 16 bytes, so its emptiness is authenticated too.
        EXPECT_EQ(QFileInfo(dir.filePath("sealed")).size(), size + 16);
        EXPECT_EQ(CryptoPrimitives::decryptFile(dir.filePath("sealed"), dir.filePath("back"), secret, iv), size);
        EXPECT_EQ(read(dir.filePath("back")), plain);
    }
}

TEST_F(FileCipherTest, DamagedOrShortFilesLeaveNoOutput)
{
    const QString in = write("plain", QByteArray(100000, 'p'));
    CryptoPrimitives::encryptFile(in, dir.filePath("sealed"), secret, iv);
    QByteArray damaged = read(dir.filePath("sealed"));
    // The damage sits near the start, but the tag can be judged only once all ciphertext has been
    // read. Any plaintext written by then must not stay behind as "out".
    damaged[500] = char(damaged[500] ^ 0x40);
    // With the tag cut off, the last 16 bytes of ciphertext stand where the tag should be, so the
    // comparison fails. "short" has only 5 bytes and cannot hold a tag at all.
    const QList<QPair<const char*, QByteArray>> cases{
        {"one flipped byte", damaged}, {"tag cut off", damaged.left(damaged.size() - 16)}, {"under 16 bytes", "short"}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        write("bad", bytes);
        EXPECT_FALSE(errorOf([&] { CryptoPrimitives::decryptFile(dir.filePath("bad"), dir.filePath("out"), secret, iv); }).isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("out")));
    }
    // The three files are "plain", "sealed" and "bad", the last one rewritten for each case.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no temporary file left behind";
    EXPECT_FALSE(errorOf([&] { CryptoPrimitives::encryptFile(dir.filePath("missing"), dir.filePath("x"), secret, iv); }).isEmpty());
}

}  // namespace
}  // namespace orvo::chat
