/*
 * Checks the two stored forms of a password: a bare SHA-256 hex digest, and a salted PBKDF2 string
 * that carries its own iteration count and salt. Known digests pin down the derivation, so a
 * change that would lock out existing accounts shows up here. verify() has to accept both forms,
 * while needsUpgrade() tells which accepted ones are due for replacement. No server is needed.
 */
#include "app/services/remote/password_hasher.h"

#include <gtest/gtest.h>

using orvo::PasswordHasher;

namespace {

const QString kSecretHex = QStringLiteral("2bb1b87d13acad6621975845e70f331de99e587ba9d7a8235e210fccde5a0411");  // "secret"

TEST(PasswordHasher, Sha256HexIsLowerCaseDigestOfUtf8Bytes)
{
    EXPECT_EQ(PasswordHasher::sha256Hex(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(PasswordHasher::sha256Hex(QStringLiteral("secret")), kSecretHex);
    // This letter is two bytes in UTF-8 (C3 A9) but one in Latin-1 (E9), so hashing in the wrong
    // encoding gives another digest.
    EXPECT_EQ(PasswordHasher::sha256Hex(QStringLiteral("\u00e9")), QStringLiteral("4a9601ce18350d458076a31e2a5f47cdbf5eb3cef47caea6f5e3aa856d7659db"));
}

TEST(PasswordHasher, VerifiesBothFormsAndNothingElse)
{
    // A fixed salt makes the string the same on each run, and 1000 iterations keep the test quick.
    const QString slow = PasswordHasher::hash(QStringLiteral("secret"), QByteArray("0123456789abcdef"), 1000);
    struct Case {
        const char* name;
        QString password;
        QString stored;
        bool matches;
    };
    // A stored digest must match exactly: upper case or a trailing space is refused, not
    // normalised. The tampered case swaps the last two characters, so the length stays as it was.
    const Case cases[] = {
        {"provisioned hex", QStringLiteral("secret"), kSecretHex, true},
        {"provisioned hex, wrong password", QStringLiteral("Secret"), kSecretHex, false},
        {"upper-case hex never matches", QStringLiteral("secret"), kSecretHex.toUpper(), false},
        {"hex with a trailing space", QStringLiteral("secret"), kSecretHex + QLatin1Char(' '), false},
        {"empty password against its digest", QString(), PasswordHasher::sha256Hex(QString()), true},
        {"slow form", QStringLiteral("secret"), slow, true},
        {"slow form, wrong password", QStringLiteral("secreT"), slow, false},
        {"slow form, tampered hash", QStringLiteral("secret"), slow.left(slow.size() - 2) + QStringLiteral("A="), false},
        {"slow form, iterations below the floor", QStringLiteral("secret"),
         QString(slow).replace(QStringLiteral("$1000$"), QStringLiteral("$1$")), false},
        {"empty stored hash", QStringLiteral("secret"), QString(), false},
        {"plain text stored", QStringLiteral("secret"), QStringLiteral("secret"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(PasswordHasher::verify(c.password, c.stored), c.matches) << c.name;
}

// Published PBKDF2-HMAC-SHA256 values, and the edges of the derivation: a key
// longer than the digest's block, an empty password, a hash of two blocks.
TEST(PasswordHasher, SlowFormDerivesTheStandardPbkdf2Sha256)
{
    struct Case {
        QByteArray password;
        QByteArray salt;
        int iterations;
        const char* derivedHex;
    };
    // The expected lengths differ on purpose: 32, 40, 64 and 16 bytes. SHA-256 yields 32 at a
    // time, so 40 needs a second block cut to 8 bytes, and 16 is a first block cut short. The
    // 100-byte password exceeds HMAC's 64-byte block and is hashed before use as the key.
    const Case cases[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {QByteArray(100, 'k'), "salt", 1000,
         "d89a1db51dac010ecb9e641c6c0e01b06f4e3b9743f8c37c94636cf75aff2dfb"
         "9b13acdd8ec351b95348e3d66792f3f30c6ca98557656056fedfd0b3d1433f36"},
        {QByteArray(), "salt", 1000, "94fb56af3ea22e5d3ed1b054085b136c"},
    };
    for (const Case& c : cases) {
        const QByteArray expected = QByteArray::fromHex(c.derivedHex);
        // Latin-1 is enough because these passwords are all ASCII, where it gives the same bytes
        // as UTF-8.
        const QString password = QString::fromLatin1(c.password);
        // hash() takes no length, so only cases of its fixed size can be compared as a whole
        // stored string; the others are checked through proof() below.
        if (expected.size() == PasswordHasher::kHashBytes) {
            EXPECT_EQ(PasswordHasher::hash(password, c.salt, c.iterations),
                      QStringLiteral("pbkdf2_sha256$%1$%2$%3")
                          .arg(c.iterations)
                          .arg(QString::fromLatin1(c.salt.toBase64()), QString::fromLatin1(expected.toBase64())))
                << c.derivedHex;
        }
        // The cases of 1 and 2 iterations end here, checked through hash() alone.
        if (c.iterations < 1000) continue;
        const PasswordHasher::ProofParameters parameters{QStringLiteral("pbkdf2_sha256"), c.iterations,
                                                         QString::fromLatin1(c.salt.toBase64()),
                                                         static_cast<int>(expected.size())};
        EXPECT_EQ(PasswordHasher::proof(password, parameters), QString::fromLatin1(expected.toBase64())) << c.derivedHex;
    }
}

TEST(PasswordHasher, NewHashesAreSaltedSlowAndSelfDescribing)
{
    const QString a = PasswordHasher::hash(QStringLiteral("pw"));
    const QString b = PasswordHasher::hash(QStringLiteral("pw"));
    // Same password, different strings: each call without a salt argument must pick a new one.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2_sha256$%1$").arg(PasswordHasher::kIterations))) << a.toStdString();
    // Three separators make four fields: algorithm, iterations, salt and hash. Base64 has no
    // dollar sign, so the count is exact.
    EXPECT_EQ(a.count(QLatin1Char('$')), 3);
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("pw"), a));
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("pw"), b));

    // Being due for upgrade is not the same as being refused: verify() still accepts the bare
    // digest and a 1000-iteration string, yet both are reported here.
    EXPECT_FALSE(PasswordHasher::needsUpgrade(a));
    EXPECT_TRUE(PasswordHasher::needsUpgrade(kSecretHex));
    EXPECT_TRUE(PasswordHasher::needsUpgrade(PasswordHasher::hash(QStringLiteral("pw"), QByteArray(16, 'x'), 1000)));
}

}  // namespace
