#include "app/services/remote/password_hasher.h"

#include <gtest/gtest.h>

using orvo::PasswordHasher;

namespace {

const QString kSecretHex = QStringLiteral("2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b");  // "secret"

TEST(PasswordHasher, Sha256HexIsLowerCaseDigestOfUtf8Bytes)
{
    EXPECT_EQ(PasswordHasher::sha256Hex(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(PasswordHasher::sha256Hex(QStringLiteral("secret")), kSecretHex);
    EXPECT_EQ(PasswordHasher::sha256Hex(QStringLiteral("\u00e9")), QStringLiteral("4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"));
}

TEST(PasswordHasher, VerifiesBothFormsAndNothingElse)
{
    const QString slow = PasswordHasher::hash(QStringLiteral("secret"), QByteArray("0123456789abcdef"), 1000);
    struct Case {
        const char* name;
        QString password;
        QString stored;
        bool matches;
    };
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

TEST(PasswordHasher, NewHashesAreSaltedSlowAndSelfDescribing)
{
    const QString a = PasswordHasher::hash(QStringLiteral("pw"));
    const QString b = PasswordHasher::hash(QStringLiteral("pw"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2_sha256$%1$").arg(PasswordHasher::kIterations))) << a.toStdString();
    EXPECT_EQ(a.count(QLatin1Char('$')), 3);
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("pw"), a));
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("pw"), b));

    EXPECT_FALSE(PasswordHasher::needsUpgrade(a));
    EXPECT_TRUE(PasswordHasher::needsUpgrade(kSecretHex));
    EXPECT_TRUE(PasswordHasher::needsUpgrade(PasswordHasher::hash(QStringLiteral("pw"), QByteArray(16, 'x'), 1000)));
}

}  // namespace
