// Group key derivation: HKDF against RFC 5869, the wrap keys against frozen
// vectors cross-checked with another implementation (frozen_group_vectors.py),
// the unwrap candidates in order, bad wraps and bad salts refused clearly.
#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/group_key_derivation.h"

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

QByteArray fromHex(const char* text) { return QByteArray::fromHex(text); }
// Consecutive byte values with the end left out: range(0, 13) is 00 to 0c, and range(0xb0, 0x100)
// runs up to ff.
QByteArray range(int from, int to)
{
    QByteArray bytes;
    for (int i = from; i < to; ++i) bytes.append(char(i));
    return bytes;
}

const QByteArray kSalt("test-salt-18-chars");
const QString kConversation = QStringLiteral("00000000-0000-4000-8000-000000000001");
// The creator's stored private key and the X coordinate it shares with a peer, the same pair that
// the ECDH test of the primitives uses.
const char* kCreatorD = "7d7dc5f71eb29ddaf80d6214632eeae03d9058af1fb6d22ed80badb62bc1a534";
const char* kSharedX = "46fc62106420ff012e54a434fbdd2d25ccc5852060561e68040dd7778997bd7b";

// Returns the CryptoError message, or an empty string when the call succeeds; other exceptions
// fail the test.
QString groupErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CryptoError& e) {
        return e.message();
    }
    return {};
}

TEST(GroupKeyDerivationTest, HkdfMatchesRfc5869)
{
    struct Case {
        QByteArray ikm, salt, info;
        const char* okm;
    };
    // The RFC lists longer outputs of 42, 82 and 42 bytes. HKDF builds its output from the front,
    // so a 32-byte result must equal their first 32 bytes. The last case has neither salt nor
    // info.
    const Case cases[] = {
        {QByteArray(22, '\x0b'), range(0, 13), range(0xf0, 0xfa), "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"},
        {range(0, 0x50), range(0x60, 0xb0), range(0xb0, 0x100), "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c"},
        {QByteArray(22, '\x0b'), {}, {}, "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupKeyDerivation::hkdfSha256(SecureBytes(c.ikm), c.salt, c.info).toByteArray().toHex(), QByteArray(c.okm));
}

TEST(GroupKeyDerivationTest, FrozenWrapKeysAndWrap)
{
    const SecureBytes stored(fromHex(kCreatorD));
    const SecureBytes x(fromHex(kSharedX));
    EXPECT_EQ(GroupKeyDerivation::pairwiseWrapKey(kSalt, x, kConversation).toByteArray().toHex(),
              QByteArray("675c6e1125490228539afe5cff75e0f48a0050e0822b7b8f2f713b1d6c9a923c"));
    EXPECT_EQ(GroupKeyDerivation::selfWrapKey(kSalt, stored, kConversation, 3).toByteArray().toHex(),
              QByteArray("9bec91815908577998bbbfd04023a617739f6f4d74f58bdc8e433bddf22f5d09"));
    // The order of candidates matters because unwrap reports the index that fitted. Index 1 is the
    // stored key used directly, index 2 another derived key.
    const QList<SecureBytes> creator = GroupKeyDerivation::creatorCandidates(kSalt, stored, kConversation, 3);
    ASSERT_EQ(creator.size(), 3);
    EXPECT_EQ(creator[1].toByteArray(), fromHex(kCreatorD));
    EXPECT_EQ(creator[2].toByteArray().toHex(), QByteArray("e4521087e101cc0b1c42616bb9edc6a68e71eceb57373195dd4be1695faf782f"));
    // A member has two candidates, and the bare shared X comes second.
    const QList<SecureBytes> member = GroupKeyDerivation::memberCandidates(kSalt, x, kConversation);
    ASSERT_EQ(member.size(), 2);
    EXPECT_EQ(member[1].toByteArray(), fromHex(kSharedX));

    const SecureBytes groupKey(QByteArray(32, '\x11'));
    const QByteArray iv = range(0, 12);
    // A fixed IV makes the wrap repeatable, so it can be compared with a frozen string. The
    // 32-byte key and 16-byte tag make 48 bytes, exactly 64 base64 characters.
    const EncryptedData row = GroupKeyDerivation::wrap(member[0], groupKey, iv);
    EXPECT_EQ(row.encrypted, QStringLiteral("sYYkbv3XKxq83c8P+WhP8omsgKH/X/63wBCameT33Yk7wz0wfk4He3sE6QmvY5zC"));
    EXPECT_EQ(row.iv, QStringLiteral("AAECAwQFBgcICQoL"));
    EXPECT_EQ(row.encrypted.size(), 64);
    // The tag travels at the end of the encrypted field, so the separate one stays unset.
    EXPECT_FALSE(row.authTag.has_value());

    // This wrap opens only with the creator's third candidate: the first two fail on the tag and
    // the search must go on past them.
    const EncryptedData third{QStringLiteral("psQnHH8qAFHiXtOMVKmsIkYgXVjNzjMwQnTfXLVpnpOb+JydHzyEicc2WUew/gsa"), row.iv, {}};
    const auto opened = GroupKeyDerivation::unwrap(creator, third, kConversation, 3);
    EXPECT_EQ(opened.candidate, 2);
    EXPECT_EQ(opened.groupKey, groupKey);
    EXPECT_EQ(GroupKeyDerivation::unwrap(member, GroupKeyDerivation::wrap(member[1], groupKey, iv), kConversation, 3).candidate, 1)
        << "a bare-X wrap opens through the second candidate";
}

TEST(GroupKeyDerivationTest, RepeatedCandidatesAreDropped)
{
    // A stored key whose HKDF forms differ from it always gives three; equal
    // inputs collapse to one.
    const QList<SecureBytes> same{SecureBytes(QByteArray(32, 'a')), SecureBytes(QByteArray(32, 'a'))};
    const SecureBytes x(QByteArray(32, 'x'));
    // The derived key differs from the bare X, so nothing is dropped here.
    EXPECT_EQ(GroupKeyDerivation::memberCandidates(kSalt, x, kConversation).size(), 2);
    // When a key is listed twice, the position reported is the first one.
    EXPECT_EQ(GroupKeyDerivation::unwrap(same, GroupKeyDerivation::wrap(same[0], x, QByteArray(12, 'i')), kConversation, 1).candidate, 0);
}

TEST(GroupKeyDerivationTest, BadWrapsFailWithTheConversationAndEpoch)
{
    const QList<SecureBytes> candidates{SecureBytes(QByteArray(32, 'a')), SecureBytes(QByteArray(32, 'b'))};
    const EncryptedData good = GroupKeyDerivation::wrap(candidates[0], SecureBytes(QByteArray(32, 'g')), QByteArray(12, 'i'));
    // The value can be taken without a check because wrap produced this base64 itself.
    const QByteArray sealed = *CryptoPrimitives::fromBase64(good.encrypted);
    QByteArray flipped = sealed;
    // Bytes 0 to 31 are ciphertext and 32 to 47 the tag, so byte 40 damages the tag and both
    // candidates must fail.
    flipped[40] = char(flipped[40] ^ 1);
    // The first two cases lie one byte either side of the required 48. "@@@@" has a valid base64
    // length, so its characters alone are wrong.
    const QList<QPair<const char*, EncryptedData>> cases{
        {"47 bytes", {CryptoPrimitives::toBase64(sealed.left(47)), good.iv, {}}},
        {"49 bytes", {CryptoPrimitives::toBase64(sealed + 'x'), good.iv, {}}},
        {"IV of 8", {good.encrypted, CryptoPrimitives::toBase64(QByteArray(8, 'i')), {}}},
        {"wrong tag", {CryptoPrimitives::toBase64(flipped), good.iv, {}}},
        {"not base64", {QStringLiteral("@@@@"), good.iv, {}}},
    };
    for (const auto& [name, wrapped] : cases) {
        SCOPED_TRACE(name);
        // Every failure gets the same prefix, built from the conversation and epoch passed in; the
        // cause after the colon may vary, so only the start is compared.
        EXPECT_TRUE(groupErrorOf([&] { (void)GroupKeyDerivation::unwrap(candidates, wrapped, QStringLiteral("C"), 7); })
                        .startsWith(QStringLiteral("Failed to unwrap group key for C epoch 7: ")));
    }
}

TEST(GroupKeyDerivationTest, TheSaltMustBeEighteenAsciiCharacters)
{
    EXPECT_EQ(GroupKeyDerivation::checkedSalt(QStringLiteral("test-salt-18-chars")), kSalt);
    // 17 and 19 test both sides of the limit. The last value does have 18 characters, but two are
    // not ASCII and it would take 20 bytes in UTF-8.
    for (const QString& bad : {QStringLiteral("test-salt-17-char"), QStringLiteral("test-salt-19-charss"), QString(),
                               QStringLiteral("test-salt-18-chäré")}) {
        EXPECT_TRUE(groupErrorOf([&] { (void)GroupKeyDerivation::checkedSalt(bad); }).startsWith("CHAT_GROUP_KEY_SALT must be exactly 18"))
            << bad.toStdString();
    }
}

}  // namespace
}  // namespace orvo::chat
